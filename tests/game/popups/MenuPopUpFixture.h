// The menu pop-ups under test: a 360 x 640 headless window with the built art, fresh
// save data in a temporary folder, a running parent at the window's origin (so touches are
// given in window points) and frames stepped through the scheduler at 1/60 s.
#pragma once

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GameControllerPlatform.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/SettingsStore.h"
#include "game/data/GameDataManager.h"
#include "game/data/RankData.h"
#include "game/ui/ControllerManager.h"
#include "tests/game/ui/ButtonFixture.h"
#include "tests/game/ui/ControllerFixture.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/TempDir.h"

namespace tilvan::test {

class MenuPopUpFixture : public ButtonFixtureOn<engine::test::BuiltArtFrameTest<360, 640>> {
protected:
    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr float kWindowWidth = 360.0f;

    void SetUp() override
    {
        ButtonFixtureOn::SetUp();
        if (IsSkipped())
            return;
        engine::FileUtils::getInstance()->setWritablePath(temp / "data/");
        SettingsStore::getInstance().setFilePath(temp / "settings.json");
        GameDataManager::destroyInstance();
        RankData::destroyInstance();
        LayoutMetrics::destroyInstance();
        LocManager::getInstance()->setLanguage("en");
        previousPlatform = engine::GameControllerPlatform::setInstance(&platform);
        ControllerManager::instance().onTypeChanged = nullptr;
        ControllerManager::instance().updateControllerType(nullptr);
        parent->setPosition(0.0f, 0.0f);
        // On show, as the director leaves a scene it switches to without a transition.
        parent->onEnter();
        parent->onTransitionInFinished();
        entered = true;
        unit = LayoutMetrics::getInstance()->gridUnit;
        tile = LayoutMetrics::getInstance()->getTileSize(4);
        std::srand(7);
    }

    void TearDown() override
    {
        if (entered)
            parent->onExit();
        parent->removeAllChildren();
        if (entered) {
            for (const auto& entry : platform.names)
                engine::Controller::removeDisconnectedController(entry.first);
            engine::GameControllerPlatform::setInstance(previousPlatform);
        }
        ButtonFixtureOn::TearDown();
        engine::FontAtlasCache::purgeCachedData();
        engine::FontFreeType::shutdownFreeType();
        GameDataManager::destroyInstance();
        RankData::destroyInstance();
        LayoutMetrics::destroyInstance();
        SettingsStore::getInstance().setFilePath(SettingsStore::defaultFilePath());
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            director->getScheduler()->update(kStep);
    }

    // A key pressed and let go on a connected gamepad, then half a second of frames.
    void pressKey(int code)
    {
        if (pad == nullptr) {
            platform.names[200] = "xboxOne";
            engine::Controller::addConnectedController(200);
            pad = engine::Controller::allControllers.back();
        }
        pad->onButtonEvent(code, true, false, 1.0f);
        pad->onButtonEvent(code, false, false, 0.0f);
        frames(30);
    }

    static nlohmann::json& stats() { return *GameDataManager::getInstance()->getPlayerStats(); }

    NamedPadPlatform platform;
    engine::GameControllerPlatform* previousPlatform = nullptr;
    engine::Controller* pad = nullptr;
    TempDir temp;
    bool entered = false;
    float unit = 0.0f;
    float tile = 0.0f;
};

} // namespace tilvan::test
