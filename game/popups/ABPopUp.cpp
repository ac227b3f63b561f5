/*
 * Lays out a question from the buttons up: both buttons first, then the message above them, and
 * last the background and title, once the height is known.
 */
#include "game/popups/ABPopUp.h"

#include <utility>

#include "engine/content/Label.h"
#include "engine/content/TextHAlignment.h"
#include "game/app/LocManager.h"

bool ABPopUp::init(SkinType skin, const std::string& iconA, const std::string& iconB, const std::string& title,
                   const std::string& text, const std::string& labelA, std::function<void()> onA,
                   const std::string& labelB, std::function<void()> onB)
{
    if (!BasicPopUp::init(skin))
        return false;
    addButton(labelA, tileColor0, std::move(onA), iconA);
    addButton(labelB, tileColor2, std::move(onB), iconB);

    const float panelWidth = getContentSize().width;
    float messageHeight = 0.0f;
    messageLabel = LocManager::getInstance()->createLabelWithText(text, 3, fontSize);
    if (messageLabel != nullptr) {
        messageLabel->setColor(foregroundColor);
        messageLabel->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        // Height 0 lets the label grow with its wrapped lines, so the width must be set before the
        // height is read.
        messageLabel->setDimensions(panelWidth - 2.0f * margin, 0.0f);
        messageLabel->setAnchorPoint({0.5f, 0.5f});
        messageHeight = messageLabel->getContentSize().height;
        // Its lower edge on the centre line of the row above B.
        messageLabel->setPosition(cursor.x, cursor.y + messageHeight / 2.0f);
        addChild(messageLabel, 1);
    }
    // Grows the panel by the message and one button height: 200 with a 60 message and 40 buttons
    // becomes 300. Without a message label only the button height is added.
    setBackground(getContentSize() + engine::Size(0.0f, messageHeight + buttonSize.height), backgroundColor);
    setTitle(title);
    return true;
}
