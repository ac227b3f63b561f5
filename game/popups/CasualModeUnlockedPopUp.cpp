/*
 * Builds the card that offers casual mode, sizing the panel around its contents. The cover and the
 * two answers go in first, then the three texts are created so that their real heights are known.
 * The panel's height is worked out from those, and the texts and cover are placed once it is set.
 * Measuring before placing matters because translated texts differ in height.
 */
#include "game/popups/CasualModeUnlockedPopUp.h"
#include "game/popups/PopUpShared.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/popups/CardArt.h"

namespace {

constexpr SkinType kCasualSkin = SkinType::tilvan5;

// The mode's name put into a "[x]" text; the English texts stand in for a translation without them.
std::string withCasual(const char* key, const char* fallback)
{
    const LocManager* loc = LocManager::getInstance();
    std::string text = loc->getText(key, fallback);
    // The name goes in after the translation is looked up, so each language can put it where its
    // grammar needs it: "[x] mode" with "casual" becomes "casual mode".
    replaceAll(text, "[x]", loc->getText(TextKeys::mode_casual, "casual"));
    return text;
}

} // namespace

bool CasualModeUnlockedPopUp::init(std::function<void()> onPlayNow, std::function<void()> onTryLater)
{
    // This is the one-argument overload from BasicPopUp. It must succeed before the sizes, margin
    // and colours below are read.
    if (!init(kCasualSkin))
        return false;
    const LocManager* loc = LocManager::getInstance();
    const float h = buttonSize.height;
    const float f = fontSize;
    const float width = getContentSize().width;
    const float coverWidth = width - 2.0f * margin;

    // resource: tempo-covers/cover-art-casual-mini.png
    engine::Sprite* cover = CardArt::createOfWidth("tempo-covers/cover-art-casual-mini.png", coverWidth);
    // The content size ignores scaling: a picture 600 tall scaled by 0.5 counts as 300. A missing
    // cover counts as 0.
    const float coverHeight = cover != nullptr ? cover->getContentSize().height * cover->getScale() : 0.0f;
    const float heightBeforeButtons =
        addCoverAndAnswers(cover, coverHeight, std::move(onPlayNow), std::move(onTryLater));

    engine::Label* header = addLeftLabel(withCasual(TextKeys::mode_xMode, "[x] mode"), kBold, f, 0.0f, "header");
    engine::Label* offer = addLeftLabel(loc->getText(TextKeys::menu_tryItNow), kBold, 0.75f * f, coverWidth, "offer");
    // One label holds the three lines, so a single height covers them in the sums below.
    const std::string bulletLines = loc->getText(TextKeys::casual_bullet1, "- lower difficulty") + "\n" +
                                    loc->getText(TextKeys::casual_bullet2, "- endless play") + "\n" +
                                    loc->getText(TextKeys::casual_bullet3, "- choose your rank");
    engine::Label* bullets = addLeftLabel(bulletLines, kLightItalic, 0.75f * f, coverWidth, "bullets");

    const float headerHeight = CardArt::heightOf(header);
    const float offerHeight = CardArt::heightOf(offer);
    const float bulletsHeight = CardArt::heightOf(bullets);
    // A script whose name stands taller than the type size grows the panel by as much as keeps
    // the cover clear of the texts.
    // Each line's middle stands the line above's height under that line's middle.
    const float textDepth = 1.5f * headerHeight + 1.5f * offerHeight + bulletsHeight;
    // textDepth runs from the header's top edge to the bullets' bottom edge. Heights of 40, 30 and
    // 90 give 60 + 45 + 90 = 195, which matches the positions set below. If the spacing there
    // changes, textDepth must change with it. The larger of the two panel heights wins.
    const float height = std::max(heightBeforeButtons + h + f + bulletsHeight + offerHeight + 0.5f * f,
                                  heightForCover(coverHeight, textDepth));
    setBackground(engine::Size(width, height), backgroundColor);
    const engine::Vec2 headerAt = headerPosition(header);
    const engine::Vec2 offerAt(headerAt.x, headerAt.y - headerHeight - offerHeight / 2.0f);
    const engine::Vec2 bulletsAt(offerAt.x, offerAt.y - offerHeight - bulletsHeight / 2.0f);
    CardArt::placeAt(header, headerAt);
    CardArt::placeAt(offer, offerAt);
    CardArt::placeAt(bullets, bulletsAt);

    // Passes on the bottom edge of the bullets, which is their middle less half their height.
    placeCover(cover, bulletsAt.y - bulletsHeight / 2.0f);
    setTitle(withCasual(TextKeys::menu_tryXMode, "try [x] mode?"));
    return true;
}
