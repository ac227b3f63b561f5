#include "engine/core/Controller.h"

namespace engine {

Controller::Controller()
{
    for (int key = LEFT_THUMBSTICK_X; key < KEY_MAX; ++key) {
        _allKeyStatus[key] = KeyStatus();
        _allKeyPrevStatus[key] = KeyStatus();
    }
}

Controller::~Controller() = default;

const Controller::KeyStatus& Controller::getKeyStatus(int keyCode)
{
    return _allKeyStatus[keyCode];
}

const Controller::KeyStatus& Controller::getPreviousKeyStatus(int keyCode)
{
    return _allKeyPrevStatus[keyCode];
}

void Controller::setKeyStatus(int keyCode, const KeyStatus& status)
{
    _allKeyPrevStatus[keyCode] = _allKeyStatus[keyCode];
    _allKeyStatus[keyCode] = status;
}

} // namespace engine
