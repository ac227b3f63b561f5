#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/content/Label.h"
#include "engine/content/PngWriter.h"
#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureCache.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Speed.h"
#include "engine/core/Touch.h"
#include "engine/scene/TransitionFade.h"
#include "engine/ui/VideoPlayer.h"
#include "game/app/LocManager.h"
#include "game/app/iCloudManagerObjC.h"
#include "game/popups/ABPopUp.h"
#include "game/popups/GameModePopUp.h"
#include "game/popups/MainMenuModeSelectPopUp.h"
#include "game/scenes/MenuScene.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SceneLayer.h"
#include "tests/game/scenes/StartUpRoadFixture.h"
#include "tests/support/FilmWriter.h"
#include "tests/support/HangGuard.h"
#include "tests/support/ScratchRoot.h"

namespace tilvan::test {
namespace {

using StartUpRoadTest = StartUpRoadFixtureOn<180, 320>;
using Decoder = engine::test::FakeVideoDecoder;

TEST(IntroFilmChoice, ByAspectThenHeight)
{
    struct Case {
        float width, height;
        const char* film;
    };
    const Case cases[] = {
        {1170, 2532, "19.5x9_Portrait.mp4"},    {1668, 2388, "4.3x3_Portrait.mp4"},
        {2048, 2732, "4x3_Portrait.mp4"},       {1080, 1920, "16x9_Portrait_1920.mp4"},
        {750, 1334, "16x9_Portrait_1920.mp4"},  {1440, 2560, "16x9_Portrait_2560.mp4"},
        {1488, 2266, "16x10.5_Portrait.mp4"},   {1380, 2116, "4.6x3_Portrait.mp4"},
        {0, 0, "4x3_Portrait.mp4"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(IntroScene::chooseFilm(c.width, c.height), c.film) << c.width << " x " << c.height;
}

// A first launch cannot skip the film: whatever is wrong with it, the splash comes.
TEST_F(StartUpRoadTest, FilmThatCannotPlayNeverHoldsUpTheFirstLaunch)
{
    struct Case {
        const char* what;
        bool fake;
        bool opens;
        bool picturesBroken;
        float limit;
    };
    const Case cases[] = {
        {"missing", true, false, false, 0.1f},
        {"garbage, real decoder", false, true, false, 0.5f},
        // Taken when it opens; its first picture fails on the decoder's thread, and the film
        // ends at that, long before the stall's limit. On the fixed step, as the program runs
        // headless, so that the frame the failure comes on does not hang on the machine's speed.
        {"no picture decodes, real decoder", false, true, true, 0.5f},
        {"stalled", true, true, false, IntroScene::stallSeconds + 0.1f},
    };
    const std::string over = temp / "films";
    const std::string film = over + "/16x9_Portrait_1920.mp4";
    std::filesystem::create_directories(over);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct Lockstep {
            explicit Lockstep(bool on) { engine::ui::UIVideoViewWrapper::setLockstep(on); }
            ~Lockstep() { engine::ui::UIVideoViewWrapper::setLockstep(false); }
        } lockstep(c.picturesBroken);
        if (c.picturesBroken) {
            ASSERT_TRUE(engine::test::writeFilm(film, 32, 16, 10, 5, [](int, int, int) { return engine::test::Rgb{}; }));
            ASSERT_TRUE(engine::test::breakPictures(film));
        } else {
            std::ofstream(film) << "this is no film at all";
        }
        engine::FileUtils::getInstance()->setSearchPaths({over + "/", std::string(TILVAN_RESOURCES_DIR) + "/"});
        IntroScene::_videoPlayed = false;
        Decoder::Log how;
        how.opens = c.opens;
        if (c.fake)
            useDecoder(how);
        else
            engine::ui::UIVideoViewWrapper::setDecoderFactory(nullptr);
        director->runWithScene(IntroScene::createScene(true, false));
        frame();
        IntroScene* intro = running<IntroScene>();
        ASSERT_NE(intro, nullptr);
        ASSERT_NE(intro->getFilmPlayer(), nullptr);
        EXPECT_EQ(intro->getFilmPlayer()->getFileName().find("16x9_Portrait_1920.mp4") != std::string::npos, true);
        EXPECT_TRUE(IntroScene::_videoPlayed);
        int count = 0;
        while (running<KelvorSplashScene>() == nullptr && count < static_cast<int>(c.limit * 60.0f) + 2) {
            frame();
            ++count;
        }
        EXPECT_NE(running<KelvorSplashScene>(), nullptr) << "after " << count << " frames";
        if (std::string(c.what) == "stalled") {
            EXPECT_GE(count, static_cast<int>(IntroScene::stallSeconds * 60.0f) - 1);
        }
        restart();
    }
}

// A frame held up for seconds by a loaded machine, as the first one can be, is no sign that the
// film stalled: the film plays on after it, and one that never shows a picture still ends once
// its frames have gone without one for the stall's time.
TEST_F(StartUpRoadTest, ALongFrameIsNoStallOfTheFilm)
{
    director->runWithScene(IntroScene::createScene(true, false));
    frame();
    director->mainLoopWithDelta(IntroScene::stallSeconds + 1.0f);
    frame();
    IntroScene* intro = running<IntroScene>();
    ASSERT_NE(intro, nullptr);
    EXPECT_FALSE(intro->isSceneReplaced());
    int count = 0;
    const int limit = static_cast<int>(IntroScene::stallSeconds * 60.0f) + 2;
    while (running<KelvorSplashScene>() == nullptr && count < limit) {
        frame();
        ++count;
    }
    EXPECT_NE(running<KelvorSplashScene>(), nullptr) << "after " << count << " frames";
    EXPECT_GE(count, static_cast<int>((IntroScene::stallSeconds - 2 * IntroScene::longestStallStep) * 60.0f) - 1);
}

// A first start's film through the real decoder, on a screen of W x H pixels.
template <int W, int H>
class FilmStartUpTest : public StartUpRoadFixtureOn<W, H> {
protected:
    // Plays the film until its first picture is up: the intro chose `film`, and the main thread
    // was handed the picture at the screen's own W x H pixels.
    void expectFirstPictureAtScreenSize(const char* film)
    {
        engine::ui::UIVideoViewWrapper::setDecoderFactory(nullptr);
        IntroScene::_videoPlayed = false;
        this->director->runWithScene(IntroScene::createScene(true, false));
        this->frame();
        IntroScene* intro = this->template running<IntroScene>();
        ASSERT_NE(intro, nullptr);
        engine::ui::VideoPlayer* player = intro->getFilmPlayer();
        ASSERT_NE(player, nullptr);
        EXPECT_NE(player->getFileName().find(film), std::string::npos) << player->getFileName();
        // The first picture is decoded off the main thread, as slowly as the machine makes it;
        // the frames that wait for it stand still, so the intro never gives the film up.
        ASSERT_TRUE(tilvan::test::stepUntil([player] { return player->getVideoView()->getShownFrameCount() > 0; },
                                            [this] { this->director->mainLoopWithDelta(0.0f); },
                                            std::chrono::milliseconds(1)));
        ASSERT_TRUE(player->isPlaying());
        const engine::Texture2D* picture = player->getVideoView()->getTexture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getPixelsWide(), W);
        EXPECT_EQ(picture->getPixelsHigh(), H);
    }
};

// A phone of 390 x 844 points at scale 2: the film's pictures reach the screen at its own
// 780 x 1688 pixels, drawn one to one and never magnified, as sharp as the menu after it.
using PhoneStartUpTest = FilmStartUpTest<780, 1688>;

TEST_F(PhoneStartUpTest, TheFilmIsDrawnAtTheScreensOwnPixels)
{
    expectFirstPictureAtScreenSize("19.5x9_Portrait.mp4");
}

// A desktop screen in fullscreen, wider than any film: the nearest film, upright, comes over
// cut to the screen's shape at its size, not as the whole picture scaled to the screen's width,
// more than twice as many pixels to convert and upload for every picture.
using DesktopStartUpTest = FilmStartUpTest<1920, 1080>;

TEST_F(DesktopStartUpTest, AnUprightFilmComesCutToTheWideScreen)
{
    expectFirstPictureAtScreenSize("4x3_Portrait.mp4");
}

TEST_F(StartUpRoadTest, SecondIntroPlaysNoFilmAndHandsOverAtOnce)
{
    returningPlayer();
    IntroScene::_videoPlayed = true;
    director->runWithScene(IntroScene::createScene(false, false));
    frame();
    IntroScene* intro = running<IntroScene>();
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->getFilmPlayer(), nullptr);
    EXPECT_TRUE(intro->hasSkipListeners()) << "seen before: listeners, with nothing to skip";
    frame();
    // The splash without logos hands over inside its entry, in black.
    KelvorSplashScene* splash = running<KelvorSplashScene>();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->hasProceeded());
    EXPECT_EQ(splash->getLogoSprite(), nullptr);
    EXPECT_EQ(splash->getFmodLogo(), nullptr);
    EXPECT_EQ(splash->getPopUpManager(), nullptr);
    EXPECT_FALSE(splash->hasSkipListeners());
    EXPECT_EQ(splash->getBackgroundColor(), engine::Color3B::BLACK);
    EXPECT_EQ(routes, (std::vector<std::string>{"menu 10"}));
    EXPECT_EQ(readData("local_save.json")["seenArcadeSplash"], 1) << "no film, no marker change";
    EXPECT_FALSE(cloud->hasSuccessfullyInitialized());
}

