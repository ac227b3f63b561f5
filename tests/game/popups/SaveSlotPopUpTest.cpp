// The save-slot carousel on a folder of slot files: what each card shows, which slot becomes
// active and what the files hold after each action, and the two questions before a delete.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/DrawNode.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/RichText.h"
#include "engine/core/Scheduler.h"
#include "game/app/AudioManager.h"
#include "game/app/CloudSyncManager.h"
#include "game/app/FaultInjectingCloudStore.h"
#include "game/app/SqliteCloudRecordStore.h"
#include "game/app/iCloudManagerObjC.h"
#include "game/data/Rank.h"
#include "game/data/SaveKeys.h"
#include "game/popups/ABPopUp.h"
#include "game/popups/SaveSlotPopUp.h"
#include "game/popups/SaveSlotSelectPopUp.h"
#include "game/visual/RectangleSprite.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"
#include "tests/support/HangGuard.h"

namespace tilvan::test {
namespace {

// Runs the carousel and its cards against real slot files in a temporary folder. Restart and
// delete notifications become log lines, and cloud fetches go to a local store that can be told to
// fail.
class SaveSlotPopUpTest : public TempoCardFixture {
protected:
    void SetUp() override
    {
        TempoCardFixture::SetUp();
        if (::testing::Test::IsSkipped())
            return;
        // The slash at the end matters, because the helpers append file names directly to this
        // string.
        folder = dataDir.str() + "/";
        engine::FileUtils::getInstance()->setWritablePath(folder);
        // A real restart would tear down the running test, so the hook only records that one was
        // asked for.
        SaveSlotSelectPopUp::setRestart([this] { log.push_back("restart"); });
        // The slot fetches go to a store of the test's own, never the player's.
        auto injecting = std::make_unique<FaultInjectingCloudStore>(
            std::make_unique<SqliteCloudRecordStore>(dataDir / "cloud.sqlite"));
        // The raw pointer is taken before the move, after which the unique_ptr is empty. It stays
        // valid as long as the sync manager that now owns the store.
        faults = injecting.get();
        cloud = std::make_unique<CloudSyncManager>(std::move(injecting));
        SaveSlotSelectPopUp::setCloudSync(cloud.get());
        deleteListener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            SaveKeys::onDeleteSaveSlot, [this](engine::EventCustom*) { log.push_back("deleted"); });
    }

    void TearDown() override
    {
        // Still null when SetUp was skipped.
        if (deleteListener != nullptr)
            engine::Director::getInstance()->getEventDispatcher()->removeEventListener(deleteListener);
        // These hooks are static and outlive the test. They are cleared before the sync manager is
        // destroyed, so that neither keeps a pointer to something gone.
        SaveSlotSelectPopUp::setRestart(nullptr);
        SaveSlotSelectPopUp::setCloudSync(nullptr);
        cloud.reset();
        TempoCardFixture::TearDown();
    }

    // A document that counts as in use, which depends on tutorialComplete being true. The run has
    // cleared one of three levels and two of the four clears on the way to the next special,
    // figures the progress bar test relies on.
    static nlohmann::json slotInUse(const std::string& skin, int bestTempo)
    {
        return {{"tutorialComplete", true},
                {"selectedSkin", skin},
                {"saveDate", "2026-03-01T10:20:30Z"},
                {"tempo", {{"highScore", bestTempo}}},
                {"classic", {{"highScore", 800}}},
                {"classicRun", {{"score", 120}, {"levelsToClear", 3}, {"levelsCleared", 1},
                                {"clearCounter", 2}, {"clearsToNextSpecial", 4}, {"rank", 0}}}};
    }

