/*
 * Counts the clears of a level's second phase, shows them as rects or as a number, and turns a
 * full set of rects into a cross on the board. A clear goes through clearInSecondPhase, which
 * books it at once and queues a line; createRectLineEffect draws a line, and its arrival lights
 * the rect. A full set raises rectsFillRequests, and startRectsFillEffect leads to
 * markSpecialCell; placeSpecialOnTile then sends a line to the chosen tile, whose arrival makes
 * the cross and brings the rects or the number back. clearRectCounter, nextFillRect and each
 * rect's own count must stay in step, since the drawing lags behind them.
 */
#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/WindowPixels.h"
#include "game/board/GridOverlay.h"
#include "game/board/PowerUp.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/SaveKeys.h"
#include "game/modes/classic/ClassicLevelGeometry.h"
#include "game/ui/FillToggle.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/FillRect.h"
#include "game/visual/RectLineFillEffect.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RectsFillSpecialEffect.h"
#include "game/visual/SkinPalette.h"

// The share climbs from just above 25 towards 100 as the index nears the level: at level 4, index
// 0 gives 43.75 and index 3 gives 100.
float ClassicGameScene::percentFor(int index) const
{
    // Keeps the division below from meeting a level of 0.
    const int level = std::max(getLevel(), 1);
    return 25.0f + 75.0f * static_cast<float>(index + 1) / static_cast<float>(level);
}

void ClassicGameScene::playSoundWithPercent(int id, int index)
{
    playMatchCounterSound(id, percentFor(index));
}

// The point is in the parent's own coordinates, as a child's getPosition returns it. The parent
// must be a descendant of this scene for the transform to mean anything.
engine::Vec2 ClassicGameScene::toSceneSpace(const engine::Node* parent, const engine::Vec2& point) const
{
    const engine::AffineTransform t = parent->getAffineTransformToAncestor(this);
    return engine::Vec2(t.a * point.x + t.c * point.y + t.tx, t.b * point.x + t.d * point.y + t.ty);
}

// With rects built this is the height of the first row; without them it falls back to the same
// default height placeRectLineFill starts from, so a line still has a place to begin.
float ClassicGameScene::fillRectsY() const
{
    if (!fillRects.empty())
        return fillRects.front()->getPositionY();
    return _gridTop + _topBandInset * 0.15f;
}

// Above the middle power-up box where there is one, else where that box would stand.
void ClassicGameScene::placeRectLineFill()
{
    float y = _gridTop + _topBandInset * 0.15f;
    engine::Sprite* box = _powerUpBackgrounds[PowerUpSlots::kMiddle];
    if (getPowerUpSlot(PowerUpSlots::kMiddle) != nullptr && box != nullptr && box->getParent() != nullptr) {
        const engine::Vec2 at = toSceneSpace(box->getParent(), box->getPosition());
        // The box's height is multiplied by its x scale, so this relies on the box being scaled
        // evenly in both directions.
        y = at.y + 2.0f * box->getContentSize().height * box->getScaleX();
        if (_powerUpSlots.slots[PowerUpSlots::kMiddle].type != PowerUpType::none && changeToSkin != 10)
            getPowerUpSlot(PowerUpSlots::kMiddle)->setScale(0.0f);
    }
    buildFillRects(getLevel(), LayoutMetrics::getInstance()->getCurrentSkin(), y);
}

