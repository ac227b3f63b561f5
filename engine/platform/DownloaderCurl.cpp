/*
 * Downloads over libcurl's multi interface on one worker thread per backend. createPlatformTask
 * wraps a task in a Transfer and gives it to Engine, where it moves from `incoming` (shared, under
 * the mutex) to `waiting` and then `running` (both used by the worker alone). File bodies are
 * written to a partial file that is committed to the destination on success and otherwise can be
 * resumed by a later request. Results return through DownloaderMailbox as closures that find the
 * backend through Link, so they do nothing once it is gone.
 */
#include "engine/platform/DownloaderCurl.h"

#include "engine/base/StringUtils.h"
#include "engine/platform/CurlLibrary.h"
#include "engine/platform/DownloadError.h"
#include "engine/platform/DownloadTask.h"
#include "engine/platform/DownloaderHints.h"
#include "engine/platform/DownloaderMailbox.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/IDownloadTask.h"
#include "engine/platform/PartialFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace engine::network {

namespace {

// Used when the hints ask for the backend's default idle timeout.
constexpr long kDefaultIdleSeconds = 60;
constexpr long kMaxRedirects = 10;
// The longest the worker sleeps in one poll; curl_multi_wakeup ends the sleep early when a
// transfer is added or the engine stops.
constexpr int kPollMilliseconds = 1000;
constexpr const char* kDefaultSuffix = ".tmp";

constexpr int code(DownloadError error) {
    return static_cast<int>(error);
}

// Where the main thread finds the live backend; cleared when the backend goes, so events
// still in the mailbox are dropped.
struct Link {
    // Has no lock: the engine's constructor and destructor write it and mailbox events read it, so
    // a backend must be created and destroyed on the thread that dispatches the mailbox.
    DownloaderCurl* owner = nullptr;
};

// Progress not yet handed to the main thread. At most one progress event per transfer waits
// in the mailbox; it reports everything received up to the moment it runs.
struct Progress {
    // Guards the fields below, which the worker fills in and the mailbox event drains.
    std::mutex mutex;
    int64_t unreported = 0;
    int64_t total = 0;
    // -1 means the size is unknown, which keeps noteProgress from posting anything.
    int64_t expected = -1;
    bool posted = false;
};

// Carries no state. The engine keeps its own Transfer, so dropping this handle doesn't stop the
// download.
class TransferHandle : public IDownloadTask {};

// Everything one request needs while it is queued or running. libcurl keeps raw pointers to this
// object and its errorText, so it must stay at one address; that is why the queues and the map
// hold it by unique_ptr.
struct Transfer {
    // The easy handle must already be out of the multi handle here. One that was never started has
    // no easy handle and nothing to clean up.
    ~Transfer() {
        if (easy) {
            curl->curl_easy_cleanup(easy);
        }
    }
    bool isFileTask() const { return !destination.empty(); }

    std::shared_ptr<const DownloadTask> task;
    std::string url;
    std::string destination;
    std::string partialPath;
    // Set with `easy`, which it outlives.
    std::shared_ptr<const CurlLibrary> curl;
    CURL* easy = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    // Bytes already in the partial file that the request asks the server to skip.
    int64_t resumeFrom = 0;
    // Start offset of the Content-Range of the response being received, -1 without one.
    int64_t rangeStart = -1;
    int64_t bodyOffset = 0;
    bool bodyStarted = false;
    bool discardBody = false;
    // Set inside a libcurl callback, where the handle can't be removed from the multi handle;
    // finish() does the actual restart afterwards.
    bool restartFresh = false;
    bool idleTimedOut = false;
    // Bytes moved when the transfer was last seen busy, and when that was.
    curl_off_t lastCount = 0;
    std::chrono::steady_clock::time_point lastActivity;
    PartialFile file;
    std::vector<unsigned char> body;
    std::shared_ptr<Progress> progress = std::make_shared<Progress>();
};

std::string destinationFor(const std::string& savePath) {
    std::string path = savePath;
    if (path.rfind("file://", 0) == 0) {
        path.erase(0, std::strlen("file://"));
    }
    if (path.empty() || path.front() == '/') {
        return path;
    }
    // Relative save paths live in the game's writable folder, which may be set without a slash.
    std::string folder = FileUtils::getInstance()->getWritablePath();
    return folder.empty() || folder.back() == '/' ? folder + path : folder + '/' + path;
}

long responseStatus(const Transfer& transfer) {
    long status = 0;
    transfer.curl->curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// "Content-Range: bytes 100-199/200" gives 100; anything else -1.
int64_t parseRangeStart(const char* line, size_t length) {
    // libcurl doesn't end header lines with a null character, so the searches below work on a copy
    // that has one.
    std::string header(line, length);
    static const char kName[] = "content-range:";
    if (header.size() < sizeof(kName) - 1 ||
        strncasecmp(header.c_str(), kName, sizeof(kName) - 1) != 0) {
        return -1;
    }
    size_t bytes = header.find("bytes", sizeof(kName) - 1);
    if (bytes == std::string::npos) {
        return -1;
    }
    const char* start = header.c_str() + bytes + 5;
    char* end = nullptr;
    long long value = std::strtoll(start, &end, 10);
    return end != start && *end == '-' && value >= 0 ? value : -1;
}

} // namespace

// Owns the worker thread and the multi handle. Apart from add(), which queues under the mutex,
// transfers are handled on the worker, so `waiting` and `running` need no lock.
struct DownloaderCurl::Engine {
    Engine(DownloaderCurl* owner, const DownloaderHints& hints);
    ~Engine();

