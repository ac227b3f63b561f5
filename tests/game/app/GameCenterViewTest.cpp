// The Game Center view, the access point and the completion banner, drawn by the director's
// frames over a running scene on the headless device and read back.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/base/Color4B.h"
#include "engine/content/Label.h"
#include "engine/core/Controller.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "game/app/GameCenterAccessPoint.h"
#include "game/app/GameCenterArt.h"
#include "game/app/GameCenterBanner.h"
#include "game/app/GameCenterObject.h"
#include "game/app/GameCenterView.h"
#include "game/app/LocManager.h"
#include "tests/engine/scene/SceneFrameFixture.h"
#include "tests/game/app/GameCenterFixture.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/HangGuard.h"

namespace tilvan::test {
namespace {

using engine::test::Image;
using engine::test::Pixel;
using engine::test::showsColour;

// Joins two bases. GameCenterFixture's constructor has already opened the service and the manager
// when SetUp runs, and SceneFrameFixture brings the device, the view and the director. A test acts
// through the manager, runs frames until the service's answers are in, then reads the view's nodes
// or the drawn pixels.
class GameCenterViewTest : public engine::test::SceneFrameFixture, public GameCenterFixture {
protected:
    // The order counts: the resource root is set on a fresh FileUtils before the scene fixture
    // starts, and the first scene has had a frame before a test's body begins, so a test can open
    // a view over it at once.
    void SetUp() override
    {
        engine::FileUtils::destroyInstance();
        engine::FileUtils::setDefaultResourceRootPath(TILVAN_RESOURCES_DIR);
        SceneFrameFixture::SetUp();
        // As they are once the game has its view.
        for (engine::EventDispatcher* each : {director->getEventDispatcher(), director->getSecondEventDispatcher()})
            each->setEnabled(true);
        gameCenter = manager->getGameCenter();
        scene = makeScene();
        director->runWithScene(scene);
        frame();
    }

    // LocManager and FileUtils are shared by the whole process, so the language and the resource
    // root go back here. Otherwise a test that ended in Arabic would hand its language to the next
    // one. The manager and the service go before the scene fixture is taken down.
    void TearDown() override
    {
        LocManager::getInstance()->setLanguage("en");
        manager.reset();
        service.reset();
        SceneFrameFixture::TearDown();
        engine::FileUtils::destroyInstance();
        engine::FileUtils::setDefaultResourceRootPath("");
    }

    // A red scene whose own listener, at the board's priority, counts the touches it gets.
    engine::Scene* makeScene()
    {
        // Plain red, so a read-back pixel tells bare scene (255, 0, 0) from dimmed scene or panel.
        engine::Scene* made = engine::Scene::create();
        made->addChild(engine::LayerColor::createWithColor(engine::Color4B(255, 0, 0, 255)));
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++sceneTouches;
            return true;
        };
        // Registered with both dispatchers, so a touch that gets past the view is counted
        // whichever of them delivers it.
        director->addListenerToBothDispatchers(listener, 20);
        return made;
    }

    // The service answers on its own thread: frames run until its answers have arrived.
    bool framesUntil(const std::function<bool()>& done)
    {
        // One frame passes even when `done` already holds, so a caller has always given the
        // director a turn.
        frame();
        return tilvan::test::stepUntil(done, [this] { frame(); });
    }

    // What the view hands the director for a finger lifted where it went down.
    void tap(float x, float yFromBottom)
    {
        // Touch positions count down from the top while node rectangles count up from the bottom,
        // hence the flip: a point 10 above the bottom is sent as kHeight - 10. It uses the default
        // window's height, so tests in the phone window send their own points through touch().
        auto* touch = new engine::Touch();
        touch->setTouchInfo(1, x, static_cast<float>(kHeight) - yFromBottom);
        for (auto code : {engine::EventTouch::EventCode::BEGAN, engine::EventTouch::EventCode::ENDED}) {
            engine::EventTouch event;
            event.setEventCode(code);
            event.setTouches({touch});
            director->getEventDispatcher()->dispatchEvent(&event);
        }
        // The test holds the reference that `new` gave and lets it go only after both events have
        // been dispatched.
        touch->release();
    }

