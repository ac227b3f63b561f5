#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/Color3B.h"
#include "game/ui/HorizontalSelectPopUp.h"

class ClassicSavePopUp;

// The choice between two copies of the active slot when the cloud holds a newer one: cloud
// copy, device copy, cloud copy, device copy, with two pips. It only reports the choice (true
// for the cloud copy) and leaves every save operation, and its own closing, to its opener.
class ClassicSaveSelectPopUp : public HorizontalSelectPopUp {
public:
    static constexpr int pageCount = 4;

    ClassicSaveSelectPopUp() = default;

    bool init(int slot, std::function<void(bool)> onChoice, float unit, float tileSize);
    using HorizontalSelectPopUp::init;

    ClassicSavePopUp* createSaveSlotPopup(const std::string& title, const nlohmann::json& save, int index);
    // Tile colour 2 of the card's skin; black for anything that is no card.
    engine::Color3B getPageColor(engine::Node* page) const;


private:
    std::function<void(bool)> onChoice;
};
