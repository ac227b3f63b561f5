/*
 * Checks how save files are signed, verified, written and recovered. A slot document is
 * serialised, signed together with its file name, and stored with the signature under "saveID";
 * loading repeats the calculation and marks a document that does not match. The tests either let
 * the manager save or place files by hand, then restart the manager so that the next load has to
 * come from disk. A load must come before the first save, because a manager that has not loaded
 * writes nothing.
 */
#include "game/data/GameDataManager.h"
#include "game/data/JsonFile.h"
#include "tests/game/data/GameDataFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using nlohmann::json;

namespace {

// The "yyyy-MM-dd'T'HH:mm:ss'Z'" form.
bool isUtcTimestamp(const std::string& text)
{
    // Each 'd' stands for one digit and every other character must match exactly. Only the form is
    // checked, so month 99 would pass.
    const std::string pattern = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast matters because std::isdigit has undefined behaviour for a negative char, which
        // a non-ASCII byte can be.
        if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i])
            return false;
    }
    return true;
}

// Adds a sample document with a valid run, so a test can see whether loading leaves "isValid"
// alone or turns it off.
class SaveFileTest : public tilvan::test::GameDataFixture {
protected:
    // A slot document with a run, saved by the game into slot 0.
    void saveSampleSlot()
    {
        // Loading comes first for two reasons: save writes nothing before a load, and a load would
        // replace the document assigned below. The file written belongs to the slot chosen at that
        // moment, which is how saveIntoSlot1 reuses this.
        manager->loadSlotSave();
        manager->slotSave = {{"classicRun", {{"score", 120}, {"isValid", true}}}, {"lifetimeMatches", 1}, {"language", "de"}};
        manager->save();
    }
};

