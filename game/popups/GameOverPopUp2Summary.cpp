// The results' resting screen: score, badge, leaderboard button and the expanding stat list.
#include <algorithm>
#include "game/popups/PopUpShared.h"

#include <nlohmann/json.hpp>

#include "engine/base/Color4F.h"
#include "engine/content/ClippingNode.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/TTFConfig.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/popups/GameOverPopUp2.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/RoundedButton.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/RankBadge.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

// Builds the summary and runs its expanding list. showSummary calls the builders in a fixed order
// because each reads what earlier ones left: the score label places the ranking button and the
// heading row, the heading gives the list its top, the bottom fade gives the row step, and the
// list toggle needs the fade already placed. The list hangs between the heading and the home
// button, so placeList has to run again whenever that button moves. toggleList does this when it
// expands or collapses the panel, and leaves the list's resize to pendingAction. revealSummary
// only animates what is already built.
constexpr int kButtonPriority = 10;
constexpr int kListTogglePriority = 5;
// The chevron's and the ranking button's height against the text unit and the score.
constexpr float kChevronShare = 0.645f;
// The ranking button's side against the tile, and its ring's strokes, which run out from one to
// 1.25 times that side from the button's centre, with round ends a grid unit across.
constexpr float kRankingButtonShare = 0.25f;
constexpr float kSummaryRingInner = 1.0f;
constexpr float kSummaryRingOuter = 1.25f;
// Grid units between the score and the ring beside it.
constexpr float kScoreRingClearance = 1.5f;

// Missing stats, a missing key or a value of another type all count as not tapped, so the ring is
// shown. The type test has to come before get<bool>(), which throws on a value that is not a
// boolean.
bool tappedLeaderboardBefore()
{
    const nlohmann::json* stats = GameDataManager::getInstance()->getPlayerStats();
    if (stats == nullptr)
        return false;
    const auto found = stats->find("tappedLeaderboardButton");
    return found != stats->end() && found->is_boolean() && found->get<bool>();
}

// The font search decides on the width of its last size but one, so its last step can overshoot
// the width; the digits are brought back inside it.
void keepScoreWithinWidth(engine::Label* label, float width)
{
    // Each round scales the font by the ratio of allowed to actual width: at 110 wide for 100
    // allowed, size 44 becomes 40. Text width does not follow the font size exactly, hence more
    // than one round; three is the limit even if the label is still a little too wide.
    for (int round = 0; round < 3 && label->getContentSize().width > width; ++round) {
        engine::TTFConfig config = label->getTTFConfig();
        config.fontSize *= width / label->getContentSize().width;
        label->setTTFConfig(config);
    }
}

}  // namespace

engine::Node* GameOverPopUp2::createRankBadge(SkinType skinIn, Rank rank, const engine::Color3B& colour,
                                              const engine::Vec2& position, float size)
{
    // The leading :: picks the free function; the plain name would find this member. Being static,
    // the method takes the skin as a parameter and does not read the pop-up's own.
    engine::Node* badge = ::createRankBadge(rank, getSkinForegroundColor(skinIn), colour, size);
    badge->setPosition(position);
    return badge;
}

void GameOverPopUp2::showSummary(bool animated)
{
    // Also reached without a celebration, when there is no skip area. The pointer is cleared
    // because the panel owned the button and getSkipArea() still hands the pointer out.
    if (skipArea != nullptr) {
        skipArea->removeFromParent(true);
        skipArea = nullptr;
    }
    createFakeGCButton();
    addScoreLabel();
    addRankingButton();
    addAttentionRing();
    if (mode == GameMode::classic) {
        // The same height as the score's line. Across, six units plus half of the badge's 0.75
        // tile.
        const float y = getContentSize().height - 15.0f * unit - 0.2f * buttonSize.height;
        badgeHolder = engine::Node::create();
        badgeHolder->setPosition(6.0f * unit + 0.375f * tile, y);
        badgeHolder->addChild(createRankBadge(skinType, RankData::getInstance()->rank, accentB, engine::Vec2::ZERO,
                                              0.75f * tile));
        addChild(badgeHolder);
    }
    addHeadingRow();
    addBottomFade();
    addStatList();
    addListToggle();
    // The state changes before the reveal, so hasSummary() is already true while the elements are
    // still popping in.
    celebrating = false;
    summaryBuilt = true;
    // Without the reveal the elements keep the scale they were built with, and this method neither
    // shows nor enables play again and home.
    if (animated)
        revealSummary();
}