TEST_F(StartUpRoadTest, SplashMarkerDecidesSkippingAndIsRaisedOnExit)
{
    struct Case {
        const char* local;
        bool listeners;
        bool seen;
        nlohmann::json after;
    };
    const Case cases[] = {
        {"{}", false, false, 1},
        {R"({"seenArcadeSplash":3})", true, true, 3},
        {R"({"seenArcadeSplash":-2})", false, false, -1},
        {R"({"seenArcadeSplash":"x"})", false, false, 1},
        {"[]", false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        IntroScene::_videoPlayed = false;
        writeData("local_save.json", c.local);
        Decoder::Log ends;
        ends.opens = false;
        useDecoder(ends);
        director->runWithScene(IntroScene::createScene(true, false));
        frame();
        IntroScene* intro = running<IntroScene>();
        ASSERT_NE(intro, nullptr);
        EXPECT_EQ(intro->hasSkipListeners(), c.listeners);
        frames(2);
        KelvorSplashScene* splash = running<KelvorSplashScene>();
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->isSeen(), c.seen);
        EXPECT_EQ(splash->hasSkipListeners(), c.seen);
        const nlohmann::json& local = GameDataManager::getInstance()->localSave;
        ASSERT_TRUE(local.is_object());
        EXPECT_EQ(local["seenArcadeSplash"], c.after);
        restart();
        GameDataManager::destroyInstance();
    }
}

