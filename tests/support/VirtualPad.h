#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

// A game controller made with SDL's virtual joystick support, so the controller layer runs
// against SDL without hardware. Axis values are SDL's raw ones (-32768..32767, y down).
class VirtualPad {
public:
    VirtualPad(std::uint16_t vendor, std::uint16_t product, const char* name)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) {
            _joystick = SDL_JoystickOpen(index);
            _id = SDL_JoystickInstanceID(_joystick);
        }
    }

    ~VirtualPad() { unplug(); }

    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool isValid() const { return _joystick != nullptr; }
    SDL_JoystickID id() const { return _id; }

    void setAxis(SDL_GameControllerAxis axis, int value)
    {
        SDL_JoystickSetVirtualAxis(_joystick, axis, static_cast<Sint16>(value));
    }
    // A trigger's travel 0..1: its raw axis runs over the whole range from rest to full.
    void setTrigger(SDL_GameControllerAxis axis, float travel)
    {
        setAxis(axis, static_cast<int>(travel * 65535.0f) - 32768);
    }
    void setButton(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(_joystick, button, down ? 1 : 0);
    }

    void unplug()
    {
        if (_joystick == nullptr) {
            return;
        }
        SDL_JoystickClose(_joystick);
        _joystick = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == _id) {
                SDL_JoystickDetachVirtual(index);
                break;
            }
        }
    }

private:
    SDL_Joystick* _joystick = nullptr;
    SDL_JoystickID _id = -1;
};
