#include "game/app/ScriptedRun.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <SDL.h>

#include "engine/content/PngWriter.h"
#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/PlatformView.h"
#include "engine/renderer/CaptureScreenCallbackCommand.h"
#include "engine/renderer/Renderer.h"

namespace {

// The scripted finger; the mouse and real fingers use other ids.
constexpr intptr_t kScriptTouchId = 1;
// After everything the scene queued.
constexpr float kCaptureOrder = 1.0e9f;

// The drawable keeps what blending left in its alpha, which the screen never shows: a picture
// written with it looks washed out in any viewer. The colours are what the screen shows.
std::vector<unsigned char> opaqueCopy(const unsigned char* rgba, int width, int height)
{
    if (rgba == nullptr || width <= 0 || height <= 0)
        return {};
    std::vector<unsigned char> pixels(rgba, rgba + static_cast<std::size_t>(width) * height * 4);
    for (std::size_t alpha = 3; alpha < pixels.size(); alpha += 4)
        pixels[alpha] = 255;
    return pixels;
}

} // namespace

ScriptedRun::ScriptedRun(const LaunchOptions& options, InputScript script)
    : _options(options), _script(std::move(script)), _capture(std::make_unique<engine::CaptureScreenCallbackCommand>())
{
}

ScriptedRun::~ScriptedRun()
{
    engine::FramePacer::getInstance()->setTickObserver(nullptr);
}

void ScriptedRun::install(engine::GLViewImpl* view)
{
    _view = view;
    engine::FramePacer::getInstance()->setTickObserver([this] { onTick(); });
}

void ScriptedRun::onTick()
{
    if (_finishing)
        return;
    ++_frame;
    bool quit = _options.frames > 0 && _frame >= _options.frames;
    const auto& commands = _script.getCommands();
    for (; _next < commands.size() && commands[_next].frame <= _frame; ++_next) {
        quit = quit || commands[_next].kind == InputScript::Command::Kind::QUIT;
        apply(commands[_next]);
    }
    if (quit)
        finish();
    queueCapture();
}

void ScriptedRun::apply(const InputScript::Command& command)
{
    using Kind = InputScript::Command::Kind;
    switch (command.kind) {
    case Kind::DOWN:
    case Kind::MOVE:
    case Kind::UP:
    case Kind::TAP:
        touch(command.kind, command.x, command.y);
        break;
    case Kind::BUTTON_PRESS:
        engine::Controller::onKeyboardButton(command.keyCode, true);
        engine::Controller::onKeyboardButton(command.keyCode, false);
        break;
    case Kind::BUTTON:
        engine::Controller::onKeyboardButton(command.keyCode, command.pressed);
        break;
    case Kind::KEYBOARD:
        keyboard(command.keyCode, command.pressed);
        break;
    case Kind::FOCUS_LOST:
    case Kind::FOCUS_GAINED:
        if (_view != nullptr)
            _view->onActivityChanged(command.kind == Kind::FOCUS_GAINED);
        break;
    case Kind::RESIZE:
        if (_view != nullptr && _view->getPlatformView() != nullptr)
            _view->getPlatformView()->requestWindowSize(command.width, command.height);
        break;
    case Kind::SHOT:
        _pendingShots.push_back(command.path);
        break;
    case Kind::QUIT:
        break;
    }
}

// Script points are window points, as a mouse reports them; the view takes drawable pixels.
void ScriptedRun::touch(InputScript::Command::Kind kind, float x, float y)
{
    if (_view == nullptr)
        return;
    const float scale = _view->getContentScaleFactor();
    const float px = x * scale;
    const float py = y * scale;
    const intptr_t id = kScriptTouchId;
    using Kind = InputScript::Command::Kind;
    if (kind == Kind::DOWN || kind == Kind::TAP)
        _view->handleTouchesBegin(1, &id, &px, &py);
    if (kind == Kind::MOVE)
        _view->handleTouchesMove(1, &id, &px, &py);
    if (kind == Kind::UP || kind == Kind::TAP)
        _view->handleTouchesEnd(1, &id, &px, &py);
}

void ScriptedRun::keyboard(int sdlKey, bool pressed)
{
    if (_view == nullptr)
        return;
    SDL_Event event{};
    event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDL_Keycode>(sdlKey);
    event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
    _keys.handle(event, *_view);
}

void ScriptedRun::finish()
{
    _finishing = true;
    if (!_options.screenshotPath.empty())
        _pendingShots.push_back(_options.screenshotPath);
    if (!_pendingShots.empty() && !engine::FramePacer::getInstance()->isAppActive()) {
        for (const std::string& path : _pendingShots)
            std::fprintf(stderr, "tilvan: no screenshot %s: the run ended in the background, with no frame drawn\n",
                         path.c_str());
        _pendingShots.clear();
    }
    // The frame of this tick is still drawn; the close that follows ends the program as
    // closing the window does.
    if (_view != nullptr)
        _view->requestClose();
}

// Queued before the frame is drawn: the command only asks for the read-back, which the
// renderer makes once the whole frame is drawn. Not from the director's after-visit event: a
// transition turns the event dispatcher off, and a shot during a fade would wait for a later frame.
void ScriptedRun::queueCapture()
{
    if (_pendingShots.empty() || _captureQueued)
        return;
    _captureQueued = true;
    _capture->init(kCaptureOrder);
    _capture->func = [this](const unsigned char* pixels, int width, int height) { writeShots(pixels, width, height); };
    engine::Director::getInstance()->getRenderer()->addCommand(_capture.get());
}

void ScriptedRun::writeShots(const unsigned char* pixels, int width, int height)
{
    _captureQueued = false;
    const std::vector<unsigned char> opaque = opaqueCopy(pixels, width, height);
    for (const std::string& path : _pendingShots) {
        std::string error;
        if (!engine::PngWriter::write(path, opaque.empty() ? nullptr : opaque.data(), width, height, &error))
            std::fprintf(stderr, "tilvan: screenshot %s not written: %s\n", path.c_str(), error.c_str());
    }
    _pendingShots.clear();
}
