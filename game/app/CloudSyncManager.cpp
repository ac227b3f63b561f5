/*
 * Keeps the three slot files and their copies in a cloud record store in step. Fetched bytes pass
 * through fetchDocument and documentFromBytes, which turn anything unusable into a null document;
 * isSaveNewer then decides whether the cloud copy is taken in or the local one is signed and
 * uploaded. Results arrive through callbacks, possibly before the starting call has returned.
 * connectApplication hooks the manager into the application's launch, push, fetch and closing
 * steps, and syncMutex guards the listeners and the loaded file names.
 */
#include "game/app/CloudSyncManager.h"

#include "engine/base/StringUtils.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/platform/Log.h"
#include "game/app/AppController.h"
#include "game/app/AppDelegate.h"
#include "game/app/FaultInjectingCloudStore.h"
#include "game/app/LaunchOptions.h"
#include "game/app/SqliteCloudRecordStore.h"
#include "game/app/iCloudManagerObjC.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr int slotCount = 3;

// The manager whose store the application's change notices are taken from, if any.
const CloudSyncManager* notificationSource = nullptr;

// Reverses getSlotFileName by trying slots 0 to 2; a name that belongs to none of them gives -1.
int slotOfFileName(const std::string& fileName)
{
    for (int slot = 0; slot < slotCount; ++slot)
        if (GameDataManager::getSlotFileName(slot) == fileName)
            return slot;
    return -1;
}

std::unique_ptr<CloudRecordStore> makeStore()
{
    const std::string& chosen = LaunchOptions::current().cloudStorePath;
    std::unique_ptr<CloudRecordStore> store =
        std::make_unique<SqliteCloudRecordStore>(chosen.empty() ? SqliteCloudRecordStore::defaultPath() : chosen);
    // Unset and empty both mean no fault injection, and the plain store is returned. Otherwise the
    // wrapper takes ownership of it, and is still returned when its configuration is rejected.
    const char* faults = std::getenv(FaultInjectingCloudStore::environmentVariable);
    if (faults == nullptr || faults[0] == '\0')
        return store;
    auto injecting = std::make_unique<FaultInjectingCloudStore>(std::move(store));
    const std::string problem = injecting->configure(faults);
    if (!problem.empty())
        engine::printLog("%s: %s; no cloud faults are injected", FaultInjectingCloudStore::environmentVariable,
                         problem.c_str());
    return injecting;
}

} // namespace

CloudSyncManager& CloudSyncManager::instance()
{
    // Built on the first call, so the store path and the fault setting are read once and later
    // changes to them have no effect.
    static CloudSyncManager manager(makeStore());
    return manager;
}

CloudSyncManager::CloudSyncManager(std::unique_ptr<CloudRecordStore> store)
    : iCloudManager(std::make_unique<iCloudManagerObjC>(std::move(store)))
{
}

CloudSyncManager::~CloudSyncManager()
{
    // The registrar reaches into this manager's store: the next launch must not call it.
    if (notificationSource == this) {
        AppController::setNotificationRegistrar(nullptr);
        notificationSource = nullptr;
    }
    if (_directorResetListener != nullptr)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_directorResetListener);
}

void CloudSyncManager::stopWithTheDirector()
{
    // Repeated launches share one listener. The reset handler clears the pointer, so the next
    // launch can register again and the destructor does not remove a listener the director has
    // already dropped.
    if (_directorResetListener != nullptr)
        return;
    _directorResetListener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        engine::Director::EVENT_DIRECTOR_RESET, [this](engine::EventCustom*) {
            // The director drops its listeners right after this.
            _directorResetListener = nullptr;
            iCloudManager->stop();
        });
}

void CloudSyncManager::initialize(InitializationCallback callback)
{
    iCloudManager->initializeWithCompletionHandler(std::move(callback));
}

bool CloudSyncManager::hasSuccessfullyInitialized() const
{
    return iCloudManager->hasSuccessfullyInitialized();
}

bool CloudSyncManager::hasFailedToInitialize() const
{
    return iCloudManager->hasFailedToInitialize();
}

bool CloudSyncManager::isInitializing() const
{
    return iCloudManager->isInitializing();
}

void CloudSyncManager::synchronize()
{
    iCloudManager->synchronize();
}

