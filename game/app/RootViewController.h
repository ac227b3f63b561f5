#pragma once

#include <memory>

#include "engine/base/Size.h"
#include "game/app/LaunchOptions.h"

namespace engine {
class EventListenerCustom;
class GLViewImpl;
class PlatformView;
}

// Owns the game's view: makes the window (or the headless surface) and answers for the
// orientation and the status bar from the application's flags. A resize is a screen-size
// change, handled as a rotation is: the application lays the running scene out again. While
// the running scene cannot be laid out again, its picture is kept whole, scaled into the
// window, and the change waits until it can, or for the next scene that can.
class RootViewController {
public:
    // Interface orientations and their masks.
    static constexpr int ORIENTATION_PORTRAIT = 1;
    static constexpr int ORIENTATION_LANDSCAPE = 3;
    static constexpr int MASK_PORTRAIT = 6;
    static constexpr int MASK_LANDSCAPE = 24;

    explicit RootViewController(const LaunchOptions& options);
    ~RootViewController();

    // Makes the platform view, in the stored orientation; false without a display or GL ES 3.
    bool loadView();
    // The screen's own scale, and the one the view renders at after the high-resolution rule.
    float getScreenScale() const { return _screenScale; }
    float getContentScaleFactor() const;
    void setContentScaleFactor(float scale);
    // Hands the platform view to the GL view that wraps it.
    std::unique_ptr<engine::PlatformView> takeView();
    // From then on the controller works through the GL view.
    void setGLView(engine::GLViewImpl* view);

    int supportedInterfaceOrientations() const;
    bool shouldAutorotate() const { return true; }
    bool prefersStatusBarHidden() const;
    bool prefersHomeIndicatorAutoHidden() const;

    // The drawable became width x height pixels.
    void viewWillTransitionToSize(int width, int height);
    // Orientation bookkeeping, then the new frame size to the application.
    void screenRotated();
    // Turns the window when its shape no longer fits the supported orientations.
    void updateSupportedInterfaceOrientations();

    // The window in points, phone- or tablet-shaped, fitting the screen: the default size.
    static void defaultWindowSize(LaunchOptions::DeviceKind device, bool portrait, int& width, int& height);
    // Keeps the window's size, display and maximised state in the settings, for the next start
    // to open it as it is now. Nothing for a headless surface.
    void rememberWindow() const;
    // A view for a start-up that found none: a window, or a headless surface without a display.
    static engine::GLViewImpl* createFallbackView();

private:
    std::unique_ptr<engine::PlatformView> makePlatformView(int width, int height);
    // The window as it was last closed, fitted to its display; false on a first start or when
    // a size was asked for.
    bool rememberedWindow(int& width, int& height);
    bool startsFullscreen() const;
    // The frame follows the window; the design, and so the running scene's layout, stays.
    void holdPicture(int width, int height);
    // A held change reaches the first scene that can be laid out for it, once it may be.
    void letGoWhenSceneLaysOut();

    LaunchOptions _options;
    std::unique_ptr<engine::PlatformView> _platformView;
    // The platform view once the GL view owns it.
    engine::PlatformView* _view = nullptr;
    engine::GLViewImpl* _glView = nullptr;
    float _screenScale = 1.0f;
    int _pointWidth = 0;
    int _pointHeight = 0;
    int _display = 0;
    bool _maximized = false;
    engine::EventListenerCustom* _sceneChange = nullptr;
    engine::EventListenerCustom* _afterUpdate = nullptr;
    // A change waits: the frame the held picture was laid out for.
    bool _holding = false;
    engine::Size _heldFrame;
};