    // Goes through the game's own writer, so the file has the form the game expects. Broken
    // content needs writeRaw instead.
    void writeSlot(int slot, nlohmann::json document)
    {
        ASSERT_TRUE(GameDataManager::writeJsonFile(GameDataManager::getSlotFileName(slot), document, true));
    }
    void writeRaw(int slot, const std::string& bytes)
    {
        // The stream is a temporary, so it is flushed and closed at the end of the statement,
        // before anything reads the file.
        std::ofstream(folder + GameDataManager::getSlotFileName(slot), std::ios::binary) << bytes;
    }
    std::string bytesOf(int slot) const
    {
        // A missing file reads as an empty string, just like an empty one, so a test that cares
        // about the difference asks the file system.
        std::ifstream in(folder + GameDataManager::getSlotFileName(slot), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    nlohmann::json slotFile(int slot) const { return GameDataManager::loadJsonFromWritablePath(GameDataManager::getSlotFileName(slot)); }

    // Slot 0 in use, slot 1 in use and active, slot 2 never played.
    void threeSlots(int active = 1)
    {
        // An earlier case in the same test may have put a file here.
        std::filesystem::remove(folder + GameDataManager::getSlotFileName(2));
        writeSlot(0, slotInUse("tilvan3", 11));
        writeSlot(1, slotInUse("tilvan1", 22));
        std::ofstream(folder + "local_save.json") << nlohmann::json{{"saveSlot", active}}.dump();
        // The singleton is rebuilt so that it reads the files just written. The fixture's data
        // pointer has to be fetched again, as the old one points to the destroyed instance.
        GameDataManager::destroyInstance();
        data = GameDataManager::getInstance();
        data->loadSlotSave();
    }

    // A card on its own, outside any carousel or pop-up stack. Each callback logs its action and
    // the slot number, such as "new 2".
    SaveSlotPopUp* card(int slot)
    {
        auto* made = new SaveSlotPopUp();
        made->init(slot, [this](int s) { log.push_back("load " + std::to_string(s)); },
                   [this](int s) { log.push_back("delete " + std::to_string(s)); },
                   [this](int s) { log.push_back("new " + std::to_string(s)); });
        made->autorelease();
        return made;
    }

    // The second lets the carousel slide in. The result is null if something else is on top, which
    // the callers assert against.
    SaveSlotSelectPopUp* openCarousel()
    {
        manager->pushSaveSlotSelect();
        seconds(1.0f);
        return dynamic_cast<SaveSlotSelectPopUp*>(manager->getTopPopUp());
    }

    // Frames of the stack and of the carousel, which the scheduler would update.
    void settle(HorizontalSelectPopUp* carousel)
    {
        // Runs at least 30 rounds, so a slide that has not started yet is not mistaken for a
        // finished one, then goes on until the slide timer is done. The limit of 600 rounds, about
        // ten seconds at 16667 microseconds each, ends the loop if the slide never finishes.
        for (int i = 0; i < 30 || (i < 600 && !carousel->getSlideTimer().isDone()); ++i) {
            now += std::chrono::microseconds(16667);
            manager->update(kFrame);
            carousel->update(kFrame);
        }
    }

    static std::string labelOf(RoundedButton* button) { return button->getLabel()->getString(); }
    static std::string text(const std::string& key) { return LocManager::getInstance()->getText(key); }

    // Calls the button directly instead of sending touches, so it also works for a card that was
    // never pushed. The release point is the button's centre in world space, which counts as a
    // release on the button.
    void press(RoundedButton* button)
    {
        const engine::Vec2 centre = button->localToWorld(engine::Vec2(button->getContentSize().width / 2.0f,
                                                                      button->getContentSize().height / 2.0f));
        button->press(false);
        button->release(false, centre);
    }

    TempDir dataDir;
    std::string folder;
    engine::EventListenerCustom* deleteListener = nullptr;
    // Borrowed from the store that cloud owns; not to be deleted here.
    FaultInjectingCloudStore* faults = nullptr;
    std::unique_ptr<CloudSyncManager> cloud;
};

// A slot in use can be loaded and deleted, the active one only deleted, and an unplayed one only
// started. A null note in a case means the slot is in use, so its card has a rank title instead of
// the invitation to create a save.
TEST_F(SaveSlotPopUpTest, CardsOfThreeSlotsOfferWhatEachSlotAllows)
{
    threeSlots();
    struct Case {
        int slot;
        std::vector<std::string> buttons;
        bool marker;
        const char* note;
    };
    const Case cases[] = {
        {0, {text("menu_load"), text("button_delete")}, false, nullptr},
        {1, {text("button_delete")}, true, nullptr},
        {2, {text("menu_newSave")}, false, "createNew"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        SaveSlotPopUp* made = card(c.slot);
        std::vector<std::string> labels;
        for (RoundedButton* button : made->getButtons())
            labels.push_back(labelOf(button));
        EXPECT_EQ(labels, c.buttons);
        EXPECT_EQ(made->getChildByName("activeLabel") != nullptr, c.marker);
        EXPECT_EQ(made->getChildByName("activeRules") != nullptr, c.marker);
        EXPECT_EQ(made->getChildByName("createNew") != nullptr, c.note != nullptr);
        EXPECT_EQ(made->getChildByName("rankTitle") != nullptr, c.note == nullptr);
        std::string heading = text("menu_slotPrefixX");
        // Slots count from 0 but the heading counts from 1, so slot 0 reads as 1. A text without
        // the [x] mark would make replace throw.
        heading.replace(heading.find("[x]"), 3, std::to_string(c.slot + 1));
        EXPECT_EQ(child<engine::Label>(made, "heading")->getString(), heading);
        EXPECT_EQ(made->getTitleLabel()->getString(), text("menu_selectSave"));
    }
    // The card of slot 0 wears slot 0's skin, whatever the active slot's is.
    EXPECT_EQ(card(0)->getSkinType(), SkinType::tilvan3);

    // The marker's two rules stop a margin short of the label on either side.
    SaveSlotPopUp* active = card(1);
    auto* marker = child<engine::Label>(active, "activeLabel");
    ASSERT_NE(marker, nullptr);
    EXPECT_NEAR(marker->getPositionX(), active->getContentSize().width / 2.0f, 0.01f);
}

// Only a readable object whose tutorialComplete is the boolean true is in use. A file is damaged
// when it has content that is not a JSON object; a missing file, an empty one and an empty object
// are merely unused. The cut-off case says the tutorial is complete and still does not count as in
// use.
TEST_F(SaveSlotPopUpTest, SlotsNotInUseAndDamagedFilesOfferANewSaveAndStayWhole)
{
    threeSlots();
    struct Case {
        const char* name;
        const char* bytes;  // null: no file
        bool damaged;
    };
    const Case cases[] = {
        {"tutorial not complete", R"({"tutorialComplete":false,"selectedSkin":"tilvan3"})", false},
        {"tutorial flag not a bool", R"({"tutorialComplete":"yes"})", false},
        {"missing", nullptr, false},
        {"empty file", "", false},
        {"empty object", "{}", false},
        {"unparsable", R"({"tutorialComplete":true,"classicRun":{)", true},
        {"not an object", "[1,2,3]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder + GameDataManager::getSlotFileName(2));
        if (c.bytes != nullptr)
            writeRaw(2, c.bytes);
        SaveSlotPopUp* made = card(2);
        EXPECT_FALSE(made->getSummary().inUse);
        EXPECT_EQ(made->isDamaged(), c.damaged);
        // The default skin is shown even in the first case, whose file names tilvan3, because a
        // slot not in use lends its card nothing.
        EXPECT_EQ(made->getSkinType(), SkinType::tilvan1);
        ASSERT_EQ(made->getButtons().size(), 1u);
        EXPECT_EQ(labelOf(made->getButtons()[0]), text("menu_newSave"));
        EXPECT_EQ(made->getChildByName("damaged") != nullptr, c.damaged);
        // Reading a summary never writes the slot file.
        if (c.bytes != nullptr)
            EXPECT_EQ(bytesOf(2), c.bytes);
        else
            EXPECT_FALSE(std::filesystem::exists(folder + GameDataManager::getSlotFileName(2)));
        log.clear();
        press(made->getButtons()[0]);
        // A damaged slot offers the same way forward as an unused one.
        EXPECT_EQ(takeLines("new"), (Lines{"new 2"}));
    }
}

// Starts on slot 2 so that the very first step has to wrap.
TEST_F(SaveSlotPopUpTest, CarouselOpensOnTheActiveSlotAndWrapsToTheFirst)
{
    threeSlots(2);
    SaveSlotSelectPopUp* carousel = openCarousel();
    ASSERT_NE(carousel, nullptr);
    EXPECT_EQ(carousel->getPipCount(), 3);
    EXPECT_EQ(dynamic_cast<SaveSlotPopUp*>(carousel->getCurrentPage())->getSlot(), 2);
    // The page list starts at the current page, so with slot 2 active it reads 2, 0, 1.
    EXPECT_EQ(dynamic_cast<SaveSlotPopUp*>(carousel->getPages()[1])->getSlot(), 0);
    EXPECT_EQ(carousel->getPageColor(carousel->getPages()[1]), getSkinTileColor(SkinType::tilvan3, TileType::circle));
    EXPECT_EQ(carousel->getPageColor(nullptr), engine::Color3B::BLACK);
    // The controller's right key and a leftward swipe each show the next slot, wrapping.
    const std::function<void()> steps[] = {
        [this] { padKey(static_cast<int>(engine::Controller::Key::DPAD_RIGHT)); },
        [this] {
            // Ten moves of 3 percent of the playable width, 50 milliseconds apart, make a drag of
            // 30 percent to the left in half a second.
            const float playable = LayoutMetrics::getInstance()->getPlayableSize().width;
            finger(Code::BEGAN, kWidth / 2.0f, kHeight / 2.0f);
            for (int i = 1; i <= 10; ++i) {
                now += std::chrono::milliseconds(50);
                finger(Code::MOVED, kWidth / 2.0f - 0.03f * playable * static_cast<float>(i), kHeight / 2.0f);
            }
            finger(Code::ENDED, kWidth / 2.0f - 0.3f * playable, kHeight / 2.0f);
        },
        [this] { padKey(static_cast<int>(engine::Controller::Key::DPAD_RIGHT)); },
    };
    // The slides must follow the time that settle and the swipe advance, so the clock is replaced
    // before the first step.
    carousel->setClock([this] { return now; });
    const int expected[] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        steps[i]();
        settle(carousel);
        EXPECT_EQ(dynamic_cast<SaveSlotPopUp*>(carousel->getCurrentPage())->getSlot(), expected[i]);
        // The sideways swipe must turn the page without dismissing the carousel.
        EXPECT_EQ(manager->getTopPopUp(), carousel);
    }

    // A finger on the new-save button of slot 2's card starts the game on slot 2... which is
    // already active here, so the switch keeps it and the game restarts.
    RoundedButton* newSave = dynamic_cast<SaveSlotPopUp*>(carousel->getCurrentPage())->getButtons().front();
    // Real touches are used here rather than press, so the button's place on the screen and the
    // passing of touches through the carousel are tested too.
    const engine::Vec2 at = newSave->localToWorld(engine::Vec2(newSave->getContentSize().width / 2.0f,
                                                               newSave->getContentSize().height / 2.0f));
    log.clear();
    finger(Code::BEGAN, at.x, at.y);
    finger(Code::ENDED, at.x, at.y);
    EXPECT_EQ(takeLines("restart").size(), 1u);
    EXPECT_EQ(data->activeSlot, 2);
}

// Calls the carousel's actions directly, past the delete questions, with a changed setting that is
// only in memory. Leaving the active slot or deleting another one saves that change first. Loading
// the slot that is already active just closes the carousel, and deleting the active slot discards
// the change with the rest.
TEST_F(SaveSlotPopUpTest, EveryActionLeavesTheSlotFilesWhole)
{
    enum class Act { load, newSave, remove };
    struct Case {
        const char* name;
        Act act;
        int slot;
        bool activeSavedFirst;  // slot 1's file holds the unsaved change afterwards
        int activeAfter;
        bool restart;
        bool deletedEvent;
        int freshSlot;  // -1: none
    };
    const Case cases[] = {
        {"load slot 0", Act::load, 0, true, 0, true, false, -1},
        {"load the active slot", Act::load, 1, false, 1, false, false, -1},
        {"new save in slot 2", Act::newSave, 2, true, 2, true, false, -1},
        {"delete the active slot", Act::remove, 1, false, 1, true, true, 1},
        {"delete slot 0", Act::remove, 0, true, 1, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes files, so all three slots are laid out afresh.
        threeSlots();
        const std::string slot0Before = bytesOf(0);
        const std::string slot1Before = bytesOf(1);
        // A setting changed since the last save.
        data->slotSave[SaveKeys::sfxEnabled] = false;
        SaveSlotSelectPopUp* carousel = openCarousel();
        ASSERT_NE(carousel, nullptr);
        log.clear();
        if (c.act == Act::load)
            carousel->loadSlot(c.slot);
        else if (c.act == Act::newSave)
            carousel->startNewSave(c.slot);
        else
            carousel->deleteSlot(c.slot);
        seconds(1.0f);

        EXPECT_EQ(data->activeSlot, c.activeAfter);
        EXPECT_EQ(takeLines("restart").size(), c.restart ? 1u : 0u);
        EXPECT_EQ(takeLines("deleted").size(), c.deletedEvent ? 1u : 0u);
        // The restart is only a log line here, so pop-ups may stay open after it. Without a
        // restart the carousel has to close by itself.
        if (!c.restart) {
            EXPECT_FALSE(manager->hasPopUps());
        }
        const nlohmann::json slot1 = slotFile(1);
        if (c.activeSavedFirst) {
            // The default is true, so a file that lacks the setting fails the check instead of
            // passing by accident.
            EXPECT_EQ(slot1.value(SaveKeys::sfxEnabled, true), false);
        } else if (c.freshSlot != 1) {
            // Only loading the already active slot gets here: nothing was saved and nothing
            // replaced, so the file must match byte for byte.
            EXPECT_EQ(bytesOf(1), slot1Before);
        }
        if (c.freshSlot >= 0) {
            const nlohmann::json fresh = slotFile(c.freshSlot);
            EXPECT_FALSE(fresh.value("tutorialComplete", false));
            EXPECT_FALSE(fresh.contains("classicRun"));
            // The blank document must rank as newer than the save it replaces, so that a
            // comparison of the two picks the blank one.
            EXPECT_TRUE(GameDataManager::isSaveNewer(fresh, c.freshSlot == 0 ? nlohmann::json::parse(slot0Before)
                                                                               : nlohmann::json::parse(slot1Before)));
        } else if (c.slot == 0) {
            // Reached by loading slot 0, which may read the file but not rewrite it.
            EXPECT_EQ(bytesOf(0), slot0Before);
        }
        // The document in memory is the active slot's file, so nothing stale is saved later.
        EXPECT_EQ(data->slotSave.value("tutorialComplete", false), slotFile(data->activeSlot).value("tutorialComplete", false));
        // Pop-ups take time to leave, so this repeats until the stack is empty and the next case
        // starts clean.
        while (manager->hasPopUps()) {
            manager->popAllPopUps();
            seconds(1.0f);
        }
    }
}

// The answers trade places between the questions: going on is the first button of the first
// question but the second button of the second. Pressing the first button both times therefore
// keeps the save.
TEST_F(SaveSlotPopUpTest, DeleteAsksTwiceAndOnlyTheSecondYesDeletes)
{
    threeSlots();
    SaveSlotSelectPopUp* carousel = openCarousel();
    ASSERT_NE(carousel, nullptr);
    auto* activeCard = dynamic_cast<SaveSlotPopUp*>(carousel->getCurrentPage());
    ASSERT_NE(activeCard, nullptr);
    // The frames have to be in the cache before one can be looked up by name. Icons are then
    // compared by frame pointer, which works because the cache hands out a shared frame.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ResourcesX/ui.plist");
    auto* trash = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("ui_icon_trash.png");
    ASSERT_NE(trash, nullptr);

    // First question, B: back to the carousel.
    press(activeCard->getButtons()[0]);
    seconds(1.0f);
    auto* first = dynamic_cast<ABPopUp*>(manager->getTopPopUp());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getButtons().size(), 2u);
    EXPECT_EQ(labelOf(first->getButtons()[0]), text("button_imSure"));
    EXPECT_EQ(labelOf(first->getButtons()[1]), text("button_deleteDataNo"));
    ASSERT_NE(first->getButtons()[0]->getIcon(), nullptr);
    EXPECT_EQ(first->getButtons()[0]->getIcon()->getSpriteFrame(), trash);
    EXPECT_NE(first->getButtons()[1]->getIcon()->getSpriteFrame(), trash);
    // The no answer must return to the same carousel, not to a new one.
    press(first->getButtons()[1]);
    seconds(1.0f);
    EXPECT_EQ(manager->getTopPopUp(), carousel);

    // Both questions, keep: back to the carousel, nothing deleted.
    press(activeCard->getButtons()[0]);
    seconds(1.0f);
    press(dynamic_cast<ABPopUp*>(manager->getTopPopUp())->getButtons()[0]);
    seconds(1.0f);
    auto* second = dynamic_cast<ABPopUp*>(manager->getTopPopUp());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(labelOf(second->getButtons()[0]), text("button_keepSave"));
    EXPECT_EQ(labelOf(second->getButtons()[1]), text("button_deleteIt"));
    ASSERT_NE(second->getButtons()[1]->getIcon(), nullptr);
    EXPECT_EQ(second->getButtons()[1]->getIcon()->getSpriteFrame(), trash);
    EXPECT_NE(second->getButtons()[0]->getIcon()->getSpriteFrame(), trash);
    press(second->getButtons()[0]);
    seconds(1.0f);
    EXPECT_EQ(manager->getTopPopUp(), carousel);
    EXPECT_TRUE(takeLines("restart").empty());
    // The file itself is checked, since the card's summary would not show a deletion made behind
    // it.
    EXPECT_TRUE(slotFile(1).value("tutorialComplete", false));

    // Both questions, delete.
    press(activeCard->getButtons()[0]);
    seconds(1.0f);
    press(dynamic_cast<ABPopUp*>(manager->getTopPopUp())->getButtons()[0]);
    seconds(1.0f);
    press(dynamic_cast<ABPopUp*>(manager->getTopPopUp())->getButtons()[1]);
    // No time passes after the press, so the restart and the blank file must both be there as soon
    // as it returns.
    EXPECT_EQ(takeLines("restart").size(), 1u);
    EXPECT_FALSE(slotFile(1).value("tutorialComplete", false));

    // A card never pushed has no manager to ask on.
    SaveSlotPopUp* loose = card(0);
    // The delete button is the second one on this card because slot 0 is not active and so has a
    // load button first. With no stack to show the question on, the press must not fall through to
    // the delete callback.
    press(loose->getButtons()[1]);
    EXPECT_TRUE(takeLines("delete ").empty());
}

TEST_F(SaveSlotPopUpTest, ArabicAlignsTheDateAndLinesRightAndTheTitleWithTheBar)
{
    threeSlots();
    LocManager::getInstance()->setLanguage("ar");
    if (LocManager::getInstance()->getLanguage() != "ar")
        GTEST_SKIP() << "no Arabic table";
    // Built after the language change, because the layout is chosen while the card is being made.
    SaveSlotPopUp* made = card(0);
    const float width = made->getContentSize().width;
    const float m = made->getMargin();
    for (const char* name : {"date", "bestTempo", "bestClassic", "currentClassic"}) {
        SCOPED_TRACE(name);
        auto* line = child<engine::ui::RichText>(made, name);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getAnchorPoint(), engine::Vec2(1.0f, 0.5f));
        EXPECT_EQ(line->getHorizontalAlignment(), 2);
        // With the anchor at the right edge, the position is where the line ends. It must lie no
        // further right than the margin and less than one font size short of it.
        EXPECT_LE(line->getPositionX(), width - m + 0.01f);
        EXPECT_GT(line->getPositionX(), width - m - made->getFontSize());
    }
    auto* title = made->getChildByName("rankTitle");
    auto* bar = made->getChildByName("bar");
    EXPECT_EQ(title->getAnchorPoint(), engine::Vec2(1.0f, 0.5f));
    // The bar's position is its left end and its length is 0.6 of the button width, so the title
    // ends exactly where the bar does.
    EXPECT_NEAR(title->getPositionX(), bar->getPositionX() + 0.6f * made->getButtonSize().width, 0.01f);
}

TEST_F(SaveSlotPopUpTest, AFrameShowsTheFillAsAShareOfTheBar)
{
    threeSlots();
    SaveSlotPopUp* made = card(0);
    auto* fill = child<RectangleSprite>(made, "fill");
    auto* bar = child<RectangleSprite>(made, "bar");
    ASSERT_NE(fill, nullptr);
    const float barLength = 0.6f * made->getButtonSize().width;
    // One level of three is cleared, and two of four clears give half of the next one, of which
    // 0.9 counts. That makes (1 + 0.45) / 3, or about 0.483 of the bar.
    const float p = (1.0f + 0.9f * 0.5f) / 3.0f;
    EXPECT_NEAR(fill->getContentSize().width, p * barLength, 0.01f);

    engine::Vec2 offset;
    const engine::test::Frame frame = drawCentred(made, &offset);
    // The pixel row runs through the middle of the bar, in frame coordinates once the card's
    // drawing offset is added.
    const int y = static_cast<int>(std::lround(offset.y + bar->getPositionY()));
    const int x0 = static_cast<int>(std::lround(offset.x + bar->getPositionX()));
    int filled = 0;
    int barred = 0;
    // The scan starts two pixels before the bar and runs a few past its end, so a bar that is too
    // long is noticed as well.
    for (int x = x0 - 2; x < x0 + static_cast<int>(barLength) + 4; ++x) {
        const engine::test::Pixel pixel = frame.fromBottom(x, y);
        if (showsColour(pixel, fill->getColor(), 6))
            ++filled;
        else if (showsColour(pixel, bar->getColor(), 6))
            ++barred;
    }
    EXPECT_NEAR(filled, p * barLength, 2.0f);
    // Filled and unfilled pixels together must make up the whole bar, which shows that the fill
    // lies within it.
    EXPECT_NEAR(filled + barred, barLength, 3.0f);
}

// Frames of the scheduler until the condition holds.
bool framesUntil(const std::function<bool()>& condition)
{
    // Steps the director's scheduler rather than the fixture's frames, as the cloud results are
    // waited for there. The result is asserted by the callers, so a wait that gives up fails the
    // test.
    return tilvan::test::stepUntil(condition,
                                   [] { engine::Director::getInstance()->getScheduler()->update(1.0f / 60.0f); });
}

// Opening the carousel fetches the cloud copy of each slot. A newer one replaces the slot's file,
// while a card already open goes on showing the summary it was built with.
TEST_F(SaveSlotPopUpTest, NewerCloudCopiesReachTheFilesButNotTheOpenCards)
{
    threeSlots();
    // Cut off in the middle of a value, so slot 2 counts as damaged.
    writeRaw(2, "{\"tutorialComplete\":tr");
    // Stays at -1 until the reply arrives.
    int status = -1;
    cloud->initialize([&status](int value) { status = value; });
    ASSERT_TRUE(framesUntil([&] { return status >= 0; }));

    // Another device's slot 0, newer by its counters.
    nlohmann::json newer = slotInUse("tilvan3", 99);
    newer["lifetimeMatches"] = 1000;
    newer["saveChanges"] = 1000;
    // Signed last, once the score and both counters have their final values, and under the name of
    // the slot it is meant for.
    GameDataManager::signDocument(newer, GameDataManager::getSlotFileName(0));
    {
        // A second store on the same database file plays the other device. The block closes it
        // before the carousel starts fetching.
        SqliteCloudRecordStore store(dataDir / "cloud.sqlite");
        ASSERT_EQ(store.saveZone(iCloudManagerObjC::zoneName), CloudRecordStore::Error::none);
        CloudRecordStore::Record record;
        record.recordType = iCloudManagerObjC::recordType;
        record.recordName = GameDataManager::getSlotFileName(0);
        record.saveData = CloudSyncManager::bytesFromDocument(newer);
        ASSERT_EQ(store.saveRecord(iCloudManagerObjC::zoneName, record), CloudRecordStore::Error::none);
    }

    // A failed fetch changes no file.
    const std::string slot0Before = bytesOf(0);
    // Must be set before the carousel opens, because opening is what starts the fetches.
    faults->setFailure(CloudRecordStore::Operation::fetchRecord, CloudRecordStore::Error::networkUnavailable);
    SaveSlotSelectPopUp* carousel = openCarousel();
    ASSERT_NE(carousel, nullptr);
    // One fetch for each of the three slots. The half second after it gives a wrong write the
    // chance to happen before the file is compared.
    ASSERT_TRUE(framesUntil([&] { return faults->callCount(CloudRecordStore::Operation::fetchRecord) >= 3; }));
    seconds(0.5f);
    EXPECT_EQ(bytesOf(0), slot0Before);
    manager->popAllPopUps();
    seconds(1.0f);

    faults->clear();
    carousel = openCarousel();
    ASSERT_NE(carousel, nullptr);
    // Slot 1 is active, so the pages read 1, 2, 0 and slot 0 is at the back.
    auto* first = dynamic_cast<SaveSlotPopUp*>(carousel->getPages().back());
    ASSERT_EQ(first->getSlot(), 0);
    ASSERT_TRUE(framesUntil([&] { return data->hasCloudSave(0); }));
    EXPECT_EQ(slotFile(0)["tempo"].value("highScore", 0), 99);
    // The file already holds 99, but the open card keeps the 11 it read when it was made.
    EXPECT_EQ(first->getSummary().bestTempo, 11);
    // The damaged slot still reads as damaged; its bytes were kept aside, not lost.
    auto* damaged = dynamic_cast<SaveSlotPopUp*>(carousel->getPages()[1]);
    ASSERT_EQ(damaged->getSlot(), 2);
    EXPECT_TRUE(damaged->isDamaged());
}

}  // namespace
}  // namespace tilvan::test
