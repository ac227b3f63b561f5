// An on-screen hint for controller players: the connected controller's picture, the button or
// gesture to use laid over it, and a short text above. Placed by its owner in the margin beside
// the board; it fades in with each new text and can be dimmed or faded out. The prompts share the
// controller sheet: the first one made loads it, the last one destroyed unloads it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/visual/Timer.h"
#include "game/visual/Tweens.h"

namespace engine {
class Label;
class Sprite;
}

class ControllerPrompt : public engine::Node {
public:
    static constexpr const char* kSheet = "ResourcesX/controller.plist";

    ControllerPrompt();
    ~ControllerPrompt() override;

    // The same text again changes nothing, whatever the key.
    void setPrompt(const std::string& text, const std::string& buttonKey);
    void setShown(bool shown, float alpha);
    // An empty callback keeps the one given before.
    void fadeOut(std::function<void()> onDone);
    void update(float dt) override;

    // The frame (without ".png") shown for a key on the current controller type.
    static std::string frameForKey(const std::string& buttonKey);
    // The trigger letters under "rightTrigger" on a gamepad.
    static std::string triggerOverlay();
    static int getSheetUsers() { return _sheetUsers; }

    engine::Sprite* getBasePicture() const { return basePicture; }
    engine::Sprite* getButtonPicture() const { return buttonPicture; }
    engine::Label* getLabel() const { return label; }
    const std::vector<engine::Node*>& getParts() const { return parts; }

private:
    static int _sheetUsers;

    void buildBasePicture();
    engine::Sprite* addFramePicture(const std::string& frame);

    std::string text;
    engine::Sprite* basePicture = nullptr;
    engine::Label* label = nullptr;
    engine::Sprite* buttonPicture = nullptr;
    Timer fadeInTimer;
    Timer fadeOutTimer;
    IntTween fadeInTween;
    IntTween fadeOutTween;
    std::vector<engine::Node*> parts;
    float baseScale = 1.0f;
    bool shown = true;
    float sideSpace = 1.0f;
    float heightRatio = 1.0f;
};
