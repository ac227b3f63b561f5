// The results' celebration: rank progress, the headline with the score and the leaderboard place,
// each section popped in element by element on the pop-up's clock and wiped away.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/ui/RichText.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/popups/CardArt.h"
#include "game/popups/GameOverPopUp2.h"
#include "game/popups/PopUpShared.h"
#include "game/popups/RankUpProgressPopUp.h"
#include "game/popups/StatLines.h"
#include "game/ui/FillToggle.h"
#include "game/ui/SimpleButton.h"
#include "game/ui/UISound.h"
#include "game/visual/RectangleSprite.h"

namespace {

// Lays out the whole celebration in one pass before it plays. playCelebration calls the section
// methods in order; each builds its nodes scaled away, queues tweens and delayed actions on the
// pop-up's clock, and returns the time its closing wipe ends, which is the next section's start.
// The sections share wipePanel: it grows over a finished section, then the wipe's end callback
// removes that section's nodes and folds the panel back for the next. Callbacks hold plain node
// pointers, so a node may be removed only by a wipe that comes after its last use.
constexpr int kSoundElement = 27;
constexpr int kSoundWipe = 28;
constexpr int kSoundCircleIn = 114;
constexpr int kSoundCircleFill = 117;

// Also added to t after a wipe, so the next step starts just as the cover is fully out. The
// section length in playLeaderboardRank counts it too, as part of a literal.
constexpr float kWipeDuration = 0.55f;
// The circles' partial fill in the celebration, whatever the level's own progress.
constexpr float kPartialCircle = 0.7f;

// Null entries are skipped, so a wipe callback can pass on labels or buttons whose creation
// failed.
void removeAll(std::initializer_list<engine::Node*> nodes)
{
    for (engine::Node* node : nodes)
        if (node != nullptr)
            node->removeFromParent(true);
}

// Passes null through, so the result of a creation call can go straight in and be tested by the
// caller afterwards.
engine::Label* centredLabel(engine::Label* label, const engine::Color3B& colour)
{
    if (label == nullptr)
        return nullptr;
    label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    label->setColor(colour);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return label;
}

}  // namespace

void GameOverPopUp2::playCelebration(const std::string& headlineText, const std::string& lineText,
                                     LeaderboardScope scope)
{
    celebrating = true;
    addSkipArea();
    const engine::Size panelSize = getContentSize();
    const float inner = panelSize.width - 14.0f * unit;
    wipePanel = RectangleSprite::create(engine::Size(inner, panelSize.height - 14.0f * unit));
    wipePanel->setColor(backgroundColor);
    // Anchored at its left edge and given no width yet, the panel covers a section from left to
    // right as it grows. Z order 3 puts it above the section nodes, which are added without one.
    wipePanel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    wipePanel->setPosition(panelSize.width / 2.0f - inner / 2.0f, panelSize.height / 2.0f);
    wipePanel->setScaleX(0.0f);
    addChild(wipePanel, 3);

    const Rank next = nextRank(RankData::getInstance()->rank);
    // With either of these next ranks, in casual mode or without any progress, the rank section is
    // left out and the headline starts at 0.
    const bool tierTop = next == static_cast<Rank>(7) || next == static_cast<Rank>(11);
    float t = 0.0f;
    // The tiny delay makes the first pop-in wait for the clock. With a delay of zero the helper
    // runs its start callback, and so the sound, inside this very call.
    if (!tierTop && mode != GameMode::casual && rankProgress > 0.0f)
        t = playRankProgress(0.001f);
    t = playHeadline(t, headlineText);
    if (!lineText.empty())
        playLeaderboardRank(t, lineText, scope);
}