TEST_F(StartUpRoadTest, IntroUnlocksTheFirstTrackOfAnOldTrackArray)
{
    returningPlayer();
    writeSlot(0, {{"tutorialComplete", true}, {"tempo", {{"tracks", nlohmann::json::array({"old"})}}}});
    IntroScene::_videoPlayed = true;
    director->runWithScene(IntroScene::createScene(false, false));
    frame();
    const nlohmann::json& tracks = GameDataManager::getInstance()->slotSave["tempo"]["tracks"];
    ASSERT_TRUE(tracks.is_object());
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks.begin().value(), (nlohmann::json{{"trackUnlocked", true}}));
}

TEST_F(StartUpRoadTest, SplashHandsOverAfterItsLogoSequence)
{
    struct Case {
        bool seen;
        float expected;
    };
    for (const Case c : {Case{true, 0.25f + 112.0f / 60.0f + 0.5f}, Case{false, 0.25f + 112.0f / 54.0f + 0.5f}}) {
        SCOPED_TRACE(c.seen ? "seen" : "first viewing");
        returningPlayer();
        KelvorSplashScene* splash = startSplash(true, c.seen);
        ASSERT_NE(splash, nullptr);
        EXPECT_FALSE(splash->isRestoreCandidate());
        EXPECT_NEAR(secondsUntilHandOver(splash, 5.0f), c.expected, 2.5f / 60.0f);
        EXPECT_EQ(splash->getSpinner(), nullptr) << "not a restore candidate: no wait";
        EXPECT_EQ(routes, (std::vector<std::string>{"menu 11"}));
        routes.clear();
        restart();
        GameDataManager::destroyInstance();
    }
}

