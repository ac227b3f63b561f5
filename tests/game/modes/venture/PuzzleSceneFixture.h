// A puzzle scene run by the director on the built art, with a data directory, save slot and
// settings of its own.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "engine/scene/Scene.h"
#include "game/app/SettingsStore.h"
#include "game/board/ArtifactTile.h"
#include "game/data/GameDataManager.h"
#include "game/modes/venture/PuzzleGameScene.h"
#include "game/ui/PopUpManager.h"
#include "tests/game/board/BoardSceneTest.h"
#include "tests/game/board/LineSlide.h"

namespace engine::test {

class PuzzleSceneTest : public BoardSceneTest {
protected:
    static constexpr float kPuzzleFrame = 1.0f / 64.0f;

    void SetUp() override
    {
        BoardSceneTest::SetUp();
        if (IsSkipped())
            return;
        SettingsStore::getInstance().setFilePath(dir / "settings.json");
        director = Director::getInstance();
        seeIntro(true);
    }

    void TearDown() override
    {
        if (!IsSkipped()) {
            director->restartDirector();
            FileUtils::getInstance()->setWritablePath(dir / "data/");
            SettingsStore::getInstance().setFilePath(SettingsStore::defaultFilePath());
        }
        BoardSceneTest::TearDown();
    }

    static nlohmann::json& slot() { return GameDataManager::getInstance()->slotSave; }
    static void seeIntro(bool seen) { (*GameDataManager::getInstance()->getPlayerStats())["seenIntroToPuzzleMode"] = seen; }

    // Runs a new puzzle scene (in place of the running one) and its first frame.
    PuzzleGameScene* start(int pack, int index, bool packSelect = false, bool test = false, bool download = false,
        bool prefer = false)
    {
        Scene* next = PuzzleGameScene::createScene(pack, index, packSelect, test, download, prefer);
        if (director->getRunningScene() == nullptr)
            director->runWithScene(next);
        else
            director->replaceScene(next);
        turn();
        return running();
    }

    PuzzleGameScene* running() const
    {
        Scene* current = director->getRunningScene();
        if (current == nullptr)
            return nullptr;
        for (Node* child : current->getChildren())
            if (auto* layer = dynamic_cast<PuzzleGameScene*>(child))
                return layer;
        return nullptr;
    }

    // A whole director frame: updates, scene replacement and drawing.
    void turn() { director->mainLoopWithDelta(kPuzzleFrame); }
    // The update phase alone, which is all the board needs and a fraction of a drawn frame's cost.
    void frame()
    {
        director->getScheduler()->update(kPuzzleFrame);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }

    // Frames until the board has nothing left to do (refills, clears, falls, the stuck test), at
    // most ten seconds; a pop-up counts as busy.
    void settle(PuzzleGameScene* puzzle)
    {
        int quiet = 0;
        for (int i = 0; i < 640 && quiet < 24; ++i) {
            frame();
            quiet = puzzle->isPuzzleLoaded() && !puzzle->isBusy() ? quiet + 1 : 0;
        }
    }

    void writeData(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir / ("data/" + name), std::ios::binary) << text;
    }

    static int presentTiles(const PuzzleGameScene* puzzle)
    {
        int present = 0;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if (const ArtifactTile* tile = puzzle->getTile(row, column);
                    tile != nullptr && tile->getTypeOnSide(0) != TileType::empty)
                    ++present;
        return present;
    }

    // A finger drags the line through a tile of it by whole cells and lets go.
    static void slide(PuzzleGameScene* puzzle, bool row, int line, int shift) { slideLine(puzzle, row, line, shift); }

    static void put(Touch& touch, const Vec2& at) { putTouch(touch, at); }

    Director* director = nullptr;
};

} // namespace engine::test