    void add(std::unique_ptr<Transfer> transfer);

    // Worker thread from here on.
    void run();
    void takeIncoming();
    void admitWaiting();
    void collectFinished();
    void start(std::unique_ptr<Transfer> transfer);
    void configure(Transfer& transfer);
    void restartFresh(Transfer& transfer);
    void finish(Transfer& transfer, CURLcode result);
    void finishFileTask(Transfer& transfer, CURLcode result, long status);
    void finishDataTask(Transfer& transfer, CURLcode result, long status);
    void abandonAll();

    // Static because libcurl takes plain function pointers; the context argument is the Transfer,
    // and the engine is found through CURLINFO_PRIVATE.
    static size_t onHeader(char* line, size_t size, size_t count, void* context);
    static size_t onBody(char* bytes, size_t size, size_t count, void* context);
    static int onTick(void* context, curl_off_t downloadTotal, curl_off_t downloadNow,
                      curl_off_t uploadTotal, curl_off_t uploadNow);
    bool beginBody(Transfer& transfer);
    void noteProgress(Transfer& transfer, int64_t length);

    void postProgress(const Transfer& transfer);
    void postFinish(const Transfer& transfer, int errorCode, int internalCode,
                    std::string message, std::vector<unsigned char> body = {});
    void postTransferError(const Transfer& transfer, CURLcode result);
    void postStatusError(const Transfer& transfer, long status);
    void postFileError(const Transfer& transfer);

    // First, so that it goes after everything that calls it.
    std::shared_ptr<const CurlLibrary> curl;
    std::string curlFailure;
    std::shared_ptr<Link> link = std::make_shared<Link>();
    size_t maxRunning;
    long idleSeconds;
    std::string suffix;

    CURLM* multi = nullptr;
    // Guards `incoming` and `stopping`, the two members that both threads change or read while the
    // worker runs.
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> incoming;
    bool stopping = false;

    std::deque<std::unique_ptr<Transfer>> waiting;
    // Keyed by easy handle because that is how libcurl names a finished transfer.
    std::map<CURL*, std::unique_ptr<Transfer>> running;
    std::thread worker;
};

// Limits of zero or less are replaced: one transfer at a time and the default idle timeout. These
// settings don't change after the worker starts, so it reads them without a lock.
DownloaderCurl::Engine::Engine(DownloaderCurl* owner, const DownloaderHints& hints)
    : maxRunning(hints.countOfMaxProcessingTasks > 0 ? hints.countOfMaxProcessingTasks : 1),
      idleSeconds(hints.timeoutInSeconds > 0 ? hints.timeoutInSeconds : kDefaultIdleSeconds),
      suffix(hints.tempFileNameSuffix.empty() ? kDefaultSuffix : hints.tempFileNameSuffix) {
    link->owner = owner;
    curl = CurlLibrary::acquire(curlFailure);
    multi = curl ? curl->curl_multi_init() : nullptr;
    // Without a multi handle no worker starts, and add() fails each transfer instead.
    if (multi) {
        worker = std::thread([this] { run(); });
    }
}

// The owner is cleared first so that events already posted do nothing. The worker is then told to
// stop, woken from its poll and joined before the multi handle goes, because until then it may
// still be using that handle.
DownloaderCurl::Engine::~Engine() {
    link->owner = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    if (multi) {
        curl->curl_multi_wakeup(multi);
        worker.join();
        curl->curl_multi_cleanup(multi);
    }
}

void DownloaderCurl::Engine::add(std::unique_ptr<Transfer> transfer) {
    if (!multi) {
        // Goes through the mailbox like other failures, so the creator hears of it at a later
        // dispatch and not inside this call.
        postTransferError(*transfer, CURLE_FAILED_INIT);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        incoming.push_back(std::move(transfer));
    }
    // If the worker isn't polling at this moment, its next poll returns at once, so the new
    // transfer doesn't wait out the full second.
    curl->curl_multi_wakeup(multi);
}

// Each round takes in new transfers, fills free slots, lets libcurl move data (which runs the
// onHeader, onBody and onTick callbacks on this thread) and then settles finished transfers.
void DownloaderCurl::Engine::run() {
    for (;;) {
        takeIncoming();
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping) {
                break;
            }
        }
        admitWaiting();
        int stillRunning = 0;
        curl->curl_multi_perform(multi, &stillRunning);
        collectFinished();
        // A transfer that just ended may have freed a slot. Going round again starts the next one
        // now instead of after a poll.
        if (!waiting.empty() && running.size() < maxRunning) {
            continue;
        }
        curl->curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    abandonAll();
}

