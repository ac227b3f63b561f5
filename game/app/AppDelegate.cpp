/*
 * Turns the platform's lifecycle calls into work for the Director, the settings store and the
 * installed save and cloud steps. At launch it makes sure there is a view, sets the design
 * resolution and runs the intro scene. Background and foreground calls mirror each other:
 * animation stops or starts, a focus event goes out and the steps run. A size change updates the
 * view, then the Director, the layout metrics and the running scene, in that order.
 */
#include "game/app/AppDelegate.h"

#include <thread>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/scene/Scene.h"
#include "game/app/AppController.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/RootViewController.h"
#include "game/scenes/IntroScene.h"

namespace {

void dispatch(const char* eventName)
{
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(eventName);
}

void runStep(const std::function<void()>& step)
{
    // Calling an empty std::function would throw, so a step nobody installed is passed over.
    if (step)
        step();
}

// Every launch runs the whole start-up road: film, logos, cloud fetch.
engine::Scene* createFirstScene()
{
    return IntroScene::createScene(true, false);
}

} // namespace

AppDelegate::AppDelegate()
{
    portrait = true;
    statusBarVisible = false;
    portraitPrimary = true;
    landscapePrimary = true;
    statusBarVisible = IOSUtilities::isStatusBarVisible();
    // The store keeps the opposite flag, so a missing entry, read as false, means portrait.
    portrait = !IOSUtilities::getUserDefaultBool("isLandscape", false);
}

AppDelegate::~AppDelegate() = default;

AppDelegate* AppDelegate::getInstance()
{
    // Null when there is no application or it is of another type.
    return dynamic_cast<AppDelegate*>(engine::Application::getInstance());
}

bool AppDelegate::applicationDidFinishLaunching()
{
    runStep(_steps.startCloud);
    engine::Director* director = engine::Director::getInstance();
    // AppController gives the Director its view during its launch sequence; the fallback serves a
    // start without one.
    if (director->getOpenGLView() == nullptr)
        director->setGLView(RootViewController::createFallbackView());
    director->setAnimationInterval(1.0f / 60.0f);

    engine::GLView* view = director->getOpenGLView();
    if (view != nullptr) {
        const engine::Size frame = view->getFrameSize();
        director->setFrameSize(frame);
        engine::Size design = frame;
        // A GLViewImpl is designed in screen pixels; another kind of view keeps its frame size.
        if (auto* impl = dynamic_cast<engine::GLViewImpl*>(view))
            design = impl->getScreenSizeInPixels();
        view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::COVER);
    }
    director->runWithScene(createFirstScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    engine::Director::getInstance()->stopAnimation();
    dispatch("onApplicationResignFocus");
    // The save comes before the push, so that the cloud gets the newest one.
    runStep(_steps.save);
    runStep(_steps.pushToCloud);
    runStep(_steps.addSessionTime);
}

void AppDelegate::applicationWillEnterForeground()
{
    engine::Director::getInstance()->startAnimation();
    runStep(_steps.resetSessionClock);
    dispatch("onApplicationEnterFocus");
}

void AppDelegate::initGLContextAttrs()
{
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    engine::GLView::setGLContextAttrs(attrs);
}

void AppDelegate::saveDataUpdated()
{
    runStep(_steps.fetchCloudCopy);
}

void AppDelegate::applicationScreenSizeChanged(int width, int height)
{
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    const engine::Size size(static_cast<float>(width), static_cast<float>(height));
    // A size below 1 or equal to the current frame changes nothing, so repeated notices do not lay
    // the scenes out again.
    if (width < 1 || height < 1 || view == nullptr || view->getFrameSize().equals(size))
        return;
    view->setFrameSize(size.width, size.height);
    auto* impl = dynamic_cast<engine::GLViewImpl*>(view);
    if (impl != nullptr) {
        const engine::Size design = impl->getScreenSizeInPixels();
        view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::CONTAIN);
    }
    director->setFrameSize(size);
    if (impl != nullptr) {
        engine::GLViewImpl::resizeDrawable(width, height);
        // Built again, the metrics would forget the skin the player wears, and the scenes that
        // lay themselves out again would save the default one as the player's choice.
        LayoutMetrics::remeasure();
        dispatch("changedOrientation");
    }
    if (engine::Scene* scene = director->getRunningScene()) {
        scene->setContentSize(size);
        const engine::Size content = scene->getContentSize();
        // Centres a scene whose content size ends up other than the one asked for: 1000 wide on a
        // 1200 wide screen is placed at x = 100.
        scene->setPosition((size.width - content.width) / 2.0f, (size.height - content.height) / 2.0f);
    }
}

void AppDelegate::setPortrait(bool portraitWanted)
{
    portrait = portraitWanted;
    IOSUtilities::setUserDefaultBool("isLandscape", !portraitWanted);
    IOSUtilities::rotateToOrientation(portraitWanted);
}

void AppDelegate::applicationWindowWillHide()
{
    if (AppController* controller = AppController::getInstance(); controller && controller->getViewController())
        controller->getViewController()->rememberWindow();
}

void AppDelegate::applicationWillClose()
{
    // With no cloud code installed there is nothing to wait for, and closing goes on at once.
    if (!_steps.isCloudPushDone)
        return;
    const auto deadline = std::chrono::steady_clock::now() + closeWaitLimit;
    // Asks about every 10 ms and gives up at closeWaitLimit; the steady clock keeps a changed wall
    // time from stretching the wait.
    while (!_steps.isCloudPushDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
