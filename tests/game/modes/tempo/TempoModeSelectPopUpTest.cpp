// The tempo mode carousel as the selection scene uses it: the infinite card's lock text, a
// choice written to the slot file before it is reported (with or without the scene's handler),
// and the ring that never ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "game/app/TrackInfo.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tempo/TempoModePopUp.h"
#include "game/modes/tempo/TempoModeSelectPopUp.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

class TempoModeChooserTest : public TempoCardFixture {
protected:
    void SetUp() override
    {
        TempoCardFixture::SetUp();
        // A skip inside the base SetUp ends only that function, so it has to be checked before the
        // data is touched.
        if (IsSkipped())
            return;
        // Without the file, the load cannot pick up a choice that an earlier test saved.
        std::filesystem::remove(slotPath());
        data->loadSlotSave();
    }

    std::string slotPath() const
    {
        return engine::FileUtils::getInstance()->getWritablePath() + data->getCurrentSlotFileName();
    }

    // The slot as the file on disk holds it.
    nlohmann::json savedSlot()
    {
        // Destroying the singleton drops the slot held in memory, so what comes back can only have
        // been read from the file. The fixture's pointer is replaced because the old instance is
        // gone.
        GameDataManager::destroyInstance();
        data = GameDataManager::getInstance();
        data->loadSlotSave();
        return data->slotSave;
    }

    // Works the button directly, without a touch. The release point is the button's own centre in
    // world coordinates, so it counts as a release on the button. The card must have a button: a
    // locked one has none, and front() on an empty list is undefined.
    static void pressPlay(TempoModePopUp* card)
    {
        RoundedButton* play = card->getButtons().front();
        play->press(false);
        play->release(false, play->getParent()->localToWorld(play->getPosition()));
    }
};

TEST_F(TempoModeChooserTest, InfiniteIsLockedWithTheHundredInItsText)
{
    useTable({{"tempo_modeLockReasonX", "reach [x] points, then [x] more"}});
    EXPECT_EQ(TempoModeSelectPopUp::getLockText(), "reach 100 points, then 100 more");
    // Mode 0 is infinite, stored as the last choice so that the chooser opens on that card.
    // Nothing here sets the unlock flag, so the card has no button.
    trackRecord(TempoTrackType::vesk1)[SaveKeys::lastModeSelected] = 0;
    auto* chooser = new TempoModeSelectPopUp();
    chooser->init(TempoTrackType::vesk1, nullptr, 1.0f, 2.0f);
    chooser->autorelease();
    auto* infinite = dynamic_cast<TempoModePopUp*>(chooser->getCurrentPage());
    ASSERT_NE(infinite, nullptr);
    EXPECT_EQ(infinite->getMode(), TempoMode::infinite);
    EXPECT_TRUE(infinite->getButtons().empty());
}

TEST_F(TempoModeChooserTest, ZenOnTrackThreeIsSavedBeforeItIsReportedHandlerOrNot)
{
    const auto track = static_cast<TempoTrackType>(3);
    const std::string key = getTrackInfo(track).key;
    for (const bool handler : {false, true}) {
        SCOPED_TRACE(handler);
        // Mode 2 is zen, so the chooser opens on the card to be pressed.
        trackRecord(track)[SaveKeys::lastModeSelected] = 2;
        manager->tempoModeSelectedCallback = nullptr;
        std::string seenOnReport;
        if (handler)
            manager->tempoModeSelectedCallback = [this, &seenOnReport](TempoMode mode, TempoTrackType chosen) {
                log.push_back("tempo " + std::to_string(static_cast<int>(mode)) + " " +
                              std::to_string(static_cast<int>(chosen)));
                // The file is read inside the handler, which captures its content at the moment of
                // the report. A save made afterwards would leave the track's key out of this text.
                std::ifstream in(slotPath());
                seenOnReport.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            };
        // With the file gone, whatever is found later was written during this pass.
        std::filesystem::remove(slotPath());
        manager->pushTempoModeSelect(track);
        auto* chooser = dynamic_cast<TempoModeSelectPopUp*>(manager->getTopPopUp());
        ASSERT_NE(chooser, nullptr);
        run(1.0f);
        // Move the record out of the way: the press itself must write it.
        trackRecord(track)[SaveKeys::lastModeSelected] = 1;
        auto* zen = dynamic_cast<TempoModePopUp*>(chooser->getCurrentPage());
        ASSERT_NE(zen, nullptr);
        ASSERT_EQ(zen->getMode(), TempoMode::zen);
        pressPlay(zen);
        EXPECT_EQ(takeLines("tempo"), handler ? Lines{"tempo 2 3"} : Lines{});
        if (handler) {
            EXPECT_NE(seenOnReport.find(key), std::string::npos) << "written before the report";
        }
        manager->popAllPopUps();
        seconds(1.0f);

        // On both passes the file must hold 2 again, not the 1 put in its place, so the save does
        // not depend on a handler being set.
        const nlohmann::json saved = savedSlot();
        EXPECT_EQ(saved[SaveKeys::tempo][SaveKeys::lastTrackSelected], key);
        EXPECT_EQ(saved[SaveKeys::tempo][SaveKeys::tracks][key][SaveKeys::lastModeSelected], 2);
    }
}

TEST_F(TempoModeChooserTest, BackFromTheFirstPageShowsTheLastWithTheThirdPip)
{
    trackRecord(TempoTrackType::vesk2)[SaveKeys::lastModeSelected] = 2;
    auto* chooser = new TempoModeSelectPopUp();
    chooser->init(TempoTrackType::vesk2, nullptr, 1.0f, 2.0f);
    chooser->autorelease();
    ASSERT_EQ(chooser->getCurrentIndex(), 0);
    // The ring is kept with the current page first and its left neighbour, page 5, last.
    engine::Node* lastPage = chooser->getPages().back();
    chooser->showPreviousPage();
    // The frame limit makes a slide that never finishes fail the checks below instead of hanging
    // the test.
    for (int i = 0; i < 120 && !chooser->getSlideTimer().isDone(); ++i)
        chooser->update(kFrame);
    EXPECT_EQ(chooser->getCurrentPage(), lastPage);
    // Going back from page 0 reaches page 5, and 5 - 3 = 2 gives the third pip. The chooser opened
    // on zen, and the page before it is infinite.
    EXPECT_EQ(chooser->getCurrentIndex(), 2) << "pages 3 to 5 share the pips of 0 to 2";
    EXPECT_EQ(chooser->getCurrentMode(), TempoMode::infinite);
    ASSERT_EQ(chooser->getPipFills().size(), 3u);
    EXPECT_TRUE(chooser->getPipFills()[2]->isVisible());
    EXPECT_FALSE(chooser->getPipFills()[0]->isVisible());
}

}  // namespace
}  // namespace tilvan::test
