// Tilvan's entry point. Until the game's own start-up arrives, the application opens the
// window and shows a scene whose colour turns slowly, so the frame loop can be seen running.
// Options: --headless draws without a window; --frames N ends the program after N frames.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/base/Color4F.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/platform/Application.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/egl/EGLHeadlessView.h"
#include "engine/platform/sdl/SDLWindowView.h"
#include "engine/renderer/ClearFlag.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "engine/scene/Scene.h"
#include "game/app/LaunchOptions.h"
#include "game/app/SettingsStore.h"

namespace {

constexpr int kWindowWidth = 360;
constexpr int kWindowHeight = 640;

// A colour that goes once round the hue circle every twelve seconds.
engine::Color4F colourAt(float seconds)
{
    const float turn = seconds / 12.0f * 6.2831853f;
    return engine::Color4F(0.5f + 0.35f * std::sin(turn), 0.5f + 0.35f * std::sin(turn + 2.0943951f),
                           0.5f + 0.35f * std::sin(turn + 4.1887902f), 1.0f);
}

class AppDelegate : public engine::Application {
public:
    void setOptions(const LaunchOptions& options) { _options = options; }

    bool applicationDidFinishLaunching() override
    {
        engine::backend::DeviceGL::install();
        std::unique_ptr<engine::PlatformView> platformView = makePlatformView();
        if (platformView == nullptr) {
            return false;
        }
        engine::GLViewImpl* view = engine::GLViewImpl::createWithPlatformView(std::move(platformView));
        if (view == nullptr) {
            return false;
        }
        engine::Director* director = engine::Director::getInstance();
        director->setGLView(view);
        director->setAnimationInterval(1.0f / 60.0f);
        addColourClear(director);
        director->runWithScene(engine::Scene::create());
        return true;
    }

    void applicationDidEnterBackground() override { engine::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { engine::Director::getInstance()->startAnimation(); }
    void saveDataUpdated() override {}
    bool isStatusBarVisible() override { return _statusBarVisible; }
    void setStatusBarVisible(bool visible) override { _statusBarVisible = visible; }

private:
    std::unique_ptr<engine::PlatformView> makePlatformView()
    {
        if (_options.headless) {
            return engine::EGLHeadlessView::create(kWindowWidth, kWindowHeight);
        }
        engine::FramePacer::getInstance()->setMode(engine::FramePacer::Mode::VSYNC);
        return engine::SDLWindowView::create("Tilvan", kWindowWidth, kWindowHeight);
    }

    // Each frame opens with a clear in the current colour, before anything the scene draws.
    void addColourClear(engine::Director* director)
    {
        auto* clear = engine::EventListenerCustom::create(engine::Director::EVENT_DIRECTOR_BEFORE_DRAW,
                                                          [this, director](engine::EventCustom*) {
                                                              _seconds += director->getDeltaTime();
                                                              director->getRenderer()->clear(
                                                                  engine::ClearFlag::ALL, colourAt(_seconds),
                                                                  1.0f, 0, -1.0e9f);
                                                              countFrame(director);
                                                          });
        director->getEventDispatcher()->addEventListenerWithFixedPriority(clear, 1);
    }

    void countFrame(engine::Director* director)
    {
        if (_options.frames > 0 && ++_framesDrawn == _options.frames) {
            director->end();
        }
    }

    LaunchOptions _options;
    bool _statusBarVisible = false;
    float _seconds = 0.0f;
    long _framesDrawn = 0;
};

// The one application, made before the entry point as the engine expects.
AppDelegate application;

} // namespace

int main(int argc, char** argv)
{
    engine::Application::setBuildVersion(TILVAN_VERSION);
    const LaunchOptions::ParseResult parsed = LaunchOptions::parse(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tilvan: %s (see --help)\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.helpAsked) {
        std::fputs(LaunchOptions::helpText().c_str(), stdout);
        return 0;
    }
    LaunchOptions::setCurrent(parsed.options);
    if (parsed.options.hasSeed)
        std::srand(parsed.options.seed);
    if (!parsed.options.dataDir.empty())
        SettingsStore::getInstance().setFilePath(parsed.options.dataDir + "/settings.json");
    application.setOptions(parsed.options);
    const int status = application.run();
    // Reached only when the launch failed; a normal end leaves through the director.
    std::fprintf(stderr, "tilvan: could not start (no window or GL ES 3 context)\n");
    return status == 0 ? 1 : status;
}