TEST_F(StartUpRoadTest, SkipInTheFadeTriplesTheLogoSequenceAndLaterSkipsDoNothing)
{
    returningPlayer();
    KelvorSplashScene* splash = startSplash(true, true);
    frames(5);
    // A finger anywhere skips; a second one changes nothing.
    for (int i = 0; i < 2; ++i) {
        engine::Touch finger;
        finger.setTouchInfo(1, 90.0f, 160.0f);
        engine::EventTouch event;
        event.setEventCode(engine::EventTouch::EventCode::BEGAN);
        event.addTouch(&finger);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    EXPECT_FLOAT_EQ(splash->getLogoAnimation()->getSpeed(), 3.0f);
    // About 1/12 s at the normal rate, then the rest of the fade, the logo and the pause at 3x.
    const float expected = 5.0f / 60.0f + (0.25f - 5.0f / 60.0f + 112.0f / 60.0f + 0.5f) / 3.0f;
    EXPECT_NEAR(secondsUntilHandOver(splash, 5.0f) + 5.0f / 60.0f, expected, 3.0f / 60.0f);
    restart();
    GameDataManager::destroyInstance();

    returningPlayer();
    splash = startSplash(true, true);
    frames(150);
    ASSERT_TRUE(splash->getLogoAnimation()->isDone());
    splash->skip();
    EXPECT_FLOAT_EQ(splash->getLogoAnimation()->getSpeed(), 1.0f);
    EXPECT_NEAR(secondsUntilHandOver(splash, 5.0f) + 2.5f, 0.25f + 112.0f / 60.0f + 0.5f, 2.5f / 60.0f)
        << "the pause is not hurried";
}

class CloudWaitTest : public StartUpRoadTest {
protected:
    // A new device: no slot chosen, so it waits for the cloud's copies.
    KelvorSplashScene* startWaiting()
    {
        writeData("local_save.json", R"({"seenArcadeSplash":1})");
        KelvorSplashScene* splash = startSplash(true, true);
        EXPECT_TRUE(splash->isRestoreCandidate());
        while (!splash->isLogoSequenceDone())
            frame();
        return splash;
    }
    ABPopUp* question(KelvorSplashScene* splash) const
    {
        PopUpManager* popUps = splash->getPopUpManager();
        for (engine::Node* child : popUps->getContainer()->getChildren())
            if (auto* asked = dynamic_cast<ABPopUp*>(child))
                return asked;
        return nullptr;
    }
    std::string popUpMessage(KelvorSplashScene* splash) const
    {
        ABPopUp* asked = question(splash);
        return asked != nullptr ? asked->getMessageLabel()->getString() : "";
    }
    static std::string text(const char* key) { return LocManager::getInstance()->getText(key); }
    // Frames until a pop-up is up; the seconds it took, or -1 past the limit.
    float secondsUntilPopUp(KelvorSplashScene* splash, float limit)
    {
        for (int count = 0; count < static_cast<int>(limit * 60.0f); ++count) {
            if (splash->getPopUpManager()->hasPopUps())
                return static_cast<float>(count) * kFrame;
            frame();
        }
        return -1.0f;
    }
    void framesUntilNoPopUps(KelvorSplashScene* splash)
    {
        for (int i = 0; i < 300 && splash->getPopUpManager()->hasPopUps(); ++i)
            frame();
        ASSERT_FALSE(splash->getPopUpManager()->hasPopUps());
    }
};

TEST_F(CloudWaitTest, CrossFadeHandsTheCreditAndLetteringOverToTheSyncingLine)
{
    KelvorSplashScene* splash = startWaiting();
    ASSERT_NE(splash->getSpinner(), nullptr);
    ASSERT_NE(splash->getSyncingLabel(), nullptr);
    struct Step {
        float dt;
        int credit, lettering, syncing;
    };
    // The cross-fade took its first step in the frame the pause ended; these steps land it on
    // a quarter and three quarters.
    for (const Step step : {Step{0.625f - kFrame, 63, 143, 0}, Step{1.25f, 0, 15, 63}}) {
        splash->update(step.dt);
        EXPECT_EQ(splash->getFmodLogo()->getOpacity(), step.credit);
        EXPECT_EQ(splash->getLetteringSprite()->getOpacity(), step.lettering);
        EXPECT_EQ(splash->getSyncingLabel()->getOpacity(), step.syncing);
    }
    splash->update(0.625f);
    EXPECT_FALSE(splash->getFmodLogo()->isVisible());
    EXPECT_FALSE(splash->getLetteringSprite()->isVisible());
    EXPECT_FALSE(splash->hasProceeded());
}

TEST_F(CloudWaitTest, AllFilesInByThePausesEndHandOverThatFrame)
{
    writeData("local_save.json", R"({"seenArcadeSplash":1})");
    KelvorSplashScene* splash = startSplash(true, true);
    filesArrived(3);
    EXPECT_NEAR(secondsUntilHandOver(splash, 5.0f), 0.25f + 112.0f / 60.0f + 0.5f, 2.5f / 60.0f);
    EXPECT_EQ(splash->getSpinner(), nullptr);
    // A new player: the base skin, the base sounds, the tutorial.
    EXPECT_EQ(routes, (std::vector<std::string>{"tutorial 00"}));
    EXPECT_EQ(readData("local_save.json")["saveSlot"], 0);
}

TEST_F(CloudWaitTest, SlowCloudAsksAfterFiveSecondsAndKeepTryingWaitsFifteenMore)
{
    silenceCloud();
    cloud->initialize([](int) {});
    KelvorSplashScene* splash = startWaiting();
    EXPECT_NEAR(secondsUntilPopUp(splash, 8.0f), 5.0f, 2.0f / 60.0f);
    EXPECT_EQ(popUpMessage(splash), text("info_iCloudSlow"));
    ASSERT_NE(question(splash), nullptr);
    EXPECT_EQ(question(splash)->getTitleLabel()->getString(), text("menu_cloudSaves"));
    const float turned = splash->getSpinner()->getRotation();
    EXPECT_LT(turned, -400.0f) << "the spinner turns while waiting";

    splash->retryCloud();
    framesUntilNoPopUps(splash);
    EXPECT_NEAR(secondsUntilPopUp(splash, 18.0f), 15.0f, 0.5f);
    EXPECT_EQ(popUpMessage(splash), text("info_iCloudSlow"));

    // Files that arrive under the pop-up wait for the answer.
    filesArrived(3);
    seconds(2.0f);
    EXPECT_FALSE(splash->hasProceeded());
    splash->retryCloud();
    framesUntilNoPopUps(splash);
    frame();
    EXPECT_TRUE(splash->hasProceeded());
}

TEST_F(CloudWaitTest, FailedCloudAsksOnceTheCrossFadeEndsAndContinueHandsOver)
{
    for (int operation = 0; operation < CloudRecordStore::operationCount; ++operation)
        faults->setFailure(static_cast<CloudRecordStore::Operation>(operation),
                           CloudRecordStore::Error::networkUnavailable);
    cloud->initialize([](int) {});
    // The store fails on its own thread, as fast as the machine lets it: the splash starts once
    // the answer is in, so the pop-up's time below is the splash's own.
    ASSERT_TRUE(tilvan::test::stepUntil([this] { return cloud->hasFailedToInitialize(); },
                                        [this] { director->getScheduler()->update(0.0f); }));
    KelvorSplashScene* splash = startWaiting();
    ASSERT_TRUE(cloud->hasFailedToInitialize());
    EXPECT_NEAR(secondsUntilPopUp(splash, 4.0f), 2.5f, 2.0f / 60.0f);
    EXPECT_EQ(popUpMessage(splash), text("info_iCloud"));

    splash->continueWithoutCloud();
    EXPECT_FALSE(splash->getSpinner()->isVisible());
    EXPECT_FALSE(splash->hasProceeded()) << "the pop-up leaves first";
    framesUntilNoPopUps(splash);
    frame();
    EXPECT_TRUE(splash->hasProceeded());
    EXPECT_EQ(routes, (std::vector<std::string>{"tutorial 00"}));
}

// A new device whose saves come back from the cloud during the splash: the slot last saved of
// those whose tutorial is complete is chosen, written and played.
TEST_F(CloudWaitTest, RestoredSlotsArriveAndTheLatestIsChosen)
{
    {
        SqliteCloudRecordStore store(temp / "cloud.sqlite");
        ASSERT_EQ(store.saveZone(iCloudManagerObjC::zoneName), CloudRecordStore::Error::none);
        const std::pair<int, const char*> copies[] = {{1, "2023-05-01T10:00:00Z"}, {2, "2024-01-02T08:00:00Z"}};
        for (const auto& [slot, date] : copies) {
            const std::string name = GameDataManager::getSlotFileName(slot);
            nlohmann::json document = {{"tutorialComplete", true}, {"saveDate", date}, {"lifetimeMatches", 5}};
            GameDataManager::signDocument(document, name);
            CloudRecordStore::Record record;
            record.recordType = iCloudManagerObjC::recordType;
            record.recordName = name;
            record.saveData = CloudSyncManager::bytesFromDocument(document);
            ASSERT_EQ(store.saveRecord(iCloudManagerObjC::zoneName, record), CloudRecordStore::Error::none);
        }
    }
    cloud->initialize([](int) {});
    writeData("local_save.json", R"({"seenArcadeSplash":1})");
    Decoder::Log missing;
    missing.opens = false;
    useDecoder(missing);
    director->runWithScene(IntroScene::createScene(true, false));
    KelvorSplashScene* splash = nullptr;
    // The store answers on its own thread, as fast as the machine lets it: while the splash
    // waits for it, frames pass no time, so a slow answer never looks like a slow cloud (its
    // pop-up would stop the hand-over). Those frames still run the answers posted to them.
    tilvan::test::stepUntil([&splash] { return splash != nullptr && splash->hasProceeded(); },
                            [&] {
                                const bool waiting = splash != nullptr && splash->isLogoSequenceDone() &&
                                                     splash->isWaitingForCloud();
                                director->mainLoopWithDelta(waiting ? 0.0f : kFrame);
                                if (splash == nullptr)
                                    splash = running<KelvorSplashScene>();
                            },
                            std::chrono::milliseconds(1));
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->hasProceeded());
    EXPECT_EQ(readData("local_save.json")["saveSlot"], 2);
    EXPECT_EQ(GameDataManager::getInstance()->activeSlot, 2);
    EXPECT_EQ(routes, (std::vector<std::string>{"menu 11"}));
}