void GameOverPopUp2::addSkipArea()
{
    const engine::Size size = getContentSize();
    skipArea = new SimpleButton();
    skipArea->setName("skip-button");
    skipArea->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    skipArea->initWithNodes(
        size, size, nullptr, nullptr, 10, true,
        [this](SimpleButton*) {
            // The tap only records the wish; no tween is cut short here. The fill loop is silenced
            // at once, since the gain bar's end callback that normally stops it may still be to
            // come.
            skipRequested = true;
            UISound::stop(kSoundRankFillLoop);
        },
        nullptr, false);
    skipArea->autorelease();
    skipArea->setPosition(size.width / 2.0f, size.height / 2.0f);
    // The z order keeps the button above all that the sections add. showSummary removes it and
    // clears the pointer.
    addChild(skipArea, 9999999);
}

void GameOverPopUp2::popInWithSound(engine::Node* node, float delay, float duration)
{
    if (node == nullptr)
        return;
    // Scaled away now and not when the delay ends, or the node would stand in full view until its
    // turn. A null node gets neither tween nor sound, while the caller's timing goes on unchanged.
    node->setScale(0.0f);
    animateInNode(node, duration, delay, [] { UISound::play(kSoundElement); }, nullptr);
}

void GameOverPopUp2::wipeWithSound(engine::Node* node, float delay, std::function<void()> onEnd)
{
    animateWipe(node, kWipeDuration, delay, [] { UISound::play(kSoundWipe); }, std::move(onEnd));
}

