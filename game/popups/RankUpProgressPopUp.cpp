/*
 * Shows progress through a rank as a chain of timed steps, or a still card where there is no next
 * step. The init method picks the card, sizes the panel and builds the content; onShown then
 * starts the first queued circle. From there update carries the chain: each finished circle starts
 * the next, the last one starts the bar, and the bar's end runs the callbacks. The queue, the two
 * timers and `progressFraction` are the state these steps share, and the building methods must
 * have filled them before onShown runs.
 */
#include "game/popups/RankUpProgressPopUp.h"
#include "game/popups/CardArt.h"
#include "game/popups/PopUpShared.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/AffineTransform.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/ui/RichText.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/popups/StatLines.h"
#include "game/visual/RankBadge.h"
#include "game/ui/FillToggle.h"
#include "game/ui/UISound.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr int kSoundBarFill = 112;
constexpr int kSoundBarDone = 113;
constexpr int kSoundCircleFilled = 117;

// Seconds given to the first circle; updateCircles shortens the later ones from here.
constexpr float kCircleStep = 0.5f;
// The ring of the circle picture stops short of its canvas.
constexpr float kCircleInk = 0.89375f;

int levelsToClear()
{
    return RankData::getInstance()->levelsToClear;
}

FloatTween makeFillTween(float to)
{
    // The 1000 is only the tween's own length. Callers seek it by a timer's progress, so the real
    // duration is the timer's.
    return tweeny::from(0.0f).to(to).during(1000).via(tweeny::easing::quadraticOut);
}

}  // namespace

// Places the circles by row and column from a start computed per row, since only the last row can
// be short. With size 20, x 100 and alignment 1, a full row sits at 40, 70 and 100 and a last row
// of two at 70 and 100; with alignment 0 these become 70, 100, 130 and 85, 115.
std::vector<FillToggle*> createLevelCircles(int count, int cleared, int alignment, const engine::Color3B& ringColour,
                                            const engine::Color3B& iconColour, float size, float x, float y,
                                            float partial)
{
    std::vector<FillToggle*> circles;
    if (count < 1)
        return circles;
    const float step = 1.5f * size;
    const float q = std::trunc(1.5f * size);
    const float fullRowStart = alignment == 1 ? x - 2.0f * q : x - q;
    // Dividing count - 1 rather than count keeps a full last row from being taken for an empty
    // one: 6 gives last row 1 with 3 circles, 7 gives last row 2 with 1.
    const int lastRow = (count - 1) / 3;
    const int lastRowCount = count - 3 * lastRow;
    float lastRowStart = fullRowStart;
    if (lastRowCount == 1)
        lastRowStart = x;
    else if (lastRowCount == 2)
        lastRowStart = alignment != 0 ? x - 1.5f * size : x - 0.75f * size;
    for (int i = 0; i < count; ++i) {
        const int row = i / 3;
        const int column = i - 3 * row;
        const float start = row == lastRow ? lastRowStart : fullRowStart;
        auto* circle = new FillToggle(engine::Size(size, size), "level_circle_small_outline.png",
                                      "level_circle_small_fill.png", 0.94f);
        circle->autorelease();
        circle->setPosition(std::trunc(start + static_cast<float>(column) * step),
                            y - static_cast<float>(row) * step);
        circle->setShapeColor(ringColour);
        circle->setIconColor(iconColour);
        const bool done = i < cleared;
        circle->setIconVisible(done);
        circle->setFill(done ? 1.0f : 0.0f);
        circles.push_back(circle);
    }
    // When every level is cleared no circle is in progress, and a negative `cleared` has none
    // either; without the test both would index outside the vector.
    if (cleared >= 0 && cleared < count)
        circles[static_cast<std::size_t>(cleared)]->setFill(partial);
    return circles;
}

RankUpProgressPopUp::~RankUpProgressPopUp()
{
    // The pop-up can go away while the bar is still filling, and then onBarDone never gets to stop
    // this sound.
    UISound::stop(kSoundBarFill);
    // The request made in setActive is keyed by this pointer, so it has to be withdrawn before the
    // object is gone.
    LeaderboardManager::instance()->removeAccessPointRequest(this);
}