TEST_F(StartUpRoadTest, HandOverSettlesSlotSwitchesBothWays)
{
    struct Case {
        const char* slot;
        bool sfx;
        bool haptics;
    };
    const Case cases[] = {
        {R"({"tutorialComplete":true,"sfxEnabled":false})", false, true},
        {R"({"tutorialComplete":true,"sfxEnabled":true})", true, true},
        {R"({"tutorialComplete":true,"hapticsEnabled":false})", true, false},
        {R"({"tutorialComplete":true})", true, true},
    };
    // One after another, as slot switches come: each leaves the last one's switches behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        writeData("local_save.json", R"({"saveSlot":0})");
        writeSlot(0, nlohmann::json::parse(c.slot));
        GameDataManager::getInstance()->loadSlotSave();
        KelvorSplashScene* splash = startSplash(false, true);
        ASSERT_TRUE(splash->hasProceeded());
        EXPECT_EQ(AudioManager::getInstance()->sfxEnabled, c.sfx);
        EXPECT_EQ(IOSUtilities::isHapticsEnabled(), c.haptics);
        restart();
    }
}

TEST_F(StartUpRoadTest, HandOverFadesToTheMenuOrTheTutorialOnce)
{
    returningPlayer();
    GameDataManager::getInstance()->loadSlotSave();
    KelvorSplashScene* splash = startSplash(false, true);
    frame();
    auto* fade = dynamic_cast<engine::TransitionFade*>(director->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), KelvorSplashScene::menuFadeSeconds);
    splash->proceedToNextScene();
    EXPECT_EQ(routes, (std::vector<std::string>{"menu 10"}));
    restart();
    routes.clear();

    // A new player: base skin saved, tempo mode off, the base bank, a slower fade.
    writeData("local_save.json", R"({"saveSlot":0})");
    writeSlot(0, {{"selectedSkin", "tilvan3"}});
    GameDataManager::destroyInstance();
    GameDataManager::getInstance()->loadSlotSave();
    AudioManager::getInstance()->setTempoMode(true);
    LayoutMetrics::getInstance()->setCurrentSkin(static_cast<SkinType>(2), false);

    startSplash(false, true);
    frame();
    fade = dynamic_cast<engine::TransitionFade*>(director->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), KelvorSplashScene::tutorialFadeSeconds);
    EXPECT_EQ(routes, (std::vector<std::string>{"tutorial 00"}));
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), static_cast<SkinType>(0));
    EXPECT_EQ(GameDataManager::getInstance()->slotSave["selectedSkin"], "tilvan1");
    EXPECT_FALSE(AudioManager::getInstance()->isTempoMode());
    EXPECT_EQ(AudioManager::getInstance()->getGameBankName(), AudioManager::getBankFileNames("Tilvan", BankKind::game).first);
    restart();
    routes.clear();

    // No tutorial in the build: a new player goes to the menu rather than stay here.
    tutorialBuilt = false;
    startSplash(false, true);
    EXPECT_EQ(routes, (std::vector<std::string>{"tutorial 00", "menu 10"}));
    EXPECT_TRUE(logged("going to the menu instead"));
}

