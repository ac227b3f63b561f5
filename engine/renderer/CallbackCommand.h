#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "engine/renderer/RenderCommand.h"

namespace engine {

// Runs code in drawing order, after everything queued before it has been drawn.
class CallbackCommand : public RenderCommand {
public:
    static constexpr std::size_t kMaxStateValues = 8;

    CallbackCommand() : RenderCommand(Type::CALLBACK_COMMAND) {}

    void init(float globalOrder) { _globalOrder = globalOrder; }
    using RenderCommand::init;

    // Does nothing while no function is set.
    void execute()
    {
        if (func)
            func();
    }

    // Everything the function's effect on the picture depends on (a clip rectangle, a clear
    // colour), for telling whether a frame would draw what the last one drew. Until a function
    // is described, a frame that queues it counts as changed.
    void describeState(std::initializer_list<uint64_t> values)
    {
        _stateSize = std::min(values.size(), kMaxStateValues);
        std::copy_n(values.begin(), _stateSize, _state.begin());
        _described = true;
    }
    static uint64_t bits(float value) { return std::bit_cast<uint32_t>(value); }
    bool isStateDescribed() const { return _described || !func; }
    const uint64_t* getState() const { return _state.data(); }
    std::size_t getStateSize() const { return _stateSize; }

    std::function<void()> func;

private:
    std::array<uint64_t, kMaxStateValues> _state{};
    std::size_t _stateSize = 0;
    bool _described = false;
};

}  // namespace engine
