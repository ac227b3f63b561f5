// Process start to the first menu frame on the start-up road, headless at 750 x 1334 with no
// intro film (its decoder never opens, as for a missing file): the intro's loading, the maker's
// splash at 1/60 s a frame as fast as the machine draws them, the hand-over and the fade. The
// player has finished the tutorial and chosen a slot, so nothing waits for the cloud. Times are
// wall-clock milliseconds from the kernel's record of the process start (10 ms ticks) and from
// main(); one JSON line per run, each run a new process of its own.
//
//   bench_startup [--resources DIR]
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
#include "game/scenes/SceneRoutes.h"
#include "tests/support/HeadlessDirectorFrame.h"

namespace {

const auto mainStart = std::chrono::steady_clock::now();

// Milliseconds since the kernel started this process (field 22 of /proc/self/stat, in ticks).
double millisSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double startSeconds = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return (static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9 - startSeconds) * 1000.0;
}

double millisSinceMain()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainStart).count();
}

template <typename Layer>
bool runs(engine::Director* director)
{
    engine::Scene* scene = director->getRunningScene();
    if (scene == nullptr)
        return false;
    for (engine::Node* child : scene->getChildren())
        if (dynamic_cast<Layer*>(child) != nullptr)
            return true;
    return false;
}

// A player who has seen the splash, chosen slot 0 and finished the tutorial.
void returningPlayer(const std::string& folder)
{
    std::ofstream(folder + "local_save.json") << R"({"saveSlot":0,"seenArcadeSplash":1})";
    nlohmann::json slot = {{"tutorialComplete", true}};
    GameDataManager::writeJsonFile("slot0_save.json", slot, true);
}

} // namespace

int main(int argc, char** argv)
{
    std::string resources = TILVAN_RESOURCES_DIR;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--resources") == 0 && i + 1 < argc)
            resources = argv[++i];
    char pattern[] = "/tmp/bench-startup-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr)
        return 1;
    const std::string home = std::string(made) + "/";
    setenv("XDG_DATA_HOME", (home + "xdg-data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "xdg-config").c_str(), 1);
    LaunchOptions options;
    options.headless = true;
    options.cloudStorePath = home + "cloud.sqlite";
    LaunchOptions::setCurrent(options);
    SettingsStore::getInstance().setFilePath(home + "settings.json");

    if (engine::test::installHeadlessDirectorView(750, 1334) == nullptr) {
        std::fprintf(stderr, "bench_startup: no surfaceless EGL context\n");
        return 1;
    }
    engine::Director* director = engine::Director::getInstance();
    director->setContentScaleFactor(1.0f);
    engine::FileUtils::setDefaultResourceRootPath(resources);
    engine::FileUtils::getInstance()->setWritablePath(home);
    returningPlayer(home);
    engine::ui::UIVideoViewWrapper::setDecoderFactory([] { return std::unique_ptr<engine::VideoDecoder>(); });

    director->runWithScene(IntroScene::createScene(true, false));
    double handOverMs = -1.0;
    double menuMs = -1.0;
    int frames = 0;
    for (; frames < 60 * 30 && menuMs < 0.0; ++frames) {
        director->mainLoopWithDelta(1.0f / 60.0f);
        if (handOverMs < 0.0 && !runs<IntroScene>(director) && !runs<KelvorSplashScene>(director))
            handOverMs = millisSinceProcessStart();
        if (handOverMs >= 0.0 && dynamic_cast<engine::TransitionScene*>(director->getRunningScene()) == nullptr)
            menuMs = millisSinceProcessStart();
    }
    const bool menuBuilt = menuMs >= 0.0;
    std::printf("{\"bench\":\"startup\",\"menu_in_build\":%s,\"frames\":%d,\"first_menu_frame_ms\":%.1f,"
                "\"hand_over_ms\":%.1f,\"from_main_ms\":%.1f}\n",
                menuBuilt ? "true" : "false", frames, menuMs, handOverMs, millisSinceMain());
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return menuBuilt ? 0 : 2;
}