TEST_F(SaveFileTest, SignaturesMatchKnownDigests)
{
    // The digests below hold for this salt only, so it is set before anything is signed.
    useSalt("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(GameDataManager::computeSignature("abc", ""),
              "951da5cdad6551234d1dbbde840aa172432a0ca0dd375f54146c1f5b2e63e65b");

    // "saveID" is left out here because the signature covers the document without it. It is added
    // further down, once the signature is known.
    json document = {{"hash", GameDataManager::computeSignature("Ab3xYz", "")}, {"lifetimeMatches", 3},
                     {"saveChanges", 2}, {"saveDate", "2024-03-05T14:07:09Z"}, {"saveVersion", 1}};
    const std::string text = GameDataManager::serialise(document);
    EXPECT_EQ(GameDataManager::computeSignature(text, "slot1_save.json"),
              "856845ffa9f563f82eb2e171b78943154cf0c8235f550687cf1d033cd3dbb73c");
    // The same text under another file name gives another signature, which ties a file to its
    // slot.
    EXPECT_EQ(GameDataManager::computeSignature(text, "slot0_save.json"),
              "5cd16103ab34922b5a209b1095f3500df2a1272fa62254bef3782ca13d6f04f9");

    // A file signed that way by hand loads as authentic in slot 1.
    document["saveID"] = "856845ffa9f563f82eb2e171b78943154cf0c8235f550687cf1d033cd3dbb73c";
    writeText("slot1_save.json", document.dump(4) + "\n");
    chooseSlot(1);
    manager->loadSlotSave();
    EXPECT_FALSE(isMarked(manager->slotSave));
    EXPECT_EQ(manager->metadata.lifetimeMatches, 3);

    // A salt of another form is refused without being shown, and the built-in one signs.
    SettingsStore::getInstance().removeKey("saveSignatureSalt");
    // With the setting removed, the built-in salt is used; this signature is the reference for the
    // refused salts below.
    const std::string builtIn = GameDataManager::computeSignature("abc", "");
    EXPECT_NE(builtIn, "951da5cdad6551234d1dbbde840aa172432a0ca0dd375f54146c1f5b2e63e65b");
    // The first has upper-case letters and the second only 31 digits. Each is signed with twice,
    // yet the message may appear once, so the output must hold a single newline.
    for (const char* refused : {"0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcde"}) {
        useSalt(refused);
        testing::internal::CaptureStdout();
        EXPECT_EQ(GameDataManager::computeSignature("abc", ""), builtIn);
        EXPECT_EQ(GameDataManager::computeSignature("abc", ""), builtIn);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("\"saveSignatureSalt\" is not 32 lower-case hexadecimal digits"), std::string::npos);
        EXPECT_EQ(out.find(refused), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

// Runs each way of producing a slot file through a load, then loads the result again. The
// signature follows the parsed values and not the bytes, so reordering members is accepted, while
// turning 1 into 1.0 changes the serialised text and is not.
TEST_F(SaveFileTest, LoadingVerifiesTheSlotFile)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;  // leaves the file to load in slot 1
        bool marked;
        bool rewritten;
    };
    std::string saved;
    const auto saveIntoSlot1 = [&] {
        chooseSlot(1);
        saveSampleSlot();
        saved = contentOf("slot1_save.json");
    };
    const Case cases[] = {
        {"written by save", saveIntoSlot1, false, false},
        {"whitespace and member order changed",
         [&] {
             // Moves "saveID" to the front and drops the indentation. substr(1) removes the
             // opening brace of the dumped document, since the new text already supplies one.
             saveIntoSlot1();
             json document = json::parse(saved);
             const std::string id = document["saveID"];
             document.erase("saveID");
             writeText("slot1_save.json", "{\"saveID\":\"" + id + "\",\n" + document.dump().substr(1));
         },
         false, false},
        {"1 changed to 1.0",
         [&] {
             saveIntoSlot1();
             std::string edited = saved;
             // The searched text is 20 characters long, including the space after the colon, so
             // exactly that stretch is replaced.
             edited.replace(edited.find("\"lifetimeMatches\": 1"), 20, "\"lifetimeMatches\": 1.0");
             writeText("slot1_save.json", edited);
         },
         true, true},
        {"slot 0 file copied to slot 1",
         [&] {
             // The fresh manager is on slot 0, so the signature is made for slot0_save.json. The
             // copy then fails under the name slot1_save.json although its content is untouched.
             saveSampleSlot();
             restart();
             chooseSlot(1);
             writeText("slot1_save.json", contentOf("slot0_save.json"));
         },
         true, true},
        {"empty object", [&] {
             chooseSlot(1);
             writeText("slot1_save.json", "{}");
         }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with an empty folder and a new manager, so no file or loaded document
        // carries over from the case before.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        restart();
        c.prepare();
        const std::string before = contentOf("slot1_save.json");

        restart()->loadSlotSave();
        json loaded = manager->slotSave;
        EXPECT_EQ(isMarked(loaded), c.marked);
        EXPECT_EQ(contentOf("slot1_save.json") != before, c.rewritten);
        // The sample run was saved with "isValid" true, so false here comes from the failed check.
        // The empty object has no run to look at.
        if (c.marked && loaded.contains("classicRun")) {
            EXPECT_EQ(loaded["classicRun"]["isValid"], false);
        }
        if (!c.marked) {
            // After a load the document in memory has no "saveID", so it is removed before
            // comparing. A save puts the new one back into memory.
            json expected = json::parse(before);
            expected.erase("saveID");
            EXPECT_EQ(loaded, expected);
        }

        // The re-signed file verifies and keeps its marks.
        const std::string after = contentOf("slot1_save.json");
        // A second load must leave the bytes alone. It also shows that the marks are part of the
        // stored document, since the new signature alone would make the file look genuine.
        restart()->loadSlotSave();
        EXPECT_EQ(contentOf("slot1_save.json"), after);
        EXPECT_EQ(isMarked(manager->slotSave), c.marked);
    }
}

TEST_F(SaveFileTest, AMissingSlotFileIsAFreshSlot)
{
    // No file at all is a normal start and leaves no mark, unlike a file holding "{}", which has
    // no signature and is marked.
    manager->loadSlotSave();
    EXPECT_EQ(manager->slotSave, json::object());
    EXPECT_FALSE(exists("slot0_save.json"));

    manager->save();
    restart()->loadSlotSave();
    EXPECT_FALSE(isMarked(manager->slotSave));
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"local_save.json", "slot0_save.json"}));
}

// Covers switching slots, reloading a newer file and taking a cloud copy. Each route has to run
// the same check as a plain load.
TEST_F(SaveFileTest, EveryPathThatReplacesTheSlotDocumentVerifiesIt)
{
    const auto forge = [&](int slot) {
        // The text has no "saveID", so it cannot verify.
        writeText(GameDataManager::getSlotFileName(slot), R"({"lifetimeMatches": 50, "classicRun": {"score": 9}})");
    };
    manager->loadSlotSave();

    forge(2);
    manager->switchSaveSlot(2);
    EXPECT_TRUE(isMarked(manager->slotSave));
    EXPECT_EQ(manager->slotSave["classicRun"]["isValid"], false);

    // Emptying the document removes the marks of the previous step and makes the file, at 50
    // matches, the newer one; otherwise nothing would be reloaded.
    manager->slotSave = json::object();
    forge(2);
    manager->reloadIfDiskNewer();
    EXPECT_TRUE(isMarked(manager->slotSave));
    EXPECT_EQ(manager->metadata.lifetimeMatches, 50);

    manager->slotSave = json::object();
    // This document is properly signed, but for slot 0. Handed over as the copy for slot 2, it
    // must be marked, yet its counter of 7 is still taken.
    writeSlot(0, {{"lifetimeMatches", 7}});
    manager->setCloudSave(2, documentOf("slot0_save.json"));
    EXPECT_TRUE(manager->adoptCloudSave(2));
    EXPECT_TRUE(isMarked(manager->slotSave));
    EXPECT_EQ(manager->metadata.lifetimeMatches, 7);

    // A genuine copy of slot 2 arrives unmarked.
    manager->slotSave = json::object();
    writeSlot(2, {{"lifetimeMatches", 8}});
    manager->setCloudSave(2, documentOf("slot2_save.json"));
    manager->adoptCloudSave(2);
    EXPECT_FALSE(isMarked(manager->slotSave));
}