// The row below the badge is used in turn by the levels text, the circles and the bar, with
// rowCover wiping between them. Counted from the t passed in, the text is wiped at 1.65 s and the
// first circle pops in at 2.2 s. The label and the badge stay up until wipePanel closes the
// section.
float GameOverPopUp2::playRankProgress(float t)
{
    const engine::Size panelSize = getContentSize();
    const engine::Vec2 c(panelSize.width / 2.0f, panelSize.height / 2.0f);
    const float inner = panelSize.width - 14.0f * unit;
    const RankData* rankData = RankData::getInstance();
    const int levels = rankData->levelsToClear;
    LocManager* loc = LocManager::getInstance();

    engine::Label* label = centredLabel(loc->createLabel(TextKeys::prompt_newRankProgress, kBold, fontSize), foregroundColor);
    if (label != nullptr) {
        label->setDimensions(inner, 0.0f);
        label->shrinkFontToFit(tile);
        label->setPosition(c.x, c.y + tile);
        addChild(label);
    }

    // The pop-in drives the scale of this holder, so whatever scale the badge itself was built
    // with is left alone.
    engine::Node* badge = engine::Node::create();
    badge->setPosition(c);
    badge->addChild(createRankBadge(skinType, rankData->rank, accentB, engine::Vec2::ZERO, tile));
    addChild(badge);

    std::vector<FillToggle*> circles = createLevelCircles(levels, levelsCleared, 0, foregroundColor, accentA,
                                                          0.25f * tile, c.x, c.y - 0.75f * tile, kPartialCircle);
    for (FillToggle* circle : circles)
        addChild(circle);

    // The bar: track, paper inside it, the best progress so far and this run's gain on top.
    engine::Node* bar = engine::Node::create();
    bar->setPosition(c.x, c.y - tile);
    bar->setScale(0.0f);
    addChild(bar);
    const engine::Size trackSize(buttonSize.width - tile, 0.4f * buttonSize.height);
    // Three units less each way leaves a border of 1.5 units round the inner area. The max keeps a
    // very small bar from getting a negative size.
    const engine::Size innerSize(std::max(0.0f, trackSize.width - 3.0f * unit),
                                 std::max(0.0f, trackSize.height - 3.0f * unit));
    for (const auto& [size, colour] : {std::pair{trackSize, foregroundColor}, std::pair{innerSize, backgroundColor}}) {
        RectangleSprite* part = RectangleSprite::create(size);
        part->setColor(colour);
        part->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        bar->addChild(part);
    }
    const float previous =
        GameDataManager::getInstance()->isDebugLeaderboard() ? 0.2f : RankData::getHighestRankProgress();
    // With 0.5 before and 0.6 now the gain is 0.1: the earlier bar fills half the inner width and
    // the gain bar, a tenth of it, begins at its right end. A run below the best gives a negative
    // gain, which ends as a hidden bar of zero width.
    const float gain = std::min(rankProgress - previous, 1.0f);
    RectangleSprite* previousBar =
        RectangleSprite::create(engine::Size(std::max(0.0f, previous * innerSize.width), innerSize.height));
    previousBar->setColor(accentB);
    previousBar->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    previousBar->setPosition(-innerSize.width / 2.0f, 0.0f);
    bar->addChild(previousBar);
    RectangleSprite* gainBar =
        RectangleSprite::create(engine::Size(std::max(0.0f, gain * innerSize.width), innerSize.height));
    gainBar->setColor(accentA);
    gainBar->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    gainBar->setPosition(-innerSize.width / 2.0f + previous * innerSize.width, 0.0f);
    gainBar->setVisible(gain > 0.0f);
    gainBar->setScaleX(0.0f);
    bar->addChild(gainBar);

    const std::string levelsMarkup =
        StatLines::line(loc->getPluralText(TextKeys::rank_clearXLevels, levels), std::to_string(levels));
    engine::ui::RichText* levelsText = LocManager::createRichTextForLanguage(
        loc->getLanguage(), levelsMarkup, kLightItalic, kBoldItalic, foregroundColor, foregroundColor, fontSize);
    if (levelsText != nullptr) {
        levelsText->setIgnoreSize(false);
        levelsText->setContentSize(engine::Size(0.7f * panelSize.width, 0.0f));
        levelsText->setHorizontalAlignment(1);
        levelsText->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        levelsText->setPosition(engine::Vec2(c.x, c.y - tile));
        levelsText->formatText();
        addChild(levelsText);
    }

    // Reaches from half a tile to two tiles below the centre, so it hides the shared row and
    // leaves the badge's centre and the label uncovered.
    RectangleSprite* rowCover = RectangleSprite::create(engine::Size(inner, 1.5f * tile));
    rowCover->setColor(backgroundColor);
    rowCover->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    rowCover->setPosition(c.x - inner / 2.0f, c.y - tile / 2.0f);
    rowCover->setScaleX(0.0f);
    addChild(rowCover, 3);

    popInWithSound(label, t, 0.5f);
    t += 0.4f;
    popInWithSound(badge, t, 0.4f);
    t += 0.5f;
    popInWithSound(levelsText, t, 0.5f);
    t += 0.75f;

    // The text has to go before the cover is folded back, or it would show again. Folding it back
    // lets the same node wipe the circles later.
    wipeWithSound(rowCover, t, [levelsText, rowCover] {
        removeAll({levelsText});
        rowCover->setScaleX(0.0f);
    });
    t += kWipeDuration;

    // Each active circle (cleared, or the partial one) fills 0.3 s after the one before it,
    // counted from the moment the last circle has begun to pop in.
    const int count = static_cast<int>(circles.size());
    int active = 0;
    float activeDelay = 0.2f;
    for (int i = 0; i < count; ++i) {
        FillToggle* circle = circles[static_cast<std::size_t>(i)];
        // Both values are read before the icon is hidden and the ring emptied; the callbacks need
        // them to choose the sounds and the fill to return to.
        const bool cleared = circle->icon != nullptr && circle->icon->isVisible();
        const float fill = circle->fillAmount;
        circle->setIconVisible(false);
        if (cleared || fill > 0.0f)
            ++active;
        activeDelay = 0.2f + 0.3f * static_cast<float>(active);
        // The second term cancels the stagger of the pop-ins, so the fill times depend only on the
        // active count. With four circles, counted from the first pop-in, the last one pops in at
        // 0.75 s and the active ones fill at 1.25 s, 1.55 s and so on.
        const float fillDelay = activeDelay + 0.25f * static_cast<float>(count - 1 - i);
        circle->setScale(0.0f);
        animateInNode(
            circle, 0.25f, t,
            [this, circle, cleared, fill, fillDelay] {
                UISound::play(kSoundCircleIn);
                if (!(fill > 0.0f))
                    return;
                circle->setFill(0.0f);
                animateFill(
                    circle, fill, fillDelay,
                    [cleared] {
                        UISound::play(kSoundCircleFill);
                        UISound::play(cleared ? kSoundBeginFilled : kSoundBeginNotFilled);
                    },
                    [this, circle, cleared] {
                        if (cleared)
                            animateInNode(circle, 0.5f, 0.0f, nullptr, nullptr);
                    });
            },
            nullptr);
        t += 0.25f;
    }

    // t is already 0.25 s past the last pop-in, so the wipe starts 1.25 s after the last fill
    // begins. That covers the 0.3 s fill and a cleared circle's second pop of 0.5 s, with 0.45 s
    // to spare.
    t += activeDelay + 1.0f;
    wipeWithSound(rowCover, t, [rowCover, circles] {
        removeAll({rowCover});
        // Only hidden, because the section's closing wipe still holds these pointers and removes
        // the circles there.
        for (FillToggle* circle : circles)
            circle->setVisible(false);
    });
    t += kWipeDuration;

    // The gain bar starts from the end of this pop-in, so it is full after 0.4 + 0.5 + 0.5 = 1.4
    // s. The 2.65 s step below leaves the full bar standing for another 1.25 s.
    animateNode(bar, 0.4f, t, 0.0f, 1.1f, 0.9f, 1.0f, nullptr, [this, gainBar] {
        animateNodeX(
            gainBar, 0.5f, 1.0f, 0.5f, [] { UISound::playKept(kSoundRankFillLoop); },
            [] { UISound::stop(kSoundRankFillLoop); });
    });
    t += 2.65f;

    wipeWithSound(wipePanel, t, [this, label, badge, bar, circles] {
        removeAll({label, badge, bar});
        for (FillToggle* circle : circles)
            circle->removeFromParent(true);
        wipePanel->setScaleX(0.0f);
    });
    return t + kWipeDuration;
}

