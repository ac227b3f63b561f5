/*
 * Shows a new high score: a prompt with the score under it, above a single next button. init adds
 * the button and enlarges the panel first, because both labels are placed around a point worked
 * out from the final size. While it lives, the pop-up also files a request with the leaderboard
 * manager under its own address, made in setActive and withdrawn in the destructor.
 */
#include "game/popups/RankUpHighScorePopUp.h"
#include "game/popups/PopUpShared.h"

#include <string>
#include <utility>

#include "engine/content/Label.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/ui/GCTouchManager.h"

RankUpHighScorePopUp::~RankUpHighScorePopUp()
{
    LeaderboardManager::instance()->removeAccessPointRequest(this);
}

bool RankUpHighScorePopUp::init(SkinType skin, int score, std::function<void()> onNext)
{
    if (!BasicPopUp::init(skin))
        return false;
    LocManager* loc = LocManager::getInstance();
    addButton(loc->getText(TextKeys::button_next), tileColor0, std::move(onNext), "ui_icon_next");
    engine::Size grown = getContentSize();
    grown.height += 3.0f * buttonSize.height;
    setBackground(grown, backgroundColor);

    const engine::Size size = getContentSize();
    const float h = buttonSize.height;
    // The middle of the free area between the cursor's row and the top edge. With the cursor at
    // (150, 120), h = 40 and a panel of 300 by 400, it is (150, 250).
    mirror = engine::Vec2((cursor.x + size.width / 2.0f) / 2.0f, (cursor.y - h / 2.0f + size.height) / 2.0f);

    float promptHeight = 0.0f;
    prompt = loc->createLabel(TextKeys::prompt_newHighScore, kBold, fontSize);
    if (prompt != nullptr) {
        prompt->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        prompt->setColor(foregroundColor);
        prompt->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Set before the height is read, so that a prompt wrapped onto several lines counts in
        // full.
        prompt->setMaxLineWidth(size.width - 2.0f * margin);
        promptHeight = prompt->getContentSize().height;
        prompt->setPosition(mirror.x, mirror.y + promptHeight / 2.0f + margin);
        addChild(prompt, 1);
    }
    scoreLabel = loc->createLabelWithText(std::to_string(score), kBold, 2.2f * fontSize);
    if (scoreLabel != nullptr) {
        scoreLabel->setColor(foregroundColor);
        scoreLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        scoreLabel->setVerticalAlignment(engine::TextVAlignment::CENTER);
        // Mirrors the prompt's offset: a prompt 60 high with margin 20 puts the two centres 50
        // above and 50 below the point. Without a prompt the score sits one margin below it.
        scoreLabel->setPosition(mirror.x, mirror.y - promptHeight / 2.0f - margin);
        addChild(scoreLabel, 1);
    }
    setTitle(loc->getText(TextKeys::menu_rankedUp));
    touchManager->leftEnabled = false;
    touchManager->rightEnabled = false;
    return true;
}

void RankUpHighScorePopUp::setActive(bool isNowActive)
{
    BasicPopUp::setActive(isNowActive);
    arrival.onActive(isNowActive);
    // Made on each change of state, with this as the key that the destructor uses.
    LeaderboardManager::instance()->requestAccessPoint(true, this);
}
