#pragma once

#include <functional>

#include "game/ui/BasicPopUp.h"

// The options page of the options carousel: rows that open the language chooser, the credits
// and the save-slot chooser and, in developer mode, the two developer panels of the manager the
// page is pushed on.
class OptionsPopUp : public BasicPopUp {
public:
    // False (no rows) when the panel fails.
    bool init(SkinType skin, std::function<void()> onCredits, std::function<void()> onSaveData,
              std::function<void()> onLanguage);
    using BasicPopUp::init;

private:
    void addDeveloperRows();
};
