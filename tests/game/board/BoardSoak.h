// The board scene's own rules played without a player, for long checks: random line moves made
// through the scene's touch handlers, each followed by the scene's own frames until the board
// accepts the next touch, and the board then checked. Now and then a special tile or a link is
// put on the board, and a board whose every line is stuck is freed by the scene's queued
// rewrites, as the modes free theirs. Needs a current GL context and the skins' sheets.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/scene/Scene.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/ArtifactTile.h"
#include "game/board/BaseGameScene.h"
#include "game/board/GridOverlay.h"
#include "game/board/MatchScan.h"
#include "game/board/TileRewrite.h"
#include "game/board/ZOrder.h"
#include "tests/game/board/TileTokens.h"

namespace engine::test {

class SoakBoardScene : public BaseGameScene {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // Every refill must have had a type to draw.
    ArtifactTile* createTileForCell(const ClearTile& cell) override
    {
        TileType rowType = TileType::none, columnType = TileType::none;
        if (refillPoolForCell(cell.row, cell.column, rowType, columnType).empty())
            ++emptyPools;
        ++refills;
        return BaseGameScene::createTileForCell(cell);
    }

    void onClearRuns(const std::vector<std::vector<ClearTile>>& cleared, int second, int afterFall, bool notForced,
        int diagonal, int straight) override
    {
        runs += static_cast<long>(cleared.size());
        BaseGameScene::onClearRuns(cleared, second, afterFall, notForced, diagonal, straight);
    }

    // Whether the line through the cell, with every line linked to it, can move that way.
    bool canMoveWithLinks(MoveDirection direction, int index) const
    {
        for (int line : getLinkedLines(direction, index))
            if (!canMoveLine(direction, line))
                return false;
        return true;
    }

    // Nothing left falling, clearing, sweeping or waiting for a refill: a touch would be taken.
    bool settled()
    {
        return !isBusy() && _tileSweeps.empty() && _clearEffects.empty() && _tileRewrites.empty() &&
               _refillDoneTimer.isDone() && _droppingTileCount == 0;
    }

    // The first thing wrong with a settled board, or null.
    const char* fault() const
    {
        std::set<const ArtifactTile*> tiles;
        for (int row = 0; row < _rows; ++row)
            for (int column = 0; column < _columns; ++column) {
                const ArtifactTile* tile = getTile(row, column);
                if (tile == nullptr || tile->getParent() != this)
                    return "a cell without a tile on the board";
                if (tile->isClearing() || tile->isVacated())
                    return "a tile left clearing or vacated";
                if (tile->getPosition().distance(Vec2(cellX(column), cellY(row))) > 0.01f)
                    return "a tile away from its cell";
                tiles.insert(tile);
            }
        if (tiles.size() != static_cast<std::size_t>(_rows * _columns))
            return "a tile in two cells";
        if (!_refillQueue.empty() || !_tileFalls.empty() || !_pendingTiles.empty())
            return "cells left queued, falling or pending";
        if (_movingLineLayer->getChildCount() != 0)
            return "a line left on the moving layer";
        if (emptyPools > 0)
            return "a refill drew from an empty pool";
        if (_liftedTiles.empty() && _gridOverlay != nullptr && _gridOverlay->isVisible())
            return "the board left dark with nothing lifted";
        ScanGrid grid = makeScanGrid();
        MatchPass pass;
        MatchCounters counters;
        std::mt19937 unused(0);
        for (int direction : {0, 1})
            scanForMatches(grid, direction, false, ScanRules{}, unused, pass, counters);
        if (!grid.queue.empty())
            return "a run left on the board";
        return nullptr;
    }

    // Every tile with no move left takes two again, through the rewrites the modes queue.
    void freeStuckTiles()
    {
        for (int row = 0; row < _rows; ++row)
            for (int column = 0; column < _columns; ++column)
                if (getTile(row, column)->getNumber() < 1) {
                    TileRewrite rewrite;
                    rewrite.row = row;
                    rewrite.column = column;
                    rewrite.number = 2;
                    rewrite.delay.restart(0.05f);
                    queueTileRewrite(rewrite);
                }
    }

    // A tile of the token's kind dropped into the cell, as the modes place their specials.
    void putTile(int row, int column, const std::string& token)
    {
        const TileState s = parseTileToken(token);
        ArtifactTile* tile = ArtifactTile::create(LayoutMetrics::getInstance()->getCurrentSkin(), s.type,
            s.splitType, s.splitLayout, s.specialType, Size(_tileSize, _tileSize), s.number,
            s.firstBlockedDirection, _unit, zOrder::tile, tileCallbacks());
        tile->setCoverCount(s.coverCount);
        placeTile(tile, row, column, true);
    }

    // Links the cell's tile with its right-hand neighbour when neither has a partner.
    void linkRight(int row, int column)
    {
        if (column + 1 >= _columns || getTile(row, column)->getPartner() != nullptr ||
            getTile(row, column + 1)->getPartner() != nullptr)
            return;
        connectNeighbour(row, column + 1, 1, _grid, _columns, _rows);
    }

