#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/app/LaunchOptions.h"

namespace engine {
class GLViewImpl;
}

class RootViewController;

// Starts the game the way the platform starts an application: the window, its controller
// and the GL view, the render scale, and then the main loop; and carries the cloud store's
// change notices to the application. Background and foreground need no go-between here: the
// window's own events reach the application directly.
class AppController {
public:
    // Where the cloud store's change notices come from, installed by the cloud code: it is
    // handed the function to call on a change (from any thread) and answers an error text,
    // empty when the subscription stands.
    using NotificationRegistrar = std::function<std::string(std::function<void()> onChange)>;
    static void setNotificationRegistrar(NotificationRegistrar registrar);

    explicit AppController(const LaunchOptions& options);
    ~AppController();

    static AppController* getInstance();

    // The launch sequence; false when no view could be made (no display, no GL ES 3).
    bool didFinishLaunching();
    // The main loop, until the program ends.
    int run();

    // The render scale the screen's own scale gets: a scale above 2 renders at 2 (recording
    // what it could have been) unless high resolution was switched on.
    static float applyHighResolutionRule(float scale);

    int supportedInterfaceOrientationsForWindow() const;
    void didReceiveRemoteNotification();
    void didFailToRegisterForRemoteNotifications(const std::string& error);
    // Hands the installed registrar the way to this controller's remote-notification path;
    // part of the launch sequence, and callable alone where there is no window.
    void registerForRemoteNotifications();

    RootViewController* getViewController() const { return _viewController.get(); }
    engine::GLViewImpl* getWindow() const { return _window; }

private:
    LaunchOptions _options;
    engine::GLViewImpl* _window = nullptr;
    std::unique_ptr<RootViewController> _viewController;
};
