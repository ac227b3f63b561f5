/*
 * Lays out a mode's explanation as a stack that grows upwards from its button, and passes
 * activation on to the arrival sound. build enlarges the panel twice: first for the picture and
 * the button, then for the two paragraphs, whose heights are known only once their text has
 * wrapped.
 */
#include "game/popups/ModeInfoPopUp.h"
#include "game/popups/PopUpShared.h"

#include <utility>

#include "engine/content/Label.h"
#include "game/app/LocManager.h"
#include "game/popups/CardArt.h"

bool ModeInfoPopUp::build(SkinType skin, const ModeInfoContent& content, std::function<void()> onButton,
                          const std::function<void(const engine::Vec2&)>& placePicture)
{
    if (!BasicPopUp::init(skin))
        return false;
    const float width = getContentSize().width;
    const float row = buttonSize.height;
    const float picture = content.pictureHeight;
    // The width stays the same, because createParagraph wraps to the panel's width less both
    // margins.
    setBackground(engine::Size(width, getContentSize().height + content.pictureRoom + row), backgroundColor);

    const LocManager* loc = LocManager::getInstance();
    addButton(loc->getText(content.buttonKey), tileColor0, std::move(onButton), content.buttonIcon);
    cursor.y += picture / 2.0f - row / 2.0f;

    firstParagraph = createParagraph(content.firstKey);
    secondParagraph = createParagraph(content.secondKey);
    const float first = CardArt::heightOf(firstParagraph);
    const float second = CardArt::heightOf(secondParagraph);
    setBackground(engine::Size(width, getContentSize().height + first + second), backgroundColor);

    // Bottom up: the second paragraph over the button, the picture, the first paragraph.
    cursor.y += second / 2.0f - row / 2.0f;
    CardArt::placeAt(secondParagraph, cursor);
    cursor.y += second / 2.0f + picture / 2.0f;
    pictureCentre = cursor;
    // Runs at once, before build returns, and must hold a target: calling an empty std::function
    // throws.
    placePicture(pictureCentre);
    cursor.y += first / 2.0f + picture / 2.0f;
    CardArt::placeAt(firstParagraph, cursor);

    setTitle(loc->getText(content.titleKey));
    return true;
}

engine::Label* ModeInfoPopUp::createParagraph(const std::string& key)
{
    engine::Label* label = LocManager::getInstance()->createLabel(key, kLightItalic, fontSize);
    if (label == nullptr)
        return nullptr;
    label->setColor(foregroundColor);
    label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    // Wraps within the margins and grows downwards as far as the text needs.
    label->setDimensions(getContentSize().width - 2.0f * margin, 0.0f);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addChild(label, 1);
    return label;
}

void ModeInfoPopUp::setActive(bool isNowActive)
{
    BasicPopUp::setActive(isNowActive);
    arrival.onActive(isNowActive);
}