void CloudSyncManager::loadSaveFilesFromCloud(void* owner, FetchDone done)
{
    if (owner != nullptr) {
        // Released before the fetches start: one may complete at once, on this thread.
        std::lock_guard<std::mutex> lock(syncMutex);
        listeners.insert(owner);
    }
    for (int slot = 0; slot < slotCount; ++slot) {
        const std::string fileName = GameDataManager::getSlotFileName(slot);
        // The lambda copies the name, owner and callback because the fetch may finish after this
        // function has returned.
        fetchDocument(fileName, [this, fileName, owner, done](const nlohmann::json& cloud) {
            settleSlotFetch(fileName, owner, done, cloud);
        });
    }
}

void CloudSyncManager::settleSlotFetch(const std::string& fileName, void* owner, const FetchDone& done,
                                       const nlohmann::json& cloud)
{
    // Held to the end, including while done runs: done must not call removeListener,
    // getLoadedFiles or an owned loadSaveFilesFromCloud on this manager, since the mutex is not
    // recursive.
    std::lock_guard<std::mutex> lock(syncMutex);
    GameDataManager* data = GameDataManager::getInstance();
    if (GameDataManager::isSaveNewer(cloud, GameDataManager::loadJsonFromWritablePath(fileName))) {
        data->setCloudSave(slotOfFileName(fileName), cloud);
        // The store is a file anyone can edit: a copy whose signature fails reaches the slot
        // file marked, as an edited slot file would load.
        nlohmann::json verified = cloud;
        GameDataManager::verifyAndMark(verified, fileName);
        GameDataManager::writeJsonFile(fileName, verified, true);
    }
    // done runs once for each slot file, so up to three times per load, and tells whether a usable
    // copy arrived, not whether it replaced the slot file. With a null owner it is never called.
    if (owner != nullptr && listeners.count(owner) != 0 && done)
        done(!cloud.is_null());
    // A name is listed once its fetch has settled, even when no copy was found, and repeated loads
    // do not list it twice.
    if (std::find(loadedFiles.begin(), loadedFiles.end(), fileName) == loadedFiles.end())
        loadedFiles.push_back(fileName);
}

// Once this returns, fetches still under way no longer call the owner's callback, unless the owner
// starts another load; their results are still written to the slot files.
void CloudSyncManager::removeListener(void* owner)
{
    std::lock_guard<std::mutex> lock(syncMutex);
    listeners.erase(owner);
}

void CloudSyncManager::loadFile(const std::string& fileName, DocumentFunction function)
{
    fetchDocument(fileName, [function = std::move(function)](const nlohmann::json& document) {
        if (function)
            function(document);
    });
}

void CloudSyncManager::saveToCloudAsync(const nlohmann::json& document, const std::string& fileName)
{
    if (document.is_null())
        return;
    // Counted before the fetch because that may complete at once. Each path through checkUpload
    // lowers the count exactly once, which the closing step relies on.
    ++_uploadsInFlight;
    // Shared so that the lambda stays copyable and checkUpload can still sign the document in
    // place; the caller's document is left alone.
    auto copy = std::make_shared<nlohmann::json>(document);
    fetchDocument(fileName,
                  [this, copy, fileName](const nlohmann::json& cloud) { checkUpload(*copy, fileName, cloud); });
}

void CloudSyncManager::checkUpload(nlohmann::json& copy, const std::string& fileName, const nlohmann::json& cloud)
{
    if (GameDataManager::isSaveNewer(copy, cloud)) {
        // Signed as the slot file of that name, so the copy is checked wherever it is taken in.
        if (GameDataManager::signDocument(copy, fileName)) {
            // The upload stays counted until the save completes, and a failed save lowers the
            // count too. With two uploads started the count is 2, and it reaches 0 only after both
            // have settled. The return skips the decrement below, which serves the paths that send
            // nothing: signing failed, the cloud copy is newer, or neither is newer.
            iCloudManager->saveDataToiCloudWithData(bytesFromDocument(copy), fileName,
                                                    [this](iCloudManagerObjC::Error) { --_uploadsInFlight; });
            return;
        }
    } else if (GameDataManager::isSaveNewer(cloud, copy)) {
        GameDataManager::getInstance()->setCloudSave(slotOfFileName(fileName), cloud);
    }
    --_uploadsInFlight;
}