// Replaces all rects and both markers, and restores progress from clearRectCounter, so it can be
// called in the middle of a phase. y is the bottom edge of the lowest row.
void ClassicGameScene::buildFillRects(int level, SkinType skin, float y)
{
    // A long level shows just its last five clears, so earlier ones light nothing: at level 12
    // with 9 clears counted, 9 + 5 - 12 = 2 rects are lit, while with 4 counted the sum is
    // negative and becomes 0.
    const int lit = level > 10 ? std::max(0, clearRectCounter + ClassicLevelGeometry::kMaxShownRects - level)
                               : clearRectCounter;
    for (FillRect* rect : fillRects)
        rect->removeFromParent(true);
    fillRects.clear();
    // Taken by reference so the member slots themselves become null; the labels are created anew
    // below and any of them may fail, which is why later code tests for null.
    for (engine::Label*& marker : specialMarkers) {
        if (marker != nullptr)
            marker->removeFromParent(true);
        marker = nullptr;
    }

    const float w = windowPixels().width;
    float side = std::min(_gridRect.size.width * 0.125f * 1.1f, _topBandHeight * 0.15f);
    const ClassicLevelGeometry::RectRows layout = ClassicLevelGeometry::rectRows(level);
    fillRectsTwoRows = layout.twoRows;
    if (fillRectsTwoRows)
        side *= ClassicLevelGeometry::kSmallRectScale;
    for (std::size_t row = 0; row < layout.counts.size(); ++row) {
        const int count = layout.counts[row];
        for (int place = 0; place < count; ++place) {
            auto* rect = new FillRect();
            // A rect that fails to build is left out rather than stored as null, so code walking
            // fillRects needs no null test but must use its real size, not the level, as the
            // limit.
            if (!rect->init(skin, fillRectsTwoRows, side)) {
                delete rect;
                continue;
            }
            rect->autorelease();
            // Measured here because the scale is set to 0 further down, after the layout no longer
            // needs the width.
            const float g = rect->getScaledSize().width;
            // Centres stand two widths apart, leaving a gap of one width, and the row is centred
            // on the screen: three rects sit at -2g, 0 and +2g from the middle. Each further row
            // is 1.5 sides higher.
            rect->setPosition(engine::Vec2(w / 2 - (count - 1) * g + place * 2 * g,
                y + side * (1.5f * static_cast<float>(row) + 0.5f)));
            addChild(rect, 1000);
            fillRects.push_back(rect);
            rect->setColor(engine::Color3B(0, 0, 0));
            // Overwritten for each row, so it ends as the left end of the last row built;
            // startRectsFillEffect measures its width from there.
            if (place == 0)
                fillRectsAnchor = rect->getPosition();
        }
    }

    const float countSize = _tileSize * 0.5f * 1.15f;
    const float goalSize = _tileSize * 0.25f * 1.15f;
    const engine::Color3B ink = getSkinBackgroundColor(skin);
    specialMarkers[0] = engine::Label::createWithTTF(std::to_string(getLevel() - clearRectCounter), "Ubuntu-Bold.ttf",
        countSize);
    specialMarkers[1] = engine::Label::createWithTTF("/ " + std::to_string(level), "Ubuntu-Bold.ttf", goalSize);
    if (specialMarkers[0] != nullptr)
        specialMarkers[0]->setPosition(
            engine::Vec2(w / 2 - 0.6f * specialMarkers[0]->getContentSize().width, countSize + y));
    if (specialMarkers[1] != nullptr)
        specialMarkers[1]->setPosition(
            engine::Vec2(w / 2 + 0.55f * specialMarkers[1]->getContentSize().width, countSize + y - 0.4f * goalSize));
    for (engine::Label* marker : specialMarkers) {
        if (marker == nullptr)
            continue;
        marker->setColor(ink);
        addChild(marker, 1000);
        marker->setVisible(false);
    }

    for (std::size_t i = 0; i < fillRects.size(); ++i) {
        FillRect* rect = fillRects[i];
        // The rects begin with no size and faint. Those already earned get both their fill and
        // their count, because popInFillRects later decides by the count whether to show the fill
        // again.
        rect->setScale(0.0f);
        rect->setOpacity(25);
        if (static_cast<int>(i) < lit) {
            rect->showFill();
            rect->incrementCount();
        }
    }
    if (lit >= 1)
        nextFillRect = lit;
    // With every rect lit, or with fewer rects than before the rebuild, the index would point past
    // the end.
    if (nextFillRect >= static_cast<int>(fillRects.size()))
        nextFillRect = 0;
    refreshFillRects();
    // The same rule as in setFillRectsVisible: at level 12, 7 counted clears leave 5 and show the
    // rects, while 6 counted clears leave 6 and keep them hidden.
    const bool visible = specialReady && (level <= 10 || getLevel() - clearRectCounter <= 5);
    for (FillRect* rect : fillRects)
        rect->setVisible(visible);
}

