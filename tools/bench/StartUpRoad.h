// What the start-up and memory benchmarks share: a returning player (the splash seen, slot 0
// chosen, the tutorial finished, tempo runs unlocked) in a temporary home, the headless window
// over the built resources, and the start-up road from the intro scene to the menu.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/VideoDecoder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/ui/UIVideoViewWrapper.h"
#include "game/app/LaunchOptions.h"
#include "game/app/SettingsStore.h"
#include "game/data/GameDataManager.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/KelvorSplashScene.h"
#include "tests/support/HeadlessDirectorFrame.h"

namespace bench {

class StartUpRoad {
public:
    // False (with a message naming the program) without a temporary folder or an EGL context.
    // The intro film's decoder never opens, as for a missing file: the road goes on at once.
    bool open(const char* program, const std::string& resources, int width, int height)
    {
        char pattern[] = "/tmp/bench-road-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr) {
            std::fprintf(stderr, "%s: no temporary folder\n", program);
            return false;
        }
        home_ = std::string(made) + "/";
        setenv("XDG_DATA_HOME", (home_ + "xdg-data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ + "xdg-config").c_str(), 1);
        LaunchOptions options;
        options.headless = true;
        options.cloudStorePath = home_ + "cloud.sqlite";
        LaunchOptions::setCurrent(options);
        SettingsStore::getInstance().setFilePath(home_ + "settings.json");
        if (engine::test::installHeadlessDirectorView(width, height) == nullptr) {
            std::fprintf(stderr, "%s: no surfaceless EGL context\n", program);
            return false;
        }
        engine::Director::getInstance()->setContentScaleFactor(1.0f);
        engine::FileUtils::setDefaultResourceRootPath(resources);
        engine::FileUtils::getInstance()->setWritablePath(home_);
        returningPlayer();
        engine::ui::UIVideoViewWrapper::setDecoderFactory([] { return std::unique_ptr<engine::VideoDecoder>(); });
        return true;
    }

    ~StartUpRoad()
    {
        std::error_code ignored;
        if (!home_.empty())
            std::filesystem::remove_all(home_, ignored);
    }

    // Runs frames of 1/60 s from the intro scene until the menu's first frame (the fade to it
    // over), calling `afterFrame` after each; false when the menu did not come within 30 s of
    // game time.
    template <typename AfterFrame>
    bool runToMenu(AfterFrame afterFrame)
    {
        engine::Director* director = engine::Director::getInstance();
        director->runWithScene(IntroScene::createScene(true, false));
        for (int frame = 0; frame < 60 * 30; ++frame) {
            director->mainLoopWithDelta(1.0f / 60.0f);
            const bool handedOver = !runs<IntroScene>() && !runs<KelvorSplashScene>();
            afterFrame(handedOver);
            if (handedOver && dynamic_cast<engine::TransitionScene*>(director->getRunningScene()) == nullptr)
                return true;
        }
        return false;
    }

    static void runFrames(int frames)
    {
        for (int i = 0; i < frames; ++i)
            engine::Director::getInstance()->mainLoopWithDelta(1.0f / 60.0f);
    }

private:
    template <typename Layer>
    static bool runs()
    {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (scene == nullptr)
            return false;
        for (engine::Node* child : scene->getChildren())
            if (dynamic_cast<Layer*>(child) != nullptr)
                return true;
        return false;
    }

    void returningPlayer() const
    {
        std::ofstream(home_ + "local_save.json") << R"({"saveSlot":0,"seenArcadeSplash":1})";
        nlohmann::json slot = {{"tutorialComplete", true}, {"rank", 3}};
        GameDataManager::writeJsonFile("slot0_save.json", slot, true);
    }

    std::string home_;
};

} // namespace bench
