// The start-up road on the director's own frames: a small headless window with the built art,
// saves in a temporary folder, a cloud sync over a store of the test's own (faults can be
// injected, files marked as arrived), films decoded by what the test chooses, and the menu and
// tutorial routes replaced by empty scenes that write down how they were asked for.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIVideoViewWrapper.h"
#include "game/app/AudioManager.h"
#include "game/app/CloudSyncManager.h"
#include "game/app/FaultInjectingCloudStore.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LaunchOptions.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/SettingsStore.h"
#include "game/app/SqliteCloudRecordStore.h"
#include "game/data/GameDataManager.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/KelvorSplashScene.h"
#include "game/scenes/SceneRoutes.h"
#include "game/scenes/SpriteSheets.h"
#include "game/scenes/StartUpCloud.h"
#include "tests/engine/ui/FakeVideoDecoder.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/RunningLayer.h"
#include "tests/support/TempDir.h"

namespace tilvan::test {

inline std::vector<std::string>& startUpLog()
{
    static std::vector<std::string> lines;
    return lines;
}

// A cloud that never answers: its first call waits until the test lets go (at the latest when
// the fixture ends), so an initialisation stays under way for as long as the test runs.
class SilentCloudStore : public CloudRecordStore {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        void release()
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                open = true;
            }
            opened.notify_all();
        }
    };
    explicit SilentCloudStore(std::shared_ptr<Gate> gate) : gate(std::move(gate)) {}

    Error fetchZone(const std::string&) override
    {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->opened.wait(lock, [this] { return gate->open; });
        return Error::networkUnavailable;
    }
    Error saveZone(const std::string&) override { return Error::networkUnavailable; }
    Error saveSubscription(const Subscription&) override { return Error::networkUnavailable; }
    Error fetchRecord(const std::string&, const std::string&, Record&) override { return Error::networkUnavailable; }
    Error saveRecord(const std::string&, Record&) override { return Error::networkUnavailable; }
    bool takeForeignChange(const std::string&) override { return false; }

private:
    std::shared_ptr<Gate> gate;
};

template <int W, int H>
class StartUpRoadFixtureOn : public engine::test::BuiltArtFrameTest<W, H> {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    using Decoder = engine::test::FakeVideoDecoder;

    void SetUp() override
    {
        engine::test::BuiltArtFrameTest<W, H>::SetUp();
        if (::testing::Test::IsSkipped())
            return;
        director = engine::Director::getInstance();
        for (engine::EventDispatcher* each : {director->getEventDispatcher(), director->getSecondEventDispatcher()})
            each->setEnabled(true);
        std::filesystem::create_directories(temp / "data");
        engine::FileUtils::getInstance()->setWritablePath(temp / "data/");
        SettingsStore::getInstance().setFilePath(temp / "settings.json");
        previousOptions = LaunchOptions::current();
        LaunchOptions options = previousOptions;
        options.headless = true;
        options.cloudStorePath = temp / "unused-cloud.sqlite";
        LaunchOptions::setCurrent(options);
        GameDataManager::destroyInstance();
        LayoutMetrics::destroyInstance();
        auto injecting = std::make_unique<FaultInjectingCloudStore>(
            std::make_unique<SqliteCloudRecordStore>(temp / "cloud.sqlite"));
        faults = injecting.get();
        cloud = std::make_unique<CloudSyncManager>(std::move(injecting));
        setStartUpCloud(cloud.get());
        useDecoder([] { return Decoder::Log{}; }());
        IntroScene::_videoPlayed = false;
        AudioManager::getInstance()->sfxEnabled = true;
        IOSUtilities::setHapticsEnabled(true);
        startUpLog().clear();
        previousSink = engine::setLogSink([](const char* line) { startUpLog().emplace_back(line); });

        SceneRoutes::Table table;
        table.menu = [this](bool fromLaunch, bool showLogos) {
            routes.push_back(std::string("menu ") + (fromLaunch ? "1" : "0") + (showLogos ? "1" : "0"));
            menuScene = engine::Scene::create();
            return menuScene;
        };
        table.tutorial = [this](int stage, bool fromMenu) -> engine::Scene* {
            routes.push_back("tutorial " + std::to_string(stage) + (fromMenu ? "1" : "0"));
            if (!tutorialBuilt)
                return nullptr;
            tutorialScene = engine::Scene::create();
            return tutorialScene;
        };
        substitution = std::make_unique<SceneRoutes::Substitution>(std::move(table));
    }

