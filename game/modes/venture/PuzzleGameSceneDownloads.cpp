// The developer downloads of the puzzle menu: the test puzzle and every puzzle file. A
// completion may arrive after the scene that asked for it has gone; it then reaches the
// scene only through a handle that the scene clears as it dies.
#include "game/modes/venture/PuzzleGameScene.h"

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "game/app/SettingsStore.h"
#include "game/data/GameDataManager.h"
#include "game/modes/venture/VentureEpisodeCatalog.h"

#include <algorithm>
#include <mutex>

namespace {

const std::string testHostKey = "puzzleTestHost";
const std::string testShareKey = "puzzleTestShareId";
const std::string builtInTestHost = "https://files.tilvan.net";
const std::string builtInShareId = "q7m2x9k4t1v8c3p";

bool isShareId(const std::string& id)
{
    return id.size() == 15 &&
           std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// The share identifier becomes part of the request's path: anything but the documented shape
// is refused, once per value, in favour of the built-in one.
std::string shareId()
{
    const std::string id = SettingsStore::getInstance().getString(testShareKey, builtInShareId);
    if (isShareId(id))
        return id;
    static std::mutex mutex;
    static std::string refused;
    std::lock_guard<std::mutex> lock(mutex);
    if (id != refused) {
        refused = id;
        engine::printLog("The setting \"%s\" is not 15 lower-case letters and digits; the built-in test puzzle is used",
            testShareKey.c_str());
    }
    return builtInShareId;
}

} // namespace

// Kept in the writable directory, never among the resources.
std::string PuzzleGameScene::testPuzzleFileName()
{
    return std::string("puzzleTest") + ".tilvan";
}

std::string PuzzleGameScene::getTestPuzzleUrl()
{
    std::string host = SettingsStore::getInstance().getString(testHostKey, builtInTestHost);
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return host + "/s/" + shareId() + "/puzzle.tilvan?dl=1";
}

void PuzzleGameScene::doDownloadTestFile()
{
    downloading = true;
    std::weak_ptr<PuzzleGameScene*> handle = weakHandle();
    GameDataManager::getInstance()->downloadFile(getTestPuzzleUrl(), testPuzzleFileName(), [handle](bool) {
        const std::shared_ptr<PuzzleGameScene*> scene = handle.lock();
        if (scene != nullptr && *scene != nullptr)
            (*scene)->downloading = false;
    });
}

void PuzzleGameScene::downloadPuzzleReleased()
{
    GameDataManager* data = GameDataManager::getInstance();
    if (data->isDownloadingPuzzles()) {
        engine::printLog("The puzzles are still downloading; the new download is not started");
        return;
    }
    downloading = true;
    VentureEpisodeCatalog::getInstance()->installDownloads();
    std::weak_ptr<PuzzleGameScene*> handle = weakHandle();
    data->downloadPuzzles([handle] {
        const std::shared_ptr<PuzzleGameScene*> scene = handle.lock();
        if (scene != nullptr && *scene != nullptr)
            (*scene)->downloading = false;
        // The puzzle mode reopens on the fresh files whichever scene is running by now.
        engine::Director::getInstance()->replaceScene(createScene(0, 0, true, false, false, true));
    });
}
