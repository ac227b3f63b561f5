#pragma once

#include <memory>

#include "engine/platform/GameControllerPlatform.h"

namespace engine {

// Game controllers through SDL's game-controller API and its controller database. SDL's
// controller events are caught by an event watch as they are pumped, whoever pumps them, and
// handed on from poll(), so the window's own event loop needs to know nothing of them.
//
// Thresholds: a trigger, or a stick direction, counts as pressed from 0.5 of its travel and
// stays pressed until it falls below 0.3; the gap keeps a resting hand from chattering
// between pressed and released.
class SDLGameControllerPlatform : public GameControllerPlatform {
public:
    static constexpr float PRESS_THRESHOLD = 0.5f;
    static constexpr float RELEASE_THRESHOLD = 0.3f;

    static SDLGameControllerPlatform* getInstance();
    // Reports every open device as disconnected, closes it and lets SDL's controller
    // support go; a later use starts afresh.
    static void destroyInstance();

    bool isAvailable() override;
    void observeConnections(ConnectionHandler onConnect, ConnectionHandler onDisconnect) override;
    std::string getProductCategory(DeviceId device) override;
    Profile getProfile(DeviceId device) override;
    void setDelegate(DeviceId device, Delegate* delegate) override;
    void poll() override;
    bool rumble(DeviceId device, float lowFrequency, float highFrequency, unsigned durationMs) override;

    // The devices open right now.
    int getDeviceCount() const;

private:
    SDLGameControllerPlatform();
    ~SDLGameControllerPlatform() override;

    struct State;
    std::unique_ptr<State> _state;
};

} // namespace engine