    // The finger at window points from the top left.
    void touch(engine::Touch* finger, engine::EventTouch::EventCode code, float x, float yFromTop)
    {
        // The caller keeps one Touch for the whole gesture, so the events from BEGAN to ENDED
        // carry the same finger with its earlier points, and the caller releases it. Unlike tap(),
        // nothing is flipped here.
        finger->setTouchInfo(1, x, yFromTop);
        engine::EventTouch event;
        event.setEventCode(code);
        event.setTouches({finger});
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    // Down and up go out in one call with no frame between them, so what a test checks right after
    // is the effect of the press itself.
    void press(int keyCode)
    {
        engine::Controller::onKeyboardButton(keyCode, true);
        engine::Controller::onKeyboardButton(keyCode, false);
    }

    // B closes the view without a frame: tests expect gameCenterIsUp() to be false as soon as this
    // returns.
    void pressBack()
    {
        engine::Controller::onKeyboardButton(engine::Controller::BUTTON_B, true);
        engine::Controller::onKeyboardButton(engine::Controller::BUTTON_B, false);
    }

    // Looks at direct children only and counts by dynamic type, so a T deeper in the tree is not
    // counted.
    template <class T>
    int childrenOf(engine::Node* parent) const
    {
        int count = 0;
        for (engine::Node* child : parent->getChildren())
            count += dynamic_cast<T*>(child) != nullptr ? 1 : 0;
        return count;
    }

    // The words on the banners in the scene.
    std::vector<std::string> bannerTexts() const
    {
        // Reads `scene`, the one made in SetUp; a scene put in its place later is not searched.
        std::vector<std::string> texts;
        for (engine::Node* child : scene->getChildren())
            if (dynamic_cast<GameCenterBanner*>(child) != nullptr)
                for (engine::Node* part : child->getChildren())
                    if (auto* label = dynamic_cast<engine::Label*>(part))
                        texts.push_back(label->getString());
        return texts;
    }

    // Opens the home view, waits for its rows, copies them and closes it again, in whatever
    // language is set at the time. The result is empty when no view opened or no row arrived,
    // which makes the searches for a title fail.
    std::vector<std::string> homeRows()
    {
        manager->showGameCenterHome();
        GameCenterView* list = gameCenter->getView();
        EXPECT_NE(list, nullptr);
        if (list == nullptr || !framesUntil([&] { return !list->getRowTexts().empty(); }))
            return {};
        // Copied before B closes the view they come from.
        std::vector<std::string> rows = list->getRowTexts();
        pressBack();
        return rows;
    }

    // The home view in `language` with its rows in; null when it did not open or stayed empty.
    GameCenterView* openHomeIn(const char* language)
    {
        // Set before the view is opened, so its heading and rows are made in this language. The
        // language stays set and the view stays open: the caller closes it, and TearDown restores
        // English.
        LocManager::getInstance()->setLanguage(language);
        manager->showGameCenterHome();
        GameCenterView* home = gameCenter->getView();
        if (home == nullptr || !framesUntil([&] { return !home->getRowTexts().empty(); }))
            return nullptr;
        return home;
    }

    // A phone's window: 390 x 844.
    static constexpr int kPhoneWidth = 390, kPhoneHeight = 844;
    // Drawable, frame and design size get the same numbers, so one scene unit is one pixel and a
    // node's world rectangle can be used directly to index the read-back image. Call it before
    // opening a view, which is then laid out for this size.
    void usePhoneWindow()
    {
        device->resizeDrawable(kPhoneWidth, kPhoneHeight);
        view->setFrameSize(kPhoneWidth, kPhoneHeight);
        view->setDesignResolutionSize(kPhoneWidth, kPhoneHeight, engine::ResolutionPolicy::STRETCH);
    }

    GameCenterObject* gameCenter = nullptr;
    engine::Scene* scene = nullptr;
    // Shared by every scene makeScene() builds and never set back, so a count of 0 covers the
    // whole test so far.
    int sceneTouches = 0;
};

// With worldRect() this gives a point to tap or sample: an origin of 10 and a width of 20 give 20.
float midX(const engine::Rect& rect)
{
    return rect.origin.x + rect.size.width / 2;
}

// Measured from the bottom, as tap() and fromBottom() expect.
float midY(const engine::Rect& rect)
{
    return rect.origin.y + rect.size.height / 2;
}

// Through the main loop itself: the sign-in answer is there on the next frame.
TEST_F(GameCenterViewTest, SignInAnswersOnTheNextFrame)
{
    // A single frame() on purpose: framesUntil() would also accept an answer that took many
    // frames.
    manager->authenticatePlayer(true);
    EXPECT_FALSE(manager->hasAuthenticated());
    frame();
    EXPECT_TRUE(manager->hasAuthenticated());
}

TEST_F(GameCenterViewTest, LeaderboardListIsDrawnOverTheSceneAndTakesItsInput)
{
    // With the test's clock fixed, the one score of 500 falls in all three scopes and is first in
    // each, hence three rows of "500" and three of "#1".
    manager->submitModeScore(0, TempoTrackType::vesk1, 500);
    manager->showLeaderboardForMode(0, TempoTrackType::vesk1);
    EXPECT_TRUE(gameCenter->gameCenterIsUp());
    GameCenterView* list = gameCenter->getView();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(framesUntil([&] { return !list->getRowTexts().empty(); }));
    const std::vector<std::string> rows = list->getRowTexts();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "500"), 3) << "today, this week and all time";
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "#1"), 3);

    // The rows have only just arrived; this frame draws them before the image is read.
    frame();
    const Image drawn = readDrawable();
    // Kept by value, as the same spot is sampled again once the view has closed.
    const engine::Rect panel = GameCenterArt::worldRect(list->getPanel());
    ASSERT_GT(panel.size.width, 20.0f);
    // Four units above the panel's lower edge, at mid width. The colour may differ by 3.
    const Pixel inside = drawn.fromBottom(static_cast<int>(midX(panel)), static_cast<int>(panel.getMinY() + 4));
    EXPECT_TRUE(showsColour(inside, GameCenterArt::kPanel, 3))
        << int(inside[0]) << "," << int(inside[1]) << "," << int(inside[2]);
    // The corner lies outside the panel. Undimmed scene would read 255 in red and an opaque cover
    // near 0, so 91 to 149 shows a dimmed scene.
    const Pixel outside = drawn.fromBottom(1, 1);
    EXPECT_GT(outside[0], 90) << "the scene shows through, dimmed";
    EXPECT_LT(outside[0], 150);

    tap(kWidth / 2.0f, kHeight / 2.0f);
    EXPECT_EQ(sceneTouches, 0) << "a tap meant for the scene does not reach it while the list is up";

    pressBack();
    EXPECT_FALSE(gameCenter->gameCenterIsUp());
    frame();
    const Image after = readDrawable();
    EXPECT_EQ(after.fromBottom(static_cast<int>(midX(panel)), static_cast<int>(panel.getMinY() + 4)),
              (Pixel{255, 0, 0, 255}));
    // The same tap as before, now counted: this shows that the earlier 0 came from the view
    // holding the touch, not from a listener that never worked.
    tap(kWidth / 2.0f, kHeight / 2.0f);
    EXPECT_EQ(sceneTouches, 1);
}

