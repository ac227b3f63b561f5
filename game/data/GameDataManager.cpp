/*
 * Keeps the player's progress in JSON files: a local file that names the active slot, and a signed
 * file for each slot. Loading reads the local file first, then the slot it names, and marks the
 * document when its signature does not match; saving signs and writes the document held in memory.
 * loadSlotSave has to run before save has any effect. Metadata is held apart from slotSave and
 * must be read from it after a load and written back before a save. Cloud copies wait by slot
 * until they are adopted or discarded.
 */
#include "game/data/GameDataManager.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/AtomicFileWriter.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "game/app/DamagedFileCopy.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LaunchOptions.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/SettingsStore.h"
#include "game/data/JsonFile.h"
#include "game/data/JsonIntegers.h"
#include "game/data/SaveKeys.h"

// The digest's own three calls: the EVP interface would load and configure OpenSSL's providers
// on its first use, 2 MB of pages kept for the whole run for one hash.
#define OPENSSL_API_COMPAT 10101
#include <openssl/sha.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>

namespace {

GameDataManager* instance = nullptr;

const std::string localFileName = "local_save.json";
const std::string slotFilePrefix = "slot";
const std::string slotFileSuffix = "_save.json";
// Slots run from 0 to 2, giving slot0_save.json to slot2_save.json; validSlot guards the indexing
// of cloudSaves with the same count.
constexpr int slotCount = 3;

const std::string builtInSignatureSalt = "e264f369f5ff8994272874d2e58a2878";
constexpr char signatureNonceAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int signatureNonceLength = 6;

const std::string saltSettingKey = "saveSignatureSalt";

bool isSaltForm(const std::string& salt)
{
    return salt.size() == 32 &&
           std::all_of(salt.begin(), salt.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The salt is a secret of the build: whatever the setting holds is never printed.
std::string signatureSalt()
{
    const std::string salt = SettingsStore::getInstance().getString(saltSettingKey, builtInSignatureSalt);
    if (isSaltForm(salt))
        return salt;
    static std::mutex mutex;
    static std::string refused;
    std::lock_guard<std::mutex> lock(mutex);
    // The setting is read again for every signature, so the last refused value is remembered and
    // reported once instead of at each save. The lock covers that shared string.
    if (salt != refused) {
        refused = salt;
        engine::printLog("The setting \"%s\" is not 32 lower-case hexadecimal digits; save files are signed with "
                         "the built-in salt",
                         saltSettingKey.c_str());
    }
    return builtInSignatureSalt;
}

// Drawn from the process's generator, which a launch seed makes repeatable.
std::string signatureNonce()
{
    std::string nonce;
    // The 62 is the alphabet's length without its closing null, 10 digits and twice 26 letters;
    // change them together.
    for (int i = 0; i < signatureNonceLength; ++i)
        nonce += signatureNonceAlphabet[std::rand() % 62];
    return nonce;
}

std::string writablePath()
{
    return engine::FileUtils::getInstance()->getWritablePath();
}

bool validSlot(int slot)
{
    return slot >= 0 && slot < slotCount;
}

std::string contentOf(const std::string& path)
{
    return engine::FileUtils::getInstance()->getStringFromFile(path);
}

// A save file that does not parse is about to be replaced by whatever the game makes of it;
// its bytes go beside it first, once, so the player's data can still be recovered by hand.
void keepUnreadableCopy(const std::string& path)
{
    const std::string copy = DamagedFileCopy::keep(path, contentOf(path));
    if (copy.empty())
        engine::printLog("Save file %s cannot be read, and keeping a copy of it failed: %s", path.c_str(),
                         std::strerror(errno));
    else
        engine::printLog("Save file %s cannot be read; its bytes are kept in %s", path.c_str(), copy.c_str());
}

// What loadJsonFromWritablePath gives, together with how the read went.
nlohmann::json readSaveFile(const std::string& fileName, JsonFileState& state)
{
    const std::string path = writablePath() + fileName;
    nlohmann::json document = loadJsonFile(path, state);
    // Returns with the state still Missing, because loadActiveSlotFile must tell a new slot from a
    // damaged one.
    if (state == JsonFileState::Missing)
        return document;
    if (state == JsonFileState::Unparsable || !document.is_object())
        keepUnreadableCopy(path);
    // Callers look members up by key, so they always get an object once a file exists. A file
    // holding [1, 2] parses, yet it is copied aside, reported as Unparsable and read as {}.
    if (!document.is_object()) {
        state = JsonFileState::Unparsable;
        engine::printLog("Save file %s does not hold a JSON object; it reads as an empty one", path.c_str());
        document = nlohmann::json::object();
    }
    return document;
}

std::string hexDigest(const unsigned char* digest, unsigned int length)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xaf becomes "af".
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 0x0f];
    }
    return text;
}

} // namespace