// Takes 2.2 s in all: 0.4 s until the score, 1.25 s until the wipe and 0.55 s for the wipe.
float GameOverPopUp2::playHeadline(float t, const std::string& headlineText)
{
    const engine::Size panelSize = getContentSize();
    const engine::Vec2 c(panelSize.width / 2.0f, panelSize.height / 2.0f);
    engine::Label* headlineLabel = LocManager::getInstance()->createLabelWithText(headlineText, kBold, fontSize);
    // Taken before the width limit is set, so this is the unwrapped height. Half the wrapped
    // height is added later to keep the bottom edge one such height above the centre: at 20
    // unwrapped and 40 wrapped the label is centred at 40 and spans 20 to 60.
    const float firstHeight = CardArt::heightOf(headlineLabel);
    if (headlineLabel != nullptr) {
        headlineLabel->setName("headline");
        headlineLabel->setDimensions(panelSize.width - 14.0f * unit, 0.0f);
        centredLabel(headlineLabel, foregroundColor);
        const float wrappedHeight = CardArt::heightOf(headlineLabel);
        headlineLabel->setPosition(c.x, c.y + firstHeight + 0.5f * wrappedHeight);
        headlineLabel->shrinkFontToFit(2.5f * fontSize);
        addChild(headlineLabel);
    }
    // This local label hides the member score for the rest of the method; the text comes from
    // scoreText().
    engine::Label* score = engine::Label::createWithTTF(scoreText(), "Ubuntu-Bold.ttf", 2.2f * fontSize);
    if (score != nullptr) {
        score->setColor(foregroundColor);
        score->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        score->setVerticalAlignment(engine::TextVAlignment::CENTER);
        score->setPosition(c.x, c.y - firstHeight);
        score->setMaxLineWidth(panelSize.width - 14.0f * unit);
        score->shrinkFontToFit(2.75f * fontSize);
        addChild(score);
    }
    popInWithSound(headlineLabel, t, 0.5f);
    t += 0.4f;
    popInWithSound(score, t, 0.5f);
    t += 1.25f;
    wipeWithSound(wipePanel, t, [this, headlineLabel, score] {
        removeAll({headlineLabel, score});
        wipePanel->setScaleX(0.0f);
    });
    return t + kWipeDuration;
}

