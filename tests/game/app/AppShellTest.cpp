#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/GameControllerPlatform.h"
#include "engine/platform/PlatformView.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "engine/renderer/gl/TextureGL.h"
#include "engine/scene/Scene.h"
#include "game/app/AppController.h"
#include "game/app/AppDelegate.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/RootViewController.h"
#include "game/app/SettingsStore.h"
#include "tests/support/TempDir.h"

namespace {

using Log = std::vector<std::string>;

// The shell started as main starts it, headless, with settings of its own: a 390 x 844
// point phone at scale 3, which the high-resolution rule renders at 2. The renderer keeps the
// GL objects of its first device, so the window is made once per process and every test that
// needs it finds it upright again, with a fresh application object.
//
// The suite hands the process on as it found it: the director's view, its scenes and the device
// profile are put back. The window stays: a device made on its context lives to the end of the
// program, and so must the context, or the next suite that draws would draw through a freed one.
class AppShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        engine::Director* director = engine::Director::getInstance();
        viewBefore = director->getOpenGLView();
        if (viewBefore != nullptr)
            viewBefore->retain();
        profileBefore = engine::DeviceProfile::getCurrent();
    }

    static void TearDownTestSuite()
    {
        engine::Director* director = engine::Director::getInstance();
        if (director->getOpenGLView() != viewBefore) {
            director->restartDirector();
            director->setGLView(viewBefore);
        }
        if (viewBefore != nullptr)
            viewBefore->release();
        viewBefore = nullptr;
        engine::DeviceProfile::setCurrent(profileBefore);
    }

    void SetUp() override
    {
        setenv("LP_NUM_THREADS", "0", 0);
        SettingsStore::getInstance().setFilePath(dir / "settings.json");
    }

    void TearDown() override
    {
        engine::Director::getInstance()->resume();
        for (engine::EventListenerCustom* listener : listeners)
            dispatcher()->removeEventListener(listener);
        delegate.reset();
        LayoutMetrics::destroyInstance();
        SettingsStore::getInstance().setFilePath(SettingsStore::defaultFilePath());
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The launch sequence (once) and the start-up, as a run of the program does them.
    bool launch()
    {
        delegate = std::make_unique<AppDelegate>();
        static AppController* shell = nullptr;
        static bool launched = false;
        if (shell == nullptr) {
            LaunchOptions options;
            options.headless = true;
            options.width = 390;
            options.height = 844;
            options.scale = 3.0f;
            shell = new AppController(options);
            launched = shell->didFinishLaunching();
            if (launched)
                shell->getWindow()->retain();  // for the program's lifetime, with the device
        }
        controller = shell;
        if (!launched)
            return false;
        // The suite's end hands the director its earlier view back; a repeated run takes the
        // window up again.
        engine::Director* director = engine::Director::getInstance();
        if (director->getOpenGLView() != window())
            director->setGLView(window());
        if (window()->getFrameSize().width > window()->getFrameSize().height) {
            window()->getPlatformView()->requestWindowSize(390, 844);
            pollView();
        }
        return delegate->applicationDidFinishLaunching();
    }

    static engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }
    engine::GLViewImpl* window() const { return controller->getWindow(); }

    void record(const char* eventName, const std::function<void()>& also = nullptr)
    {
        listeners.push_back(dispatcher()->addCustomEventListener(eventName, [this, eventName, also](engine::EventCustom*) {
            log.push_back(eventName);
            if (also)
                also();
        }));
    }

    // The view's own events (a requested window size arrives here), as a frame polls them.
    void pollView() { window()->pollEvents(); }
    // The window resized by its user, in points.
    void resizeWindow(int width, int height)
    {
        window()->getPlatformView()->requestWindowSize(width, height);
        pollView();
    }

    static inline engine::GLView* viewBefore = nullptr;
    static inline engine::DeviceProfile profileBefore;
    tilvan::test::TempDir dir;
    std::unique_ptr<AppDelegate> delegate;
    AppController* controller = nullptr;
    std::vector<engine::EventListenerCustom*> listeners;
    Log log;
};

