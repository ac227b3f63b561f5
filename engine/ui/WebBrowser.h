#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::ui {

// A browser engine rendering one page off screen, for the web view widget. It is pumped once a
// frame from the engine's loop and its picture copied into the widget's texture.
class WebBrowser {
public:
    // What the page's navigation tells its owner; all on the main thread, from pump().
    class Delegate {
    public:
        virtual ~Delegate() = default;
        // True lets the navigation to url go on.
        virtual bool decidePolicy(const std::string& url) = 0;
        virtual void didFinish(const std::string& url) = 0;
        virtual void didFail(const std::string& failingURL) = 0;
        // The page's alert with its message. The page waits until `done` is called, which
        // may be later, once the player has answered; a browser gone by then ignores it.
        virtual void runAlert(const std::string& message, std::function<void()> done) = 0;
    };

    struct Picture {
        int width = 0;
        int height = 0;
        // RGBA, top row first.
        std::vector<std::uint8_t> pixels;
    };

    enum class PointerAction { PRESS, MOVE, RELEASE };

    using Factory = std::function<std::unique_ptr<WebBrowser>(Delegate&)>;

    // A browser from the factory set, else the system's.
    static std::unique_ptr<WebBrowser> create(Delegate& delegate);
    // Replaces where browsers come from (an empty factory restores the system's); a factory
    // may give null, as a system without a browser engine does.
    static void setFactory(Factory factory);
    // The system's browser engine, loaded now (not at start-up), or null when it cannot run
    // here (no library, no display). The reason is logged.
    static std::unique_ptr<WebBrowser> createSystemBrowser(Delegate& delegate);

    virtual ~WebBrowser() = default;

    virtual void setSize(int width, int height) = 0;
    virtual void setTransparentBackground(bool transparent) = 0;
    virtual void loadURI(const std::string& uri) = 0;
    virtual void loadHTML(const std::string& html, const std::string& baseURI) = 0;
    virtual void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                          const std::string& baseURI) = 0;
    virtual void evaluateJS(const std::string& script) = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    // A touch in page pixels, top left origin.
    virtual void pointer(PointerAction action, float x, float y) = 0;

    // Runs the browser's pending work without waiting.
    virtual void pump() = 0;
    // The page as it is drawn now; false when there is none.
    virtual bool snapshot(Picture& picture) = 0;
};

}  // namespace engine::ui
