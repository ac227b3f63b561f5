// Arbitrary JSON as the slot's saved classic run (even length) or casual run (odd length),
// continued headless: the scene is built from it, its opening plays and the run is saved
// again. Nothing may crash, and everything the scene restored must be a value a run can hold:
// counters in range, a charge goal that divides, known kinds in the bags and the boxes, and an
// undo record that names a line of the grid and moves it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzDataFolder.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/egl/EGLHeadlessView.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "engine/scene/Scene.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/modes/classic/ClassicGameScene.h"

namespace {

constexpr int kFrames = 90;

// The scene with its restored state in reach.
class RestoredRun : public ClassicGameScene {
public:
    bool inRange() const
    {
        if (score < 0 || submittedScore < 0 || specialsCompleted < 0 || specialsCompleted > 9999 || clearCounter < 0 ||
            clearRectCounter < 0 || clearsToNextSpecial <= 0 || startingLevel < 0 || startingLevel > 9999)
            return false;
        if (!std::isfinite(_playTime) || _playTime < 0.0f || _moveCount < 0)
            return false;
        for (int kind : bag)
            if (kind < 0 || kind > 5 || kind == 4)
                return false;
        if (static_cast<int>(lastClearType) < 0 || static_cast<int>(lastClearType) > 4)
            return false;
        if (_powerUpSlots.goal <= 0 || _powerUpSlots.progress < 0 || !std::isfinite(_powerUpSlots.chargeFraction()))
            return false;
        for (const PowerUpSlot& slot : _powerUpSlots.slots) {
            const int type = static_cast<int>(slot.type);
            if (!((type >= 0 && type <= 8) || (type >= 10 && type <= 12) || (type >= 100 && type <= 103)))
                return false;
        }
        for (const MoveRecord& move : _undoSlides) {
            const int length = move.axis == 0 ? _columns : _rows;
            if ((move.axis != 0 && move.axis != 1) || move.row < 0 || move.row >= _rows || move.column < 0 ||
                move.column >= _columns || move.shift == 0 || std::abs(move.shift) >= length)
                return false;
        }
        for (int row = 0; row < _rows; ++row)
            for (int column = 0; column < _columns; ++column) {
                const ArtifactTile* tile = getTile(row, column);
                if (tile == nullptr || static_cast<int>(tile->getType()) < 0 || static_cast<int>(tile->getType()) > 15)
                    return false;
            }
        // Any rank number is kept as saved: off the ladder it plays and shows as unranked.
        return true;
    }
};

// The built resources next to this program's build folder, or those of the test build.
std::string findResources()
{
    if (const char* chosen = std::getenv("TILVAN_RESOURCES_DIR"))
        return chosen;
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "";
    const std::filesystem::path build = exe.parent_path().parent_path();
    for (const std::filesystem::path& candidate :
        {build / "resources", build.parent_path() / "build-test" / "resources", build.parent_path() / "build" / "resources"})
        if (std::filesystem::exists(candidate / "gameplay-common.plist", error))
            return candidate.string() + "/";
    return "";
}

// A headless director over the built art and a save folder of this run's own; not ready where
// there is no surfaceless EGL context or no built art.
struct Stage {
    Stage()
    {
        setenv("LP_NUM_THREADS", "0", 0);
        const std::string resources = findResources();
        if (resources.empty() || data.path.empty())
            return;
        engine::backend::Device::destroyInstance();
        engine::backend::DeviceGL::install();
        std::unique_ptr<engine::EGLHeadlessView> platformView = engine::EGLHeadlessView::create(750, 1334);
        if (!platformView)
            return;
        engine::GLViewImpl* view = engine::GLViewImpl::createWithPlatformView(std::move(platformView));
        engine::Director* director = engine::Director::getInstance();
        director->setGLView(view);
        director->setContentScaleFactor(1.0f);
        director->setProjection(engine::Director::Projection::_2D);
        engine::FileUtils::setDefaultResourceRootPath(resources);
        engine::FileUtils::getInstance()->setWritablePath(data.path);
        for (const char* sheet : {"tilvan-sheet.plist", "skin12-sheet.plist", "ResourcesX/hallowseve-skin.plist",
                 "ResourcesX/autumn-skin.plist", "gameplay-common.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        GameDataManager::getInstance()->loadSlotSave();
        ready = true;
    }

    FuzzDataFolder data{"classic_run_record"};
    bool ready = false;
};

void continueRun(GameMode mode, const nlohmann::json& run)
{
    GameDataManager* data = GameDataManager::getInstance();
    data->slotSave = nlohmann::json::object();
    data->slotSave[mode == GameMode::casual ? SaveKeys::casualRun : SaveKeys::classicRun] = run;
    RankData::destroyInstance();
    engine::Scene* scene = engine::Scene::create();
    scene->retain();
    auto* layer = new RestoredRun();
    if (layer->init(mode, makeRankGameSettings(Rank::SilverI, false))) {
        layer->autorelease();
        scene->addChild(layer);
        if (!layer->inRange())
            std::abort();
        for (int frame = 0; frame < kFrames; ++frame)
            layer->update(1.0f / 64.0f);
        layer->saveGameState();
    } else {
        delete layer;
    }
    scene->removeAllChildren();
    scene->release();
    // The font atlases the labels filled go with the scene, as a test's teardown lets them go.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    engine::FontAtlasCache::purgeCachedData();
    engine::FontFreeType::shutdownFreeType();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Stage stage;
    if (!stage.ready)
        return 0;
    const nlohmann::json run = nlohmann::json::parse(data, data + size, nullptr, false);
    if (run.is_discarded())
        return 0;
    continueRun(size % 2 == 0 ? GameMode::classic : GameMode::casual, run);
    return 0;
}
