// Puzzle packs fetched from the puzzle server into the writable directory, one board file per
// puzzle.
#include "game/data/GameDataManager.h"

#include "engine/platform/Downloader.h"
#include "engine/platform/DownloaderHints.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "game/app/SettingsStore.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

// Each run of downloadPuzzles becomes a batch that calls downloadFile once per catalogue entry,
// and each file's end is counted in a Batch object shared by the callbacks. The callback that
// brings the count to the total closes the batch and runs the caller's function. The batch id and
// the running count belong to the whole program, not to one manager, and have no lock, so starts
// and completions have to run on the same thread.
std::int32_t GameDataManager::downloadedPuzzles = 0;

namespace {

const std::string serverSettingKey = "puzzleServerUrl";
const std::string builtInServer = "https://puzzles.tilvan.net";
// Starts with a slash because getPuzzleServerUrl strips trailing ones, and ends with one because
// the file name is appended directly.
const std::string puzzlePath = "/tilvan/puzzles/";

// Which batch downloadedPuzzles follows: only the latest one reports there.
std::uint64_t latestBatch = 0;
// Batches with files still to finish.
int runningBatches = 0;

// Held through a shared_ptr by the callbacks of its files, so it outlives downloadPuzzles and goes
// away with the last of them.
struct Batch {
    std::uint64_t id = 0;
    std::int64_t total = 0;
    std::int32_t finished = 0;
    std::function<void()> done;
};

std::string lowerCase(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The host of an http URL without user information or port.
std::string hostOf(const std::string& url, std::size_t schemeLength)
{
    const std::size_t end = url.find_first_of("/?#", schemeLength);
    std::string authority = url.substr(schemeLength, end == std::string::npos ? std::string::npos : end - schemeLength);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    // An IPv6 host contains colons itself, so it is cut at its bracket: "[::1]:8080" gives
    // "[::1]". Without a closing bracket the text is returned whole and matches no loopback form.
    if (startsWith(authority, "[")) {
        const std::size_t close = authority.find(']');
        return close == std::string::npos ? authority : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

bool isLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.0.0.0/8 written as a dotted address; a name such as "127.example.com" is not one.
    return startsWith(host, "127.") &&
           std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

// Puzzles reach the player's device from outside: only an encrypted connection, or a server on
// this machine (tests, local development), may deliver them.
bool isAllowedUrl(const std::string& url)
{
    const std::string lower = lowerCase(url);
    if (startsWith(lower, "https://"))
        return lower.size() > 8;
    return startsWith(lower, "http://") && isLoopbackHost(hostOf(lower, 7));
}

} // namespace

bool GameDataManager::isDownloadingPuzzles() const
{
    // Counts batches rather than files, so with two overlapping batches this stays true until both
    // have ended.
    return runningBatches > 0;
}

void GameDataManager::setPuzzleCatalogue(PuzzleCatalogue catalogue)
{
    puzzleCatalogue = std::move(catalogue);
}

std::string GameDataManager::getPuzzleServerUrl()
{
    std::string url = SettingsStore::getInstance().getString(serverSettingKey, builtInServer);
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    if (isAllowedUrl(url))
        return url;
    // Remembers the last refused value so that repeated calls print the message once. An empty URL
    // equals the initial value and falls back without a message.
    static std::mutex mutex;
    static std::string refused;
    std::lock_guard<std::mutex> lock(mutex);
    if (url != refused) {
        refused = url;
        engine::printLog("The setting \"%s\" (%s) is neither an https URL nor an http URL of this machine; puzzles "
                         "come from %s",
                         serverSettingKey.c_str(), url.c_str(), builtInServer.c_str());
    }
    return builtInServer;
}

std::string GameDataManager::puzzleFileName(int pack, int puzzle)
{
    return "pz-" + std::to_string(pack) + "-" + std::to_string(puzzle) + ".tilvan";
}

void GameDataManager::downloadFile(const std::string& url, const std::string& fileName, std::function<void(bool)> done)
{
    // The refusal calls the function before downloadFile returns, so callers must have their state
    // ready beforehand.
    if (!isAllowedUrl(url)) {
        engine::printLog("Download of %s refused: only https, or http to this machine, is used", url.c_str());
        if (done)
            done(false);
        return;
    }
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + fileName;
    // One Downloader per file: it lives until its task has ended and then deletes itself.
    auto* downloader = new engine::network::Downloader(engine::network::DownloaderHints{});
    // The delete has to come last: it destroys the callbacks that hold this closure, so no
    // captured value may be used after it.
    auto finish = [downloader, done](bool stored) {
        if (done)
            done(stored);
        delete downloader;
    };
    // Both callbacks are set before the task is created, so even an immediate end is heard.
    downloader->onFileDownloaded = [finish](const engine::network::DownloadTask&) { finish(true); };
    downloader->onTaskFailed = [finish](const engine::network::DownloadTask&, int, int, const std::string&) {
        finish(false);
    };
    downloader->createDownloadFileTask(url, path, "");
}

void GameDataManager::downloadPuzzles(std::function<void()> done)
{
    const int packs = puzzleCatalogue.packCount ? puzzleCatalogue.packCount() : 0;
    auto batch = std::make_shared<Batch>();
    // The id is taken even when the catalogue turns out empty; an earlier batch still running then
    // stops updating downloadedPuzzles, which stays at 0.
    batch->id = ++latestBatch;
    batch->done = std::move(done);
    downloadedPuzzles = 0;
    if (packs <= 0)
        return;
    // The total must be complete before the first download starts, since a file may finish at
    // once. Packs of 3 and 2 puzzles give 5; a negative count is taken as 0.
    std::vector<int> counts;
    for (int pack = 0; pack < packs; ++pack) {
        counts.push_back(std::max(0, puzzleCatalogue.puzzleCount ? puzzleCatalogue.puzzleCount(pack) : 0));
        batch->total += counts.back();
    }
    if (batch->total == 0)
        return;
    ++runningBatches;
    const std::string server = getPuzzleServerUrl() + puzzlePath;
    for (int pack = 0; pack < packs; ++pack) {
        for (int puzzle = 0; puzzle < counts[static_cast<std::size_t>(pack)]; ++puzzle) {
            const std::string name = puzzleFileName(pack, puzzle);
            // The result is ignored, so a failed file counts as finished and cannot keep the batch
            // open.
            downloadFile(server + name, name, [batch](bool) {
                ++batch->finished;
                if (batch->id == latestBatch)
                    downloadedPuzzles = batch->finished;
                if (batch->finished != batch->total)
                    return;
                // Lowered before the caller's function runs, so that function no longer sees this
                // batch as running and may start another.
                --runningBatches;
                if (batch->done)
                    batch->done();
            });
        }
    }
}
