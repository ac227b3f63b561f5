/*
 * Builds one rank card in either of two forms on the basic panel. init stores the rank and then
 * runs buildLocked or buildUnlocked, each of which enlarges the panel before placing its nodes. An
 * unlocked card hands its rank to the callback or pushes an information pager through the manager.
 * The last picked rank is separate from the cards: a value for the whole process behind two free
 * functions.
 */
#include "game/popups/RankPopUp.h"
#include "game/popups/PopUpShared.h"

#include <utility>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/visual/RankBadge.h"
#include "game/popups/RankInfoPopUp.h"
#include "game/ui/PopUpManager.h"

namespace {

constexpr std::uint8_t kLockedTextOpacity = 191;
constexpr int kRankInfoTag = 15;

int& lastSelectedRank()
{
    // Counts from zero, so 2 is the third rank.
    static int rank = 2;
    return rank;
}

}  // namespace

void setLastSelectedRank(int rank)
{
    lastSelectedRank() = rank;
}

int getLastSelectedRank()
{
    return lastSelectedRank();
}

RankPopUp::~RankPopUp() = default;

bool RankPopUp::init(Rank rankIn, SkinType skin, std::function<void(Rank)> onSelect, bool unlocked,
                     const std::string& lockedText)
{
    if (!BasicPopUp::init(skin))
        return false;
    rank = rankIn;
    // Only one form is built, so the members of the other stay null: a locked card has no badge
    // and drops onSelect, an unlocked one has no lock or locked text.
    if (unlocked)
        buildUnlocked(std::move(onSelect));
    else
        buildLocked(lockedText);
    setTitle("select rank");
    return true;
}

void RankPopUp::buildLocked(const std::string& lockedText)
{
    const float h = buttonSize.height;
    const float width = getContentSize().width;
    // First of two enlargements: this one makes room for title and lock, the second adds the
    // text's height once that has been measured.
    setBackground(engine::Size(width, getContentSize().height + 3.0f * h), backgroundColor);
    LocManager* loc = LocManager::getInstance();
    rankTitle = loc->createLabel(TextKeys::content_locked, kBold, fontSize);
    if (rankTitle != nullptr) {
        rankTitle->setColor(foregroundColor);
        rankTitle->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        addChild(rankTitle, 1);
    }
    lock = engine::Sprite::createWithFile("lock.png");
    if (lock != nullptr) {
        lock->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        if (lock->getContentSize().width > 0.0f)
            lock->setScale(h / lock->getContentSize().width);
        lock->setColor(tileColor2);
        addChild(lock, 1);
    }
    lockedTextNode = LocManager::createRichTextForLanguage(loc->getLanguage(), lockedText, kLightItalic, kBoldItalic,
                                                           foregroundColor, tileColor2, 0.75f * fontSize);
    float textHeight = 0.0f;
    if (lockedTextNode != nullptr) {
        // The width is fixed and the height left open, so the text wraps inside the margins.
        // formatText has to run before the height is read, or the panel would not grow by the
        // wrapped lines.
        lockedTextNode->setIgnoreSize(false);
        lockedTextNode->setContentSize(engine::Size(width - 2.0f * margin, 0.0f));
        lockedTextNode->setHorizontalAlignment(1);
        lockedTextNode->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        lockedTextNode->setOpacity(kLockedTextOpacity);
        lockedTextNode->formatText();
        textHeight = lockedTextNode->getContentSize().height;
        addChild(lockedTextNode, 1);
    }
    setBackground(engine::Size(width, getContentSize().height + textHeight), backgroundColor);

    // Positions wait until here because the title hangs from the top edge, which has just moved.
    // With height 500, margin 20, a title 40 high and a text 100 high, the title's centre is at
    // 450, the text's at 90 and the lock's at 295, halfway between the text's top (140) and the
    // title's centre.
    const float height = getContentSize().height;
    const float titleHeight = rankTitle != nullptr ? rankTitle->getContentSize().height : 0.0f;
    const engine::Vec2 titleAt(width / 2.0f, height - (titleHeight / 2.0f + 1.5f * margin));
    if (rankTitle != nullptr)
        rankTitle->setPosition(titleAt);
    if (lockedTextNode != nullptr)
        lockedTextNode->setPosition(width / 2.0f, 2.0f * margin + textHeight / 2.0f);
    if (lock != nullptr)
        lock->setPosition((engine::Vec2(width / 2.0f, 2.0f * margin + textHeight) + titleAt) * 0.5f);
}

void RankPopUp::buildUnlocked(std::function<void(Rank)> onSelect)
{
    LocManager* loc = LocManager::getInstance();
    addButton(loc->getText(TextKeys::button_next), tileColor0,
              [this, onSelect = std::move(onSelect)] {
                  // The rank is read when the button is pressed, and an empty callback makes the
                  // press do nothing.
                  if (onSelect)
                      onSelect(rank);
              },
              "ui_icon_next");
    const std::string info = loc->getText(TextKeys::button_info);
    // A language without this text still gets a labelled button.
    addButton(info.empty() ? "info" : info, tileColor2, [this] { openInformation(); }, "ui_icon_question");
    const float width = getContentSize().width;
    setBackground(engine::Size(width, getContentSize().height + 3.0f * buttonSize.height), backgroundColor);

    rankTitle = loc->createLabelWithText(getRankTitle(rank), kBold, fontSize);
    if (rankTitle != nullptr) {
        rankTitle->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        rankTitle->setColor(foregroundColor);
        rankTitle->setPosition(cursor);
        addChild(rankTitle, 1);
    }
    badgeNode = createRankBadge(rank, foregroundColor, tileColor0, 1.15f * LayoutMetrics::getInstance()->getTileSize(4));
    addChild(badgeNode, 1);
    // Halfway between the title and the middle of the top edge: with the cursor at (150, 200) on a
    // panel of 300 by 500, the badge is at (150, 350).
    badgeNode->setPosition((cursor + engine::Vec2(width / 2.0f, getContentSize().height)) * 0.5f);
}

void RankPopUp::openInformation()
{
    if (manager == nullptr)
        return;
    auto* pager = new RankInfoPopUp();
    // The progress page is asked to stay hidden, so the zeros normally go unseen. They do reach it
    // when the rank has no feature page and the pager falls back on progress.
    pager->init(GameMode::casual, rank, true, 0, 0, 0, 0.0f, nullptr);
    pager->autorelease();
    manager->pushPopUp(pager, kRankInfoTag);
}
