#include "game/popups/FMODPopUp.h"

#include <utility>

#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/TileType.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr int kButtonPriority = 10;

}  // namespace

bool FMODPopUp::init(SkinType skin, std::function<void()> onBank, std::function<void()> onStrings,
                     std::function<void()> onDownload, std::function<void()> onReload, float gridUnit,
                     float tileSize)
{
    if (!PopUp::init())
        return false;
    skinType = skin;
    const float g = gridUnit;
    const float t = tileSize;
    const float w = (3.0f * t - 2.0f * g) / 4.0f;
    const engine::Size size(3.0f * t + 10.0f * g, 4.5f * w + 25.0f * g);

    // The body follows the skin on screen; the rest wears the skin the opener chose.
    panel = new RoundedRectangleShadowSprite(size, 1.0f);
    panel->init();
    panel->autorelease();
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(size.width / 2.0f, size.height / 2.0f);
    panel->setColor(getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()));
    addChild(panel, 0);
    setContentSize(size);

    buildRibbon(size, w, g);

    const engine::Size buttonSize(size.width - 14.0f * g, w - 2.0f * g);
    const float x = size.width / 2.0f;
    RoundedButton* reload = addBankButton("reload", 2, "ui_icon_retry", std::move(onReload), buttonSize, x,
                                          6.0f * g + 0.5f * w, g);
    RoundedButton* download = addBankButton("download", 1, "ui_icon_save", std::move(onDownload), buttonSize, x,
                                            6.0f * g + 1.5f * w, g);
    RoundedButton* strings = addBankButton("strings", 3, "ui_icon_settings", std::move(onStrings), buttonSize, x,
                                           6.0f * g + 2.5f * w, g);
    addBankButton("bank", 0, "ui_icon_settings", std::move(onBank), buttonSize, x, 6.0f * g + 3.5f * w, g);
    cancelledOnCover = {strings, download, reload};
    return true;
}

void FMODPopUp::buildRibbon(const engine::Size& size, float w, float g)
{
    const engine::Color3B accent = getSkinTileColor(skinType, TileType::circle);
    ribbonBorder = RectangleSprite::create(engine::Size(size.width + 9.0f * g, 0.5f * w + 4.0f * g));
    if (ribbonBorder != nullptr) {
        ribbonBorder->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
        ribbonBorder->setPosition(-9.0f * g, size.height - 11.0f * g);
        ribbonBorder->setColor(RoundedButton::lighten(accent));
        addChild(ribbonBorder, 1);
    }
    const float bandHeight = 0.5f * w;
    ribbonBand = RectangleSprite::create(engine::Size(size.width + 7.0f * g, bandHeight));
    if (ribbonBand != nullptr) {
        ribbonBand->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
        ribbonBand->setPosition(-7.0f * g, size.height - 13.0f * g);
        ribbonBand->setColor(accent);
        addChild(ribbonBand, 1);
    }
    titleLabel = engine::Label::createWithTTF("fmod", "Ubuntu-Bold.ttf", 0.8f * bandHeight);
    if (titleLabel != nullptr) {
        titleLabel->setColor(engine::Color3B::WHITE);
        titleLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        titleLabel->setPosition(size.width / 2.0f, size.height - 13.0f * g - bandHeight / 2.0f);
        addChild(titleLabel, 2);
    }
}

RoundedButton* FMODPopUp::addBankButton(const char* label, int accent, const char* icon, std::function<void()> action,
                                        const engine::Size& size, float x, float y, float g)
{
    auto* button = new RoundedButton();
    button->init(size, label, icon, getSkinTileColor(skinType, static_cast<TileType>(accent)),
                 getSkinBackgroundColor(skinType), getSkinForegroundColor(skinType), kButtonPriority, 4.0f * g, false,
                 nullptr, std::move(action));
    button->autorelease();
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(x, y);
    touchManager->addTouchPoint(0, x, y);
    addChild(button, 1);
    buttons.push_back(button);
    return button;
}

void FMODPopUp::setOnTop(bool onTop)
{
    if (onTop)
        return;
    for (RoundedButton* button : cancelledOnCover)
        button->cancelPress();
}
