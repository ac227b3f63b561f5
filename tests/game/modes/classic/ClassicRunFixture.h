// A classic run restored from a saved grid, with a finger to move its lines and the run's
// frame, record and celebration state in reach.
#pragma once

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/board/BoardCell.h"
#include "game/board/MoveRecord.h"
#include "game/data/SaveKeys.h"
#include "tests/game/board/BoardFinger.h"
#include "tests/game/modes/classic/ClassicSceneFixture.h"

namespace engine::test {

class RunProbe : public ProbeClassicScene {
public:
    using BaseGameScene::_attentionEffects;
    using BaseGameScene::_clearSnapshots;
    using BaseGameScene::_fourCount;
    using BaseGameScene::_gridRect;
    using BaseGameScene::_gridSnapshots;
    using BaseGameScene::_moveCount;
    using BaseGameScene::_namedAnimations;
    using BaseGameScene::_openingDoneTimer;
    using BaseGameScene::_pendingSkin;
    using BaseGameScene::_playTime;
    using BaseGameScene::_powerUps;
    using BaseGameScene::_rememberedSuper;
    using BaseGameScene::_restartStarted;
    using BaseGameScene::_runEnded;
    using BaseGameScene::_snapTimer;
    using BaseGameScene::_snapshotIndex;
    using BaseGameScene::_tileFalls;
    using BaseGameScene::_tileSize;
    using BaseGameScene::_timedCalls;
    using BaseGameScene::_undoAvailable;
    using BaseGameScene::_undoSlides;
    using BaseGameScene::_unsplitCount;
    using BaseGameScene::syncPowerUpSlot;
    using ClassicGameScene::advancedTutorialForMatch;
    using ClassicGameScene::classicTutorialStep;
    using ClassicGameScene::lastClearType;
    using ClassicGameScene::levelUpTutorialsCompleted;
    using ClassicGameScene::newGame;
    using ClassicGameScene::powerUpSelected;
    using ClassicGameScene::rankHighScore;
    using ClassicGameScene::rankUpInProgress;
    using ClassicGameScene::saveCooldown;
    using ClassicGameScene::submittedScore;
    using ClassicGameScene::totalMatches;

    void onGridInitialDropFinish() override
    {
        ++openings;
        ProbeClassicScene::onGridInitialDropFinish();
    }

    int openings = 0;
};

using RunFinger = BoardFinger<RunProbe>;

// A cell of a board written as text: a shape ("2"), a split tile with its left and right halves
// ("1|0"), a tile linked to its left neighbour ("0<") or one without moves ("3#"); the others
// have `number` moves.
inline BoardCell boardCell(std::string token, int number)
{
    BoardCell cell;
    cell.number = number;
    if (!token.empty() && token.back() == '<') {
        cell.connectionDirection = 1;
        token.pop_back();
    }
    if (!token.empty() && token.back() == '#') {
        cell.number = 0;
        token.pop_back();
    }
    const std::size_t bar = token.find('|');
    cell.type = std::stoi(token.substr(0, bar));
    if (bar != std::string::npos) {
        cell.splitType = std::stoi(token.substr(bar + 1));
        cell.splitLayout = 3;
    }
    return cell;
}

// Board rows, top row first ("2,3,2,3/.../0,0,1,0"), indexed row 0 first.
inline BoardCellGrid boardCells(const std::string& rowsTopFirst, int number)
{
    BoardCellGrid grid{};
    std::stringstream lines(rowsTopFirst);
    int row = 3;
    for (std::string line; std::getline(lines, line, '/') && row >= 0; --row) {
        std::stringstream tokens(line);
        int column = 0;
        for (std::string token; std::getline(tokens, token, ',') && column < 4; ++column)
            grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = boardCell(token, number);
    }
    return grid;
}

class ClassicRunTest : public ClassicSceneTest {
protected:
    // Those rows as a run record stores its grid (row 0 first); whole tiles have two moves
    // unless told otherwise.
    static nlohmann::json savedGrid(const std::string& rowsTopFirst, int number = 2)
    {
        nlohmann::json grid = nlohmann::json::array();
        for (const auto& row : boardCells(rowsTopFirst, number))
            for (const BoardCell& cell : row)
                grid.push_back({{"type", cell.type}, {"splitType", cell.splitType}, {"splitLayout", cell.splitLayout},
                    {"number", cell.number}, {"firstBlockedDirection", -1}, {"specialType", 0},
                    {"connectionDirection", cell.connectionDirection}});
        return grid;
    }

    static constexpr const char* kF1 = "0,1,2,3/1,2,3,0/2,3,0,1/3,0,1,2";
    static constexpr const char* kF2 = "2,3,2,3/3,2,3,2/2,3,2,3/0,0,1,0";

    // A saved classic run at the rank on that grid, ready to be continued.
    static nlohmann::json savedRun(const std::string& rowsTopFirst, Rank rank)
    {
        return {{SaveKeys::score, 0}, {SaveKeys::clearsToNextSpecial, 35}, {SaveKeys::runRank, valueOf(rank)},
            {SaveKeys::levelsToClear, 2}, {SaveKeys::grid, savedGrid(rowsTopFirst)}, {SaveKeys::runSelectedSkin, 0}};
    }

    RunProbe* continueRun(GameMode mode, Rank rank)
    {
        if (mode == GameMode::classic)
            RankData::setSavedRank(valueOf(rank));
        return makeScene<RunProbe>(mode, rankSettings(rank, false));
    }

    static nlohmann::json& classicRun() { return slot()[SaveKeys::classicRun]; }

    // A SilverI run on F1 as the game stores it, some way in: every counter holds a value of
    // its own, every box is charged (an empty one shows a kind drawn at random), the left one
    // super, and a move can be taken back.
    static nlohmann::json storedRun()
    {
        nlohmann::json run = nlohmann::json::parse(
            R"({"anyLockedTileCount":11,"bag":[1,0,5],"breatherBag":[0,2],"changeToSkin":3,"clearCounter":12,)"
            R"("clearRectCounter":3,"clearsToNextSpecial":30,"disconnectedCount":16,"fourInARowCount":2,)"
            R"("hLockedTileCount":13,"isGameOver":false,"lastClearType":2,"levelsCleared":0,"levelsToClear":2,)"
            R"("lockedTileCount":12,"movesCompleted":1,"playRankUpEffects":true,"powerUpLeftEnabled":true,)"
            R"("powerUpLeftSecond":true,"powerUpLeftType":7,"powerUpMiddleEnabled":true,"powerUpMiddleSecond":false,)"
            R"("powerUpMiddleType":1,"powerUpRightEnabled":true,"powerUpRightSecond":false,"powerUpRightType":4,)"
            R"("powerUpSelected":0,"powerUpToClear":5,"powerUpToClearTotal":17,"rank":3,"rankProgress":0.0,)"
            R"("score":420,"selectedSkin":0,"specialsCompleted":1,"startingLevel":2,"submittedScore":300,)"
            R"("timeSeconds":93.5,"totalMatches":40,"uncoveredCount":15,"undoMoveAmount":1,"undoMoveDirection":1,)"
            R"("undoMoveI":1,"undoMoveJ":3,"undoOkay":true,"unsplitCount":4,"vLockedTileCount":14})");
        run[SaveKeys::grid] = savedGrid(kF1);
        return run;
    }

    // Frames until the opening drop has landed and the board is idle.
    static void open(RunProbe* board)
    {
        for (int frame = 0; frame < 600 && (board->openings == 0 || board->isBusy()); ++frame)
            board->stepFrame(1.0f / 64.0f);
    }
};

} // namespace engine::test