// The second phase: up to level 10 every clear lights a rect; from level 11 the count label
// counts down until only five clears are left, and those light the five rects.
void ClassicGameScene::clearInSecondPhase(const std::vector<ClearTile>& run, int swipeDirection)
{
    const int goal = getLevel();
    // Taken before the counter moves, so it includes this clear. At level 12, the clear that finds
    // 6 left just lowers the number to 5; the next one finds 5 left and lights the first rect.
    const int before = goal - clearRectCounter;
    const bool lights = goal <= 10 || before <= 5;
    ++clearRectCounter;
    if (!fillRectsShown)
        refreshRectsLeftLabel();
    // The last five clears of a long level: the markers give way to the five rects, which
    // cascade in with their rising sound.
    if (isRectFillLevel() && !fillRectsShown) {
        for (engine::Label* marker : specialMarkers)
            if (marker != nullptr)
                marker->setVisible(false);
        restartFillRectCascade();
    }
    // The clear has been counted by now, even when there is no rect for it to light.
    if (!lights || fillRects.empty())
        return;
    if (nextFillRect >= static_cast<int>(fillRects.size()))
        nextFillRect = 0;
    FillRect* rect = fillRects[static_cast<std::size_t>(nextFillRect)];
    const engine::Size size(rect->getContentSize().width * rect->getScaleX(),
        rect->getContentSize().height * rect->getScaleY());
    const engine::Color3B colour = run.front().tile != nullptr ? run.front().tile->getColor() : engine::Color3B();
    queueRectLine(run, swipeDirection, rect->getPosition(), size, nextFillRect, false, colour);
    // Counted now although the fill appears only when the line arrives, so quick clears in a row
    // each aim at their own rect.
    rect->incrementCount();
    ++nextFillRect;
    // The last rect completes the set. The counter gives up one level's worth of clears and keeps
    // any surplus, and each rect gives up one count, so a rect that was counted twice still shows
    // as filled in the next round.
    if (nextFillRect >= static_cast<int>(fillRects.size())) {
        ++rectsFillRequests;
        clearRectCounter = std::max(0, clearRectCounter - goal);
        nextFillRect = 0;
        for (FillRect* each : fillRects)
            each->decrementCount();
    }
}

// Copies plain numbers and a colour out of the run instead of keeping tile pointers, so the line
// can still be drawn once the cleared tiles are gone. The index refers to fillRects, or to
// levelCircles when toRankLevel is set.
void ClassicGameScene::queueRectLine(const std::vector<ClearTile>& run, int swipeDirection, const engine::Vec2& goal,
    const engine::Size& size, int index, bool toRankLevel, const engine::Color3B& colour)
{
    RectLineRecord record;
    record.info.goalX = goal.x;
    record.info.goalY = goal.y;
    record.info.width = size.width;
    record.info.height = size.height;
    record.info.colour = colour;
    record.info.index = index;
    record.info.row = run.front().row;
    record.info.column = run.front().column;
    record.info.length = static_cast<int>(run.size());
    record.info.alongRow = swipeDirection == 0;
    record.info.toRankLevel = toRankLevel;
    record.timer.restart(0.625f);
    _rectLineRecords.push_back(record);
}

// The first four rects start 0.125 s apart; after that both the gap and the duration shrink by a
// tenth per rect. The fifth starts at 0.5 s and takes 0.225 s, the sixth starts at 0.6125 s, so a
// long row doesn't drag.
void ClassicGameScene::popInFillRects()
{
    float delay = 0.0f, step = 0.125f, duration = 0.25f;
    for (std::size_t i = 0; i < fillRects.size(); ++i) {
        FillRect* rect = fillRects[i];
        rect->setVisible(true);
        rect->popIn(delay, duration);
        // Clears carried over from the previous round, or restored by buildFillRects, are shown as
        // filled straight away.
        if (rect->count >= 1)
            rect->showFill();
        delay += step;
        if (i >= 3) {
            step *= 0.9f;
            duration *= 0.9f;
        }
    }
    // Stops clearInSecondPhase from updating the number and from starting the cascade a second
    // time.
    fillRectsShown = true;
}

