#include "game/popups/TryZenPopUp.h"

#include <string>
#include <utility>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/popups/CardArt.h"
#include "game/ui/RoundedButton.h"
#include "game/ui/UISound.h"

namespace {

constexpr int kArrivalSound = 124;
constexpr LocManager::FontStyle kBold = 0;
constexpr LocManager::FontStyle kLightItalic = 3;

const std::array<const char*, 3> kCoverLayers{"ResourcesX/cover-art-mini-blank.png",
                                              "ResourcesX/cover-art-mini-zen1.png",
                                              "ResourcesX/cover-art-mini-zen2.png"};

float heightOf(const engine::Node* node)
{
    return node != nullptr ? node->getContentSize().height : 0.0f;
}

engine::Label* createText(const std::string& text, LocManager::FontStyle style, float size,
                          const engine::Color3B& colour, float maxWidth)
{
    engine::Label* label = LocManager::getInstance()->createLabelWithText(text, style, size);
    if (label == nullptr)
        return nullptr;
    if (maxWidth > 0.0f)
        label->setMaxLineWidth(maxWidth);
    label->setColor(colour);
    label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    return label;
}

}  // namespace

bool TryZenPopUp::init(std::function<void()> onPlayNow, std::function<void()> onTryLater)
{
    if (!BasicPopUp::init(LayoutMetrics::getInstance()->getCurrentSkin()))
        return false;
    const float g = LayoutMetrics::getInstance()->gridUnit;
    const float panelWidth = getContentSize().width;
    const float u = buttonSize.height;
    const float textWidth = panelWidth - 2.0f * margin;

    float pictureHeight = 0.0f;
    const std::array<engine::Color3B, 3> tints{tileColor2, tileColor1, tileColor3};
    for (std::size_t i = 0; i < layers.size(); ++i) {
        layers[i] = CardArt::createOfWidth(kCoverLayers[i], textWidth, tints[i]);
        CardArt::addTo(this, layers[i], 1, kCoverLayers[i]);
        if (layers[i] != nullptr)
            pictureHeight = layers[i]->getContentSize().height * layers[i]->getScale();
    }
    // The panel's height is counted from here: the buttons' own growth is replaced below.
    const float baseHeight = 10.0f * g + pictureHeight + 2.0f * u;
    setBackground(engine::Size(panelWidth, baseHeight), backgroundColor);

    LocManager* loc = LocManager::getInstance();
    addButton(loc->getText("button_playNow"), tileColor0, std::move(onPlayNow), "ui_icon_okay");
    tryLaterButton = addButton(loc->getText("button_tryLater"), tileColor1, std::move(onTryLater), "ui_icon_cancel");

    std::string mode = loc->getText("tempo_zen", "zen");
    if (mode.empty())
        mode = "zen";
    std::string name = loc->getText("mode_xMode", "[x] mode");
    replaceAll(name, "[x]", mode);
    nameLabel = createText(name, kBold, fontSize, foregroundColor, 0.0f);
    promptLabel = createText(loc->getText("menu_tryItNow"), kBold, 0.75f * fontSize, foregroundColor, textWidth);
    const std::string bullets = loc->getText("zen_bullet1", "- relaxing gameplay") + "\n" +
                                loc->getText("zen_bullet2", "- no locking tiles") + "\n" +
                                loc->getText("zen_bullet3", "- no time limit");
    bulletLabel = createText(bullets, kLightItalic, 0.75f * fontSize, foregroundColor, textWidth);
    for (engine::Label* label : {nameLabel, promptLabel, bulletLabel})
        if (label != nullptr)
            addChild(label, 1);

    const float height = baseHeight + u + 1.5f * fontSize + heightOf(promptLabel) + heightOf(bulletLabel);
    setBackground(engine::Size(panelWidth, height), backgroundColor);
    placeLabels(height);

    // The cover stands in the middle of the room between the bullet lines and try later.
    const float bulletsBottom = bulletLabel != nullptr
                                    ? bulletLabel->getPositionY() - heightOf(bulletLabel) / 2.0f
                                    : promptLabel != nullptr ? promptLabel->getPositionY() : height;
    const float coverY = (bulletsBottom + tryLaterButton->getPositionY() + u / 2.0f) / 2.0f;
    for (engine::Sprite* layer : layers)
        CardArt::placeAt(layer, engine::Vec2(panelWidth / 2.0f, coverY));

    std::string title = loc->getText("menu_tryXMode", "try [x] mode?");
    replaceAll(title, "[x]", mode);
    setTitle(title);
    return true;
}

void TryZenPopUp::placeLabels(float panelHeight)
{
    const float nameHeight = heightOf(nameLabel);
    const float promptHeight = heightOf(promptLabel);
    const float bulletHeight = heightOf(bulletLabel);
    const float nameY = panelHeight - 1.5f * margin - nameHeight / 2.0f;
    const float promptY = nameY - nameHeight - promptHeight / 2.0f;
    const float bulletY = promptY - promptHeight - bulletHeight / 2.0f;
    if (nameLabel != nullptr)
        nameLabel->setPosition(margin, nameY);
    if (promptLabel != nullptr)
        promptLabel->setPosition(margin, promptY);
    if (bulletLabel != nullptr)
        bulletLabel->setPosition(margin, bulletY);
}

void TryZenPopUp::setActive(bool isNowActive)
{
    BasicPopUp::setActive(isNowActive);
    if (!isNowActive || soundPlayed)
        return;
    soundPlayed = true;
    UISound::play(kArrivalSound);
}