void DownloaderCurl::Engine::takeIncoming() {
    std::lock_guard<std::mutex> lock(mutex);
    while (!incoming.empty()) {
        waiting.push_back(std::move(incoming.front()));
        incoming.pop_front();
    }
}

// Starts transfers in arrival order. One that fails in start() never enters `running`, so the loop
// goes straight on to the next.
void DownloaderCurl::Engine::admitWaiting() {
    while (!waiting.empty() && running.size() < maxRunning) {
        std::unique_ptr<Transfer> transfer = std::move(waiting.front());
        waiting.pop_front();
        start(std::move(transfer));
    }
}

void DownloaderCurl::Engine::start(std::unique_ptr<Transfer> transfer) {
    transfer->curl = curl;
    transfer->easy = curl->curl_easy_init();
    if (!transfer->easy) {
        postTransferError(*transfer, CURLE_OUT_OF_MEMORY);
        return;
    }
    if (transfer->isFileTask()) {
        // The size is read when the transfer starts, not when it is queued, so it includes what
        // earlier transfers left there. No partial file, or an empty one, gives 0 and a request
        // without a range.
        transfer->resumeFrom = std::max<int64_t>(PartialFile::sizeOf(transfer->partialPath), 0);
    }
    configure(*transfer);
    // Copied before the move below, which leaves `transfer` empty. The Transfer itself stays where
    // it is, so the pointers configure() gave to libcurl remain valid.
    CURL* easy = transfer->easy;
    running.emplace(easy, std::move(transfer));
    curl->curl_multi_add_handle(multi, easy);
}

// Used for a first start and again by restartFresh on the same easy handle. Options persist on a
// handle, so whatever differs between the two, such as the range, must be set each time.
void DownloaderCurl::Engine::configure(Transfer& transfer) {
    CURL* easy = transfer.easy;
    curl->curl_easy_setopt(easy, CURLOPT_URL, transfer.url.c_str());
    curl->curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl->curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl->curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which doesn't suit a program with several
    // threads.
    curl->curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // An idle timeout, not a total one: a large pack on a slow line must still finish.
    // libcurl's own low-speed check averages over several seconds, so onTick keeps the time.
    curl->curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, idleSeconds);
    // libcurl calls the progress function only when this is 0; without it the idle timeout would
    // never fire.
    curl->curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl->curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Engine::onTick);
    curl->curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    transfer.lastCount = 0;
    // The idle clock starts here, so time spent queued doesn't count against the transfer.
    transfer.lastActivity = std::chrono::steady_clock::now();
    curl->curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
    curl->curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Engine::onHeader);
    curl->curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl->curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Engine::onBody);
    curl->curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl->curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    // With 100 bytes on disk this asks for "100-", everything from offset 100 on. With none, the
    // null clears a range left by the previous attempt. libcurl copies the string, so the local
    // may go.
    std::string range = transfer.resumeFrom > 0 ? std::to_string(transfer.resumeFrom) + "-" : "";
    curl->curl_easy_setopt(easy, CURLOPT_RANGE, range.empty() ? nullptr : range.c_str());
}