void ClassicGameScene::refreshRectsLeftLabel()
{
    engine::Label* label = specialMarkers[0];
    if (label == nullptr)
        return;
    label->setString(std::to_string(getLevel() - clearRectCounter));
    // The offset depends on the text's width, so it is worked out again after each change, for
    // instance when 10 becomes 9; the height stays as built.
    label->setPosition(engine::Vec2(windowPixels().width / 2 - 0.6f * label->getContentSize().width, label->getPositionY()));
    animateInNode(label, 0.0f, 1.0f, nullptr, nullptr, "");
}

// A line runs from the level line down to the new tile; when it arrives the tile becomes the
// cross that completes the level.
void ClassicGameScene::placeSpecialOnTile(ArtifactTile* tile)
{
    // Remembered for the arrival callback, which looks the tile up again instead of trusting that
    // it is still on the board.
    rectSpecialTile = tile;
    const float u = _unit;
    // A tile's position is its lower left corner, so half a tile each way gives the centre.
    const engine::Vec2 centre = tile->getPosition() + engine::Vec2(_tileSize / 2, _tileSize / 2);
    const engine::Vec2 start(windowPixels().width / 2, fillRectsY());
    const float seconds = 3.0f * _lastAppearDuration;
    // The arrival callback is given to this line alone; the shadow has none, otherwise the cross
    // would be made twice.
    auto* line = new RectLineFillEffect(getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()), 0,
        [this](int index) { onRectLineSpecialReachedGoal(index); }, nullptr, false, start.x, start.y, centre.x, centre.y,
        2 * u, 1.0f, seconds);
    const float v = centre.x <= start.x ? u : -u;
    auto* shadow = new RectLineFillEffect(engine::Color3B(0, 0, 0), 0, nullptr, nullptr, false, start.x,
        start.y - 2 * u, centre.x + 2 * v, centre.y, 2 * u, 0.25f, seconds);
    AudioManager::getInstance()->playSound(95, false, -1);
    for (RectLineFillEffect* effect : {shadow, line}) {
        if (!effect->init()) {
            delete effect;
            continue;
        }
        effect->autorelease();
        addChild(effect, zOrder::powerUpsTemp);
        _clearEffects.push_back(effect);
    }
    if (classicTutorialStep >= 4 && classicTutorialStep <= 8 && crossCount > 1)
        classicTutorialStep = 8;
}

void ClassicGameScene::onRectLineSpecialReachedGoal(int)
{
    if (rectSpecialTile == nullptr)
        return;
    int row = -1, column = -1;
    // The tile may have left the board while the line was travelling; then no cross is made, but
    // the overlay is still released and the display still returns below.
    if (findTile(rectSpecialTile, row, column)) {
        ArtifactTile* cross = recreateTile(TileType::cross, row, column, 0, false, true, true);
        // recreateTile puts another tile in the cell, so from here the old pointer must not be
        // used.
        rectSpecialTile = cross;
        if (cross != nullptr) {
            cross->startPulse();
            liftSpecialTile(cross);
        }
        AudioManager::getInstance()->playSound(96, false, -1);
        showTutorialStep(classicTutorialStep);
    }
    rectSpecialTile = nullptr;
    if (_gridOverlay != nullptr)
        _gridOverlay->releaseShown();
    // With another special cell still to be served or a level-up waiting, the rects and markers
    // stay away for now.
    if (specialCellPicks > 0 || levelUpPending)
        return;
    if (getLevel() > 10) {
        float delay = 0.1f;
        for (engine::Label* marker : specialMarkers) {
            if (marker != nullptr)
                animateInNode(marker, delay, 1.0f, [marker] { marker->setVisible(true); }, nullptr, "");
            delay += 0.2f;
        }
        // Lets clearInSecondPhase update the number again and start the cascade for the last five
        // clears.
        fillRectsShown = false;
        return;
    }
    popInFillRects();
}

// Rects and markers are never shown together, and outside the second phase both are hidden
// whatever show says. At level 12 with 6 clears left the markers show; with 5 left the rects do.
void ClassicGameScene::setFillRectsVisible(bool show)
{
    bool rects = false, markers = false;
    if (specialReady) {
        const int goal = getLevel();
        const bool lastFive = goal - clearRectCounter <= 5;
        rects = show && (goal <= 10 || lastFive);
        markers = show && goal > 10 && !lastFive;
    }
    for (FillRect* rect : fillRects)
        rect->setVisible(rects);
    for (engine::Label* marker : specialMarkers)
        if (marker != nullptr)
            marker->setVisible(markers);
}