TEST_F(GameCenterViewTest, CloseButtonClosesAndTheViewGoesWithItsScene)
{
    manager->showGameCenterHome();
    GameCenterView* list = gameCenter->getView();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isHome());
    ASSERT_TRUE(framesUntil([&] { return !list->getRowTexts().empty(); }));
    const std::vector<std::string> rows = list->getRowTexts();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Classic High Score"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Clean Sweep"), rows.end());

    // Tapped at its real place on screen, so the test follows the button if the layout moves it.
    const engine::Rect close = GameCenterArt::worldRect(list->getCloseButton());
    tap(midX(close), midY(close));
    EXPECT_FALSE(gameCenter->gameCenterIsUp());
    EXPECT_EQ(sceneTouches, 0);

    // A second view is left open while the scene under it is replaced. The Game Center must then
    // report itself closed and hand out no view, rather than keep one that went with the old
    // scene.
    manager->showLeaderboardForMode(3, TempoTrackType::vesk1);
    ASSERT_TRUE(gameCenter->gameCenterIsUp());
    director->replaceScene(makeScene());
    frame();
    EXPECT_FALSE(gameCenter->gameCenterIsUp());
    EXPECT_EQ(gameCenter->getView(), nullptr);
}

TEST_F(GameCenterViewTest, AccessPointSitsInTheRunningSceneAndOpensHome)
{
    manager->requestAccessPoint(true, scene);
    GameCenterAccessPoint* button = gameCenter->getAccessPointButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getParent(), scene);
    const engine::Rect corner = GameCenterArt::worldRect(button);
    // Right of the middle and above it: the upper right corner, without tying the test to exact
    // margins.
    EXPECT_GT(midX(corner), kWidth / 2.0f);
    EXPECT_GT(midY(corner), kHeight / 2.0f);

    tap(midX(corner), midY(corner));
    ASSERT_TRUE(gameCenter->gameCenterIsUp());
    EXPECT_TRUE(gameCenter->getView()->isHome());
    EXPECT_EQ(sceneTouches, 0);
    pressBack();

    engine::Scene* next = makeScene();
    director->replaceScene(next);
    // The button is looked for in the new scene only after two frames, which leaves it one to move
    // after the scene has changed.
    frame();
    frame();
    EXPECT_EQ(button->getParent(), next) << "the button follows the running scene";

    // Withdrawn with the same scene the request was made with, although another one is running by
    // now. The button must leave the running scene too.
    manager->removeAccessPointRequest(scene);
    EXPECT_EQ(gameCenter->getAccessPointButton(), nullptr);
    EXPECT_EQ(childrenOf<GameCenterAccessPoint>(next), 0);
    // Opening the home view through the manager does not need the button: it has just been
    // removed.
    manager->clickAccessPoint();
    EXPECT_TRUE(gameCenter->gameCenterIsUp());
}

