/*
 * Runs the launch sequence and keeps one process-wide pointer to the controller that runs it.
 * didFinishLaunching builds the view controller, settles the render scale, hands the view to the
 * Director and then subscribes to cloud notices; a view that cannot be made ends it early with
 * false. A notice travels from the registrar's callback to the main thread and on to the
 * application's saveDataUpdated. The registrar lives outside the controller, so it can be
 * installed before one exists.
 */
#include "game/app/AppController.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/AsyncTaskPool.h"
#include "engine/core/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/PlatformView.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "game/app/RootViewController.h"
#include "game/app/SettingsStore.h"

namespace {

AppController* instance = nullptr;

AppController::NotificationRegistrar& registrar()
{
    // Held inside the function so that it is constructed on first use, even when static
    // initialisation elsewhere installs a registrar early.
    static AppController::NotificationRegistrar function;
    return function;
}

} // namespace

void AppController::setNotificationRegistrar(NotificationRegistrar function)
{
    registrar() = std::move(function);
}

AppController::AppController(const LaunchOptions& options) : _options(options)
{
    instance = this;
}

AppController::~AppController()
{
    // A newer controller may have taken the pointer over already, and it must stay reachable.
    if (instance == this)
        instance = nullptr;
}

AppController* AppController::getInstance()
{
    return instance;
}

float AppController::applyHighResolutionRule(float scale)
{
    if (scale <= 2.0f)
        return scale;
    SettingsStore& settings = SettingsStore::getInstance();
    settings.setBool("HighResolutionOptionEnabled", true);
    settings.setFloat("HighResolutionScaleFactor", scale);
    if (settings.getBool("HighResolutionEnabled", false))
        return scale;
    // A scale of 3 is lowered to min(2, 2) = 2, and 2.5 to min(1.5, 2) = 1.5.
    const float lowered = std::min(scale - 1.0f, 2.0f);
    settings.setFloat("LowResolutionScaleFactor", lowered);
    return lowered;
}

bool AppController::didFinishLaunching()
{
    engine::Application* application = engine::Application::getInstance();
    application->initGLContextAttrs();
    engine::backend::DeviceGL::install();

    _viewController = std::make_unique<RootViewController>(_options);
    if (!_viewController->loadView())
        return false;

    const float scale = _viewController->getContentScaleFactor();
    engine::DeviceProfile profile = engine::DeviceProfile::getCurrent();
    profile.scale = _viewController->getScreenScale();
    engine::DeviceProfile::setCurrent(profile);
    // The rule works on the view's content scale; the device profile set above keeps the screen's
    // own scale.
    const float renderScale = applyHighResolutionRule(scale);
    if (renderScale != scale)
        _viewController->setContentScaleFactor(renderScale);

    _window = engine::GLViewImpl::createWithPlatformView(_viewController->takeView());
    if (_window == nullptr)
        return false;
    _viewController->setGLView(_window);
    engine::Director::getInstance()->setGLView(_window);

    registerForRemoteNotifications();
    return true;
}

int AppController::run()
{
    return engine::Application::getInstance()->run();
}

int AppController::supportedInterfaceOrientationsForWindow() const
{
    engine::Application* application = engine::Application::getInstance();
    // Without an application the answer is portrait.
    return application == nullptr || application->isPortrait() ? RootViewController::MASK_PORTRAIT
                                                                : RootViewController::MASK_LANDSCAPE;
}

void AppController::didReceiveRemoteNotification()
{
    engine::Application::getInstance()->saveDataUpdated();
}

void AppController::didFailToRegisterForRemoteNotifications(const std::string& error)
{
    std::printf("[Remote Notification] Failed to Register. Error: %s\n", error.c_str());
}

void AppController::registerForRemoteNotifications()
{
    if (!registrar())
        return;
    // Notices come from the store's own thread; the application hears them on the main one.
    const std::string error = registrar()([] {
        // The controller is looked up when the task runs, not captured, since it may be gone by
        // then.
        engine::AsyncTaskPool::postToMainThread([] {
            if (AppController* controller = AppController::getInstance())
                controller->didReceiveRemoteNotification();
        });
    });
    if (!error.empty())
        didFailToRegisterForRemoteNotifications(error);
}
