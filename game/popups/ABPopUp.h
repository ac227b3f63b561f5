#pragma once

#include <functional>
#include <string>

#include "game/popups/BasicPopUp.h"

namespace engine {
class Label;
}

// The two-answer question: a title, a wrapped message and two icon buttons, A below B, each
// running the asker's callback. It decides nothing and never pops itself: the callbacks do,
// and a dismissal through the manager runs neither.
class ABPopUp : public BasicPopUp {
public:
    // Texts are display texts; icons are sprite-frame names without ".png". False only when
    // the panel cannot be initialised, and then nothing is built.
    bool init(SkinType skin, const std::string& iconA, const std::string& iconB, const std::string& title,
              const std::string& text, const std::string& labelA, std::function<void()> onA,
              const std::string& labelB, std::function<void()> onB);
    using BasicPopUp::init;

    engine::Label* getMessageLabel() const { return messageLabel; }

private:
    engine::Label* messageLabel = nullptr;
};