TEST_F(GameCenterViewTest, CompletionBannerShowsOnceForTwoSeconds)
{
    // Installed before the first report, so the answers to all three reports are among the lines
    // counted below.
    LogLines log;
    // Reported complete but with no banner asked for; the count of 1 below would be 2 if it showed
    // one.
    manager->reportAchievement("silverI", 100, false);
    manager->reportAchievement("clearWholeBoard", 100, true);
    ASSERT_TRUE(framesUntil([&] { return childrenOf<GameCenterBanner>(scene) > 0; }));
    EXPECT_EQ(childrenOf<GameCenterBanner>(scene), 1) << "no banner where none was asked for";

    // The same achievement again, while its banner is still up. The second that passes next leaves
    // the banner about half of its time.
    manager->reportAchievement("clearWholeBoard", 100, true);
    frame(1.0f);
    // The third answer in, however long the machine takes over it; the frames pass no time.
    int answers = 0;
    ASSERT_TRUE(tilvan::test::stepUntil(
        [&] {
            // takeCount() empties the log each time, so the answers are added up over the steps.
            // Waiting for the third makes sure the repeated report has been dealt with; checking
            // sooner could miss a second banner that was still to come.
            answers += log.takeCount("Achievement reported successfully");
            return answers == 3;
        },
        [this] { frame(0.0f); }));
    EXPECT_EQ(childrenOf<GameCenterBanner>(scene), 1) << "only the first completion has a banner";
    // 1.0 and 1.1 make 2.1 seconds, just past the banner's two.
    frame(1.1f);
    EXPECT_EQ(childrenOf<GameCenterBanner>(scene), 0);
}

TEST_F(GameCenterViewTest, CompletionBannerShowsTheTitleInThePlayersLanguage)
{
    const struct {
        const char* language;
        const char* achievement;
        const char* title;
    } cases[] = {
        {"de", "completeTutorial", "Erste Schritte"},
        {"ja", "arcadeFTUX", "アーケードへようこそ"},
        {"ja", "completeVesk1Finite", "Vesk I 完走"},
        {"de", "silverII", "Silber II"},
        {"ru", "bronzeI", "Бронза I"},
        {"en", "goldI", "Gold I"},
        {"ar", "clearWholeBoard", "لوح نظيف"},
    };
    // Each case reports a different achievement, because a completed one gets no second banner.
    for (const auto& each : cases) {
        LocManager::getInstance()->setLanguage(each.language);
        manager->reportAchievement(each.achievement, 100, true);
        EXPECT_TRUE(framesUntil([&] {
            const std::vector<std::string> texts = bannerTexts();
            return std::find(texts.begin(), texts.end(), each.title) != texts.end();
        })) << each.language << " " << each.achievement;
        // Passes the banner's whole time, so the next case starts with the last one gone.
        frame(GameCenterBanner::kDuration + 0.1f);
    }
}