TEST_F(SaveFileTest, LoadJsonFileReadsWhatTheParserCould)
{
    struct Case {
        const char* name;
        const char* content;  // null: no file
        json expected;
        bool errorLine;
    };
    // A missing file and a plain null give an empty object silently. A file that is cut short
    // keeps the members read so far and reports an error, and text after a complete value is
    // ignored.
    const Case cases[] = {
        {"missing", nullptr, json::object(), false},
        {"null", "null", json::object(), false},
        {"empty", "", json::object(), true},
        {"cut short", "{\"a\":1", {{"a", 1}}, true},
        {"trailing text", "{\"a\":1} x", {{"a", 1}}, false},
        {"an array", "[1,2]", json::array({1, 2}), false},
        {"nested too deeply", nullptr, json::object(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = pathOf("file.json");
        std::filesystem::remove(path);
        if (c.content)
            writeText("file.json", c.content);
        // The table has no content for this case because the text is built here: 100000 opening
        // brackets.
        if (std::string(c.name) == "nested too deeply")
            writeText("file.json", std::string(100000, '['));
        testing::internal::CaptureStdout();
        const json loaded = loadJsonFile(path);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, c.expected);
        // rfind with position 0 matches only at the start, so this compares "the output begins
        // with the error text" with the expected flag.
        EXPECT_EQ(out.rfind("Error loading json from file: ", 0) == 0, c.errorLine) << out;
    }
}

TEST_F(SaveFileTest, AnUnreadableSaveFileIsCopiedAsideOnce)
{
    // Although cut short, this still yields the slot number 1, so the damaged slot file below is
    // the one loaded. That one is valid JSON, but an array is no slot document.
    writeText("local_save.json", "{\"saveSlot\":1");
    writeText("slot1_save.json", "[\"not\", \"a\", \"slot\"]");
    testing::internal::CaptureStdout();
    manager->loadSlotSave();
    // The second load meets damage that was already copied and must not add further copies.
    manager->loadSlotSave();
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(manager->activeSlot, 1);
    EXPECT_TRUE(isMarked(manager->slotSave));
    std::vector<std::string> copies;
    for (const std::string& name : fileNames()) {
        if (name.find(".unreadable-") != std::string::npos)
            copies.push_back(name);
    }
    // The copy of local_save.json is expected first and that of the slot file second.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(contentOf(copies[0]), "{\"saveSlot\":1");
    EXPECT_EQ(contentOf(copies[1]), "[\"not\", \"a\", \"slot\"]");
    const std::string side = "local_save.json.unreadable-";
    EXPECT_EQ(copies[0].rfind(side, 0), 0u);
    EXPECT_TRUE(isUtcTimestamp(copies[0].substr(side.size())));
    EXPECT_NE(out.find(copies[1]), std::string::npos) << out;

    // A different damage is kept as well.
    writeText("slot1_save.json", "{");
    manager->reloadSlotSave();
    // Two save files, the two earlier copies and one copy of the new damage make five.
    EXPECT_EQ(fileNames().size(), 5u);
}

TEST_F(SaveFileTest, SignedTextSurvivesParsingAndSerialisingAgain)
{
    // These values are easily altered by a round trip: non-ASCII text, floats widened to double,
    // and both ends of the 64-bit range. The smallest value is written as a subtraction because
    // 9223372036854775808 does not fit a long long literal.
    json document = {{"username", "Zo\u00eb \u65e5\u672c"},
                     {"classic", {{"highestRankProgress", 0.1f}, {"highScore", 12}}},
                     {"timeSeconds", 1.0e-7f},
                     {"big", -9223372036854775807LL - 1},
                     {"huge", 18446744073709551615ULL}};
    writeSlot(0, document);
    const std::string text = contentOf("slot0_save.json");
    EXPECT_NE(text.find("Zo\u00eb \u65e5\u672c"), std::string::npos);
    // If parsing and serialising changed a single character, a genuine file would fail its own
    // signature. The file differs from the serialised text only by the final newline.
    EXPECT_EQ(GameDataManager::serialise(json::parse(text)) + "\n", text);

    manager->loadSlotSave();
    EXPECT_FALSE(isMarked(manager->slotSave));
    EXPECT_EQ(contentOf("slot0_save.json"), text);
}

TEST_F(SaveFileTest, SavingWritesOnlyAfterLoadingAndSignsAfresh)
{
    manager->slotSave = {{"lifetimeMatches", 4}};
    manager->save();
    EXPECT_TRUE(fileNames().empty());

    manager->loadSlotSave();
    manager->slotSave = {{"lifetimeMatches", 4}};
    manager->save();
    const json first = documentOf("slot0_save.json");
    // Nothing changed between the two saves, yet "hash" differs, and with it the signature that
    // covers it.
    manager->save();
    const json second = documentOf("slot0_save.json");
    EXPECT_NE(first["hash"], second["hash"]);
    EXPECT_NE(first["saveID"], second["saveID"]);
    // The signature written is the one kept in memory.
    EXPECT_EQ(manager->slotSave["saveID"], second["saveID"]);
    EXPECT_EQ(documentOf("local_save.json"), json::object());
}

TEST_F(SaveFileTest, ANewSaveRanksAboveTheFileItReplaces)
{
    int replaced = 0;
    std::vector<std::pair<json, std::string>> pushed;
    manager->setSlotObservers({[&] { ++replaced; }, nullptr,
                               [&](const json& document, const std::string& name) { pushed.emplace_back(document, name); }});
    // The counters 7 and 3 are the ones the new save must outrank, and the run is there to show
    // that it is dropped.
    writeSlot(1, {{"lifetimeMatches", 7}, {"saveChanges", 3}, {"classicRun", {{"score", 5}}}});
    const json old = documentOf("slot1_save.json");
    manager->slotSave = {{"inMemory", true}};

    manager->createNewSave(1);

    const json fresh = documentOf("slot1_save.json");
    std::vector<std::string> keys;
    for (const auto& [key, value] : fresh.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"hash", "lifetimeMatches", "saveChanges", "saveDate", "saveID", "saveVersion"}));
    EXPECT_EQ(fresh["lifetimeMatches"], 7);
    // The matches stay at 7 and the changes go from 3 to 4. That tie, decided by the changes, is
    // what makes the new save newer than the old one.
    EXPECT_EQ(fresh["saveChanges"], 4);
    EXPECT_TRUE(isUtcTimestamp(fresh["saveDate"]));
    EXPECT_EQ(fresh["saveVersion"], 1);
    EXPECT_TRUE(GameDataManager::isSaveNewer(fresh, old));
    // Creating a save works on the file and leaves the document in memory as it was, though the
    // observer is still told once.
    EXPECT_EQ(manager->slotSave, (json{{"inMemory", true}}));
    EXPECT_EQ(replaced, 1);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].first, fresh);
    EXPECT_EQ(pushed[0].second, "slot1_save.json");
}