void GameOverPopUp2::addScoreLabel()
{
    const float width = getContentSize().width;
    const float y = getContentSize().height - 15.0f * unit - 0.2f * buttonSize.height;
    const float size = 2.2f * fontSize;
    scoreLabel = engine::Label::createWithTTF(scoreText(), "Ubuntu-Bold.ttf", size);
    if (scoreLabel == nullptr)
        return;
    scoreLabel->setVerticalAlignment(engine::TextVAlignment::CENTER);
    addChild(scoreLabel);
    // Just under half the panel. In classic the score grows leftwards from its fixed right end, so
    // this limit also holds it off the badge: at width 400, unit 2 and tile 80 the room is 188 and
    // the score spans at most 152 to 340, with the badge's centre at 42.
    const float room = width / 2.0f - 6.0f * unit;
    scoreLabel->searchFittingFontSize(4, room, size);
    keepScoreWithinWidth(scoreLabel, room);
    scoreLabel->setColor(foregroundColor);
    if (mode == GameMode::classic) {
        // Its last digit ends short of the ring round the ranking button, whether or not the
        // ring is drawn, so the score stands in the same place in every result.
        scoreLabel->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        scoreLabel->setPosition(rankingButtonX() - rankingRingReach() - kScoreRingClearance * unit, y);
    } else {
        scoreLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        scoreLabel->setPosition(8.0f * unit, y);
    }
}

void GameOverPopUp2::addRankingButton()
{
    const float y = getContentSize().height - 15.0f * unit - 0.2f * buttonSize.height;
    const float scoreHeight = scoreLabel != nullptr ? scoreLabel->getContentSize().height : 0.0f;
    // resource: rankingButton.png
    const float side = kRankingButtonShare * tile;
    rankingButton = SimpleButton::create(engine::Size(side, side), engine::Size(2.0f * side, 2.0f * side),
                                         "rankingButton.png", "rankingButton.png", kButtonPriority, true,
                                         [this](SimpleButton* button) { leaderboardButtonPressed(button); }, nullptr,
                                         true);
    if (rankingButton == nullptr)
        return;
    rankingButton->setName("rankingButton");
    rankingButton->setPressedTint(tileColor0, 1.0f);
    rankingButton->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    // The anchor is the button's bottom edge, so the button stands 0.3225 of the score's height
    // below the score's centre line. The height is taken after the font was fitted, so a long,
    // shrunken score raises the button. Without a score label it stands on the line itself.
    rankingButton->setPosition(rankingButtonX(), y - 0.5f * kChevronShare * scoreHeight);
    rankingButton->setColor(foregroundColor);
    // Reads the button's position, so it has to follow setPosition.
    touchManager->addTouchPoint(0, rankingButton->getPositionX(), rankingButton->getPositionY());
    addChild(rankingButton);
}

// Leaves attentionEffect null when there is no button or the player has tapped it before, so users
// of the pointer have to test it.
void GameOverPopUp2::addAttentionRing()
{
    if (rankingButton == nullptr || tappedLeaderboardBefore())
        return;
    const float h = rankingButton->getContentSize().height;
    // The button's position is its bottom edge; half its height leads to the middle. The ring's
    // two distances are passed doubled: for a button 20 high, strokes from 20 to 25 out are given
    // as 40 and 50.
    const engine::Vec2 centre = rankingButton->getPosition() + engine::Vec2(0.0f, h / 2.0f);
    attentionEffect = new AttentionLineEffect(8, 0, centre, 2.0f * kSummaryRingInner * h, 2.0f * kSummaryRingOuter * h,
                                              unit, 1.0f, engine::Color4F(accentB, 1.0f), 0.0f);
    attentionEffect->autorelease();
    addChild(attentionEffect);
}

float GameOverPopUp2::rankingButtonX() const
{
    // Leaves room for the ring at the panel's edge: at tile 80 and unit 2 the centre is 30 from
    // the edge and the ring reaches 27.
    return getContentSize().width - 0.375f * tile;
}

float GameOverPopUp2::rankingRingReach() const
{
    // Has to agree with what addAttentionRing draws, which is why both use the same constants; the
    // extra unit makes room for the round stroke ends. At tile 80 and unit 2 the reach is 25 + 2 =
    // 27, and the score ends another 3 units of length before that.
    return kSummaryRingOuter * kRankingButtonShare * tile + unit;
}