TEST_F(GameCenterViewTest, OverviewNamesEveryRecordInThePlayersLanguage)
{
    // Read before any language is set, while English is still in force.
    const std::vector<std::string> english = homeRows();
    const GameCenterConfiguration configuration = shippedConfiguration();
    for (const auto* list : {&configuration.getLeaderboards(), &configuration.getAchievements()})
        for (const auto& entry : *list)
            EXPECT_NE(std::find(english.begin(), english.end(), entry.title), english.end())
                << "English keeps the configured title: " << entry.title;

    LocManager::getInstance()->setLanguage("de");
    const std::vector<std::string> german = homeRows();
    for (const char* title : {"Highscore Klassisch", "Tempo Endlos: Tandril II", "Silber III", "Tandril I geschafft",
                              "Zen-Meister"})
        EXPECT_NE(std::find(german.begin(), german.end(), title), german.end()) << title;
    // The English titles must be gone as well, or a list that showed both languages would pass.
    for (const char* title : {"Classic High Score", "First Steps", "Silver III"})
        EXPECT_EQ(std::find(german.begin(), german.end(), title), german.end()) << title;

    manager->showLeaderboardForMode(7, TempoTrackType::vesk3);
    GameCenterView* board = gameCenter->getView();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(framesUntil([&] { return !board->getRowTexts().empty(); }));
    std::vector<std::string> headings;
    for (engine::Node* child : board->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child))
            headings.push_back(label->getString());
    // Comparing the whole list also proves that the heading is the only label directly under the
    // view; the row texts sit deeper. German is still set from above.
    EXPECT_EQ(headings, std::vector<std::string>{"Tempo Endlos: Vesk III"});
}

// The home view is titled for what the player has, leaderboards and achievements, in their
// language: at a phone's width the heading stays on the panel and clear of the close button in
// every language, Arabic's mirrored.
TEST_F(GameCenterViewTest, TheHomeHeadingNamesTheLeaderboardsInThePlayersLanguageAndFitsThePanel)
{
    usePhoneWindow();
    std::set<std::string> headings;
    for (const char* language : {"en", "en-GB", "de", "es", "fr", "fr-CA", "it", "ja", "ko", "nl", "pl", "pt-BR", "ru",
                                 "tr", "zh-Hans", "zh-Hant", "ar"}) {
        SCOPED_TRACE(language);
        GameCenterView* home = openHomeIn(language);
        ASSERT_NE(home, nullptr);
        // Looked up after openHomeIn() has switched the language, so it is this language's text.
        const std::string expected = LocManager::getInstance()->getText("menu_leaderboardsAndAchievements");
        EXPECT_FALSE(expected.empty());
        engine::Label* heading = nullptr;
        for (engine::Node* child : home->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child))
                heading = label;
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->getString(), expected);
        const engine::Rect box = GameCenterArt::worldRect(heading);
        const engine::Rect panel = GameCenterArt::worldRect(home->getPanel());
        const engine::Rect close = GameCenterArt::worldRect(home->getCloseButton());
        EXPECT_GE(box.getMinX(), panel.getMinX());
        EXPECT_LE(box.getMaxX(), panel.getMaxX());
        EXPECT_LE(box.getMaxY(), panel.getMaxY());
        // Staying on the panel is not enough, as the button lies on it too. Testing the overlap
        // holds for either side, so Arabic's mirrored layout needs no case of its own.
        EXPECT_FALSE(box.intersectsRect(close)) << "the heading runs under the close button";
        headings.insert(expected);
        // Closed, with a frame run, before the next language opens a view of its own.
        pressBack();
        frame();
    }
    // The set drops repeats: of the 17 languages at most two may share another's heading, which
    // leaves room for regional variants, while a text left in English for several languages fails.
    EXPECT_GE(headings.size(), 15u) << "the languages have their own words";
}

