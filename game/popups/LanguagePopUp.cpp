/*
 * Builds a single language card with a select button and a centred name. The code goes both to the
 * member and into the button's callback, so a press reports the code the card was made with.
 */
#include "game/popups/LanguagePopUp.h"

#include <utility>

#include "engine/content/Label.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"

bool LanguagePopUp::init(SkinType skin, const std::string& fontLanguage, const std::string& codeIn,
                         const std::string& displayName, std::function<void(std::string)> onSelect)
{
    if (!BasicPopUp::init(skin))
        return false;
    code = codeIn;
    addButton(LocManager::getInstance()->getText(TextKeys::button_select, ""), getTileColor(2),
              [code = codeIn, onSelect = std::move(onSelect)] {
                  if (onSelect)
                      onSelect(code);
              },
              "ui_icon_okay");
    setBackground(getContentSize() + engine::Size(0.0f, buttonSize.height), backgroundColor);
    // The font language is separate from the code because a card may carry an empty code and still
    // need fonts for its name.
    nameLabel = LocManager::createLabelForLanguage(displayName, 0, fontLanguage, fontSize);
    if (nameLabel != nullptr) {
        nameLabel->setColor(foregroundColor);
        nameLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        nameLabel->setPosition(cursor);
        addChild(nameLabel, 1);
    }
    setTitle(LocManager::getInstance()->getText(TextKeys::menu_selectLanguage, ""));
    return true;
}