// Launched for a mode the menu does not offer (the desktop entry's actions), a returning player
// lands in that mode's chooser, with the sounds the menu would have set up; a new player still
// starts with the tutorial.
TEST_F(StartUpRoadTest, LaunchModeLandsInItsChooserInPlaceOfTheMenu)
{
    SceneRoutes::Table choosers;
    choosers.ventureSelect = [this](int, int, GameMode mode) {
        routes.push_back("choose " + std::to_string(static_cast<int>(mode)));
        return engine::Scene::create();
    };
    choosers.puzzlePacks = [this] {
        routes.push_back("puzzle packs");
        return engine::Scene::create();
    };
    const SceneRoutes::Substitution substitution(std::move(choosers));
    struct Case {
        LaunchOptions::StartMode mode;
        bool returning;
        const char* route;
    };
    const Case cases[] = {
        {LaunchOptions::StartMode::MENU, true, "menu 10"},
        {LaunchOptions::StartMode::EXPLORE, true, "choose 4"},
        {LaunchOptions::StartMode::PUZZLE, true, "puzzle packs"},
        {LaunchOptions::StartMode::EXPLORE, false, "tutorial 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        LaunchOptions options = LaunchOptions::current();
        options.startMode = c.mode;
        LaunchOptions::setCurrent(options);
        if (c.returning) {
            returningPlayer();
        } else {
            writeData("local_save.json", R"({"saveSlot":0})");
            writeSlot(0, nlohmann::json::object());
        }
        GameDataManager::destroyInstance();
        AudioManager::getInstance()->setTempoMode(true);
        KelvorSplashScene* splash = startSplash(false, true);
        ASSERT_TRUE(splash->hasProceeded());
        frame();
        auto* fade = dynamic_cast<engine::TransitionFade*>(director->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(routes, std::vector<std::string>{c.route});
        if (c.mode != LaunchOptions::StartMode::MENU) {
            EXPECT_FALSE(AudioManager::getInstance()->isTempoMode());
        }
        restart();
        routes.clear();
    }
}

using SplashPictureTest = StartUpRoadFixtureOn<750, 1334>;

// Half-way through the logo: the black mark in the middle of the window, the skin's colour
// round it.
TEST_F(SplashPictureTest, LogoShowsMidScreenOverTheSkinColour)
{
    returningPlayer();
    KelvorSplashScene* splash = startSplash(true, true);
    seconds(1.5f);
    const engine::test::Frame shot = drawFrame([&](engine::Renderer* renderer) {
        splash->visit(renderer, engine::Mat4::IDENTITY, engine::Node::FLAGS_TRANSFORM_DIRTY);
    });
    engine::PngWriter::write(tilvan::test::scratchRoot() + "/splash-1.5s.png", shot.bytes.data(),
                             shot.width, shot.height);
    const engine::Color3B skin = splash->getBackgroundColor();
    const engine::test::Pixel corner = shot.at(5, 5);
    EXPECT_EQ(corner, (engine::test::Pixel{skin.r, skin.g, skin.b, 255}));
    const int black = shot.countInside(engine::test::Pixel{0, 0, 0, 255}, 750 / 2 - 150, 1334 / 2 - 150, 300, 300);
    EXPECT_GT(black, 2000) << "the mark in the middle";
    EXPECT_EQ(shot.countInside(engine::test::Pixel{0, 0, 0, 255}, 0, 0, 750, 200), 0) << "nothing at the top";
}

} // namespace
} // namespace tilvan::test