GameDataManager* GameDataManager::getInstance()
{
    if (!instance)
        instance = new GameDataManager();
    return instance;
}

void GameDataManager::destroyInstance()
{
    delete instance;
    // Cleared so that the next getInstance builds a new manager instead of returning the deleted
    // one.
    instance = nullptr;
}

GameDataManager::GameDataManager()
    : developerMode(LaunchOptions::current().developer)
    , steadyClock([] { return std::chrono::steady_clock::now(); })
{
    // Read in the body because members are initialised in the order of their declaration, and here
    // steadyClock is sure to be set.
    sessionStart = steadyClock();
    // The skin a player picks belongs to the slot; the layout code that holds it knows no slots.
    LayoutMetrics::setSkinSaver([](const std::string& skinId, bool changed) {
        // Looked up on each call instead of captured, so the saver does not hold a pointer to an
        // instance that destroyInstance has deleted.
        GameDataManager* data = getInstance();
        // Indexing a null JSON value by key would turn it into an object, making a slot document
        // out of nothing but a skin.
        if (!data->slotSave.is_object())
            return;
        data->slotSave[SaveKeys::selectedSkin] = skinId;
        if (changed)
            data->metadata.setSaveDate(IOSUtilities::getUtcTimestamp());
    });
}

// --- files ---

void GameDataManager::loadLocalSave()
{
    removeAbandonedTemporaries();
    localSave = loadJsonFromWritablePath(localFileName);
    int slot = jsonMemberInt(localSave, SaveKeys::saveSlot, 0);
    // Only activeSlot is corrected: a file naming slot 7 gives slot 0, while localSave keeps the 7
    // until switchSaveSlot overwrites it.
    if (!validSlot(slot)) {
        engine::printLog("%s names save slot %d, which does not exist; slot 0 is used", localFileName.c_str(), slot);
        slot = 0;
    }
    activeSlot = slot;
}

void GameDataManager::saveLocalSave()
{
    writeJsonFile(localFileName, localSave, false);
}

void GameDataManager::loadSlotSave()
{
    loadLocalSave();
    loadActiveSlotFile();
    // Metadata is read before the observers run, so they already see the values of the slot just
    // loaded.
    metadata.read(slotSave);
    notifySlotReplaced();
    const auto language = slotSave.find(SaveKeys::language);
    if (language != slotSave.end() && language->is_string() && !language->get<std::string>().empty() &&
        observers.languageLoaded)
        observers.languageLoaded(language->get<std::string>());
    savingEnabled = true;
}

void GameDataManager::save()
{
    // Until loadSlotSave has set the flag, slotSave may not hold the file's contents, and writing
    // it would replace the player's progress.
    if (!savingEnabled)
        return;
    saveLocalSave();
    writeJsonFile(getCurrentSlotFileName(), slotSave, true);
}