// The partial file does not fit what the server has (it ignored the range, answered another
// one, or the file is longer than the resource): start over from nothing.
void DownloaderCurl::Engine::restartFresh(Transfer& transfer) {
    // libcurl restarts a finished handle only after it is removed and added again. The connection
    // and the place in `running` are kept, so the restart needs no free slot.
    curl->curl_multi_remove_handle(multi, transfer.easy);
    transfer.file.close();
    PartialFile::remove(transfer.partialPath);
    transfer.resumeFrom = 0;
    transfer.rangeStart = -1;
    transfer.bodyOffset = 0;
    transfer.bodyStarted = false;
    transfer.discardBody = false;
    transfer.restartFresh = false;
    transfer.idleTimedOut = false;
    transfer.errorText[0] = '\0';
    {
        // An earlier progress event may still be waiting in the mailbox and read these on the main
        // thread.
        std::lock_guard<std::mutex> lock(transfer.progress->mutex);
        transfer.progress->total = 0;
        transfer.progress->expected = -1;
    }
    configure(transfer);
    curl->curl_multi_add_handle(multi, transfer.easy);
}

void DownloaderCurl::Engine::collectFinished() {
    int left = 0;
    while (CURLMsg* message = curl->curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        auto found = running.find(message->easy_handle);
        if (found == running.end()) {
            continue;
        }
        // The result is passed by value because finish() removes the handle from the multi handle,
        // after which `message` is no longer valid.
        finish(*found->second, message->data.result);
    }
}

void DownloaderCurl::Engine::finish(Transfer& transfer, CURLcode result) {
    long status = responseStatus(transfer);
    // 416 means the partial file doesn't fit the resource. Without a requested range there is
    // nothing to discard, so a 416 then ends as an ordinary status error.
    bool rangeRefused = result == CURLE_OK && status == 416 && transfer.resumeFrom > 0;
    // Comes before the result is looked at: beginBody asks for a restart by failing the write,
    // which libcurl reports as an error that must not reach the task.
    if (transfer.restartFresh || rangeRefused) {
        restartFresh(transfer);
        return;
    }
    if (transfer.isFileTask()) {
        finishFileTask(transfer, result, status);
    } else {
        finishDataTask(transfer, result, status);
    }
    // Kept in a local because erasing the entry destroys `transfer`. The handle is removed first,
    // since the Transfer's destructor cleans it up.
    CURL* easy = transfer.easy;
    curl->curl_multi_remove_handle(multi, easy);
    running.erase(easy);
}

void DownloaderCurl::Engine::finishFileTask(Transfer& transfer, CURLcode result, long status) {
    // A failed write also makes libcurl report an error, so the file is checked first to give the
    // system's own error number. The partial file is closed but not removed.
    if (transfer.file.errorCode() != 0) {
        transfer.file.close();
        postFileError(transfer);
    } else if (result != CURLE_OK) {
        transfer.file.close();
        // An idle timeout reaches here as a callback abort, so it is translated to libcurl's
        // timeout code.
        postTransferError(transfer, transfer.idleTimedOut ? CURLE_OPERATION_TIMEDOUT : result);
    } else if (status > 399) {
        postStatusError(transfer, status);
    } else if (!transfer.bodyStarted && !beginBody(transfer)) {
        postFileError(transfer);
    } else if (!transfer.file.commitTo(transfer.destination)) {
        postFileError(transfer);
    } else {
        // Reached only after commitTo succeeded, so onFileDownloaded finds the file at its
        // destination. An empty body may never have called onBody; the beginBody check above then
        // opens the file here.
        postFinish(transfer, code(DownloadError::none), 0, std::string());
    }
}

void DownloaderCurl::Engine::finishDataTask(Transfer& transfer, CURLcode result, long status) {
    if (result != CURLE_OK) {
        postTransferError(transfer, transfer.idleTimedOut ? CURLE_OPERATION_TIMEDOUT : result);
    } else if (status > 399) {
        // The body was discarded as it arrived, so only the status is reported.
        postStatusError(transfer, status);
    } else {
        postFinish(transfer, code(DownloadError::none), 0, std::string(),
                   std::move(transfer.body));
    }
}

// The partial bodies stay on disk for the next download to the same place.
void DownloaderCurl::Engine::abandonAll() {
    // Runs on the worker as it stops. No results are posted, and the handles leave the multi
    // handle before the Transfers that own them are destroyed.
    for (auto& [easy, transfer] : running) {
        curl->curl_multi_remove_handle(multi, easy);
        transfer->file.close();
    }
    running.clear();
    waiting.clear();
    std::lock_guard<std::mutex> lock(mutex);
    incoming.clear();
}