TEST_F(SaveFileTest, AFailedWriteKeepsTheOldFile)
{
    writeSlot(0, {{"lifetimeMatches", 1}});
    const std::string old = contentOf("slot0_save.json");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Exceeding the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write return an error instead. The limit is set in a child process
        // so that the test program itself stays unrestricted.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // 4096 characters cannot fit into the 64 bytes allowed. The exit status is 0 when the
        // write reported failure, and _exit leaves without running the test program's own cleanup
        // in the child.
        json large = {{"payload", std::string(4096, 'x')}};
        ::_exit(GameDataManager::writeJsonFile("slot0_save.json", large, true) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as a success";
    EXPECT_EQ(contentOf("slot0_save.json"), old);
    // The failed attempt must not leave a temporary file beside the old one.
    EXPECT_EQ(fileNames(), std::vector<std::string>{"slot0_save.json"});

    // A folder that does not exist cannot be written either.
    utils->setWritablePath(temp / "missing/");
    json document = json::object();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(GameDataManager::writeJsonFile("local_save.json", document, false));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not write save file"), std::string::npos);
}

TEST_F(SaveFileTest, SlotFileNames)
{
    EXPECT_EQ(GameDataManager::getSlotFileName(2), "slot2_save.json");
    chooseSlot(2);
    manager->loadLocalSave();
    EXPECT_EQ(manager->getCurrentSlotFileName(), "slot2_save.json");

    // A slot number from the file that names no slot falls back to slot 0.
    chooseSlot(7);
    manager->loadLocalSave();
    EXPECT_EQ(manager->activeSlot, 0);
}

} // namespace
