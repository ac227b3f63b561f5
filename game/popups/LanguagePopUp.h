#pragma once

#include <functional>
#include <string>

#include "game/ui/BasicPopUp.h"

namespace engine {
class Label;
}

// One card of the language chooser: the language's own name, drawn with the fonts of the
// language it is written in, above a select button that hands the card's code on.
class LanguagePopUp : public BasicPopUp {
public:
    // False (nothing built) when the panel fails.
    bool init(SkinType skin, const std::string& fontLanguage, const std::string& code,
              const std::string& displayName, std::function<void(std::string)> onSelect);
    using BasicPopUp::init;

    const std::string& getCode() const { return code; }
    // Null until init, or when no font could draw it.
    engine::Label* getNameLabel() const { return nameLabel; }

private:
    std::string code;
    engine::Label* nameLabel = nullptr;
};