void GameDataManager::createNewSave(int slot)
{
    const std::string name = getSlotFileName(slot);
    // Only what the metadata reads from the old file is carried over; the rest of the slot starts
    // empty. The metadata member now describes this slot, but slotSave and activeSlot are left as
    // they were.
    metadata.read(loadJsonFromWritablePath(name));
    metadata.setSaveDate(IOSUtilities::getUtcTimestamp());
    nlohmann::json document = nlohmann::json::object();
    metadata.write(document);
    document[SaveKeys::saveVersion] = 1;
    notifySlotReplaced();
    // Signing changes the document in place, so the observer below receives it with its hash and
    // saveID.
    writeJsonFile(name, document, true);
    if (observers.freshSlotWritten)
        observers.freshSlotWritten(document, name);
}

std::string GameDataManager::getSlotFileName(int slot)
{
    return slotFilePrefix + std::to_string(slot) + slotFileSuffix;
}

std::string GameDataManager::getCurrentSlotFileName() const
{
    return getSlotFileName(activeSlot);
}

nlohmann::json GameDataManager::loadJsonFromWritablePath(const std::string& fileName)
{
    JsonFileState state;
    return readSaveFile(fileName, state);
}

nlohmann::json GameDataManager::loadJsonFromWritablePath(const std::string& fileName, JsonFileState& state)
{
    return readSaveFile(fileName, state);
}

bool GameDataManager::writeJsonFile(const std::string& fileName, nlohmann::json& document, bool sign)
{
    const std::string path = writablePath() + fileName;
    if (sign && !signDocument(document, fileName)) {
        engine::printLog("Save file %s was not written: its document is not an object", path.c_str());
        return false;
    }
    // The signature covers the serialised document and not the bytes of the file, so the added
    // newline does not affect it.
    const std::string text = serialise(document) + "\n";
    if (engine::AtomicFileWriter::write(path, text.data(), text.size()))
        return true;
    engine::printLog("Could not write save file %s (%s); the file on disk is unchanged", path.c_str(),
                     std::strerror(errno));
    return false;
}

bool GameDataManager::signDocument(nlohmann::json& document, const std::string& fileName)
{
    // Null is accepted because the first assignment by key turns it into an object.
    if (!document.is_object() && !document.is_null())
        return false;
    // The order matters. The hash, made from a new random text at each save, goes in first so that
    // the signature covers it. The old saveID must be gone before the text is taken, because
    // verifyAndMark also removes it before computing.
    document[SaveKeys::hash] = computeSignature(signatureNonce(), "");
    document.erase(SaveKeys::saveID);
    document[SaveKeys::saveID] = computeSignature(serialise(document), fileName);
    return true;
}

std::string GameDataManager::computeSignature(const std::string& text, const std::string& prefix)
{
    // Signing and checking share this order of prefix, text and salt; changing it makes every
    // existing save fail its check. The prefix is the file name, so a slot's file does not verify
    // under another slot's name.
    const std::string bytes = prefix + text + signatureSalt();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_CTX context;
    if (SHA256_Init(&context) != 1 || SHA256_Update(&context, bytes.data(), bytes.size()) != 1 ||
        SHA256_Final(digest, &context) != 1)
        return "";
    return hexDigest(digest, SHA256_DIGEST_LENGTH);
}