void CloudSyncManager::fetchDocument(const std::string& fileName, DocumentFunction function)
{
    iCloudManager->loadFileFromiCloud(fileName,
                                      [function = std::move(function)](const std::optional<std::string>& bytes) {
                                          function(documentFromBytes(bytes));
                                      });
}

std::vector<std::string> CloudSyncManager::getLoadedFiles() const
{
    std::lock_guard<std::mutex> lock(syncMutex);
    return loadedFiles;
}

void CloudSyncManager::saveDataUpdated()
{
    const GameDataManager* data = GameDataManager::getInstance();
    const std::string fileName = data->getCurrentSlotFileName();
    const int slot = data->activeSlot;
    // The name and slot are taken now, so the answer is matched against the slot that was active
    // when the fetch began.
    loadFile(fileName, [fileName, slot](const nlohmann::json& cloud) {
        GameDataManager* current = GameDataManager::getInstance();
        // The player switched slots while the copy was on its way.
        if (current->getCurrentSlotFileName() != fileName)
            return;
        const nlohmann::json copy = current->slotSave;
        if (GameDataManager::isSaveNewer(cloud, copy))
            current->setCloudSave(slot, cloud);
    });
}

void CloudSyncManager::connectApplication(AppDelegate& application)
{
    // The steps and observers can outlive this manager, so they hold a weak reference and do
    // nothing once it has expired.
    const std::weak_ptr<CloudSyncManager*> self = _self;
    // Starts from the steps already set, so those not replaced below are kept.
    AppDelegate::LifecycleSteps steps = application.getLifecycleSteps();
    steps.startCloud = [self] {
        if (const auto manager = self.lock()) {
            (*manager)->stopWithTheDirector();
            (*manager)->initialize({});
            (*manager)->synchronize();
        }
    };
    steps.pushToCloud = [self] {
        const GameDataManager* data = GameDataManager::getInstance();
        // Before a slot is loaded the document in memory is nobody's save.
        if (const auto manager = self.lock(); manager && data->savingEnabled)
            (*manager)->saveToCloudAsync(data->slotSave, data->getCurrentSlotFileName());
    };
    steps.fetchCloudCopy = [self] {
        if (const auto manager = self.lock())
            (*manager)->saveDataUpdated();
    };
    // Closing waits without frames, so the completions that carry the upload on run here.
    steps.isCloudPushDone = [self] {
        // With the manager gone nothing can be waited for, so the push counts as done and closing
        // is not held up.
        const auto manager = self.lock();
        if (!manager)
            return true;
        (*manager)->iCloudManager->runCompletions();
        return !(*manager)->hasUploadInFlight();
    };
    application.setLifecycleSteps(std::move(steps));

    // Unlike the steps, this captures the manager directly, so the destructor has to clear it.
    // notificationSource records who registered last: if a second manager connects, destroying the
    // first leaves the second's registrar in place.
    AppController::setNotificationRegistrar(
        [this](std::function<void()> onChange) { return iCloudManager->watchForChanges(std::move(onChange)); });
    notificationSource = this;

    GameDataManager* data = GameDataManager::getInstance();
    GameDataManager::SlotObservers observers = data->getSlotObservers();
    observers.freshSlotWritten = [self](const nlohmann::json& document, const std::string& fileName) {
        if (const auto manager = self.lock())
            (*manager)->saveToCloudAsync(document, fileName);
    };
    data->setSlotObservers(std::move(observers));
}

nlohmann::json CloudSyncManager::documentFromBytes(const std::optional<std::string>& bytes)
{
    // Only the validity of the UTF-8 matters here; the decoded text is thrown away. Depth is
    // checked on the raw bytes, before a document exists, because writing one out again recurses
    // for each level.
    std::u32string ignored;
    if (!bytes || !engine::StringUtils::utf8ToUtf32(*bytes, ignored) || jsonNestsTooDeeply(*bytes))
        return nullptr;
    // With exceptions turned off, malformed text gives a discarded value, which the check below
    // turns into null.
    nlohmann::json document = nlohmann::json::parse(*bytes, nullptr, false);
    // Only an object can be a save; anything else is no copy at all, as a failed fetch is.
    if (document.is_discarded() || !document.is_object())
        return nullptr;
    return document;
}

std::string CloudSyncManager::bytesFromDocument(const nlohmann::json& document)
{
    // Written compactly, without indentation. Invalid UTF-8 inside a string becomes the
    // replacement character, where the default handler would throw.
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
