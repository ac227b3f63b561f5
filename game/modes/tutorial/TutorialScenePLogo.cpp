// The animated logo of the tutorial's finale and of its intro.
#include "game/modes/tutorial/TutorialSceneP.h"

#include "engine/base/RefVector.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/core/Animate.h"
#include "engine/core/Animation.h"
#include "engine/core/Director.h"
#include "engine/core/Repeat.h"
#include "engine/core/RepeatForever.h"
#include "engine/core/Speed.h"
#include "game/app/LayoutMetrics.h"
#include "game/scenes/SpriteSheets.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/SpriteFrames.h"

#include <functional>

namespace {

constexpr const char* kLogoSheets = "tilvan-logo/tilvanLogoAnim-";
constexpr int kLogoSheetCount = 2;
constexpr int kLogoFrames = 100;
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr float kLogoWidthInTiles = 3.25f;
constexpr int kLogoOrder = 1000;

} // namespace

engine::Action* TutorialSceneP::makeFrameAnimation(const std::vector<engine::SpriteFrame*>& frames, float delay,
    bool forever, float speed, std::function<void(int)> onFrame)
{
    engine::RefVector<engine::SpriteFrame> list;
    for (engine::SpriteFrame* frame : frames)
        list.pushBack(frame);
    engine::Animate* animate = engine::Animate::create(engine::Animation::createWithSpriteFrames(list, delay, 1));
    if (onFrame)
        animate->setFrameCallback(std::move(onFrame));
    engine::ActionInterval* repeated = forever ? static_cast<engine::ActionInterval*>(engine::RepeatForever::create(animate))
                                               : engine::Repeat::create(animate, 1);
    engine::Action* action = engine::Speed::create(repeated, speed);
    action->retain();
    return action;
}

// Without the sheets or any of their frames the logo is left out: the finale then goes on
// without it.
void TutorialSceneP::createTilvanLogo()
{
    // resource: tilvan-logo/tilvanLogoAnim-0.plist tilvan-logo/tilvanLogoAnim-1.plist
    loadNumberedSpriteSheets(kLogoSheets, kLogoSheetCount);
    // resource-frame: tilvan-logo-anim-%03d.png 0-99
    std::vector<engine::SpriteFrame*> word = buildSpriteFrames("tilvan-logo-anim-%03d.png", 0, kLogoFrames);
    // resource-frame: tilvan-logo-dot-anim-%03d.png 0-99
    std::vector<engine::SpriteFrame*> dot = buildSpriteFrames("tilvan-logo-dot-anim-%03d.png", 0, kLogoFrames);
    if (word.size() != kLogoFrames || dot.size() != kLogoFrames) {
        releaseSpriteFrames(word);
        releaseSpriteFrames(dot);
        unloadNumberedSpriteSheets(kLogoSheets, kLogoSheetCount);
        return;
    }
    logoAnimation = makeFrameAnimation(word, kFrameTime, false, 1.0f, [this](int frame) {
        if (frame == 50)
            logoRevealed = true;
        else if (frame == 70 || frame == 80)
            playBoardSound(73);
        else if (frame == 90)
            playBoardSound(18);
    });
    logoDotAnimation = makeFrameAnimation(dot, kFrameTime, false, 1.0f, nullptr);

    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const engine::Size visible = engine::Director::getInstance()->getWinSizeInPixels();
    const float g = _gridRect.size.height;
    const engine::Vec2 place(visible.width * 0.5f, g + (visible.height - g) * (logoFirst ? 0.65f : 0.55f));
    logoSprite = engine::Sprite::createWithSpriteFrame(word.front());
    const float scale = kLogoWidthInTiles * _tileSize / logoSprite->getContentSize().width;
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
    releaseSpriteFrames(word);
    releaseSpriteFrames(dot);
}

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