// A line from the middle of the run up to its goal, with a shadow one width off towards the
// screen's middle.
void ClassicGameScene::createRectLineEffect(const RectLineInfo& info)
{
    const engine::Vec2 start = ClassicLevelGeometry::runMiddle(_gridRect.origin, _tileSize, info.row, info.column,
        info.length, info.alongRow);
    const engine::Vec2 goal(info.goalX, info.goalY);
    const float w = 2 * _unit;
    const float dx = goal.x > start.x ? -w : w;
    // A nearly upright line gets its shadow moved sideways, because moving it up would lay it
    // along the line itself; a slanted line gets it moved up.
    const engine::Vec2 shadowStart = start + (std::fabs(start.x - goal.x) < w ? engine::Vec2(dx, 0) : engine::Vec2(0, w));
    // Line and shadow share one duration, so they travel side by side.
    const float seconds = ClassicLevelGeometry::lineSeconds(start, goal, w);
    if (info.toRankLevel)
        AudioManager::getInstance()->playSound(108, false, -1);
    else
        playSoundWithPercent(103, info.index);
    std::function<void(int)> arrived;
    if (info.toRankLevel)
        arrived = [this](int index) { onRankLevelLineReachedGoal(index); };
    else
        arrived = [this](int index) { onLevelLineReachedGoal(index); };
    auto* line = new RectLineFillEffect(info.colour, info.index, arrived,
        nullptr, false, start.x, start.y, goal.x, goal.y, w, 1.0f, seconds);
    auto* shadow = new RectLineFillEffect(engine::Color3B(0, 0, 0), info.index, nullptr, nullptr, true, shadowStart.x,
        shadowStart.y, goal.x + dx, goal.y, w, 0.25f, seconds);
    for (RectLineFillEffect* effect : {line, shadow}) {
        if (!effect->init()) {
            delete effect;
            continue;
        }
        effect->autorelease();
        _clearEffects.push_back(effect);
        addChild(effect, zOrder::powerUpsTemp);
    }
}

void ClassicGameScene::onLevelLineReachedGoal(int index)
{
    playSoundWithPercent(101, index);
    // The rects can be rebuilt while the line is on its way, which is why it carries an index and
    // not a pointer. An index beyond the current set ends with the sound alone.
    if (index < 0 || index >= static_cast<int>(fillRects.size()))
        return;
    FillRect* rect = fillRects[static_cast<std::size_t>(index)];
    rect->popIn(0.0f, 0.25f);
    rect->setVisible(true);
    rect->showFill();
}

void ClassicGameScene::onRankLevelLineReachedGoal(int index)
{
    AudioManager::getInstance()->playSound(107, false, -1);
    if (index < 0 || index >= static_cast<int>(levelCircles.size()) || levelCirclesNode == nullptr)
        return;
    FillToggle* circle = levelCircles[static_cast<std::size_t>(index)];
    animateInNode(circle, 0.0f, 1.0f, nullptr, nullptr, "");
    circle->setIconVisible(true);
    engine::Sprite* fill = engine::Sprite::createWithFile("level_circle_small_fill.png");
    if (fill != nullptr) {
        if (_screenFill != nullptr)
            fill->setColor(_screenFill->getColor());
        // The image is fitted to the circle's width; a width of 0 would make the scale a division
        // by zero.
        const float width = fill->getContentSize().width;
        if (width > 0.0f)
            fill->setScale(circle->getContentSize().width / width);
        fill->setPosition(engine::Vec2(circle->getContentSize().width / 2, circle->getContentSize().height / 2));
        circle->addChild(fill, -1);
    }
    // Worked out at arrival and passed by value, so the ring appears where the circle stood when
    // the line reached it.
    const engine::Vec2 at = toSceneSpace(levelCirclesNode, circle->getPosition());
    addTimedCall(0.25f, [this, circle, at] { onLevelCircleRing(circle, at); });
    addTimedCall(1.0f, [this, fill] { onLevelCircleFillDone(fill); });
}

