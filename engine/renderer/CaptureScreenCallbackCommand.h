#pragma once

#include <functional>

#include "engine/renderer/RenderCommand.h"

namespace engine {

// Asks the command buffer for the pixels drawn so far; `func` receives them top row first.
class CaptureScreenCallbackCommand : public RenderCommand {
public:
    CaptureScreenCallbackCommand() : RenderCommand(Type::CAPTURE_SCREEN_COMMAND) {}

    void init(float globalOrder) { _globalOrder = globalOrder; }
    using RenderCommand::init;

    std::function<void(const unsigned char*, int, int)> func;
};

}  // namespace engine
