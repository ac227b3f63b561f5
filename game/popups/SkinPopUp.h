#pragma once

#include <functional>
#include <string>

#include "game/ui/BasicPopUp.h"

// One page of the skin carousel, drawn in the colours of the skin it presents. An open skin
// shows four resting board tiles of that skin, its name and an apply button; a locked one the
// lock and the condition that opens it, and nothing to press.
class SkinPopUp : public BasicPopUp {
public:
    SkinPopUp() = default;

    // onApply hears the card's own skin when its apply button is released. lockText (rich text)
    // is shown only on a locked card. False, with nothing built, when the panel cannot be made.
    bool init(SkinType skin, std::function<void(SkinType)> onApply, bool unlocked, std::string lockText);
    using BasicPopUp::init;

private:
    void buildUnlocked(SkinType skin, std::function<void(SkinType)> onApply);
    void buildLocked(const std::string& lockText);
};
