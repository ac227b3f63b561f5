#pragma once

#include "engine/platform/AlertService.h"

namespace engine {

// SDL's message box, over the window whose GL context is current (none when headless). It
// holds the main thread until the player answers; where no box can be shown (no display) the
// alert is logged and answered with its cancel button at once, so whoever waits goes on.
class SDLAlertService : public AlertService {
public:
    void present(const Alert& alert, Answer answer) override;
};

}  // namespace engine
