/*
 * Assembles the zen offer in one pass: tinted cover layers, answer buttons, texts, then the final
 * size and positions. The height is worked out twice, first from the picture and the buttons'
 * room, then again with the measured texts added. Only after that second sizing does placeLabels
 * stack the texts from the top, and the cover goes in last because it is centred against the
 * lowest text. The mode's word is looked up once and put into both the name and the title.
 */
#include "game/popups/TryZenPopUp.h"
#include "game/popups/PopUpShared.h"

#include <array>
#include <string>
#include <utility>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/popups/CardArt.h"
#include "game/ui/RoundedButton.h"

namespace {

// Listed bottom to top and matched by index with the tints in init, so the two arrays must be
// reordered together. Each path also serves as its layer's child name.
const std::array<const char*, 3> kCoverLayers{"ResourcesX/cover-art-mini-blank.png",
                                              "ResourcesX/cover-art-mini-zen1.png",
                                              "ResourcesX/cover-art-mini-zen2.png"};

}  // namespace

bool TryZenPopUp::init(std::function<void()> onPlayNow, std::function<void()> onTryLater)
{
    if (!BasicPopUp::init(LayoutMetrics::getInstance()->getCurrentSkin()))
        return false;
    const float g = LayoutMetrics::getInstance()->gridUnit;
    const float panelWidth = getContentSize().width;
    const float u = buttonSize.height;
    const float textWidth = panelWidth - 2.0f * margin;

    // Ends as the scaled height of the last layer that loaded; with no layer at all it stays 0 and
    // the panel is simply shorter.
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
    addAnswerButtons(std::move(onPlayNow), std::move(onTryLater));

    // The fallback covers a missing text, and the check after it an empty one, so the templates
    // never lose their word: "[x] mode" with "zen" becomes "zen mode".
    std::string mode = loc->getText(TextKeys::tempo_zen, "zen");
    if (mode.empty())
        mode = "zen";
    std::string name = loc->getText(TextKeys::mode_xMode, "[x] mode");
    replaceAll(name, "[x]", mode);
    nameLabel = addLeftLabel(name, kBold, fontSize, 0.0f, "header");
    promptLabel = addLeftLabel(loc->getText(TextKeys::menu_tryItNow), kBold, 0.75f * fontSize, textWidth, "offer");
    const std::string bullets = loc->getText(TextKeys::zen_bullet1, "- relaxing gameplay") + "\n" +
                                loc->getText(TextKeys::zen_bullet2, "- no locking tiles") + "\n" +
                                loc->getText(TextKeys::zen_bullet3, "- no time limit");
    bulletLabel = addLeftLabel(bullets, kLightItalic, 0.75f * fontSize, textWidth, "bullets");

    // The name counts as 1.5 font sizes, while the other two texts count as measured. With a base
    // of 700, u = 60, font size 40, a prompt of 30 and bullets of 90 the panel is 700 + 60 + 60 +
    // 30 + 90 = 940 high.
    const float height = baseHeight + u + 1.5f * fontSize + CardArt::heightOf(promptLabel) +
                         CardArt::heightOf(bulletLabel);
    setBackground(engine::Size(panelWidth, height), backgroundColor);
    placeLabels();

    // The cover stands in the middle of the room between the bullet lines and try later.
    const float bulletsBottom = bulletLabel != nullptr
                                    ? bulletLabel->getPositionY() - CardArt::heightOf(bulletLabel) / 2.0f
                                    : promptLabel != nullptr ? promptLabel->getPositionY() : height;
    // The upper limit falls back step by step when a label is missing: the bullets' lower edge,
    // then the prompt's middle, then the panel's top. All layers get the same limit so that they
    // stay stacked.
    for (engine::Sprite* layer : layers)
        placeCover(layer, bulletsBottom);

    std::string title = loc->getText(TextKeys::menu_tryXMode, "try [x] mode?");
    replaceAll(title, "[x]", mode);
    setTitle(title);
    return true;
}

// Each y is a label's middle, and the gap under a label is half its own height. With the name at
// 500 and heights of 40, 30 and 90, the prompt lands at 500 - 40 - 15 = 445 and the bullets at 445
// - 30 - 45 = 370. init must have set the final panel height first.
void TryZenPopUp::placeLabels()
{
    const float nameHeight = CardArt::heightOf(nameLabel);
    const float promptHeight = CardArt::heightOf(promptLabel);
    const float bulletHeight = CardArt::heightOf(bulletLabel);
    const engine::Vec2 name = headerPosition(nameLabel);
    const float promptY = name.y - nameHeight - promptHeight / 2.0f;
    const float bulletY = promptY - promptHeight - bulletHeight / 2.0f;
    CardArt::placeAt(nameLabel, name);
    CardArt::placeAt(promptLabel, engine::Vec2(margin, promptY));
    CardArt::placeAt(bulletLabel, engine::Vec2(margin, bulletY));
}