// The layout is part of what is signed, so another indent or escaping rule would invalidate
// existing saves. The JSON library keeps object keys sorted, so the order of members in a file
// makes no difference.
std::string GameDataManager::serialise(const nlohmann::json& document)
{
    // Replacing broken UTF-8 keeps a document that code built from odd input writable; what is
    // parsed back serialises to the same text, so the signature still holds.
    return document.dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Returns true when the signature does not match and the document has been marked, which tells the
// caller that it changed. The saveID is removed in either case; signDocument puts a new one in at
// the next write.
bool GameDataManager::verifyAndMark(nlohmann::json& document, const std::string& fileName)
{
    std::string stored;
    const auto saveID = document.find(SaveKeys::saveID);
    if (saveID != document.end()) {
        if (saveID->is_string())
            stored = saveID->get<std::string>();
        document.erase(saveID);
    }
    if (stored == computeSignature(serialise(document), fileName))
        return false;
    // The mark outlasts the check: once the document is signed again it verifies on the next load,
    // but isAuthentic stays false.
    document[SaveKeys::isAuthentic] = false;
    const auto run = document.find(SaveKeys::classicRun);
    // Indexing by key throws on an array, a number or a string, so a run of such a type is left
    // alone; a null run becomes an object holding only the invalid flag.
    if (run != document.end() && (run->is_object() || run->is_null())) {
        nlohmann::json invalidated = *run;
        invalidated[SaveKeys::isValid] = false;
        document[SaveKeys::classicRun] = std::move(invalidated);
    }
    return true;
}

void GameDataManager::loadActiveSlotFile()
{
    const std::string name = getCurrentSlotFileName();
    JsonFileState state;
    slotSave = readSaveFile(name, state);
    // A slot that has no file yet is a fresh one, not a forged one; its first save signs it.
    if (state != JsonFileState::Missing && verifyAndMark(slotSave, name))
        writeJsonFile(name, slotSave, true);
}

void GameDataManager::removeAbandonedTemporaries()
{
    // loadLocalSave can run more than once, but the folder is swept only on its first call for
    // this instance.
    if (temporariesSwept)
        return;
    temporariesSwept = true;
    const std::string folder = writablePath();
    engine::AtomicFileWriter::removeAbandonedTemporaries(folder + localFileName);
    for (int slot = 0; slot < slotCount; ++slot)
        engine::AtomicFileWriter::removeAbandonedTemporaries(folder + getSlotFileName(slot));
}

void GameDataManager::notifySlotReplaced()
{
    if (observers.slotReplaced)
        observers.slotReplaced();
}

// --- slots and metadata ---

bool GameDataManager::isSaveNewer(const nlohmann::json& a, const nlohmann::json& b)
{
    // A null document is never newer, and any other beats null. Otherwise matches decide and
    // saveChanges only breaks a tie: 12 matches with 3 changes beat 10 matches with 50. Equal
    // counters are not newer, so callers keep what they have.
    if (a.is_null())
        return false;
    if (b.is_null())
        return true;
    const int matches = SaveMetadata::compareCounters(jsonMemberInt64(a, SaveKeys::lifetimeMatches),
                                                      jsonMemberInt64(b, SaveKeys::lifetimeMatches));
    if (matches != 0)
        return matches > 0;
    return SaveMetadata::compareCounters(jsonMemberInt64(a, SaveKeys::saveChanges),
                                         jsonMemberInt64(b, SaveKeys::saveChanges)) > 0;
}

void GameDataManager::writeSaveMetadata()
{
    // save() does not do this, so changed metadata reaches the file only if this is called first.
    metadata.write(slotSave);
}

void GameDataManager::switchSaveSlot(unsigned slot)
{
    // The parameter is unsigned, so a negative number passed by a caller arrives as a huge one and
    // is refused here too.
    if (slot >= static_cast<unsigned>(slotCount))
        return;
    const std::string current = getCurrentSlotFileName();
    // The old slot is written only when memory is ahead of its file, so a newer file on disk is
    // not overwritten.
    if (isSaveNewer(slotSave, loadJsonFromWritablePath(current)))
        writeJsonFile(current, slotSave, true);
    // slotSave still holds the old slot while these observers run; the event at the end is sent
    // after the new slot is loaded.
    notifySlotReplaced();
    metadata = SaveMetadata();
    activeSlot = static_cast<std::int32_t>(slot);
    // Stored before the reload, so the next launch opens the new slot.
    localSave[SaveKeys::saveSlot] = activeSlot;
    saveLocalSave();
    reloadSlotSave();
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(SaveKeys::onSwitchSaveSlot);
}

void GameDataManager::reloadSlotSave()
{
    loadActiveSlotFile();
    metadata.read(slotSave);
}

void GameDataManager::reloadIfDiskNewer()
{
    // With equal counters the document in memory stays, along with any change that raised neither
    // counter.
    if (!isSaveNewer(loadJsonFromWritablePath(getCurrentSlotFileName()), slotSave))
        return;
    notifySlotReplaced();
    metadata = SaveMetadata();
    reloadSlotSave();
}

// --- pending cloud copies ---

void GameDataManager::setCloudSave(int slot, const nlohmann::json& document)
{
    if (validSlot(slot))
        cloudSaves[slot] = document;
}

bool GameDataManager::hasCloudSave(int slot) const
{
    return validSlot(slot) && !cloudSaves[slot].is_null();
}

nlohmann::json* GameDataManager::getCloudSave(int slot)
{
    // Points at the stored copy itself, so a write through it changes what adoptCloudSave will
    // take.
    return validSlot(slot) ? &cloudSaves[slot] : nullptr;
}

nlohmann::json GameDataManager::getVerifiedCloudSave(int slot) const
{
    if (!hasCloudSave(slot))
        return nullptr;
    // Checking strips the saveID and may add marks, so it works on a copy and the pending document
    // can be checked again.
    nlohmann::json copy = cloudSaves[slot];
    if (copy.is_object())
        verifyAndMark(copy, getSlotFileName(slot));
    return copy;
}

bool GameDataManager::adoptCloudSave(int slot)
{
    // The result says whether a copy was waiting, not whether it was taken: an older copy is
    // dropped and still gives true.
    if (!hasCloudSave(slot))
        return false;
    if (isSaveNewer(cloudSaves[slot], slotSave)) {
        // Marked in memory only; the next save writes it signed.
        slotSave = getVerifiedCloudSave(slot);
        // The rest of the class indexes slotSave by key, so anything but an object is replaced by
        // an empty one.
        if (!slotSave.is_object())
            slotSave = nlohmann::json::object();
        metadata.read(slotSave);
        notifySlotReplaced();
    }
    cloudSaves[slot] = nullptr;
    return true;
}

void GameDataManager::discardCloudSave(int slot)
{
    if (validSlot(slot))
        cloudSaves[slot] = nullptr;
}

// --- session clock ---

void GameDataManager::addSessionTime()
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(steadyClock() - sessionStart).count();
    // Only whole seconds count: 90.7 seconds add 90. sessionStart does not move here, so a second
    // call without resetSessionClock between them adds the same span again.
    const double seconds = std::trunc(static_cast<float>(elapsed) / 1e9);
    const double total = static_cast<double>(playSeconds) + seconds;
    // The sum is clamped while still a double, because converting one outside the 32-bit range to
    // an integer is undefined.
    playSeconds = static_cast<std::int32_t>(std::clamp(total, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                       static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

void GameDataManager::resetSessionClock()
{
    sessionStart = steadyClock();
}

void GameDataManager::setSteadyClock(SteadyClock clock)
{
    // sessionStart still holds a reading of the previous clock, so resetSessionClock should follow
    // before time is added.
    steadyClock = std::move(clock);
}

void GameDataManager::printSlotSave() const
{
    const std::string text = serialise(slotSave) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void GameDataManager::setSlotObservers(SlotObservers newObservers)
{
    // Replaces the whole set; an observer left empty is skipped, since each call tests it first.
    observers = std::move(newObservers);
}

void GameDataManager::incrementDebugGoldLevel()
{
    // Stops at the largest value, as signed overflow is undefined; the decrement stops at 0.
    if (debugGoldLevel < std::numeric_limits<std::int32_t>::max())
        ++debugGoldLevel;
}

void GameDataManager::decrementDebugGoldLevel()
{
    if (debugGoldLevel > 0)
        --debugGoldLevel;
}
