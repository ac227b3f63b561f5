#pragma once

#include <map>
#include <string>

#include "game/ui/HorizontalSelectPopUp.h"

class LanguagePopUp;

// The language chooser: a card for the device's own language, then one per shipped language in
// ascending code order, each opening on the language in use. Selecting a card switches the
// texts, keeps the choice in the slot, saves and rebuilds the running scene in the new language.
class LanguageSelectPopUp : public HorizontalSelectPopUp {
public:
    LanguageSelectPopUp() = default;

    // Code to the language's name in its own script; the device card is not in it.
    static const std::map<std::string, std::string>& languageTable();
    // The switch a card's select button runs; an empty code follows the device again.
    static void selectLanguage(const std::string& code);

    // Always true: a card whose panel failed stays an empty page.
    bool init(float unit, float tileSize);
    using HorizontalSelectPopUp::init;

    LanguagePopUp* createLanguagePopup(const std::string& fontLanguage, const std::string& code,
                                       const std::string& displayName);
    // The skin's tile colour 3 for a card, black for anything else.
    engine::Color3B getPageColor(engine::Node* page) const;

};