bool RankUpProgressPopUp::init(SkinType skinIn, GameMode modeIn, Rank rankIn, float gridUnitIn, float tileSizeIn,
                               Callback home, Callback afterRankComplete, Callback rankComplete, Callback finished,
                               int levelsClearedIn, int levelIn, int highestLevelIn, float levelProgressIn,
                               bool /*flag*/, bool skipBaseInit)
{
    // With `skipBaseInit` the caller must have run the base init already: the button size, font
    // size, margin and content size it leaves behind are read below.
    if (!skipBaseInit && !BasicPopUp::init(skinIn))
        return false;
    // The members are stored before any layout, because both build methods read them instead of
    // taking arguments.
    mode = modeIn;
    rank = rankIn;
    levelsCleared = levelsClearedIn;
    level = levelIn;
    highestLevel = highestLevelIn;
    levelProgress = levelProgressIn;
    gridUnit = gridUnitIn;
    tileSize = tileSizeIn;
    homeCallback = std::move(home);
    afterRankCompleteCallback = std::move(afterRankComplete);
    rankCompleteCallback = std::move(rankComplete);
    finishedCallback = std::move(finished);
    skin = skinIn;
    const engine::Color3B ink = getSkinForegroundColor(skin);
    badgeColour = secondMostContrastingTileColor(skin, ink);
    fillColour = mostContrastingTileColor(skin, ink);
    circleTimer.setIdle(kCircleStep);

    const Rank next = nextRank(rank);
    // The test is on the rank that would come next, not on the current one; casual runs get the
    // still card whatever their rank.
    information = next == static_cast<Rank>(7) || next == static_cast<Rank>(11) || mode == GameMode::casual;
    const float h = buttonSize.height;
    engine::Size grown = getContentSize();
    if (information) {
        grown.height += 2.25f * h;
    } else {
        grown.height += 2.75f * h;
        // Circles stand three to a row, so 4 to 6 levels need a second row and half a button
        // height more, and 7 or more a whole button height. Fewer than 4 fit the basic height.
        const int levels = levelsToClear();
        if (levels >= 7)
            grown.height += h;
        else if (levels >= 4)
            grown.height += 0.5f * h;
    }
    setBackground(grown, getSkinBackgroundColor(skin));
    // Read after setBackground, so that it is measured from the top of the grown panel. Title,
    // badge, subtitle and bar all hang from this line.
    titleLineY = getContentSize().height - 1.5f * margin - 0.5f * fontSize;

    contentNode = information ? buildInformation() : buildProgress();
    addChild(contentNode);
    // Faces with tall lines (Arabic, Chinese, Japanese, Korean) set the card's lines further
    // apart: the last one must still end above the panel's edge.
    if (lowestLevelLine != nullptr)
        titleLineY += makeRoomAboveRows(
            engine::transformRect(lowestLevelLine->getDrawnBox(), lowestLevelLine->getAffineTransformToParent()));

    if (information) {
        std::string title = LocManager::getInstance()->getText(TextKeys::menu_rankInfo);
        setTitle(title.empty() ? "rank info" : title);
    } else {
        setTitle(LocManager::getInstance()->getText(TextKeys::menu_rankProgress));
    }
    scheduleUpdate();
    return true;
}

void RankUpProgressPopUp::addTitleAndBadge(engine::Node* content)
{
    const engine::Color3B ink = getSkinForegroundColor(skin);
    titleText = LocManager::getInstance()->createLabelWithText(getRankTitle(rank), kBold, fontSize);
    const float titleHeight = CardArt::heightOf(titleText);
    if (titleText != nullptr) {
        titleText->setColor(ink);
        titleText->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        titleText->setPosition(margin, titleLineY);
        content->addChild(titleText);
    }
    const float width = getContentSize().width;
    // 0.375 of a tile is half the badge's 0.75, which puts its right edge on the margin: with
    // width 400, margin 20 and tile size 80 the badge is 60 wide and centred at x 350.
    const engine::Vec2 centre(width - 0.375f * tileSize - margin, titleLineY - titleHeight / 2.0f);
    badgeGroup = createRankBadge(rank, ink, badgeColour, 0.75f * tileSize);
    badgeGroup->setPosition(centre);
    content->addChild(badgeGroup);
}

