#pragma once

#include <functional>
#include <string>

#include "game/popups/BasicPopUp.h"

// A notice: a title, a wrapped paragraph and one button. Texts are shown as given.
class InfoPopUp : public BasicPopUp {
public:
    bool init(SkinType skin, const std::string& title, const std::string& text, const std::string& buttonLabel,
              std::function<void()> action);
    using BasicPopUp::init;

    engine::Label* getTextLabel() const { return textLabel; }

private:
    engine::Label* textLabel = nullptr;
};