namespace tilvan::test {
namespace {

// The whole road with the game's own destinations: a player who has seen it all before goes
// from the film to the menu scene.
TEST_F(StartUpRoadTest, RoadEndsOnTheRealMenu)
{
    substitution.reset();
    returningPlayer();
    Decoder::Log missing;
    missing.opens = false;
    useDecoder(missing);
    director->runWithScene(IntroScene::createScene(true, false));
    int count = 0;
    while (running<MenuScene>() == nullptr && count < 6 * 60) {
        frame();
        ++count;
    }
    EXPECT_NE(running<MenuScene>(), nullptr) << "after " << count << " frames";
    EXPECT_LT(count, 4 * 60);
    // The menu shows no board: the board's four-in-a-row sweeps and the splash's logos and
    // credit mark are not kept in memory for it.
    for (const std::string base : {"curve-1", "curve-2", "curve-3", "s-curve-1", "s-curve-2", "s-curve-3",
                                   "ResourcesX/kelvor-logo-t-0", "ResourcesX/kelvor-text-t", "ResourcesX/fmod-logo"}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(director->getTextureCache()->getTextureForKey(base + ".png"), nullptr);
    }
}

// A player's first visit to the menu opens on tempo and steps back to classic. The step waits
// for the splash's fade to uncover the menu: the player sees the whole slide.
TEST_F(StartUpRoadTest, TheMenusFirstVisitStepsBackToClassicInTheOpen)
{
    substitution.reset();
    returningPlayer();
    startSplash(false, true);
    frame();
    auto* fade = dynamic_cast<engine::TransitionFade*>(director->getRunningScene());
    ASSERT_NE(fade, nullptr);
    auto* menu = sceneLayer<MenuScene>(fade->getInScene());
    ASSERT_NE(menu, nullptr);
    MainMenuModeSelectPopUp* pager = menu->getModePager();
    const auto front = [pager] { return pager->getCurrentCard()->getMode(); };
    int fading = 0;
    for (; director->getRunningScene() == fade && fading < 60; ++fading) {
        EXPECT_EQ(front(), GameMode::tempo) << "frame " << fading << " of the fade";
        EXPECT_EQ(pager->getContainer()->getPositionX(), 0.0f) << "frame " << fading << " of the fade";
        frame();
    }
    ASSERT_EQ(running<MenuScene>(), menu) << "after " << fading << " frames";

    // The first frame on show still has tempo in front; classic slides in over the next ones.
    const float spacing = pager->getSpacing();
    EXPECT_EQ(front(), GameMode::classic);
    EXPECT_NEAR(pager->getContainer()->getPositionX(), -spacing, 1.0f);
    int sliding = 0;
    float last = pager->getContainer()->getPositionX();
    while (!pager->getSlideTimer().isDone() && sliding < 120) {
        frame();
        ++sliding;
        const float x = pager->getContainer()->getPositionX();
        EXPECT_GE(x, last) << "frame " << sliding << " of the slide";
        last = x;
    }
    EXPECT_GE(sliding, 10) << "a slide the eye can follow";
    EXPECT_EQ(pager->getContainer()->getPositionX(), 0.0f);
    EXPECT_EQ(front(), GameMode::classic);
    EXPECT_EQ(GameDataManager::getInstance()->getPlayerStat("seenMainMenuSelect"), 1);
}

} // namespace
} // namespace tilvan::test
