/*
 * Builds a notice panel around text of unknown length: the label is wrapped to the panel's width,
 * its resulting height is measured, and the background is then enlarged to hold it.
 */
#include "game/popups/InfoPopUp.h"

#include <utility>

#include "engine/content/Label.h"
#include "game/app/LocManager.h"

namespace {

constexpr LocManager::FontStyle kTextStyle = 3;

}  // namespace

bool InfoPopUp::init(SkinType skin, const std::string& title, const std::string& text,
                     const std::string& buttonLabel, std::function<void()> action)
{
    if (!BasicPopUp::init(skin))
        return false;
    addButton(buttonLabel, tileColor0, std::move(action), "ui_icon_okay");
    float textHeight = 0.0f;
    textLabel = LocManager::getInstance()->createLabelWithText(text, kTextStyle, fontSize);
    if (textLabel != nullptr) {
        textLabel->setColor(foregroundColor);
        textLabel->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        textLabel->setDimensions(getContentSize().width - 2.0f * margin, 0.0f);
        textLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        addChild(textLabel, 1);
        // Valid only once the wrap width is set, since that decides the number of lines.
        textHeight = textLabel->getContentSize().height;
        // The anchor is the centre, so half the height puts the lower edge on the cursor: cursor.y
        // 100 and height 60 give a centre at 130.
        textLabel->setPosition(cursor.x, cursor.y + textHeight / 2.0f);
    }
    const engine::Size grown(getContentSize().width, getContentSize().height + textHeight + buttonSize.height);
    setBackground(grown, backgroundColor);
    setTitle(title);
    return true;
}