    // One finger on the cell's tile, moved by whole tiles along the axis in three steps and
    // lifted a little past them.
    void drag(int row, int column, int axis, int shift)
    {
        ArtifactTile* tile = getTile(row, column);
        const Vec2 start = _gridRect.origin + Vec2((column + 0.5f) * _tileSize, (row + 0.5f) * _tileSize);
        Touch touch;
        put(touch, start);
        tileTouchBegan(tile, &touch);
        const float along = (static_cast<float>(shift) + (shift > 0 ? 0.1f : -0.1f)) * _tileSize;
        for (int step = 1; step <= 3; ++step) {
            const float part = along * static_cast<float>(step) / 3.0f;
            put(touch, start + (axis == 0 ? Vec2(part, 0) : Vec2(0, part)));
            tileTouchMoved(tile, &touch);
        }
        tileTouchEnded(tile, &touch);
    }

    std::string describe() const
    {
        std::ostringstream out;
        for (int row = _rows - 1; row >= 0; --row) {
            for (int column = 0; column < _columns; ++column) {
                const TileState& s = getTile(row, column)->getState();
                out << ' ' << static_cast<int>(s.type) << '/' << static_cast<int>(s.splitType) << ':' << s.splitLayout
                    << '#' << s.number << (s.connectionDirection != 0 ? "~" : "");
            }
            out << '\n';
        }
        return out.str();
    }

    long runs = 0;
    long refills = 0;
    int emptyPools = 0;

private:
    static void put(Touch& touch, const Vec2& at)
    {
        const Vec2 view = Director::getInstance()->convertToUI(at);
        touch.setTouchInfo(1, view.x, view.y);
    }
};

// Random moves on one board scene, from a seed.
class BoardSoak {
public:
    explicit BoardSoak(std::uint32_t seed) : _random(seed)
    {
        _scene = Scene::create();
        _scene->retain();
        _board = new SoakBoardScene();
        _board->init(nlohmann::json::object());
        _board->autorelease();
        _scene->addChild(_board);
        _board->getRandom().seed(seed);
        settle();
    }
    ~BoardSoak()
    {
        _scene->removeAllChildren();
        _scene->release();
    }
    BoardSoak(const BoardSoak&) = delete;
    BoardSoak& operator=(const BoardSoak&) = delete;

    // One move and all it sets off; null while the board holds up, else what went wrong.
    const char* playMove()
    {
        if (_moves % 50 == 0)
            dropSpecial();
        int axis = 0, row = 0, column = 0;
        if (!pickLine(axis, row, column)) {
            _board->freeStuckTiles();
            if (!settle())
                return "stuck tiles were never freed";
            ++_rescues;
            if (!pickLine(axis, row, column))
                return "no line moves after the stuck tiles were freed";
        }
        _board->drag(row, column, axis, (_random() % 2 == 0 ? 1 : -1) * (1 + static_cast<int>(_random() % 3)));
        ++_moves;
        const bool settled = settle();
        // What the move let go of goes now, as it would at the end of the game's frame.
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (!settled)
            return "the board never settled";
        return _board->fault();
    }

    SoakBoardScene* board() const { return _board; }
    long moves() const { return _moves; }
    long rescues() const { return _rescues; }
    long frames() const { return _frames; }

private:
    static constexpr const char* kSpecials[] = {"0/2:0", "6", "7", "14#1", "1/3:2", "2/0:1", "3/1:3", "13", "8", "7^2"};

    // Mostly a line that can move; now and then any line, which may be blocked and bounce.
    bool pickLine(int& axis, int& row, int& column)
    {
        const bool anyLine = _random() % 10 == 0;
        for (int attempt = 0; attempt < 64; ++attempt) {
            axis = static_cast<int>(_random() % 2);
            row = static_cast<int>(_random() % 4);
            column = static_cast<int>(_random() % 4);
            const auto direction = static_cast<MoveDirection>(axis);
            if (anyLine || _board->canMoveWithLinks(direction, axis == 0 ? row : column))
                return true;
        }
        return false;
    }

    void dropSpecial()
    {
        const char* kind = kSpecials[_random() % (sizeof(kSpecials) / sizeof(kSpecials[0]))];
        _board->putTile(static_cast<int>(_random() % 4), static_cast<int>(_random() % 4), kind);
        _board->linkRight(static_cast<int>(_random() % 4), static_cast<int>(_random() % 3));
        settle();
    }

    bool settle()
    {
        for (int frame = 0; frame < 3600; ++frame) {
            _board->update(SoakBoardScene::kFrame);
            ++_frames;
            if (_board->settled())
                return true;
        }
        return false;
    }

    Scene* _scene = nullptr;
    SoakBoardScene* _board = nullptr;
    std::mt19937 _random;
    long _moves = 0;
    long _rescues = 0;
    long _frames = 0;
};

} // namespace engine::test
