#pragma once

#include <functional>
#include <string>

#include "game/ui/ArrivalSound.h"
#include "game/ui/BasicPopUp.h"

namespace engine {
class Label;
}

// What a mode's first-visit explanation is made of: title, a paragraph, a picture, a second
// paragraph and one button, top to bottom. The subclasses supply the texts and the picture.
struct ModeInfoContent {
    std::string buttonKey;
    std::string buttonIcon;
    std::string firstKey;
    std::string secondKey;
    std::string titleKey;
    // The picture's height, and how much the panel grows for it.
    float pictureHeight = 0.0f;
    float pictureRoom = 0.0f;
};

// The panel both first-visit explanations share. It plays the explanation's sound the first
// time it becomes the active pop-up, never again. Its button runs the creator's callback and
// leaves the pop-up where it is: the creator decides what follows.
class ModeInfoPopUp : public BasicPopUp {
public:
    void setActive(bool active) override;

    engine::Label* getFirstParagraph() const { return firstParagraph; }
    engine::Label* getSecondParagraph() const { return secondParagraph; }
    // Where the picture's centre goes, once built.
    const engine::Vec2& getPictureCentre() const { return pictureCentre; }
    bool hasPlayedSound() const { return arrival.hasPlayed(); }

protected:
    ModeInfoPopUp() = default;

    // Lays the panel out after BasicPopUp::init; placePicture is called with the picture's
    // centre. False only when the base panel cannot be made.
    bool build(SkinType skin, const ModeInfoContent& content, std::function<void()> onButton,
               const std::function<void(const engine::Vec2&)>& placePicture);

private:
    engine::Label* createParagraph(const std::string& key);

    ArrivalSound arrival;
    engine::Label* firstParagraph = nullptr;
    engine::Label* secondParagraph = nullptr;
    engine::Vec2 pictureCentre;
};