engine::Node* RankUpProgressPopUp::buildInformation()
{
    auto* content = engine::Node::create();
    started = false;
    addTitleAndBadge(content);
    LocManager* loc = LocManager::getInstance();
    const engine::Color3B ink = getSkinForegroundColor(skin);
    std::string text = loc->getText(TextKeys::mode_classic, "classic");
    // Casual is tested first, so a casual run never shows the Diamond text even when the rank is
    // Diamond.
    if (mode == GameMode::casual)
        text = loc->getText(TextKeys::mode_casual, "casual");
    else if (rank == Rank::Diamond)
        text = loc->getText(TextKeys::rank_tilvanGrandmaster);
    // If the title label could not be made, the place it would have had still anchors the lines
    // below.
    const engine::Vec2 titleAt = titleText != nullptr ? titleText->getPosition() : engine::Vec2(margin, titleLineY);
    subtitle = loc->createLabelWithText(text, kLightItalic, 0.75f * fontSize);
    engine::Vec2 cursor(titleAt.x, titleAt.y - CardArt::heightOf(titleText));
    if (subtitle != nullptr) {
        subtitle->setColor(ink);
        subtitle->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        subtitle->setPosition(cursor);
        content->addChild(subtitle);
    }
    cursor.y -= 2.0f * gridUnit + 2.0f * CardArt::heightOf(subtitle);
    const std::string language = loc->getLanguage();
    for (const auto& [key, number] : {std::pair<const char*, int>{TextKeys::stat_levelX, level},
                                      std::pair<const char*, int>{TextKeys::stat_highestLevelX, highestLevel}}) {
        const std::string markup = StatLines::line(loc->getText(key), std::to_string(number));
        auto* line = LocManager::createRichTextForLanguage(language, markup, kLightItalic, kBold, ink, ink,
                                                           0.75f * fontSize);
        // The cursor stays where it is when a line is missing, so the next one takes its place and
        // leaves no gap.
        if (line == nullptr)
            continue;
        line->setIgnoreSize(false);
        line->setContentSize(engine::Size(getContentSize().width - 3.5f * margin, 0.0f));
        line->shrinkToFitHeight(1.5f * fontSize);
        line->setHorizontalAlignment(0);
        line->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        // The text is laid out here because the cursor step below needs the line's final height.
        line->formatText();
        line->setPosition(cursor);
        addChild(line);
        // Overwritten on each pass, so it ends as the lowest line that was built, the one init
        // measures when it makes room.
        lowestLevelLine = line;
        cursor.y -= line->getContentSize().height + 2.0f * gridUnit;
    }
    return content;
}