TEST_F(AppShellTest, HighResolutionRuleLowersThreeToTwoUnlessSwitchedOn)
{
    SettingsStore& settings = SettingsStore::getInstance();
    EXPECT_FLOAT_EQ(AppController::applyHighResolutionRule(3.0f), 2.0f);
    EXPECT_TRUE(settings.getBool("HighResolutionOptionEnabled"));
    EXPECT_FLOAT_EQ(settings.getFloat("HighResolutionScaleFactor"), 3.0f);
    EXPECT_FLOAT_EQ(settings.getFloat("LowResolutionScaleFactor"), 2.0f);

    settings.removeKey("LowResolutionScaleFactor");
    IOSUtilities::setHighResolutionEnabled(true);
    EXPECT_FLOAT_EQ(AppController::applyHighResolutionRule(3.0f), 3.0f);
    EXPECT_FALSE(settings.hasKey("LowResolutionScaleFactor"));

    settings.setFilePath(dir / "fresh.json");
    for (float scale : {2.0f, 1.0f})
        EXPECT_FLOAT_EQ(AppController::applyHighResolutionRule(scale), scale);
    for (const char* key : {"HighResolutionOptionEnabled", "HighResolutionScaleFactor", "LowResolutionScaleFactor"})
        EXPECT_FALSE(settings.hasKey(key)) << key;
}

TEST_F(AppShellTest, StartUpRendersLowAndDesignsAtTheScreensOwnPixels)
{
    if (!launch())
        GTEST_SKIP() << "no surfaceless EGL";
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    EXPECT_EQ(view->getFrameSize(), engine::Size(780, 1688));
    EXPECT_EQ(director->getFrameSize(), engine::Size(780, 1688));
    EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(1170, 2532));
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::COVER);
    EXPECT_EQ(director->getWinSizeInPixels(), engine::Size(1170, 2532));
    director->mainLoopWithDelta(1.0f / 60.0f);
    EXPECT_NE(director->getRunningScene(), nullptr);
    const engine::GLContextAttrs& attrs = engine::GLView::getGLContextAttrs();
    EXPECT_EQ((std::vector<int>{attrs.redBits, attrs.greenBits, attrs.blueBits, attrs.alphaBits, attrs.depthBits,
                                attrs.stencilBits, attrs.multisamplingCount}),
              (std::vector<int>{8, 8, 8, 8, 24, 8, 0}));
    EXPECT_TRUE(IOSUtilities::supportsGpuFamilyApple3());
}

TEST_F(AppShellTest, ScreenSizeChangeOnlyOnANewSizeAndTheEventComesBeforeTheSceneResize)
{
    if (!launch())
        GTEST_SKIP() << "no surfaceless EGL";
    engine::Director* director = engine::Director::getInstance();
    // Scene logic stands still, so the scene under test stays the running one: once a case
    // before this one has shown the film, the first scene moves on by itself on its first
    // update, and a scene an earlier case left running may replace the new one.
    director->pause();
    director->mainLoopWithDelta(1.0f / 60.0f); // the first scene becomes the running one
    engine::Scene* scene = director->getRunningScene();
    ASSERT_NE(scene, nullptr);
    scene->setContentSize(engine::Size(780, 1688));
    record("changedOrientation", [&] {
        log.push_back("scene " + std::to_string(static_cast<int>(scene->getContentSize().width)));
    });
    LayoutMetrics* before = LayoutMetrics::getInstance();
    delegate->applicationScreenSizeChanged(0, 1024);
    delegate->applicationScreenSizeChanged(780, 1688);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(LayoutMetrics::getInstance(), before);

    before->setCurrentSkin(SkinType::tilvan5, false);
    resizeWindow(844, 390);
    EXPECT_EQ(log, (Log{"changedOrientation", "scene 780"}));
    engine::GLView* view = director->getOpenGLView();
    EXPECT_EQ(view->getFrameSize(), engine::Size(1688, 780));
    EXPECT_EQ(director->getFrameSize(), engine::Size(1688, 780));
    EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(2532, 1170));
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::CONTAIN);
    EXPECT_EQ(scene->getContentSize(), engine::Size(1688, 780));
    auto* device = dynamic_cast<engine::backend::DeviceGL*>(engine::backend::Device::getInstance());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getDrawableTexture()->getWidth(), 1688u);
    EXPECT_NEAR(LayoutMetrics::getInstance()->getPlayableSize().width, 540.0f, 1e-3);
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), SkinType::tilvan5) << "measured anew, the skin kept";
}

