#pragma once

#include <chrono>
#include <functional>

#include "engine/platform/Application.h"

// The game's application: starts the first scene, keeps the orientation and status-bar
// settings, turns a turned or resized screen into new layout numbers, and hands going to the
// background, coming back and closing to the save and cloud code.
class AppDelegate : public engine::Application {
public:
    // The save and cloud steps of the lifecycle, installed by the save and cloud code; a step
    // that is not installed is skipped.
    struct LifecycleSteps {
        // Start-up, before anything else: the cloud store's set-up and synchronisation.
        std::function<void()> startCloud;
        // Going to the background, in this order.
        std::function<void()> save;
        std::function<void()> pushToCloud;
        std::function<void()> addSessionTime;
        // Coming back.
        std::function<void()> resetSessionClock;
        // The cloud store says the active slot changed elsewhere.
        std::function<void()> fetchCloudCopy;
        // Closing: true once the last push is done; asked on the main thread, which waits
        // (at most closeWaitLimit) without running frames, so it must not need them.
        std::function<bool()> isCloudPushDone;
    };
    // The saves are in the player's files by then: a store slower than this is left, and the
    // next push carries the save.
    static constexpr std::chrono::seconds closeWaitLimit{2};

    // Reads the status-bar and orientation settings from the settings store, so the store's
    // file must be chosen first.
    AppDelegate();
    ~AppDelegate() override;

    static AppDelegate* getInstance();

    void setLifecycleSteps(LifecycleSteps steps) { _steps = std::move(steps); }
    const LifecycleSteps& getLifecycleSteps() const { return _steps; }

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;
    void saveDataUpdated() override;
    bool isStatusBarVisible() override { return statusBarVisible; }
    void setStatusBarVisible(bool visible) override { statusBarVisible = visible; }
    void applicationScreenSizeChanged(int width, int height) override;
    bool isPortrait() override { return portrait; }
    void setPortrait(bool portrait) override;
    void setPortraitPrimary(bool primary) override { portraitPrimary = primary; }
    void setLandscapePrimary(bool primary) override { landscapePrimary = primary; }
    bool isPortraitPrimary() override { return portraitPrimary; }
    bool isLandscapePrimary() override { return landscapePrimary; }
    void applicationWindowWillHide() override;
    void applicationWillClose() override;

    bool portrait = true;
    bool statusBarVisible = false;
    bool portraitPrimary = true;
    bool landscapePrimary = true;

private:
    LifecycleSteps _steps;
};
