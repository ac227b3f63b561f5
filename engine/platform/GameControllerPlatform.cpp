/*
 * Chooses which platform callers get: a single installed pointer overrides the SDL layer, which is
 * asked for only while that pointer is null.
 */
#include "engine/platform/GameControllerPlatform.h"

#include "engine/platform/sdl/SDLGameControllerPlatform.h"

namespace engine {

namespace {

GameControllerPlatform* installed = nullptr;

} // namespace

GameControllerPlatform::~GameControllerPlatform() = default;

GameControllerPlatform* GameControllerPlatform::getInstance()
{
    if (installed != nullptr) {
        return installed;
    }
    return SDLGameControllerPlatform::getInstance();
}

GameControllerPlatform* GameControllerPlatform::setInstance(GameControllerPlatform* platform)
{
    GameControllerPlatform* previous = installed;
    // Only the pointer is stored and nothing here deletes it.
    installed = platform;
    return previous;
}

} // namespace engine