// Leaves the counts untouched, so clears made ahead for the next round reappear when
// popInFillRects runs.
void ClassicGameScene::hideFillRects()
{
    for (FillRect* rect : fillRects) {
        rect->hideFill();
        rect->setVisible(false);
    }
}

void ClassicGameScene::markSpecialCell()
{
    if (_gridOverlay != nullptr) {
        _gridOverlay->drawCells(_refillQueue, _grid, true, _tileSize);
        // Keeps the marked cells on show until the line to the special tile arrives and
        // onRectLineSpecialReachedGoal releases them.
        _gridOverlay->retainShown();
    }
    pickSpecialCell(std::vector<ClearTile>(_refillQueue.begin(), _refillQueue.end()));
}

// A cell beside two crosses along its line, or between two, would hand the player a run of
// crosses; it is passed over.
void ClassicGameScene::pickSpecialCell(const std::vector<ClearTile>& cells)
{
    // The counter may have dropped when the set was completed, so the number is brought up to date
    // before it is shown again.
    refreshRectsLeftLabel();
    ++specialCellPicks;
    std::vector<ClearTile> candidates;
    for (const ClearTile& cell : cells) {
        const bool alongColumn = cell.direction == 0;
        // Counts the unbroken crosses next to the cell in one direction, with the cell itself left
        // out. A missing tile ends the walk just as another kind of tile does, and that is what
        // stops it at a gap.
        const auto crossesFrom = [&](int step) {
            int count = 0;
            for (int i = 1;; ++i) {
                const int row = alongColumn ? cell.row + step * i : cell.row;
                const int column = alongColumn ? cell.column : cell.column + step * i;
                const ArtifactTile* tile = getTile(row, column);
                if (tile == nullptr || tile->getTypeOnSide(0) != TileType::cross)
                    return count;
                ++count;
            }
        };
        const int forward = crossesFrom(1);
        const int backward = crossesFrom(-1);
        const bool listed = std::any_of(specialCells.begin(), specialCells.end(),
            [&cell](const ClearTile& s) { return s.row == cell.row && s.column == cell.column; });
        // One cross on one side is allowed, as the new one makes just two. Two on a side, or one
        // on each, would make three. A cell already in specialCells is skipped so that it isn't
        // chosen twice.
        if (forward < 2 && backward < 2 && !(forward == 1 && backward == 1) && !listed)
            candidates.push_back(cell);
    }
    // Without a candidate specialCells stays as it is; the test also keeps the remainder from
    // being taken by zero.
    if (!candidates.empty())
        specialCells.push_back(candidates[randomUInt() % static_cast<std::uint32_t>(candidates.size())]);
}

void ClassicGameScene::liftSpecialTile(ArtifactTile* tile)
{
    if (tile == nullptr || tile->isClearing())
        return;
    // 3 is the number of moves used when the configuration gives none.
    liftTileWithMoves(tile, jsonMemberInt(getConfig(), SaveKeys::specialMoveNumber, 3));
    shakeScreen(2);
}

void ClassicGameScene::startRectsFillEffect()
{
    if (fillRects.empty())
        return;
    const engine::Size scaled = fillRects.front()->getScaledSize();
    const engine::Vec2 first = fillRects.front()->getPosition();
    const engine::Vec2 last = fillRects.back()->getPosition();
    // Positions are centres, so one rect's size is added to the distance between them: three rects
    // of width g in a row span 4g between the outer centres and 5g in all. The origin passed below
    // moves back by half a rect for the same reason.
    const engine::Size size(last.x - fillRectsAnchor.x + scaled.width, last.y - first.y + scaled.height);
    auto* effect = new RectsFillSpecialEffect();
    if (!effect->init(size, getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()),
            [this] { hideFillRects(); }, [this] { markSpecialCell(); },
            engine::Vec2(fillRectsAnchor.x - scaled.width / 2, first.y - scaled.height / 2), 2 * _unit)) {
        delete effect;
        return;
    }
    effect->autorelease();
    addChild(effect, 1510);
    _clearEffects.push_back(effect);
    AudioManager::getInstance()->playSound(102, false, -1);
}