size_t DownloaderCurl::Engine::onHeader(char* line, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    size_t length = size * count;
    // Each response (redirects included) starts with its status line.
    if (length >= 5 && std::strncmp(line, "HTTP/", 5) == 0) {
        // Forgets the range of an earlier response, so a Content-Range on a redirect can't be
        // taken for the final one's.
        transfer.rangeStart = -1;
    } else if (int64_t start = parseRangeStart(line, length); start >= 0) {
        transfer.rangeStart = start;
    }
    // Any other count would make libcurl abort the transfer.
    return length;
}

size_t DownloaderCurl::Engine::onBody(char* bytes, size_t size, size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    size_t length = size * count;
    void* engine = nullptr;
    transfer.curl->curl_easy_getinfo(transfer.easy, CURLINFO_PRIVATE, &engine);
    auto& self = *static_cast<Engine*>(engine);
    // The first chunk decides where the body goes. On false, the write error ends the transfer and
    // finish() sorts out whether it is a restart or a failure.
    if (!transfer.bodyStarted && !self.beginBody(transfer)) {
        return CURL_WRITEFUNC_ERROR;
    }
    if (transfer.discardBody) {
        // Claims the bytes as handled so that the response ends normally and finish() sees its
        // status instead of a write error.
        return length;
    }
    if (transfer.isFileTask()) {
        if (!transfer.file.write(bytes, length)) {
            return CURL_WRITEFUNC_ERROR;
        }
    } else {
        transfer.body.insert(transfer.body.end(), bytes, bytes + length);
    }
    self.noteProgress(transfer, static_cast<int64_t>(length));
    return length;
}

// Any change in the byte count restarts the clock. With a limit of 60, a transfer that moves one
// byte every 59 seconds goes on, while one that stands still for 60 is ended.
int DownloaderCurl::Engine::onTick(void* context, curl_off_t, curl_off_t downloadNow, curl_off_t,
                                   curl_off_t uploadNow) {
    auto& transfer = *static_cast<Transfer*>(context);
    void* engine = nullptr;
    transfer.curl->curl_easy_getinfo(transfer.easy, CURLINFO_PRIVATE, &engine);
    long limit = static_cast<Engine*>(engine)->idleSeconds;
    auto now = std::chrono::steady_clock::now();
    curl_off_t count = downloadNow + uploadNow;
    if (count != transfer.lastCount) {
        transfer.lastCount = count;
        transfer.lastActivity = now;
        return 0;
    }
    if (now - transfer.lastActivity < std::chrono::seconds(limit)) {
        return 0;
    }
    transfer.idleTimedOut = true;
    std::snprintf(transfer.errorText, sizeof(transfer.errorText),
                  "No data received for %ld seconds", limit);
    // A nonzero return makes libcurl abort the transfer; idleTimedOut tells finish() why.
    return 1;
}

// Decides, once the final response's headers are in, where its body goes.
bool DownloaderCurl::Engine::beginBody(Transfer& transfer) {
    transfer.bodyStarted = true;
    long status = responseStatus(transfer);
    if (status > 399) {
        // An error page is never taken for the file, nor for a data task's body.
        transfer.discardBody = true;
        return true;
    }
    bool partial = status == 206;
    // Appending is right only if the server starts exactly where the partial file ends. With 100
    // bytes on disk, a 206 starting at 100 resumes and one starting at 50 asks for a restart.
    bool resumes = transfer.resumeFrom > 0 && partial && transfer.rangeStart == transfer.resumeFrom;
    if (partial && !resumes) {
        transfer.restartFresh = true;
        return false;
    }
    // A 200 answer to a ranged request carries the whole file, so it is taken from offset 0
    // without a new request.
    transfer.bodyOffset = resumes ? transfer.resumeFrom : 0;
    curl_off_t length = -1;
    transfer.curl->curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    {
        std::lock_guard<std::mutex> lock(transfer.progress->mutex);
        transfer.progress->total = transfer.bodyOffset;
        // The announced length covers only this response. Resuming at 100 with 100 bytes to come
        // gives a total of 100 and an expected size of 200.
        transfer.progress->expected = length >= 0 ? transfer.bodyOffset + length : -1;
    }
    return !transfer.isFileTask() || transfer.file.open(transfer.partialPath, resumes);
}