// Sets headingTop and headingBottom, the limits that the list, its window and its toggle are laid
// out against. The row lies three quarters of a tile below the score, at the same height even if
// the score label is missing.
void GameOverPopUp2::addHeadingRow()
{
    const float width = getContentSize().width;
    const float y = (scoreLabel != nullptr ? scoreLabel->getPositionY()
                                           : getContentSize().height - 15.0f * unit - 0.2f * buttonSize.height) -
                    0.75f * tile;
    // The holder takes the reveal's scaling while the sprite inside keeps its own fitted scale and
    // the rotation from toggleList.
    chevronHolder = engine::Node::create();
    chevronHolder->setPosition(7.0f * unit + 0.5f * kChevronShare * fontSize, y);
    addChild(chevronHolder);
    // resource: ui_carrot.png
    chevron = engine::Sprite::createWithFile("ui_carrot.png");
    if (chevron != nullptr) {
        chevron->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        chevron->setColor(foregroundColor);
        const float height = chevron->getContentSize().height;
        // A sprite without height keeps its scale, which avoids a division by zero. Otherwise, at
        // font size 40, a sprite 100 high is scaled by 0.258.
        if (height > 0.0f)
            chevron->setScale(kChevronShare * fontSize / height);
        chevronHolder->addChild(chevron);
    }

    summaryHeading = LocManager::getInstance()->createLabel(TextKeys::summary, kBold, fontSize);
    // These values serve a missing heading: the list's limits meet on the row's line and the
    // divider starts where a heading of no width would end.
    float headingRight = 7.0f * unit + fontSize;
    headingTop = y;
    headingBottom = y;
    if (summaryHeading != nullptr) {
        summaryHeading->setAnchorPoint(engine::Vec2(0.0f, 0.3975f));
        summaryHeading->setColor(foregroundColor);
        summaryHeading->setPosition(7.0f * unit + fontSize, y);
        // A long translation is wrapped at this width and then shrunk until it is no higher than
        // one font size.
        if (summaryHeading->getContentSize().width > 0.75f * buttonSize.width) {
            summaryHeading->setDimensions(0.75f * buttonSize.width, 0.0f);
            summaryHeading->shrinkFontToFit(fontSize);
        }
        addChild(summaryHeading);
        const engine::Size size = summaryHeading->getContentSize();
        headingRight += size.width;
        headingTop = y + size.height / 2.0f;
        headingBottom = y - size.height / 2.0f;
    }
    const float dividerX = 6.0f * unit + headingRight;
    // The divider runs from six units after the heading to seven units before the panel's edge. At
    // width 400, unit 2, font size 30 and a heading 100 wide it starts at 156 and is 230 long; the
    // max turns a negative length into zero.
    divider = RectangleSprite::create(engine::Size(std::max(0.0f, width - 7.0f * unit - dividerX), 1.5f * unit));
    if (divider != nullptr) {
        divider->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        divider->setColor(foregroundColor);
        divider->setPosition(dividerX, y);
        addChild(divider);
    }
}

void GameOverPopUp2::addBottomFade()
{
    const float width = getContentSize().width;
    auto* measure = engine::Label::createWithTTF("score: " + std::to_string(score), "Ubuntu-LightItalic.ttf",
                                                 0.75f * fontSize);
    const float lineHeight = measure != nullptr ? measure->getContentSize().height : 0.75f * fontSize;
    rowStep = lineHeight + 3.0f * unit;

    bottomFade = engine::Node::create();
    bottomFade->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    // Drawn over the list but under the list toggle at 20. It has no position yet; placeList gives
    // it one.
    addChild(bottomFade, 10);
    // resource: 1x100Gradient.png
    if (engine::Sprite* gradient = engine::Sprite::createWithFile("1x100Gradient.png")) {
        gradient->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        // Stretches the one-by-hundred image to the panel's width and three quarters of a line in
        // height. It sits on a solid strip of the same height, so the rows fade out before they
        // reach plain background.
        gradient->setScale(width, 0.75f * lineHeight / 100.0f);
        gradient->setColor(backgroundColor);
        gradient->setPosition(0.0f, 0.75f * lineHeight);
        bottomFade->addChild(gradient);
    }
    if (RectangleSprite* strip = RectangleSprite::create(engine::Size(width, 0.75f * lineHeight))) {
        strip->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        strip->setColor(backgroundColor);
        strip->setPosition(0.0f, 0.0f);
        bottomFade->addChild(strip);
    }
}