// The line stands on the panel's centre, the button an eighth of a tile above it and the number
// below. If the line cannot be created its height counts as zero and the others close up.
float GameOverPopUp2::playLeaderboardRank(float t, const std::string& lineText, LeaderboardScope scope)
{
    const engine::Size panelSize = getContentSize();
    const engine::Vec2 c(panelSize.width / 2.0f, panelSize.height / 2.0f);
    const float start = t;
    engine::Label* line = LocManager::getInstance()->createLabelWithText(lineText, kBold, fontSize);
    float lineHeight = 0.0f;
    if (line != nullptr) {
        line->setDimensions(panelSize.width - 28.0f * unit, 0.0f);
        centredLabel(line, foregroundColor);
        lineHeight = CardArt::heightOf(line);
        line->setPosition(c.x, c.y + lineHeight / 2.0f);
        addChild(line);
    }
    SimpleButton* button = SimpleButton::create(
        engine::Size(tile / 4.0f, tile / 4.0f), engine::Size(tile / 2.0f, tile / 2.0f), "rankingButton.png",
        "rankingButton.png", 10, true, [this](SimpleButton* pressed) { leaderboardButtonPressed(pressed); }, nullptr,
        true);
    if (button != nullptr) {
        button->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        button->setPosition(c.x, c.y + lineHeight + tile / 8.0f);
        button->setColor(foregroundColor);
        addChild(button);
    }
    // The 0 stays unseen: the lookup below replaces it before the number's pop-in, 0.8 s into the
    // section.
    engine::Label* number = engine::Label::createWithTTF("0", "Ubuntu-Bold.ttf", 2.2f * fontSize);
    if (number != nullptr) {
        number->setName("leaderboardRank");
        number->setColor(foregroundColor);
        number->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        number->setVerticalAlignment(engine::TextVAlignment::CENTER);
        number->setPosition(c.x, c.y - 10.0f * unit - lineHeight / 2.0f);
        addChild(number);
    }

    // Just before the section starts: without a place on the board (or with a board that does
    // not hold this run yet) the next frame runs the whole section through, wipe and all.
    const float lookupAt = start - 0.01f;
    // The sum of the steps below: 0.4 + 0.4 + 0.1 + 1.5 + 0.55 s for the wipe. Change it together
    // with them, or the jump ends inside the section or beyond it.
    constexpr float kSectionLength = 2.95f;
    // When the headline began at 0, start is 2.2 and the lookup runs at 2.19, so extraTime becomes
    // 5.15 - 2.19 = 2.96 s, up to the end of the wipe. Here score is the member, as no local label
    // hides it.
    addDelayedAction(lookupAt, [this, number, scope, lookupAt, start] {
        const LeaderboardRank place = getLeaderboardRank(scope, score);
        if (number != nullptr)
            number->setString(std::to_string(place.rank));
        if (place.rank < 1 || place.stale)
            extraTime = (start + kSectionLength) - lookupAt;
    });

    popInWithSound(button, t, 0.5f);
    t += 0.4f;
    popInWithSound(line, t, 0.5f);
    t += 0.4f;
    popInWithSound(number, t, 0.5f);
    t += 0.1f;
    t += 1.5f;
    wipeWithSound(wipePanel, t, [this, line, number, button] {
        removeAll({line, number, button});
        wipePanel->setScaleX(0.0f);
    });
    return t + kWipeDuration;
}