// The first scene (the film) listens for no screen-size change: resized, it keeps its picture
// whole, scaled into the window, with the metrics it was laid out by; the change reaches the
// first scene that listens, as soon as it is the running one.
TEST_F(AppShellTest, AResizeWaitsForASceneThatCanBeLaidOutAgain)
{
    if (!launch())
        GTEST_SKIP() << "no surfaceless EGL";
    engine::Director* director = engine::Director::getInstance();
    director->pause();
    director->mainLoopWithDelta(1.0f / 60.0f);
    engine::GLView* view = director->getOpenGLView();
    const engine::Size design = view->getDesignResolutionSize();
    LayoutMetrics* metrics = LayoutMetrics::getInstance();

    resizeWindow(500, 900);
    EXPECT_EQ(view->getFrameSize(), engine::Size(1000, 1800));
    EXPECT_EQ(view->getDesignResolutionSize(), design);
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::CONTAIN);
    EXPECT_EQ(LayoutMetrics::getInstance(), metrics);

    engine::Scene* next = engine::Scene::create();
    record("changedOrientation", [&] {
        log.push_back(std::to_string(static_cast<int>(LayoutMetrics::getInstance()->screenSize.width)));
    });
    director->replaceScene(next);
    EXPECT_TRUE(log.empty());
    director->mainLoopWithDelta(1.0f / 60.0f);
    EXPECT_EQ(log, (Log{"changedOrientation", "1500"}));
    EXPECT_EQ(view->getFrameSize(), engine::Size(1000, 1800));
    EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(1500, 2700));
    EXPECT_EQ(next->getContentSize(), engine::Size(1000, 1800));

    // From now on a resize is laid out at once.
    resizeWindow(390, 844);
    EXPECT_EQ(log, (Log{"changedOrientation", "1500", "changedOrientation", "1170"}));
    EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(1170, 2532));
}

TEST_F(AppShellTest, OrientationIsStoredTurnsTheWindowAndHoldsForTheNextProcess)
{
    if (!launch())
        GTEST_SKIP() << "no surfaceless EGL";
    EXPECT_TRUE(delegate->isPortrait());
    EXPECT_EQ(controller->supportedInterfaceOrientationsForWindow(), 6);
    EXPECT_EQ(controller->getViewController()->supportedInterfaceOrientations(), 6);
    record("changedOrientation");

    delegate->setPortrait(false);
    EXPECT_TRUE(SettingsStore::getInstance().getBool("isLandscape"));
    pollView();
    EXPECT_EQ(log, Log{"changedOrientation"});
    EXPECT_EQ(window()->getFrameSize(), engine::Size(1688, 780));
    EXPECT_TRUE(delegate->isLandscapePrimary());
    EXPECT_EQ(controller->supportedInterfaceOrientationsForWindow(), 24);

    // A resize that keeps the shape is a screen-size change all the same: the design follows
    // the window and the scenes hear of it, so nothing is left drawn in bars.
    resizeWindow(1000, 500);
    EXPECT_EQ(log, (Log{"changedOrientation", "changedOrientation"}));
    EXPECT_EQ(window()->getFrameSize(), engine::Size(2000, 1000));
    EXPECT_EQ(engine::Director::getInstance()->getFrameSize(), engine::Size(2000, 1000));
    EXPECT_EQ(window()->getDesignResolutionSize(), engine::Size(3000, 1500));
    EXPECT_EQ(window()->getResolutionPolicy(), engine::ResolutionPolicy::CONTAIN);
    EXPECT_TRUE(delegate->isLandscapePrimary());

    delegate.reset();
    AppDelegate nextProcess;
    EXPECT_FALSE(nextProcess.isPortrait());
    EXPECT_EQ(controller->getViewController()->supportedInterfaceOrientations(), 24);
}

TEST_F(AppShellTest, BackgroundAndForegroundRunTheirStepsInOrder)
{
    if (!launch())
        GTEST_SKIP() << "no surfaceless EGL";
    engine::Director* director = engine::Director::getInstance();
    record("onApplicationResignFocus", [&] { log.push_back(director->isInvalid() ? "stopped" : "running"); });
    record("onApplicationEnterFocus");
    AppDelegate::LifecycleSteps steps;
    steps.save = [&] { log.push_back("save"); };
    steps.pushToCloud = [&] { log.push_back("push"); };
    steps.addSessionTime = [&] { log.push_back("session time"); };
    steps.resetSessionClock = [&] { log.push_back(director->isInvalid() ? "reset, stopped" : "reset, running"); };
    delegate->setLifecycleSteps(steps);

    delegate->applicationDidEnterBackground();
    EXPECT_EQ(log, (Log{"onApplicationResignFocus", "stopped", "save", "push", "session time"}));
    log.clear();
    delegate->applicationWillEnterForeground();
    EXPECT_EQ(log, (Log{"reset, running", "onApplicationEnterFocus"}));
    director->mainLoopWithDelta(0.5f);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
}

