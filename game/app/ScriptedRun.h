#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/app/InputScript.h"
#include "game/app/LaunchOptions.h"
#include "engine/platform/sdl/SDLEventHandler.h"

namespace engine {
class CaptureScreenCallbackCommand;
class GLViewImpl;
}

// A run driven from the command line: its input comes from a script at given frames, it ends
// after a number of frames or at the script's quit, and it writes screenshots. Frames are
// counted per tick of the frame pacer, so a run in the background still counts on.
class ScriptedRun {
public:
    ScriptedRun(const LaunchOptions& options, InputScript script);
    ~ScriptedRun();

    // Starts listening to the pacer; the view receives the input.
    void install(engine::GLViewImpl* view);

    // The frame about to be drawn, from 1.
    long getFrame() const { return _frame; }
    // Called before every tick of the pacer.
    void onTick();

private:
    void apply(const InputScript::Command& command);
    void touch(InputScript::Command::Kind kind, float x, float y);
    void keyboard(int sdlKey, bool pressed);
    void queueCapture();
    void writeShots(const unsigned char* pixels, int width, int height);
    void finish();

    LaunchOptions _options;
    InputScript _script;
    size_t _next = 0;
    long _frame = 0;
    bool _finishing = false;
    engine::GLViewImpl* _view = nullptr;
    // A window's key events go through this, so scripted keys meet the same mapping.
    engine::SDLEventHandler _keys;
    // The capture command is in the renderer's queue until the next frame is drawn.
    bool _captureQueued = false;
    std::unique_ptr<engine::CaptureScreenCallbackCommand> _capture;
    std::vector<std::string> _pendingShots;
};