    void TearDown() override
    {
        if (!::testing::Test::IsSkipped()) {
            director->restartDirector();
            substitution.reset();
            engine::setLogSink(previousSink);
            setStartUpCloud(nullptr);
            silence->release();
            cloud.reset();
            engine::ui::UIVideoViewWrapper::setDecoderFactory(nullptr);
            GameDataManager::destroyInstance();
            LayoutMetrics::destroyInstance();
            AudioManager::getInstance()->sfxEnabled = true;
            IOSUtilities::setHapticsEnabled(true);
            IntroScene::_videoPlayed = false;
            SettingsStore::getInstance().setFilePath(SettingsStore::defaultFilePath());
            LaunchOptions::setCurrent(previousOptions);
        }
        engine::test::BuiltArtFrameTest<W, H>::TearDown();
    }

    // The road's cloud from now on never answers: initialisations stay under way.
    void silenceCloud()
    {
        setStartUpCloud(nullptr);
        cloud = std::make_unique<CloudSyncManager>(std::make_unique<SilentCloudStore>(silence));
        faults = nullptr;
        setStartUpCloud(cloud.get());
    }

    // Every film from now on is a fake that does what the log says (it never shows a picture).
    void useDecoder(const Decoder::Log& how)
    {
        decoderLog = how;
        engine::ui::UIVideoViewWrapper::setDecoderFactory(
            [this] { return std::make_unique<Decoder>(decoderLog); });
    }

    void writeData(const std::string& name, const std::string& text) const
    {
        std::ofstream(temp / ("data/" + name), std::ios::binary) << text;
    }
    void writeSlot(int slot, nlohmann::json document) const
    {
        ASSERT_TRUE(GameDataManager::writeJsonFile(GameDataManager::getSlotFileName(slot), document, true));
    }
    nlohmann::json readData(const std::string& name) const
    {
        std::ifstream in(temp / ("data/" + name));
        return nlohmann::json::parse(in, nullptr, false);
    }
    // A player who has chosen slot 0 and finished the tutorial: never a restore candidate.
    void returningPlayer(int seen = 1) const
    {
        writeData("local_save.json", R"({"saveSlot":0,"seenArcadeSplash":)" + std::to_string(seen) + "}");
        writeSlot(0, {{"tutorialComplete", true}, {"selectedSkin", "tilvan1"}});
    }
    void filesArrived(int count) const
    {
        std::lock_guard<std::mutex> lock(cloud->syncMutex);
        cloud->loadedFiles.clear();
        for (int slot = 0; slot < count; ++slot)
            cloud->loadedFiles.push_back(GameDataManager::getSlotFileName(slot));
    }

    void frame() { director->mainLoopWithDelta(kFrame); }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    void seconds(float duration) { frames(static_cast<int>(duration * 60.0f + 0.5f)); }

    template <typename Layer>
    Layer* running() const
    {
        return runningLayer<Layer>();
    }

    // The director as a new scene finds it; its reset also drops the file utilities, whose
    // writable folder is put back.
    void restart()
    {
        director->restartDirector();
        engine::FileUtils::getInstance()->setWritablePath(temp / "data/");
    }

    // The splash on its own, with the saves and sheets loaded as the intro leaves them, entered: its
    // first update is the next frame.
    KelvorSplashScene* startSplash(bool showLogos, bool seen)
    {
        GameDataManager::getInstance()->loadSlotSave();
        loadNumberedSpriteSheets("ResourcesX/kelvor-logo-t-", 3);
        loadSpriteSheet("ResourcesX/kelvor-text-t");
        director->runWithScene(KelvorSplashScene::createScene(showLogos, seen));
        frame();
        return running<KelvorSplashScene>();
    }
    // Frames until the splash has handed over; the seconds its updates took, or -1 past limit.
    float secondsUntilHandOver(KelvorSplashScene* splash, float limit)
    {
        int count = 0;
        while (!splash->hasProceeded() && count < static_cast<int>(limit * 60.0f)) {
            frame();
            ++count;
        }
        return splash->hasProceeded() ? static_cast<float>(count) * kFrame : -1.0f;
    }

    bool logged(const std::string& part) const
    {
        for (const std::string& line : startUpLog())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    TempDir temp;
    engine::Director* director = nullptr;
    std::unique_ptr<CloudSyncManager> cloud;
    FaultInjectingCloudStore* faults = nullptr;
    std::shared_ptr<SilentCloudStore::Gate> silence = std::make_shared<SilentCloudStore::Gate>();
    Decoder::Log decoderLog;
    std::unique_ptr<SceneRoutes::Substitution> substitution;
    std::vector<std::string> routes;
    bool tutorialBuilt = true;
    engine::Scene* menuScene = nullptr;
    engine::Scene* tutorialScene = nullptr;
    LaunchOptions previousOptions;
    engine::LogSink previousSink = nullptr;
};

} // namespace tilvan::test