// Builds the card in its end state, then winds the moving parts back: the fill bar is made at its
// final width and scaled to nothing, and the circles hand their fill to the queue and are emptied.
// The animation only has to bring each part back to what was computed here.
engine::Node* RankUpProgressPopUp::buildProgress()
{
    auto* content = engine::Node::create();
    started = false;
    addTitleAndBadge(content);
    LocManager* loc = LocManager::getInstance();
    const engine::Color3B ink = getSkinForegroundColor(skin);
    const engine::Color3B paper = getSkinBackgroundColor(skin);
    const float width = getContentSize().width;
    const float barWidth = buttonSize.width;
    const float h = buttonSize.height;
    const float g = gridUnit;

    std::string next = loc->getText(TextKeys::rank_upNextPrefixX);
    replaceAll(next, "[x]", getRankTitle(nextRank(rank)));
    subtitle = loc->createLabelWithText(next, kLightItalic, 0.75f * fontSize);
    if (subtitle != nullptr) {
        subtitle->setColor(ink);
        subtitle->setDimensions(0.6f * barWidth, 0.0f);
        subtitle->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        const engine::Vec2 titleAt = titleText != nullptr ? titleText->getPosition() : engine::Vec2(margin, titleLineY);
        subtitle->setPosition(titleAt.x, titleAt.y - CardArt::heightOf(titleText));
        subtitle->shrinkFontToFit(fontSize);
        content->addChild(subtitle);
    }

    const float badgeY = badgeGroup->getPositionY();
    // The bar is centred across the panel. The y is its middle line: half a badge below the
    // badge's centre, then 14 grid units of gap.
    const engine::Vec2 barStart((width - barWidth) / 2.0f, badgeY - 0.375f * tileSize - 14.0f * g);
    // Leaves a border of 2 grid units on each side: with a button height of 80 and a grid unit of
    // 2 the bar is 40 high and its inside 32.
    const float innerHeight = 0.5f * h - 4.0f * g;
    const float innerWidth = barWidth - 4.0f * g;
    auto addBarPart = [&](const engine::Size& size, const engine::Color3B& colour, const engine::Vec2& at) {
        RectangleSprite* part = RectangleSprite::create(size);
        if (part != nullptr) {
            // Anchored at the left edge, so that scaling the fill bar in x makes it grow to the
            // right instead of from its middle.
            part->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
            part->setColor(colour);
            part->setPosition(at);
            content->addChild(part);
        }
        return part;
    };
    // The order matters: the ink bar lies at the bottom, the paper inside covers all but its
    // border, and the fill added next goes over both.
    addBarPart(engine::Size(barWidth, 0.5f * h), ink, barStart);
    barInside = addBarPart(engine::Size(innerWidth, innerHeight), paper, barStart + engine::Vec2(2.0f * g, 0.0f));

    // A run loaded without its level count asks for none; it counts as one here, so the
    // fraction stays finite.
    const int levels = levelsToClear();
    const float divisor = static_cast<float>(std::max(levels, 1));
    // The level in progress counts for at most 0.9 of its share, so progress up to 1 cannot fill
    // the bar while a level is still uncleared. With 5 levels, 2 cleared and progress 0.5 this
    // gives 0.4 + 0.09 = 0.49; with 4 cleared and progress 1 it gives 0.98. Only 5 cleared reaches
    // 1, which onBarDone takes as the rank being complete.
    progressFraction = std::min(1.0f, static_cast<float>(levelsCleared) / divisor + levelProgress * 0.9f / divisor);
    // The width already holds the fraction, so the tween runs to a scale of 1 for every rank. With
    // an inside 300 wide and a fraction of 0.49 the bar is 147 wide at scale 1.
    fillBar = addBarPart(engine::Size(innerWidth * std::max(progressFraction, 0.0f), innerHeight), fillColour,
                         barStart + engine::Vec2(2.0f * g, 0.0f));
    if (fillBar != nullptr) {
        if (progressFraction > 0.0f)
            fillBar->setScaleX(0.0f);
        fillBar->setVisible(progressFraction > 0.0f);
    }
    barTween = makeFillTween(1.0f);

    const std::string markup =
        StatLines::line(loc->getPluralText(TextKeys::rank_clearXLevels, levels), std::to_string(levels));
    const float lineSize = 0.75f * fontSize;
    // The slanted picture of an italic line ends in a little room of its own before the circles;
    // the scripts drawn upright keep half a circle clear of them instead, or a line that fills
    // its box runs into the first.
    const float circlesRoom = LocManager::isCjkOrArabic(loc->getLanguage()) ? 5.0f : 4.5f;
    auto levelsLine = [&](float height) {
        auto* line = LocManager::createRichTextForLanguage(loc->getLanguage(), markup, kLightItalic, kBoldItalic, ink,
                                                           ink, lineSize);
        if (line != nullptr) {
            line->setIgnoreSize(false);
            line->setContentSize(engine::Size(width - 2.0f * margin - circlesRoom * innerHeight, 0.0f));
            line->setHorizontalAlignment(0);
            line->shrinkToFitHeight(height);
        }
        return line;
    };
    // The line starts at the margin, as the title does: the box's width is counted from there,
    // and a line that fills it keeps clear of the first circle.
    engine::ui::RichText* line = levelsLine(innerHeight);
    // The shrinking may have lowered the default font size, so it is read back here. With a font
    // size of 40 the line starts at 30, and anything under 24 is built again with twice the
    // height.
    if (line != nullptr && line->getDefaults().at(engine::ui::RichText::KEY_FONT_SIZE).asFloat() < 0.8f * lineSize) {
        // Too long for one line beside the circles at a size that stays readable: two lines,
        // level with the circles.
        line = levelsLine(2.0f * innerHeight);
        if (line != nullptr) {
            line->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
            line->setPosition(margin, barStart.y - 2.0f * innerHeight);
        }
    } else if (line != nullptr) {
        // The top of the line meets the top of the first circle row, whose centres lie 2 inside
        // heights below the bar's middle and whose circles reach half a height above that.
        line->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
        line->setPosition(margin, barStart.y - 1.5f * innerHeight);
    }
    if (line != nullptr)
        content->addChild(line);

    levelCircles = createLevelCircles(levels, levelsCleared, 1, ink, fillColour, innerHeight,
                                      (width + barWidth) / 2.0f - 0.5f * innerHeight / kCircleInk,
                                      barStart.y - 2.0f * innerHeight, levelProgress);
    // Only circles with something to show are queued. With 5 levels, 2 cleared and progress 0.4,
    // three entries go in with targets 1, 1 and 0.4, while the last two circles stay empty.
    circleQueue.clear();
    for (FillToggle* circle : levelCircles) {
        const bool done = circle->icon != nullptr && circle->icon->isVisible();
        if (circle->fillAmount > 0.0f || done) {
            // The target fill and the done state must be saved before the next two lines wipe them
            // from the circle.
            circleQueue.push_back(CircleEntry{circle, makeFillTween(circle->fillAmount), done});
            circle->setFill(0.0f);
            circle->setIconVisible(false);
        }
        addChild(circle);
    }
    return content;
}