void GameOverPopUp2::addStatList()
{
    const float width = getContentSize().width;
    listStencil = engine::DrawNode::create(2.0f);
    listClip = engine::ClippingNode::create(listStencil);
    addChild(listClip);
    list = engine::ui::ScrollView::create();
    list->setAnchorPoint(engine::Vec2::ZERO);
    list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    list->setBounceEnabled(true);
    list->setTouchEnabled(false);
    list->setScrollBarEnabled(false);
    listClip->addChild(list);
    // Has to run before the content size is set, because it moves the fade whose position the size
    // is measured from.
    placeList();
    list->setContentSize(engine::Size(width - 14.0f * unit, headingBottom - bottomFade->getPositionY()));

    const std::string language = LocManager::getInstance()->getLanguage();
    const bool rightToLeft = language == "ar";
    std::vector<std::string> rows{""};
    // The stat lines come top first, but rows are stacked upwards from the bottom, so they are
    // reversed. Lines A, B, C follow the extra bottom row as C, B, A, which leaves A at the top.
    rows.insert(rows.end(), statLines.rbegin(), statLines.rend());
    for (const std::string& text : rows) {
        engine::ui::RichText* row = LocManager::createRichTextForLanguage(
            language, text, kLightItalic, kBold, foregroundColor, foregroundColor, 0.75f * fontSize);
        if (row == nullptr)
            continue;
        row->setIgnoreSize(false);
        row->setContentSize(engine::Size(width - 21.0f * unit, 0.0f));
        row->shrinkToFitHeight(rowStep);
        // Counted by the rows actually added, so a row that could not be created leaves no gap,
        // and listWindowBottom can work out the same centres from the index. At unit 2 and step 26
        // they lie at 20, 46, 72 and 98.
        const float y = 10.0f * unit + static_cast<float>(listRows.size()) * rowStep;
        if (rightToLeft) {
            // The row's right edge lies at 1.5 units plus its width of 21 units less than the
            // panel, so Arabic text fills the same column as the left-aligned rows.
            row->setHorizontalAlignment(2);
            row->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
            row->setPosition(width - 19.5f * unit, y);
        } else {
            row->setHorizontalAlignment(0);
            row->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
            row->setPosition(1.5f * unit, y);
        }
        row->formatText();
        list->addChild(row);
        listRows.push_back(row);
    }
    listContentHeight = 7.0f * unit + static_cast<float>(listRows.size()) * rowStep;
    list->setInnerContainerSize(engine::Size(width - 14.0f * unit, listContentHeight));
    list->jumpToTop();
    // Draws the window again: placeList drew it before there were rows or a content height, so it
    // could not yet keep clear of a cut row.
    drawListWindow(bottomFade->getPosition());
}

// Hangs everything from the home button, half its height above its position: the fade, the window
// and the list. The list takes touches only while expanded.
void GameOverPopUp2::placeList()
{
    const float width = getContentSize().width;
    const engine::Vec2 fade =
        homeButton->getPosition() + engine::Vec2(0.0f, homeButton->getContentSize().height / 2.0f);
    bottomFade->setPosition(fade);
    drawListWindow(fade);
    list->setPosition(engine::Vec2(fade.x - width / 2.0f + 7.0f * unit, fade.y));
    list->setTouchEnabled(!collapsed);
}

void GameOverPopUp2::drawListWindow(const engine::Vec2& fade)
{
    const float width = getContentSize().width;
    // Without the clear, the earlier rectangle would stay in the stencil and the window could grow
    // but never shrink.
    listStencil->clear();
    listStencil->drawSolidRect(engine::Vec2(fade.x - width / 2.0f, listWindowBottom(fade.y)),
                               engine::Vec2(fade.x + width / 2.0f, headingTop), engine::Color4F(1, 1, 1, 1));
}

// The list's window ends above the fade's solid strip and never through a row: a row that would
// be cut there stays whole below the window, for the expanded panel or a scroll to bring up.
// The rows are taken where they rest, with the list at its top.
float GameOverPopUp2::listWindowBottom(float fadeY) const
{
    // The step less its three units is the line height, so this is the top edge of the solid
    // strip.
    float bottom = fadeY + 0.75f * (rowStep - 3.0f * unit);
    const float view = headingBottom - fadeY;
    // The top of the content lies at the heading's bottom. Content shorter than the view counts as
    // being as tall as the view, so its rows rest at the bottom of it.
    const float containerBottom = fadeY + view - std::max(listContentHeight, view);
    for (std::size_t k = 0; k < listRows.size(); ++k) {
        // A row owns its step at most, even where its script draws taller than the measure.
        const float half =
            0.5f * std::min(listRows[k]->getContentSize().height * listRows[k]->getScaleY(), rowStep);
        // At fadeY 100, unit 2, step 26, a view of 110 and content 118 high, the strip ends at 115
        // and the container starts at 92. Row 0 spans 99 to 125 and is cut, so the window's bottom
        // rises to 125. Row 1 spans 125 to 151, only touches that edge and stays. Going upwards
        // tests each row against the edge as already raised.
        const float centre = containerBottom + 10.0f * unit + static_cast<float>(k) * rowStep;
        // Rows that merely touch the edge (a rounding apart) are not cut by it.
        if (centre - half < bottom - 0.5f && centre + half > bottom + 0.5f)
            bottom = centre + half;
    }
    // Keeps the window from turning upside down when the rows push its bottom above the heading.
    return std::min(bottom, headingTop);
}

