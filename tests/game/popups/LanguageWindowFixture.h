// A phone's or a tablet's window with the built art, for checks that build the game's pop-ups in
// every language: the device of that kind, the settings, saves and cloud store in a scratch
// folder, the save data, rank and layout made afresh, and English again at the end.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/PoolManager.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/FileUtils.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LaunchOptions.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/SettingsStore.h"
#include "game/data/GameDataManager.h"
#include "game/data/RankData.h"
#include "tests/game/ui/ButtonFixture.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/TempDir.h"

namespace tilvan::test {

template <int W, int H, engine::DeviceProfile::Idiom Idiom>
class LanguageWindowOn : public ButtonFixtureOn<engine::test::BuiltArtFrameTest<W, H>> {
protected:
    using Base = ButtonFixtureOn<engine::test::BuiltArtFrameTest<W, H>>;

    void SetUp() override
    {
        Base::SetUp();
        if (::testing::Test::IsSkipped())
            return;
        engine::FileUtils::getInstance()->setWritablePath(temp / "data/");
        std::filesystem::create_directories(temp / "data");
        SettingsStore::getInstance().setFilePath(temp / "settings.json");
        previousOptions = LaunchOptions::current();
        LaunchOptions options = previousOptions;
        options.cloudStorePath = temp / "cloud.sqlite";
        LaunchOptions::setCurrent(options);
        engine::DeviceProfile device;
        device.idiom = Idiom;
        engine::DeviceProfile::setCurrent(device);
        GameDataManager::destroyInstance();
        RankData::destroyInstance();
        LayoutMetrics::destroyInstance();
        GameDataManager::getInstance()->loadLocalSave();
        GameDataManager::getInstance()->loadSlotSave();
        ready = true;
    }

    void TearDown() override
    {
        if (ready) {
            LocManager::getInstance()->setLanguage("en");
            engine::DeviceProfile::setCurrent(engine::DeviceProfile{});
            LaunchOptions::setCurrent(previousOptions);
            SettingsStore::getInstance().setFilePath(SettingsStore::defaultFilePath());
        }
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        GameDataManager::destroyInstance();
        RankData::destroyInstance();
        LayoutMetrics::destroyInstance();
        engine::FontAtlasCache::purgeCachedData();
        engine::FontFreeType::shutdownFreeType();
        Base::TearDown();
    }

    // The check in each language the game ships, that language loaded; what the check made is
    // let go, and the font atlases purged, before the next.
    static void inEveryLanguage(const std::function<void(const std::string&)>& check)
    {
        for (const std::string& code : IOSUtilities::getLocalizations()) {
            SCOPED_TRACE(code);
            LocManager::getInstance()->setLanguage(code);
            ASSERT_EQ(LocManager::getInstance()->getLanguage(), code);
            check(code);
            engine::PoolManager::getInstance()->getCurrentPool()->clear();
            engine::FontAtlasCache::purgeCachedData();
        }
    }

    TempDir temp;
    LaunchOptions previousOptions;
    bool ready = false;
};

}  // namespace tilvan::test