// On a phone the overview's rows keep a readable size, so they do not all fit: the list scrolls
// by a drag, the d-pad and the arrow keys, B still closes it, and in Arabic the rows read from
// the right.
TEST_F(GameCenterViewTest, OverviewOnAPhoneIsReadableScrollsAndMirrorsInArabic)
{
    usePhoneWindow();
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        GameCenterView* list = openHomeIn(language);
        ASSERT_NE(list, nullptr);
        frame();

        engine::ui::ScrollView* rows = list->getList();
        ASSERT_NE(rows, nullptr);
        const engine::Rect shown = GameCenterArt::worldRect(rows);
        ASSERT_GT(rows->getInnerContainerSize().height, shown.size.height) << "28 rows at a readable size overflow";

        // The first row's title: its glyphs' height, read back, and the side it keeps to.
        engine::Node* first = nullptr;
        // Scene heights grow upwards, so the first row is the one with the greatest y, whatever
        // order the children are in.
        for (engine::Node* row : rows->getInnerContainer()->getChildren())
            if (first == nullptr || row->getPositionY() > first->getPositionY())
                first = row;
        ASSERT_NE(first, nullptr);
        const std::string title = list->getRowTexts().front();
        engine::Label* label = nullptr;
        // A row may hold several labels; the title is the one whose text is the list's first row
        // text.
        for (engine::Node* part : first->getChildren())
            if (auto* each = dynamic_cast<engine::Label*>(part); each != nullptr && each->getString() == title)
                label = each;
        ASSERT_NE(label, nullptr) << title;
        const engine::Rect box = GameCenterArt::worldRect(label);
        const engine::Rect row = GameCenterArt::worldRect(first);
        // In Arabic the whole title lies right of the middle. Otherwise it may run past the middle
        // by a tenth of the row: in a row from 45 to 345 the middle is 195 and the title must end
        // before 225.
        if (std::string(language) == "ar")
            EXPECT_GT(box.getMinX(), midX(row)) << "the title keeps to the row's right";
        else
            EXPECT_LT(box.getMaxX(), midX(row) + row.size.width * 0.1f) << "the title keeps to the row's left";

        const Image drawn = readDrawable();
        // Scans the title's box upwards, one pixel line at a time. The first line with a bright
        // pixel becomes `bottom` and the last one `top`, so bright lines from 700 to 715 measure
        // 16. If nothing is bright both stay -1 and the measure is 1, which fails the check below.
        int top = -1, bottom = -1;
        for (int y = static_cast<int>(row.getMinY()); y < static_cast<int>(row.getMaxY()); ++y)
            for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x)
                if (drawn.fromBottom(x, y)[0] > 150) {
                    bottom = bottom < 0 ? y : bottom;
                    top = y;
                    break;
                }
        // The pop-ups' body text at this width is a font of about 17 px, whose glyphs span some
        // 16 rows of pixels from a capital's top to a descender's foot; the rows' text was 8 px.
        EXPECT_GE(top - bottom + 1, 14) << "glyph rows " << bottom << " to " << top << " in a label box " << box.size.height;

        // Down a few rows by the d-pad (the arrow keys are the same buttons), back up, then a drag.
        const float atTop = rows->getInnerContainerPosition().y;
        press(engine::Controller::DPAD_DOWN);
        // Scrolling down moves the inner container up, so its y grows.
        const float down = rows->getInnerContainerPosition().y;
        EXPECT_GT(down, atTop);
        press(engine::Controller::DPAD_UP);
        EXPECT_EQ(rows->getInnerContainerPosition().y, atTop);
        // touch() takes heights from the top, hence the flip, here with the phone's height.
        const float x = midX(shown), from = kPhoneHeight - midY(shown);
        auto* finger = new engine::Touch();
        touch(finger, engine::EventTouch::EventCode::BEGAN, x, from);
        // Five moves of 30, each after a frame, take the finger 150 up. The list must follow by
        // more than 100, which leaves 50 for whatever the drag needs before it takes hold.
        for (int step = 1; step <= 5; ++step) {
            frame();
            touch(finger, engine::EventTouch::EventCode::MOVED, x, from - 30.0f * static_cast<float>(step));
        }
        // Lifted where the last move ended, so the release adds no movement.
        touch(finger, engine::EventTouch::EventCode::ENDED, x, from - 150.0f);
        finger->release();
        EXPECT_GT(rows->getInnerContainerPosition().y, atTop + 100.0f) << "dragged up, the list follows";
        EXPECT_EQ(sceneTouches, 0);

        pressBack();
        EXPECT_FALSE(gameCenter->gameCenterIsUp());
        frame();
    }
}

} // namespace
} // namespace tilvan::test
