#pragma once

#include "engine/platform/TextInputService.h"

namespace engine {

// The keyboard of the Director's GL view: SDL's text input in a window, nothing headless.
class GLViewTextInputService : public TextInputService {
public:
    void open(TextInputSink* sink) override;
    void close(TextInputSink* sink) override;
    TextInputSink* getHolder() const override { return _holder; }

private:
    TextInputSink* _holder = nullptr;
};

}  // namespace engine