void RankUpProgressPopUp::onShown()
{
    BasicPopUp::onShown();
    // `started` keeps a second showing from replaying the animation. The fraction stays 0 on the
    // information card, since only buildProgress sets it, so nothing is started there.
    if (started || !(progressFraction > 0.0f))
        return;
    // A longer bar takes longer, but never less than half a second: a fraction of 0.8 gives 1.2
    // seconds, 0.2 gives 0.5. The length is only prepared here; reset() sets the bar going,
    // normally from updateCircles.
    barTimer.setIdle(std::max(1.5f * progressFraction, 0.5f));
    started = true;
    // Cleared circles come first in the queue, so one cleared level is enough to know which sound
    // suits the first circle.
    UISound::play(levelsCleared > 0 ? kSoundBeginFilled : kSoundBeginNotFilled);
    if (circleQueue.empty()) {
        // Progress without a circle to fill (a rank that asks for no level): the bar runs at once.
        barTimer.reset();
        UISound::playKept(kSoundBarFill);
        return;
    }
    circleTimer.restart(kCircleStep);
}

void RankUpProgressPopUp::setActive(bool activeIn)
{
    BasicPopUp::setActive(activeIn);
    // Deactivating leaves the request standing; the destructor is what withdraws it.
    if (activeIn)
        LeaderboardManager::instance()->requestAccessPoint(true, this);
}

void RankUpProgressPopUp::update(float dt)
{
    // The bar goes first, so a bar started by the last circle makes its first step on the next
    // frame. Housekeeping goes last, so a pop or a delay added by the other two is already stepped
    // in this one.
    updateBar(dt);
    updateCircles(dt);
    runHousekeeping(dt);
}

