#pragma once

#include <array>
#include <functional>
#include <string>

#include "game/ui/BasicPopUp.h"

// One page of the skin carousel, drawn in the colours of the skin it presents. An open skin
// shows four resting board tiles of that skin, its name and an apply button; a locked one the
// lock and the condition that opens it, and nothing to press.
class ArtifactTile;

class SkinPopUp : public BasicPopUp {
public:
    using SampleTiles = std::array<ArtifactTile*, 4>;

    SkinPopUp() = default;

    // The sample row every card that presents a skin wears, in two steps around the card's
    // buttons and background: first the four resting tiles (circle, square, triangle, hexagon;
    // "sample0" to "sample3"), then, once the buttons and background are in, their places side
    // by side above the buttons and the skin's name ("name") above them.
    static SampleTiles addSampleTiles(BasicPopUp* card, SkinType skin);
    static void placeSampleRow(BasicPopUp* card, SkinType skin, const SampleTiles& tiles);

    // onApply hears the card's own skin when its apply button is released. lockText (rich text)
    // is shown only on a locked card. False, with nothing built, when the panel cannot be made.
    bool init(SkinType skin, std::function<void(SkinType)> onApply, bool unlocked, std::string lockText);
    using BasicPopUp::init;

private:
    void buildUnlocked(SkinType skin, std::function<void(SkinType)> onApply);
    void buildLocked(const std::string& lockText);
};