TEST_F(AppShellTest, StatusBarToggleStoresTellsAndAnnounces)
{
    delegate = std::make_unique<AppDelegate>();
    EXPECT_FALSE(delegate->isStatusBarVisible());
    RootViewController root{LaunchOptions()};
    dispatcher()->setEnabled(true); // as it is once the game has its view
    EXPECT_TRUE(root.prefersStatusBarHidden());
    record("statusBarUpdated");
    IOSUtilities::toggleStatusBarVisible();
    EXPECT_TRUE(IOSUtilities::isStatusBarVisible());
    EXPECT_TRUE(delegate->isStatusBarVisible());
    EXPECT_FALSE(root.prefersHomeIndicatorAutoHidden());
    EXPECT_EQ(log, Log{"statusBarUpdated"});
    IOSUtilities::toggleStatusBarVisible();
    EXPECT_FALSE(SettingsStore::getInstance().getBool("statusBarVisible", true));
    EXPECT_FALSE(delegate->isStatusBarVisible());
    EXPECT_EQ(log.size(), 2u);
    // The next process reads the stored flag.
    IOSUtilities::toggleStatusBarVisible();
    EXPECT_TRUE(AppDelegate().isStatusBarVisible());
}

TEST_F(AppShellTest, ClosingWaitsForThePushButNotForever)
{
    delegate = std::make_unique<AppDelegate>();
    int asked = 0;
    AppDelegate::LifecycleSteps steps;
    steps.isCloudPushDone = [&asked] { return ++asked >= 3; };
    delegate->setLifecycleSteps(steps);
    delegate->applicationWillClose();
    EXPECT_EQ(asked, 3);
}

// A pad that records what it was asked to rumble.
class RumblePad : public engine::GameControllerPlatform {
public:
    bool isAvailable() override { return true; }
    void observeConnections(ConnectionHandler onConnect, ConnectionHandler) override { onConnect(7); }
    std::string getProductCategory(DeviceId) override { return CATEGORY_XBOX_ONE; }
    Profile getProfile(DeviceId) override { return Profile::EXTENDED; }
    void setDelegate(DeviceId, Delegate*) override {}
    void poll() override {}
    bool rumble(DeviceId device, float low, float high, unsigned milliseconds) override
    {
        impacts.push_back(std::to_string(device) + ":" + std::to_string(static_cast<int>(high * 100)) + "/" +
                          std::to_string(milliseconds));
        return true;
    }
    std::vector<std::string> impacts;
};

TEST_F(AppShellTest, HapticsRumbleTheLastUsedPadHeavyForUnknownStyles)
{
    RumblePad pad;
    engine::GameControllerPlatform* previous = engine::GameControllerPlatform::setInstance(&pad);
    engine::Controller::addConnectedController(7);
    IOSUtilities::hapticFeedback(2);
    EXPECT_TRUE(pad.impacts.empty()); // no controller used yet
    engine::Controller::allControllers.back()->onButtonEvent(engine::Controller::BUTTON_A, true, false, 1.0f);

    IOSUtilities::hapticFeedback(2);
    IOSUtilities::hapticFeedback(7);
    IOSUtilities::hapticFeedback(-1);
    IOSUtilities::hapticFeedback(0);
    EXPECT_EQ(pad.impacts, (std::vector<std::string>{"7:100/80", "7:100/80", "7:100/80", "7:35/40"}));
    IOSUtilities::setHapticsEnabled(false);
    IOSUtilities::hapticFeedback(2);
    EXPECT_EQ(pad.impacts.size(), 4u);
    IOSUtilities::setHapticsEnabled(true);

    // The keyboard has nothing to rumble.
    engine::Controller::onKeyboardButton(engine::Controller::BUTTON_A, true);
    EXPECT_EQ(engine::Controller::getLastUsed()->getDeviceName(), "keyboard");
    IOSUtilities::hapticFeedback(2);
    EXPECT_EQ(pad.impacts.size(), 4u);

    engine::Controller::removeKeyboardController();
    engine::Controller::removeDisconnectedController(7);
    EXPECT_EQ(engine::Controller::getLastUsed(), nullptr);
    engine::GameControllerPlatform::setInstance(previous);
}

TEST_F(AppShellTest, DeviceFactsComeFromTheLaunchProfile)
{
    engine::DeviceProfile profile;
    profile.idiom = engine::DeviceProfile::Idiom::PAD;
    profile.scale = 3.0f;
    engine::DeviceProfile::setCurrent(profile);
    EXPECT_TRUE(IOSUtilities::isIPad());
    EXPECT_FALSE(IOSUtilities::isIPhone());
    EXPECT_FLOAT_EQ(IOSUtilities::getTopSafeAreaInset(), -42.0f);
    engine::Application::setBuildVersion("1.2.3");
    delegate = std::make_unique<AppDelegate>();
    EXPECT_EQ(IOSUtilities::getBundleVersion(), "1.2.3");
    engine::DeviceProfile::setCurrent(engine::DeviceProfile());
}

} // namespace