void RankUpProgressPopUp::updateBar(float dt)
{
    // Once the timer is done the bar is left alone, which also keeps onBarDone to a single call
    // per run.
    if (barTimer.isDone())
        return;
    barTimer.update(dt);
    const float value = seekTween(barTween, barTimer.getProgress());
    if (fillBar != nullptr)
        fillBar->setScaleX(value);
    if (barTimer.isDone())
        onBarDone();
}

void RankUpProgressPopUp::onBarDone()
{
    UISound::stop(kSoundBarFill);
    UISound::play(kSoundBarDone);
    // Queued before the completion test, so `finishedCallback` follows a second after any bar that
    // ends, full or not.
    timers.emplace_back(1.0f, [this] {
        if (finishedCallback)
            finishedCallback();
    });
    if (progressFraction >= 1.0f && rankCompleteCallback) {
        rankCompleteCallback();
        if (afterRankCompleteCallback)
            afterRankCompleteCallback();
        replaceContent();
    }
}

void RankUpProgressPopUp::replaceContent()
{
    if (contentNode != nullptr)
        contentNode->removeFromParent();
    contentNode = information ? buildInformation() : buildProgress();
    addChild(contentNode);
}

// Fills the queued circles one at a time, all on the same timer. The front entry is the circle
// being filled; when its time is up it leaves the queue and either the next circle or the bar
// takes over.
void RankUpProgressPopUp::updateCircles(float dt)
{
    if (circleQueue.empty() || circleTimer.isDone())
        return;
    circleTimer.update(dt);
    CircleEntry& front = circleQueue.front();
    // Set before the test for the end, so the last step lands on the target fill.
    front.circle->setFill(seekTween(front.tween, circleTimer.getProgress()));
    if (!circleTimer.isDone())
        return;
    front.circle->setIconVisible(front.cleared);
    // Both values are copied out because pop_front destroys the entry that `front` refers to.
    FillToggle* done = front.circle;
    const bool wasCleared = front.cleared;
    circleQueue.pop_front();
    if (!circleQueue.empty()) {
        // Each circle takes three quarters of the time of the one before: 0.5, 0.375, then about
        // 0.28 seconds.
        circleTimer.restart(0.75f * circleTimer.duration);
        UISound::play(kSoundCircleFilled);
        UISound::play(circleQueue.front().cleared ? kSoundBeginFilled : kSoundBeginNotFilled);
    } else {
        barTimer.reset();
        UISound::playKept(kSoundBarFill);
    }
    // A circle that is only partly filled gets no pop.
    if (wasCleared)
        animateInNode(done);
}

// Steps the frame tasks, then the delays, dropping those that have finished. After an erase the
// index stays put, because the next element has moved into that slot and would otherwise miss its
// turn.
void RankUpProgressPopUp::runHousekeeping(float dt)
{
    for (std::size_t i = 0; i < frameTasks.size();) {
        if (frameTasks[i](dt))
            frameTasks.erase(frameTasks.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    for (std::size_t i = 0; i < timers.size();) {
        if (timers[i].updateAndCheck(dt))
            timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void RankUpProgressPopUp::animateInNode(engine::Node* node)
{
    // Timer and tween change on every frame, and a std::function may be copied, so they are held
    // by shared pointers and all copies step the same pair. The node is a plain pointer and has to
    // live until the task ends.
    auto timer = std::make_shared<Timer>();
    timer->restart(0.35f);
    // The three legs add up to 1000, so over 0.35 seconds the node swells to 1.5 in about 0.09,
    // dips to 0.85 in 0.14 and settles at its normal scale in the rest.
    auto tween = std::make_shared<FloatTween>(tweeny::from(0.75f)
                                                  .to(1.5f)
                                                  .during(250)
                                                  .via(tweeny::easing::quadraticOut)
                                                  .to(0.85f)
                                                  .during(400)
                                                  .via(tweeny::easing::quadraticIn)
                                                  .to(1.0f)
                                                  .during(350)
                                                  .via(tweeny::easing::quarticOut));
    frameTasks.emplace_back([node, timer, tween](float dt) {
        timer->update(dt);
        node->setScale(seekTween(*tween, timer->getProgress()));
        return timer->isDone();
    });
}
