#pragma once

#include <functional>

#include "engine/renderer/RenderCommand.h"

namespace engine {

// Runs code in drawing order, after everything queued before it has been drawn.
class CallbackCommand : public RenderCommand {
public:
    CallbackCommand() : RenderCommand(Type::CALLBACK_COMMAND) {}

    void init(float globalOrder) { _globalOrder = globalOrder; }
    using RenderCommand::init;

    // Does nothing while no function is set.
    void execute()
    {
        if (func)
            func();
    }

    std::function<void()> func;
};

}  // namespace engine