void GameOverPopUp2::addListToggle()
{
    const engine::Vec2 fade = bottomFade->getPosition();
    // Covers the heading row and the collapsed list down to the fade, so a tap on either one
    // toggles. toggleList leaves its size and place as they are.
    const engine::Size size(getContentSize().width, headingTop - fade.y);
    listToggle = new SimpleButton();
    listToggle->setName("test");
    listToggle->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    listToggle->initWithNodes(size, size, nullptr, nullptr, kListTogglePriority, true,
                              [this](SimpleButton*) { toggleList(); }, nullptr, false);
    listToggle->autorelease();
    listToggle->setPosition(fade);
    addChild(listToggle, 20);
    extraButtons.push_back(listToggle);
}

void GameOverPopUp2::toggleList()
{
    const float height = getContentSize().height;
    collapsed = !collapsed;
    const engine::Vec2 shift(0.0f, collapsed ? 0.0f : -0.3f * height);
    if (panel != nullptr)
        panel->setHeight(collapsed ? height : 1.3f * height);
    // Both buttons are placed from their stored rest positions, not moved from where they are, so
    // repeated toggling cannot make them drift. At a height of 500 they go 150 down and the panel
    // grows to 650.
    playAgainButton->setPosition(playAgainRest + shift);
    homeButton->setPosition(homeRest + shift);
    placeList();
    if (chevron != nullptr)
        chevron->setRotation(collapsed ? 0.0f : 90.0f);
    // The list is resized once the frame's touch handling is over.
    pendingAction = [this] {
        // Both sizes are read when the action runs, so if a second toggle replaces the action
        // first, the list still gets the height that fits the current state.
        list->setContentSize(
            engine::Size(getContentSize().width - 14.0f * unit, headingBottom - bottomFade->getPositionY()));
        list->scrollToTop(0.5f, true);
    };
}

// Staggers the pop-ins from the badge at 0 s to play again at 0.25 s. All nodes are scaled to zero
// first, so those with a later start stay unseen until their turn.
void GameOverPopUp2::revealSummary()
{
    for (engine::Node* node : std::initializer_list<engine::Node*>{badgeHolder, scoreLabel, rankingButton,
                                                                   playAgainButton, homeButton, summaryHeading,
                                                                   divider, chevronHolder})
        if (node != nullptr)
            node->setScale(0.0f);
    // The ring and the list are hidden by visibility and not by scale, and are switched on from
    // the callbacks of other elements.
    if (attentionEffect != nullptr)
        attentionEffect->setVisible(false);
    listClip->setVisible(false);

    constexpr float kDuration = 0.3f;
    if (badgeHolder != nullptr)
        animateInNode(badgeHolder, kDuration, 0.0f, nullptr, nullptr);
    animateInNode(scoreLabel, kDuration, 0.1f, nullptr, nullptr);
    animateInNode(rankingButton, kDuration, 0.125f, nullptr, nullptr);
    // The list appears in one piece as the chevron starts to pop in.
    animateInNode(chevronHolder, kDuration, 0.15f, [this] { listClip->setVisible(true); }, nullptr);
    animateInNode(summaryHeading, kDuration, 0.175f, nullptr, nullptr);
    animateNode(divider, kDuration, 0.2f, 0.0f, 1.1f, 0.9f, 1.0f, nullptr, nullptr);
    animateNode(homeButton, kDuration, 0.225f, 0.0f, 1.1f, 0.9f, 1.0f, nullptr, nullptr);
    animateNode(
        playAgainButton, kDuration, 0.25f, 0.0f, 1.1f, 0.9f, 1.0f,
        [this] {
            // Both buttons are shown when play again's delay ends, though home's own tween began
            // 0.025 s earlier.
            playAgainButton->setVisible(true);
            homeButton->setVisible(true);
        },
        [this] {
            // Runs 0.55 s into the reveal, when the last element has settled: only now does the
            // ring appear and are the two buttons enabled.
            if (attentionEffect != nullptr)
                attentionEffect->setVisible(true);
            playAgainButton->setEnabled(true);
            homeButton->setEnabled(true);
        });
}
