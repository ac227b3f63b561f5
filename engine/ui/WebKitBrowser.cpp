// The web view's browser on WebKitGTK, in an offscreen GTK window. The library is opened the
// first time a web view is made, so a program that never shows a page never loads it; only
// its headers are used at build time, for the types of the functions looked up.
#include "engine/ui/WebBrowser.h"

#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/platform/SharedLibrary.h"

namespace engine::ui {

namespace {

// The library's ABI has to match the headers used at build time, since the pointer types are taken
// from those. GTK, GDK and GLib names are looked up through this same handle.
constexpr const char* kLibrary = "libwebkit2gtk-4.1.so.0";
// Enough rounds of the main context for a frame, without letting a busy page hold it.
constexpr int kMaxIterationsPerPump = 64;

// One entry here yields both a typed pointer in WebKitLibrary and its lookup in library(). A
// function that is to be called through _lib has to be listed first, and one name that cannot be
// found leaves the whole engine unavailable.
#define TILVAN_WEBKIT_FUNCTIONS(F)                                                                                     \
    F(gtk_init_check)                                                                                                  \
    F(gtk_offscreen_window_new)                                                                                        \
    F(gtk_offscreen_window_get_pixbuf)                                                                                 \
    F(gtk_container_add)                                                                                               \
    F(gtk_widget_set_size_request)                                                                                     \
    F(gtk_window_resize)                                                                                               \
    F(gtk_widget_show_all)                                                                                             \
    F(gtk_widget_destroy)                                                                                              \
    F(gtk_widget_get_window)                                                                                           \
    F(gtk_widget_event)                                                                                                \
    F(gdk_event_new)                                                                                                   \
    F(gdk_event_free)                                                                                                  \
    F(gdk_event_set_device)                                                                                            \
    F(gdk_display_get_default)                                                                                         \
    F(gdk_display_get_default_seat)                                                                                    \
    F(gdk_seat_get_pointer)                                                                                            \
    F(gdk_pixbuf_get_pixels)                                                                                           \
    F(gdk_pixbuf_get_width)                                                                                            \
    F(gdk_pixbuf_get_height)                                                                                           \
    F(gdk_pixbuf_get_rowstride)                                                                                        \
    F(gdk_pixbuf_get_n_channels)                                                                                       \
    F(g_main_context_iteration)                                                                                        \
    F(g_signal_connect_data)                                                                                           \
    F(g_signal_handlers_disconnect_matched)                                                                            \
    F(g_object_ref)                                                                                                    \
    F(g_object_unref)                                                                                                  \
    F(g_bytes_new)                                                                                                     \
    F(g_bytes_unref)                                                                                                   \
    F(webkit_web_view_new)                                                                                             \
    F(webkit_web_view_get_settings)                                                                                    \
    F(webkit_settings_set_hardware_acceleration_policy)                                                                \
    F(webkit_web_view_set_background_color)                                                                            \
    F(webkit_web_view_load_uri)                                                                                        \
    F(webkit_web_view_load_html)                                                                                       \
    F(webkit_web_view_load_bytes)                                                                                      \
    F(webkit_web_view_get_uri)                                                                                         \
    F(webkit_web_view_stop_loading)                                                                                    \
    F(webkit_web_view_reload)                                                                                          \
    F(webkit_web_view_can_go_back)                                                                                     \
    F(webkit_web_view_can_go_forward)                                                                                  \
    F(webkit_web_view_go_back)                                                                                         \
    F(webkit_web_view_go_forward)                                                                                      \
    F(webkit_web_view_evaluate_javascript)                                                                             \
    F(webkit_navigation_policy_decision_get_navigation_action)                                                         \
    F(webkit_navigation_action_get_request)                                                                            \
    F(webkit_uri_request_get_uri)                                                                                      \
    F(webkit_policy_decision_use)                                                                                      \
    F(webkit_policy_decision_ignore)                                                                                   \
    F(webkit_script_dialog_get_dialog_type)                                                                            \
    F(webkit_script_dialog_get_message)                                                                                \
    F(webkit_script_dialog_ref)                                                                                        \
    F(webkit_script_dialog_unref)                                                                                      \
    F(webkit_script_dialog_close)

// The library's functions, looked up once; all or none.
struct WebKitLibrary {
// The leading :: picks the header's function rather than the member of the same name. decltype
// does not evaluate its operand, so the program gains no link-time need for the library.
#define TILVAN_DECLARE(name) decltype(&::name) name = nullptr;
    TILVAN_WEBKIT_FUNCTIONS(TILVAN_DECLARE)
#undef TILVAN_DECLARE
    bool loaded = false;
    // Kept apart from loaded because the two settle differently: the lookup is tried once, while
    // the display may be found on a later call.
    bool displayOpen = false;
    // Why no browser can be made just now; emptied as soon as a display opens.
    std::string failure;
};

// Gives the one table that browsers and dialogs keep references to. The initialiser runs on the
// first call only, so a failed lookup stays failed for the process, while a failed display check
// is repeated on each call.
WebKitLibrary& library()
{
    static WebKitLibrary loaded = [] {
        WebKitLibrary lib;
        // Pages are drawn in software into an offscreen window and read back. The DMA-BUF
        // renderer, WebKit's default, probes EGL in this process as the first web view is made:
        // it opens the same surfaceless display the engine's headless context lives on and
        // terminates it when done, which destroys the engine's context and every GL object in it.
        setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
        // The variable is set before the library is opened, so it is in place whenever WebKit
        // comes to read it. The last argument of setenv makes it replace a value already in the
        // environment.
        SharedLibrary shared(kLibrary, true);
        // Kept for the life of the process: GTK cannot be unloaded.
        shared.keepForProcess();
// The return leaves the enclosing lambda, so the first missing name ends the lookup with loaded
// still false and the reason kept. Later pointers then stay null, which is why nothing may be
// called before loaded is checked.
#define TILVAN_RESOLVE(name)                                                                                           \
    if (!shared.resolve(#name, lib.name)) {                                                                            \
        lib.failure = shared.failure();                                                                                \
        return lib;                                                                                                    \
    }
        TILVAN_WEBKIT_FUNCTIONS(TILVAN_RESOLVE)
#undef TILVAN_RESOLVE
        lib.loaded = true;
        return lib;
    }();
    // A display that was missing may have come since: GTK is asked again until it has one.
    if (loaded.loaded && !loaded.displayOpen) {
        // gtk_init_check reports a missing display, where gtk_init would end the process. Once it
        // has succeeded the condition above keeps it from being called again.
        loaded.displayOpen = loaded.gtk_init_check(nullptr, nullptr) != FALSE;
        loaded.failure = loaded.displayOpen ? "" : "GTK cannot open a display";
    }
    return loaded;
}

// A page's alert waiting for its answer. Closing it lets the page go on; the browser closes
// whatever is still open when it goes, and a late answer then finds nothing to close.
class PendingDialog {
public:
    // Taking a reference inside the signal handler is what tells WebKit that the dialog will be
    // answered later; without it the alert would end when the handler returns.
    PendingDialog(const WebKitLibrary& lib, WebKitScriptDialog* dialog)
        : _lib(lib), _dialog(lib.webkit_script_dialog_ref(dialog))
    {
    }
    ~PendingDialog() { close(); }
    // A copy would close and release the same dialog a second time.
    PendingDialog(const PendingDialog&) = delete;
    PendingDialog& operator=(const PendingDialog&) = delete;

    void close()
    {
        if (_dialog == nullptr)
            return;
        // The member is cleared before the library is called, so a second close(), even one made
        // from within the first, returns early. Closing comes before the release, because the
        // release may free the dialog.
        WebKitScriptDialog* dialog = _dialog;
        _dialog = nullptr;
        _lib.webkit_script_dialog_close(dialog);
        _lib.webkit_script_dialog_unref(dialog);
    }
    bool isOpen() const { return _dialog != nullptr; }

private:
    // Refers to library()'s static table, so a dialog kept alive by a late answer can outlast its
    // browser and still reach these functions.
    const WebKitLibrary& _lib;
    // Null once closed; this is the only record of whether the answer has been given.
    WebKitScriptDialog* _dialog;
};

// One web view inside one offscreen window. Calls go straight to the view, and its signals come
// back through the static handlers, which get the browser as their last argument and pass the news
// to the delegate. The delegate is held by reference and has to outlive the browser.
class WebKitBrowser : public WebBrowser {
public:
    WebKitBrowser(const WebKitLibrary& lib, Delegate& delegate) : _lib(lib), _delegate(delegate)
    {
        // These calls go through the table unchecked, so a browser may be made only when
        // displayOpen is true, as createSystemBrowser ensures.
        _window = _lib.gtk_offscreen_window_new();
        _view = _lib.webkit_web_view_new();
        // Software drawing: an offscreen window has nothing to composite into.
        _lib.webkit_settings_set_hardware_acceleration_policy(
            _lib.webkit_web_view_get_settings(reinterpret_cast<WebKitWebView*>(_view)),
            WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        // The container takes over the new view's floating reference, so the window owns the view
        // and destroying the window is enough to end both.
        _lib.gtk_container_add(reinterpret_cast<GtkContainer*>(_window), _view);
        // The handlers are connected before any load can begin, so the first navigation is already
        // put to the delegate.
        connect("decide-policy", reinterpret_cast<GCallback>(&WebKitBrowser::onDecidePolicy));
        connect("load-changed", reinterpret_cast<GCallback>(&WebKitBrowser::onLoadChanged));
        connect("load-failed", reinterpret_cast<GCallback>(&WebKitBrowser::onLoadFailed));
        connect("script-dialog", reinterpret_cast<GCallback>(&WebKitBrowser::onScriptDialog));
        // Member initialisers have run by now, so this applies the default 320 by 240 before the
        // window is shown.
        setSize(_width, _height);
        _lib.gtk_widget_show_all(_window);
    }

    ~WebKitBrowser() override
    {
        // Disconnecting comes first, so that nothing set off by the teardown can call into this
        // object or its delegate. Matching on the data pointer finds the handlers connect() added,
        // as each was given this.
        _lib.g_signal_handlers_disconnect_matched(_view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
        for (const std::shared_ptr<PendingDialog>& dialog : _dialogs)
            dialog->close();
        // GTK itself holds a reference to a top-level window, so it has to be destroyed
        // explicitly; the view goes with it.
        _lib.gtk_widget_destroy(_window);
        // Let the destruction finish before anything else runs against it.
        for (int i = 0; i < kMaxIterationsPerPump && _lib.g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }

    // A zero or negative size is ignored and the previous one stays, so a widget not yet laid out
    // does not collapse the page.
    void setSize(int width, int height) override
    {
        if (width <= 0 || height <= 0) {
            return;
        }
        _width = width;
        _height = height;
        // The request is only a minimum for the view, so the window is resized to the same numbers
        // as well.
        _lib.gtk_widget_set_size_request(_view, width, height);
        _lib.gtk_window_resize(reinterpret_cast<GtkWindow*>(_window), width, height);
    }

    void setTransparentBackground(bool transparent) override
    {
        // The colour is white either way and only the alpha changes. It shows where the page
        // paints no background of its own.
        const GdkRGBA colour{1.0, 1.0, 1.0, transparent ? 0.0 : 1.0};
        _lib.webkit_web_view_set_background_color(webView(), &colour);
    }

    void loadURI(const std::string& uri) override { _lib.webkit_web_view_load_uri(webView(), uri.c_str()); }

    void loadHTML(const std::string& html, const std::string& baseURI) override
    {
        // The text is passed as a C string, so it ends at its first zero byte; loadData passes a
        // length and has no such limit.
        _lib.webkit_web_view_load_html(webView(), html.c_str(), baseURI.c_str());
    }

    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURI) override
    {
        // g_bytes_new copies the data, so the caller's string may go as soon as this returns. The
        // view takes its own reference if it needs the bytes longer, and the unref below drops
        // ours.
        GBytes* bytes = _lib.g_bytes_new(data.data(), data.size());
        _lib.webkit_web_view_load_bytes(webView(), bytes, mimeType.c_str(), encoding.c_str(), baseURI.c_str());
        _lib.g_bytes_unref(bytes);
    }

    void evaluateJS(const std::string& script) override
    {
        // The length is explicit, so the script is not cut at a zero byte. With no callback given,
        // the script's result and its errors are dropped.
        _lib.webkit_web_view_evaluate_javascript(webView(), script.c_str(), static_cast<gssize>(script.size()),
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    void stopLoading() override { _lib.webkit_web_view_stop_loading(webView()); }
    void reload() override { _lib.webkit_web_view_reload(webView()); }
    bool canGoBack() const override { return _lib.webkit_web_view_can_go_back(webView()) != FALSE; }
    bool canGoForward() const override { return _lib.webkit_web_view_can_go_forward(webView()) != FALSE; }
    void goBack() override { _lib.webkit_web_view_go_back(webView()); }
    void goForward() override { _lib.webkit_web_view_go_forward(webView()); }

    // Builds a mouse event by hand and delivers it to the view directly, without going through the
    // display's event queue. A touch thus appears to the page as the left mouse button.
    void pointer(PointerAction action, float x, float y) override
    {
        GdkWindow* target = _lib.gtk_widget_get_window(_view);
        // A widget has no GDK window until it is realised, and an event needs one to refer to.
        if (target == nullptr) {
            return;
        }
        const GdkEventType type = action == PointerAction::PRESS     ? GDK_BUTTON_PRESS
                                  : action == PointerAction::RELEASE ? GDK_BUTTON_RELEASE
                                                                     : GDK_MOTION_NOTIFY;
        GdkEvent* event = _lib.gdk_event_new(type);
        if (type == GDK_MOTION_NOTIFY) {
            // gdk_event_free releases the event's window, so the event must own a reference;
            // without it each touch would take one away from the view. The parentheses around the
            // name stop GLib's g_object_ref macro from expanding over the table's member.
            event->motion.window = static_cast<GdkWindow*>((_lib.g_object_ref)(target));
            event->motion.x = x;
            event->motion.y = y;
            // Moves come from a finger that is down, so the button is marked as held and the page
            // sees a drag rather than a hover.
            event->motion.state = GDK_BUTTON1_MASK;
        } else {
            event->button.window = static_cast<GdkWindow*>((_lib.g_object_ref)(target));
            event->button.x = x;
            event->button.y = y;
            // Button 1 is the primary one, matching the mask used for moves.
            event->button.button = 1;
        }
        // An event made by hand has no device, and handlers may ask for it, so the seat's pointer
        // is filled in.
        if (GdkDisplay* display = _lib.gdk_display_get_default()) {
            _lib.gdk_event_set_device(event, _lib.gdk_seat_get_pointer(_lib.gdk_display_get_default_seat(display)));
        }
        _lib.gtk_widget_event(_view, event);
        _lib.gdk_event_free(event);
    }

    void pump() override
    {
        // FALSE means do not wait: an iteration with nothing ready returns FALSE and ends the loop
        // early. If work is still ready after 64 rounds, the rest is left for the next pump. The
        // null context is the default one, so other GLib sources attached to it are run here too.
        for (int i = 0; i < kMaxIterationsPerPump && _lib.g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }

    // Turns the window's pixbuf into tightly packed RGBA, whatever its row padding and with or
    // without an alpha channel.
    bool snapshot(Picture& picture) override
    {
        // The returned pixbuf belongs to the caller, hence the unref at the end. Null means there
        // is no picture yet, and the caller's picture is then left untouched.
        GdkPixbuf* pixbuf = _lib.gtk_offscreen_window_get_pixbuf(reinterpret_cast<GtkOffscreenWindow*>(_window));
        if (pixbuf == nullptr) {
            return false;
        }
        const int width = _lib.gdk_pixbuf_get_width(pixbuf);
        const int height = _lib.gdk_pixbuf_get_height(pixbuf);
        // Rows may be padded: 101 pixels of 3 channels take 303 bytes but can have a stride of
        // 304, so rows are stepped by stride and not by width.
        const int stride = _lib.gdk_pixbuf_get_rowstride(pixbuf);
        const int channels = _lib.gdk_pixbuf_get_n_channels(pixbuf);
        const guchar* source = _lib.gdk_pixbuf_get_pixels(pixbuf);
        picture.width = width;
        picture.height = height;
        // Filling with 255 makes the pixels opaque beforehand, so a source without alpha needs to
        // supply only its colours. The size is computed in size_t to keep the product out of int
        // range.
        picture.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
        for (int y = 0; y < height; ++y) {
            const guchar* row = source + static_cast<std::ptrdiff_t>(y) * stride;
            std::uint8_t* out = picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
            for (int x = 0; x < width; ++x) {
                // With 3 channels, 3 bytes are copied and the fourth keeps its 255; with 4, the
                // source's alpha overwrites it.
                std::memcpy(out + x * 4, row + x * channels, static_cast<std::size_t>(channels < 4 ? 3 : 4));
            }
        }
        _lib.g_object_unref(pixbuf);
        return width > 0 && height > 0;
    }

private:
    WebKitWebView* webView() const { return reinterpret_cast<WebKitWebView*>(_view); }

    void connect(const char* signal, GCallback handler)
    {
        // The cast hides the handler's type from the compiler, so its parameters must match the
        // signal's by hand, with the browser last. The destructor relies on this being the data.
        _lib.g_signal_connect_data(_view, signal, handler, this, nullptr, static_cast<GConnectFlags>(0));
    }

    std::string currentURI() const
    {
        // WebKit gives null before anything has been loaded, and a std::string cannot be built
        // from null.
        const gchar* uri = _lib.webkit_web_view_get_uri(webView());
        return uri != nullptr ? uri : "";
    }

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   WebKitBrowser* self)
    {
        // New-window and response decisions are left to WebKit's default by returning FALSE. Only
        // navigations are put to the delegate.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            return FALSE;
        }
        const WebKitLibrary& lib = self->_lib;
        WebKitNavigationAction* action = lib.webkit_navigation_policy_decision_get_navigation_action(
            reinterpret_cast<WebKitNavigationPolicyDecision*>(decision));
        const gchar* uri = lib.webkit_uri_request_get_uri(lib.webkit_navigation_action_get_request(action));
        const std::string url = uri != nullptr ? uri : "";
        if (self->_delegate.decidePolicy(url)) {
            lib.webkit_policy_decision_use(decision);
        } else {
            // Noted before the decision is ignored, because the refusal can come back as a
            // load-failed signal, and onLoadFailed compares its address with this one.
            self->_refused = url;
            lib.webkit_policy_decision_ignore(decision);
        }
        // TRUE says the decision has been made here, so WebKit does not apply its own.
        return TRUE;
    }

    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, WebKitBrowser* self)
    {
        // A good load gives started, then finished, and is reported. A failed one gives started,
        // load-failed, then finished, and the flag set in between silences the last. The next
        // start clears it.
        if (event == WEBKIT_LOAD_FINISHED && !self->_failed) {
            self->_delegate.didFinish(self->currentURI());
        }
        if (event == WEBKIT_LOAD_STARTED) {
            self->_failed = false;
        }
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingURI, GError* error,
                                 WebKitBrowser* self)
    {
        // A failed load still ends with a finished event; that one is not a finish.
        self->_failed = true;
        // Both the error code and the address have to match, so an interruption of some other
        // address is still reported. As _failed is already set, a refused navigation leads to
        // neither didFail nor didFinish.
        const std::string url = failingURI != nullptr ? failingURI : "";
        // A navigation the owner refused is no failure: it was never to load.
        const bool refused = error != nullptr && error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE &&
                             url == self->_refused;
        if (!refused) {
            self->_delegate.didFail(url);
        }
        // FALSE leaves the signal unhandled, so WebKit shows its stock error page.
        return FALSE;
    }

    // Alerts go to the owner, who answers when the player has; other dialogs keep the
    // engine's own handling.
    static gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, WebKitBrowser* self)
    {
        const WebKitLibrary& lib = self->_lib;
        if (lib.webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_ALERT)
            return FALSE;
        // Answered dialogs are dropped here, when the next alert arrives, so the list does not
        // grow with each alert a page shows.
        std::erase_if(self->_dialogs, [](const std::shared_ptr<PendingDialog>& open) { return !open->isOpen(); });
        // Shared between the list and the answer function, since either may go first: the browser
        // may end before the player answers, or the answer may be given while the browser lives
        // on.
        auto pending = std::make_shared<PendingDialog>(lib, dialog);
        // Listed before the owner is told. If the owner throws the function away unanswered, the
        // list still holds the dialog, and the page waits until the browser is destroyed.
        self->_dialogs.push_back(pending);
        const gchar* message = lib.webkit_script_dialog_get_message(dialog);
        self->_delegate.runAlert(message != nullptr ? message : "", [pending] { pending->close(); });
        // TRUE keeps WebKit from showing a dialog of its own.
        return TRUE;
    }

    const WebKitLibrary& _lib;
    Delegate& _delegate;
    GtkWidget* _window = nullptr;
    GtkWidget* _view = nullptr;
    int _width = 320;
    int _height = 240;
    // True from a load's failure until the next load starts.
    bool _failed = false;
    // Holds the latest refused address only; a newer refusal replaces it.
    std::string _refused;
    std::vector<std::shared_ptr<PendingDialog>> _dialogs;
};

}  // namespace

std::unique_ptr<WebBrowser> WebBrowser::createSystemBrowser(Delegate& delegate)
{
    const WebKitLibrary& lib = library();
    // displayOpen is set only after every function has been found, so this one test covers a
    // failed lookup as well as a missing display, and failure names whichever it was.
    if (!lib.displayOpen) {
        printLog("Web view: no browser engine: %s", lib.failure.c_str());
        return nullptr;
    }
    return std::make_unique<WebKitBrowser>(lib, delegate);
}

}  // namespace engine::ui
