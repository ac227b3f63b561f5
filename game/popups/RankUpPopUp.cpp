/*
 * Builds the pop-up in a single init: base panel, Next button, extra height, then title, badge and
 * ring placed from the panel's final size. The rank passed in is stepped once, and all that is
 * shown or reported uses the stepped rank. Afterwards update drives the ring and onShown the
 * arrival sound.
 */
#include "game/popups/RankUpPopUp.h"
#include "game/popups/PopUpShared.h"

#include <array>
#include <utility>

#include "engine/base/Color4F.h"
#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/data/Rank.h"
#include "game/visual/RankBadge.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/UISound.h"
#include "game/visual/AttentionLineEffect.h"

RankUpPopUp::~RankUpPopUp() = default;

std::string RankUpPopUp::getAchievementSuffix(Rank newRank)
{
    static const std::array<const char*, 7> suffixes{"bronzeI", "bronzeII", "bronzeIII", "silverI",
                                                     "silverII", "silverIII", "goldI"};
    // The unsigned cast lets one comparison cover both ends: a value of -1 becomes 4294967295,
    // fails the size test and gives an empty name, just as 7 does.
    const auto index = static_cast<std::size_t>(static_cast<std::uint32_t>(valueOf(newRank)));
    return index < suffixes.size() ? suffixes[index] : std::string();
}

bool RankUpPopUp::init(SkinType skin, Rank rank, bool unlocked, std::function<void()> onNext)
{
    if (!BasicPopUp::init(skin))
        return false;
    LocManager* loc = LocManager::getInstance();
    addButton(loc->getText(TextKeys::button_next), tileColor0, std::move(onNext), "ui_icon_next");
    engine::Size grown = getContentSize();
    // The panel must grow before anything is placed, since the badge is positioned from the
    // content height read below.
    grown.height += 4.0f * buttonSize.height;
    setBackground(grown, backgroundColor);

    const Rank newRank = nextRank(rank);
    // A rank past the table has no achievement; reporting the bare prefix would name none.
    const std::string suffix = getAchievementSuffix(newRank);
    if (!suffix.empty())
        LeaderboardManager::instance()->reportAchievement(suffix, 100, true);

    rankTitle = loc->createLabelWithText(getRankTitle(newRank), kBold, fontSize);
    if (rankTitle != nullptr) {
        rankTitle->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        rankTitle->setColor(foregroundColor);
        rankTitle->setPosition(cursor);
        addChild(rankTitle, 1);
    }

    const float badgeSize = 1.15f * LayoutMetrics::getInstance()->getTileSize(4);
    badgeNode = createRankBadge(newRank, foregroundColor, tileColor0, badgeSize);
    addChild(badgeNode, 1);
    const engine::Vec2 top(getContentSize().width / 2.0f, getContentSize().height);
    // Halfway between the title's position and the middle of the panel's top edge.
    badgeNode->setPosition((cursor + top) * 0.5f);

    const engine::Color4F ring(foregroundColor.r / 255.0f, foregroundColor.g / 255.0f, foregroundColor.b / 255.0f,
                               1.0f);
    // Both radii scale with the badge, 1.25 and 1.9 times its size, so the lines stay clear of it
    // whatever the tile size.
    ringEffect = new AttentionLineEffect(8, 0, badgeNode->getPosition(), 1.25f * badgeSize, 1.9f * badgeSize,
                                         LayoutMetrics::getInstance()->gridUnit, 1.25f, ring, 0.0f);
    ringEffect->autorelease();
    ringEffect->setOnLoop([this] {
        // The ring keeps looping while the pop-up is inactive, so the sound is held back here.
        if (isActive())
            UISound::play(kRingLoopSound);
    });
    addChild(ringEffect, 1);

    setTitle(loc->getText(unlocked ? TextKeys::menu_rankUnlocked : TextKeys::menu_rankedUp));
    if (touchManager != nullptr) {
        touchManager->leftEnabled = false;
        touchManager->rightEnabled = false;
    }
    scheduleUpdate();
    return true;
}

void RankUpPopUp::update(float dt)
{
    if (ringEffect != nullptr)
        ringEffect->update(dt);
}

void RankUpPopUp::onShown()
{
    BasicPopUp::onShown();
    arrival.onActive(isActive());
}