// Many small chunks share one event. If three of 10 bytes arrive before the main thread
// dispatches, the first posts and the event reports 30.
void DownloaderCurl::Engine::noteProgress(Transfer& transfer, int64_t length) {
    Progress& progress = *transfer.progress;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(progress.mutex);
        progress.unreported += length;
        progress.total += length;
        // Without a known length there is nothing meaningful to report.
        post = progress.expected >= 0 && !progress.posted;
        progress.posted = progress.posted || post;
    }
    if (post) {
        // Posted after the lock is released, so the progress mutex isn't held while the mailbox is
        // used.
        postProgress(transfer);
    }
}

void DownloaderCurl::Engine::postProgress(const Transfer& transfer) {
    // Captures shared pointers and not the Transfer, which may be destroyed on the worker before
    // the event runs.
    DownloaderMailbox::post([link = link, task = transfer.task, progress = transfer.progress] {
        int64_t received = 0;
        int64_t total = 0;
        int64_t expected = 0;
        {
            std::lock_guard<std::mutex> lock(progress->mutex);
            received = progress->unreported;
            total = progress->total;
            expected = progress->expected;
            progress->unreported = 0;
            // Cleared under the same lock that drains the bytes, so a chunk arriving afterwards
            // posts a new event and isn't lost.
            progress->posted = false;
        }
        if (!link->owner || received == 0) {
            return;
        }
        // A copy: the handler may destroy the backend that holds it.
        if (auto handler = link->owner->progressHandler) {
            IDownloaderImpl::TransferDataToBuffer noTransfer;
            handler(*task, received, total, expected, noTransfer);
        }
    });
}

void DownloaderCurl::Engine::postFinish(const Transfer& transfer, int errorCode, int internalCode,
                                        std::string message, std::vector<unsigned char> body) {
    // Mutable because the handler gets the body by non-const reference and may move it out instead
    // of copying it.
    DownloaderMailbox::post([link = link, task = transfer.task, errorCode, internalCode,
                             message = std::move(message), body = std::move(body)]() mutable {
        if (!link->owner) {
            return;
        }
        if (auto handler = link->owner->finishHandler) {
            handler(*task, errorCode, internalCode, message, body);
        }
    });
}

void DownloaderCurl::Engine::postTransferError(const Transfer& transfer, CURLcode result) {
    // Prefers the text written for this transfer, then libcurl's general text for the code, then
    // the reason the library couldn't be acquired.
    std::string text = transfer.errorText[0] ? transfer.errorText
                       : curl                    ? curl->curl_easy_strerror(result)
                                                 : "Downloader: " + curlFailure;
    postFinish(transfer, code(DownloadError::transferFailed), static_cast<int>(result),
               std::move(text));
}

void DownloaderCurl::Engine::postStatusError(const Transfer& transfer, long status) {
    // The internal code is 0 because libcurl itself succeeded; the status is given in the message.
    postFinish(transfer, code(DownloadError::transferFailed), 0,
               StringUtils::format("Downloader: Failed to download %s with status code (%d)",
                                   transfer.url.c_str(), static_cast<int>(status)));
}

void DownloaderCurl::Engine::postFileError(const Transfer& transfer) {
    postFinish(transfer, code(DownloadError::fileCopyFailed), transfer.file.errorCode(),
               transfer.file.errorMessage());
}

DownloaderCurl::DownloaderCurl(const DownloaderHints& hints)
    : _engine(std::make_unique<Engine>(this, hints)) {}

DownloaderCurl::~DownloaderCurl() {
    _engine.reset();
}

std::unique_ptr<IDownloadTask>
DownloaderCurl::createPlatformTask(const std::shared_ptr<const DownloadTask>& task) {
    auto transfer = std::make_unique<Transfer>();
    transfer->task = task;
    transfer->url = task->url;
    if (!task->savePath.empty()) {
        // Resolved here, on the caller's thread, so the worker never asks FileUtils for the
        // writable folder. Without a save path the destination stays empty, which is what makes it
        // a data task.
        transfer->destination = destinationFor(task->savePath);
        transfer->partialPath = transfer->destination + _engine->suffix;
    }
    // The worker may start at once, so the Transfer must be complete before this call and can't be
    // used after it.
    _engine->add(std::move(transfer));
    return std::make_unique<TransferHandle>();
}

} // namespace engine::network
