// The animated logo of the tutorial's finale and of its intro.
#include "game/modes/tutorial/TutorialSceneP.h"

#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"
#include "game/scenes/SpriteSheets.h"
#include "game/scenes/TilvanLogo.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/SpriteFrames.h"

namespace {

// Shared by the word and its full stop. It is far below the intro's order, so the top band's wipe
// covers them.
constexpr int kLogoOrder = 1000;

} // namespace

// Without the sheets or any of their frames the logo is left out: the finale then goes on
// without it.
void TutorialSceneP::createTilvanLogo()
{
    using namespace tilvanLogo;
    loadNumberedSpriteSheets(kSheets, kSheetCount);
    // resource-frame: tilvan-logo-anim-%03d.png 0-99
    std::vector<engine::SpriteFrame*> word = buildSpriteFrames(kWordFrames, 0, kFrames);
    // resource-frame: tilvan-logo-dot-anim-%03d.png 0-99
    std::vector<engine::SpriteFrame*> dot = buildSpriteFrames(kDotFrames, 0, kFrames);
    // Word and full stop stand or fall together. On failure logoSprite is not set, which
    // stepWelcome reads as no logo to wait for.
    if (word.size() != kFrames || dot.size() != kFrames) {
        releaseSpriteFrames(word);
        releaseSpriteFrames(dot);
        unloadNumberedSpriteSheets(kSheets, kSheetCount);
        return;
    }
    // The frame callback is the link to the rest of the tutorial: at frame 50 the logo counts as
    // revealed, well before the last of its frames. The sounds hang on the word alone, so they are
    // not played twice.
    logoAnimation = createFrameAnimation(word, kFrameTime, false, 1.0f, [this](int frame) {
        if (frame == 50)
            logoRevealed = true;
        else if (frame == 70 || frame == 80)
            playBoardSound(73);
        else if (frame == 90)
            playBoardSound(18);
    });
    // Built now but run later by playLogo, so both actions are retained until then.
    logoAnimation->retain();
    logoDotAnimation = createFrameAnimation(dot, kFrameTime, false, 1.0f, nullptr);
    logoDotAnimation->retain();

    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const engine::Vec2 place = logoHome();
    logoSprite = engine::Sprite::createWithSpriteFrame(word.front());
    // Scales the word to a width counted in tiles. If that comes to 300 and the first frame is 400
    // wide, the scale is 0.75; the full stop gets the same one, so the two still fit together.
    const float scale = kWidthInTiles * _tileSize / logoSprite->getContentSize().width;
    logoSprite->setColor(getSkinBackgroundColor(skin));
    logoSprite->setScale(scale);
    logoSprite->setPosition(place);
    addChild(logoSprite, kLogoOrder);
    logoSprite->setVisible(false);
    wipeTimer.setIdle(1.0f);
    logoDotSprite = engine::Sprite::createWithSpriteFrame(dot.front());
    logoDotSprite->setColor(accentColourB);
    logoDotSprite->setScale(scale);
    logoDotSprite->setPosition(place);
    addChild(logoDotSprite, kLogoOrder);
    // All the word and its full stop cover while they animate, around their common place.
    logoArea = frameCover(word.front(), logoSprite->getAnchorPoint(), scale);
    // Frames differ in what they cover, so the area grows over all of both sets. It uses the
    // word's anchor and scale for the full stop too.
    for (const std::vector<engine::SpriteFrame*>* frames : {&word, &dot})
        for (const engine::SpriteFrame* frame : *frames)
            logoArea = logoArea.unionWith(frameCover(frame, logoSprite->getAnchorPoint(), scale));
    // Given back after the loop above, which still reads the frames.
    releaseSpriteFrames(word);
    releaseSpriteFrames(dot);
}

// Centres the logo across the window and places it by a share of the height left beyond the
// board's. With 1000 visible and a board 600 high it stands at 600 + 400 * 0.65 = 860 when the
// logo comes first, otherwise at 820.
engine::Vec2 TutorialSceneP::logoHome() const
{
    const engine::Size visible = engine::Director::getInstance()->getWinSizeInPixels();
    const float g = _gridRect.size.height;
    return engine::Vec2(visible.width * 0.5f, g + (visible.height - g) * (logoFirst ? 0.65f : 0.55f));
}

// Starts word and full stop in the same call, so that their equally timed frames stay in step. If
// createTilvanLogo left the logo out, nothing happens.
void TutorialSceneP::playLogo()
{
    if (logoSprite != nullptr && logoAnimation != nullptr) {
        logoSprite->runAction(logoAnimation);
        logoSprite->setVisible(true);
    }
    if (logoDotSprite != nullptr && logoDotAnimation != nullptr) {
        logoDotSprite->runAction(logoDotAnimation);
        logoDotSprite->setVisible(true);
    }
}
