#pragma once

#include <array>
#include <functional>

#include "game/popups/ModeUnlockedPopUp.h"

class RoundedButton;
namespace engine {
class Label;
class Sprite;
}

// Suggests zen to a player who has just finished a finite tempo run: "try zen mode?", the
// mode's cover drawn from three tinted layers, its name, a prompt, three bullet lines and the
// buttons play now and try later. It knows nothing of tempo mode: the asker supplies both
// actions, and the pop-up never pops itself.
class TryZenPopUp : public ModeUnlockedPopUp {
public:
    TryZenPopUp() = default;

    // Built in the current skin. False, with nothing built, only when the panel cannot be made.
    bool init(std::function<void()> onPlayNow, std::function<void()> onTryLater);
    using BasicPopUp::init;

    engine::Label* getNameLabel() const { return nameLabel; }
    engine::Label* getPromptLabel() const { return promptLabel; }
    engine::Label* getBulletLabel() const { return bulletLabel; }
    // Blank, then the two marks, bottom to top; null where the picture is missing.
    const std::array<engine::Sprite*, 3>& getCoverLayers() const { return layers; }

private:
    void placeLabels();

    std::array<engine::Sprite*, 3> layers{};
    engine::Label* nameLabel = nullptr;
    engine::Label* promptLabel = nullptr;
    engine::Label* bulletLabel = nullptr;
};
