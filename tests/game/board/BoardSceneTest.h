// A board scene on the built art, with a data directory and save slot of its own.
#pragma once

#include <filesystem>

#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/BaseGameScene.h"
#include "game/data/GameDataManager.h"
#include "tests/game/visual/SkinArtFixture.h"
#include "tests/support/TempDir.h"

namespace engine::test {

class BoardSceneTest : public SkinArtTest<750, 1334> {
protected:
    void SetUp() override
    {
        SkinArtTest<750, 1334>::SetUp();
        if (IsSkipped())
            return;
        this->useFrameSize(750, 1334);
        LayoutMetrics::destroyInstance();
        // The writable path must point into this test's own directory before the save is loaded,
        // or the slot would be looked up wherever the path pointed before.
        std::filesystem::create_directories(dir / "data");
        FileUtils::getInstance()->setWritablePath(dir / "data/");
        GameDataManager::destroyInstance();
        GameDataManager::getInstance()->loadSlotSave();
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even after a skipped SetUp, so scene may still be null here.
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
            scene = nullptr;
        }
        LayoutMetrics::destroyInstance();
        GameDataManager::destroyInstance();
        SkinArtTest<750, 1334>::TearDown();
    }

    static void step(BaseGameScene* board, int frames)
    {
        // 1/64 is exact in binary, so 64 frames add up to one second without rounding drift.
        for (int i = 0; i < frames; ++i)
            board->update(1.0f / 64.0f);
    }

    tilvan::test::TempDir dir;
    // A test that sets this must own one reference to it, which TearDown releases.
    Scene* scene = nullptr;
};

} // namespace engine::test
