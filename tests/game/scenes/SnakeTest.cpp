/*
 * Drives a Snake through its entrance, talking, resting and exit without a running game, one
 * sixtieth of a second at a time, and checks what it shows, plays and holds on to. The fixture
 * puts a snake on stage with an offline sound manager, and each call to frame() steps the actions,
 * the snake and the sounds in that order and records the outcome. Tests then compare states, sound
 * numbers, sprite frames, reference counts or drawn pixels with what is expected. The fixture
 * holds one reference to each snake and speech it makes, so a test that lets one go itself must
 * also take it out of the fixture's list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/DrawNode.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureCache.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "engine/ui/RichText.h"
#include "game/app/AudioManager.h"
#include "game/scenes/Snake.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/ScratchRoot.h"
#include "tests/support/TestFonts.h"

namespace tilvan::test {
namespace {

// Frame counts in the tests are in this unit: 120 frames are two seconds.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kWidth = 180;
constexpr int kHeight = 320;
// Half the width across, so a snake mirrored about this point stays in the picture, and 120 pixels
// below the top edge, which leaves a length of line to see.
const engine::Vec2 kPlace(90.0f, 200.0f);

// What one frame did: the state it ended in and the snake's sounds it played.
struct FrameRecord {
    int state = 0;
    // A set, so a sound played twice within one frame counts once.
    std::set<int> sounds;
};

class SnakeTest : public engine::test::BuiltArtFrameTest<kWidth, kHeight> {
protected:
    void SetUp() override
    {
        BuiltArtFrameTest::SetUp();
        // A fatal failure in the base's set-up returns from that function alone, so it has to be
        // asked for here before going on.
        if (HasFatalFailure() || IsSkipped())
            return;
        const auto writable = std::filesystem::path(tilvan::test::scratchRoot()) / "snake-test";
        std::filesystem::create_directories(writable);
        // The slash is added by hand because a path joined from its parts does not end in one.
        audio = std::make_unique<AudioManager>(
            AudioManager::Setup{writable.string() + "/", TILVAN_RESOURCES_DIR, audio::OutputMode::Offline});
    }

    void TearDown() override
    {
        // Snakes go before the speeches, since a snake may still hold one. A snake that has
        // already left the stage must not be sent off a second time.
        for (Snake* snake : snakes) {
            if (snake->isRunning())
                snake->onExit();
            snake->release();
        }
        snakes.clear();
        // Drops the pool's references too, so that the snakes are really gone before the speeches
        // are released.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        for (engine::ui::RichText* text : texts)
            text->release();
        texts.clear();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        // The font caches are emptied after the labels that draw with them have been let go, and
        // the base class takes its part down last.
        engine::FontAtlasCache::purgeCachedData();
        engine::FontFreeType::shutdownFreeType();
        BuiltArtFrameTest::TearDown();
    }

    // A snake on stage, as in a running scene: actions only run on nodes that are.
    Snake* make()
    {
        Snake* snake = Snake::create();
        // The sound manager is set before the snake enters the stage, so it is there from the
        // first sound on.
        snake->setAudioManager(audio.get());
        snake->onEnter();
        // The pool also holds a reference from create(); this one keeps the snake alive when a
        // test clears the pool.
        snake->retain();
        snakes.push_back(snake);
        return snake;
    }

    // The snake's sounds played since the manager's last frame.
    std::set<int> soundsNow() const
    {
        std::set<int> ids;
        // The manager would skip a sound it has already played this frame, and that answer serves
        // as the record. By the tests below, 14 is the mouth's blip, 15 the head popping in, 16
        // the line coming down and 17 the snap back.
        for (int id = 14; id <= 17; ++id)
            if (audio->shouldSkipSound(id))
                ids.insert(id);
        return ids;
    }

    // One frame as the game runs it: actions first, then the owner's update, then the sound
    // manager's frame, which forgets what was played.
    FrameRecord frame(Snake* snake)
    {
        // The action manager is shared, so snakes left on stage by earlier rounds of a loop have
        // their actions stepped as well, while update() below reaches just the one given.
        engine::Director::getInstance()->getActionManager()->update(kDt);
        snake->update(kDt);
        // Taken after both updates, so a sound counts for this frame whether an action or the
        // snake's own update played it.
        FrameRecord record{snake->getState(), soundsNow()};
        audio->update(kDt);
        return record;
    }

    // Frames until the snake is in `state`; fails after `limit` frames.
    std::vector<FrameRecord> runUntil(Snake* snake, int state, int limit = 1200)
    {
        std::vector<FrameRecord> records;
        // One record per frame, so the last one is the first frame in the wanted state. The list
        // is empty if the snake was there already. The limit of 1200 frames is twenty seconds.
        while (snake->getState() != state && static_cast<int>(records.size()) < limit)
            records.push_back(frame(snake));
        EXPECT_EQ(snake->getState(), state) << "after " << records.size() << " frames";
        return records;
    }

    // A speech that still has its letters to show, held by the test.
    engine::ui::RichText* speech(const std::string& words)
    {
        const engine::ValueMap defaults{{engine::ui::RichText::KEY_FONT_FACE, engine::Value(engine::test::kSansFont)},
                                        {engine::ui::RichText::KEY_FONT_SIZE, engine::Value(12.0f)},
                                        {engine::ui::RichText::KEY_USE_SYSTEM_FONT, engine::Value(false)}};
        engine::ui::RichText* text = engine::ui::RichText::createWithXML(words, defaults);
        EXPECT_NE(text, nullptr);
        // The letters exist as labels once the text is laid out, so hiding them has to come after.
        text->formatText();
        text->hideAllLetters();
        // The pool's reference counts as well until the pool is cleared. Tests therefore compare
        // with a count taken beforehand and must not clear the pool between the two readings.
        text->retain();
        texts.push_back(text);
        return text;
    }

    static engine::SpriteFrame* named(const char* name)
    {
        // Gives null for a name that is not loaded, which the tests use to see whether a sheet is
        // there. The frames come with a snake, so ask after make().
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    // Frames spent in each state, in the order the states came.
    static std::vector<std::pair<int, int>> stretches(const std::vector<FrameRecord>& records)
    {
        std::vector<std::pair<int, int>> result;
        for (const FrameRecord& r : records) {
            // A new stretch starts whenever the state changes: states 1, 1, 2, 1 give (1, 2), (2,
            // 1), (1, 1). A state that comes back gets an entry of its own.
            if (result.empty() || result.back().first != r.state)
                result.push_back({r.state, 0});
            ++result.back().second;
        }
        return result;
    }

    float bodyHeight(Snake* snake) const
    {
        // The content size is unscaled, so the body's own scale turns it into the height drawn.
        return snake->getBody()->getContentSize().height * snake->getBody()->getScale();
    }

    // The snakes get a plain pointer to this manager. TearDown releases them before the fixture's
    // members are destroyed.
    std::unique_ptr<AudioManager> audio;
    std::vector<engine::ui::RichText*> texts;
    // One reference is held for each entry. An entry released by a test but left in here would be
    // released again in TearDown.
    std::vector<Snake*> snakes;
};

// The head's and body's sheets are 27 MB of texture: they stay while a snake is there and go
// with the last one (a lesson removes its snake once it is over).
TEST_F(SnakeTest, ItsSheetsStayWhileASnakeIsThereAndGoWithTheLast)
{
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    Snake* first = make();
    Snake* second = make();
    // Without these checks the later ones for missing frames could pass because nothing had ever
    // been loaded.
    ASSERT_NE(named("snake-talk-intro-000.png"), nullptr);
    ASSERT_NE(named("snake-body-enter-top-000.png"), nullptr);
    ASSERT_NE(textures->getTextureForKey("snake/snake-head-0.png"), nullptr);
    // The braces copy the two pointers, so erasing from the fixture's list inside the loop does
    // not disturb it.
    for (Snake* snake : {first, second}) {
        snake->onExit();
        snake->release();
        snakes.erase(std::find(snakes.begin(), snakes.end(), snake));
        // The pool still holds the reference from create(), and the snake lives until that goes
        // too.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        // False after the first snake, as the second still needs the sheets, and true after the
        // second.
        const bool gone = snakes.empty();
        EXPECT_EQ(named("snake-talk-intro-000.png") == nullptr, gone);
        EXPECT_EQ(named("snake-body-enter-top-000.png") == nullptr, gone);
        EXPECT_EQ(textures->getTextureForKey("snake/snake-head-0.png") == nullptr, gone);
        EXPECT_EQ(textures->getTextureForKey("snake/snake-body2-2.png") == nullptr, gone);
    }
}

TEST_F(SnakeTest, HeadHeightFollowsTheWindowHeightAndTheBodyTakesItsScale)
{
    engine::Director* director = engine::Director::getInstance();
    // The director is shared by the whole test program, so the size is put back at the end.
    const engine::Size saved = director->getWinSize();
    struct Case {
        float height;
        float head;
    };
    // The head comes to about a seventh of the window's height, for example 192 of 1334. The width
    // stays at 750 throughout, so the height alone makes the difference.
    for (const Case& c : {Case{1334, 192}, Case{1920, 276}, Case{2388, 342}, Case{2532, 364}}) {
        SCOPED_TRACE(c.height);
        // Has to come before make(), because the new snake's scale is read right after it.
        director->setWinSizeInPoints(engine::Size(750, c.height));
        Snake* snake = make();
        const float headScale = snake->getHead()->getScale();
        EXPECT_NEAR(snake->getHead()->getContentSize().height * headScale, c.head, 1e-3);
        EXPECT_FLOAT_EQ(snake->getBody()->getScale(), headScale);
        // The bob is one thirty-second of the head's height: a head of 192 moves by 6.
        EXPECT_NEAR(snake->getBobAmplitude(), c.head / 32.0f, 1e-4);
        // The line's radius is 6.7 percent of the body's width as drawn.
        EXPECT_NEAR(snake->getLineRadius(), snake->getBody()->getContentSize().width * headScale * 0.067f, 1e-3);
        EXPECT_FALSE(snake->getHead()->isVisible());
        EXPECT_TRUE(snake->getBody()->isVisible());
    }
    director->setWinSizeInPoints(saved);
}

// A snake drawn small has its sheets decoded small, and measures the same: on a small window
// the head is 46 of the art's 320 pixels high and the sheets are held at a quarter, on a phone
// (122 pixels) at half, on a tablet (294) whole.
TEST_F(SnakeTest, ItsSheetsAreDecodedAtTheSizeItIsDrawn)
{
    engine::Director* director = engine::Director::getInstance();
    const engine::Size saved = director->getWinSize();
    engine::TextureCache* textures = director->getTextureCache();
    struct Case {
        float height;
        int divisor;
        float head;
    };
    for (const Case& c : {Case{320, 4, 46}, Case{844, 2, 122}, Case{2048, 1, 294}}) {
        SCOPED_TRACE(c.height);
        director->setWinSizeInPoints(engine::Size(750, c.height));
        Snake* snake = make();
        for (const char* file : {"snake/snake-head-0.png", "snake/snake-body2-2.png"}) {
            engine::Texture2D* sheet = textures->getTextureForKey(file);
            ASSERT_NE(sheet, nullptr) << file;
            // The texture goes on reporting the art's full size, while the backend holds the
            // decoded one. The division rounds up: a sheet 1001 pixels wide held at a quarter is
            // (1001 + 3) / 4 = 251 wide.
            EXPECT_EQ(int(sheet->getBackendTexture()->getWidth()), (sheet->getPixelsWide() + c.divisor - 1) / c.divisor)
                << file;
        }
        EXPECT_NEAR(snake->getHead()->getContentSize().height * snake->getHead()->getScale(), c.head, 1e-3);
        // The last snake takes its sheets along, so the next one loads them for its own size.
        snake->onExit();
        snake->release();
        snakes.erase(std::find(snakes.begin(), snakes.end(), snake));
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        // If the sheet were still loaded, the next case would measure this one's decoding instead
        // of its own.
        ASSERT_EQ(textures->getTextureForKey("snake/snake-head-0.png"), nullptr);
    }
    director->setWinSizeInPoints(saved);
}

TEST_F(SnakeTest, EntranceLowersTheLineSlidesTheBodyInPopsTheHeadAndTalks)
{
    Snake* snake = make();
    snake->slideInFromTop(kPlace, false, nullptr);
    EXPECT_EQ(snake->getState(), Snake::kLoweringLine);
    // The line's sound is played inside the call itself, before any frame has run.
    EXPECT_EQ(soundsNow(), std::set<int>{16});
    // Makes the manager forget that sound, or it would turn up again in the first record below.
    audio->update(kDt);

    const std::vector<FrameRecord> records = runUntil(snake, Snake::kTalking);
    const auto parts = stretches(records);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].first, Snake::kLoweringLine);
    EXPECT_EQ(parts[1].first, Snake::kBodyEntering);
    EXPECT_EQ(parts[2].first, Snake::kPoppingIn);
    EXPECT_EQ(parts[3].first, Snake::kTalking);
    // The line has to reach from the top edge down to the snake's place, 320 - 200 = 120 pixels,
    // and a quarter of the body further.
    const float c = (kHeight - kPlace.y) + 0.25f * bodyHeight(snake);
    // It comes down at eight body heights a second. With a body 40 high that is 130 / 320 = 0.41
    // seconds, about 24 frames.
    const float lineSeconds = c / (8.0f * bodyHeight(snake));
    EXPECT_NEAR(parts[0].second, lineSeconds / kDt, 1.0);
    EXPECT_NEAR(parts[1].second, 24, 1.0) << "the 24 body frames";
    EXPECT_NEAR(parts[2].second, 17, 1.0) << "the 17 pop-in frames";
    // Stops short of the last record, the first talking frame, which is judged separately below.
    for (size_t i = 0; i + 1 < records.size(); ++i) {
        // True on the one frame where the state changes to popping in, so the sound must come
        // there and not repeat while the head grows.
        const bool poppedIn = i > 0 && records[i].state == Snake::kPoppingIn && records[i - 1].state != Snake::kPoppingIn;
        EXPECT_EQ(records[i].sounds, poppedIn ? std::set<int>{15} : std::set<int>{}) << "frame " << i;
    }
    // The talk loop starts a few frames in, so its first blips may come at once.
    EXPECT_EQ(records.back().sounds.count(15), 0u);
    EXPECT_EQ(records.back().sounds.count(16), 0u);
    EXPECT_TRUE(snake->getHead()->isVisible());
    EXPECT_EQ(snake->getBody()->getSpriteFrame(), named("snake-body-enter-top-024.png"));

    // Every pass of the mouth blips on its frames 1, 5, 10 and 15.
    const std::set<engine::SpriteFrame*> blips{named("snake-talk-001.png"), named("snake-talk-005.png"),
                                               named("snake-talk-010.png"), named("snake-talk-015.png")};
    // Starts from the frame on show now, so a blip that belongs to an earlier frame is not
    // expected again.
    engine::SpriteFrame* shown = snake->getHead()->getSpriteFrame();
    int blipCount = 0;
    for (int i = 0; i < 120; ++i) {
        const FrameRecord r = frame(snake);
        engine::SpriteFrame* now = snake->getHead()->getSpriteFrame();
        // The mouth can keep a picture for more than one game frame. Comparing with the previous
        // one makes the blip due at the change alone.
        const bool blip = now != shown && blips.count(now) != 0;
        EXPECT_EQ(r.sounds, blip ? std::set<int>{14} : std::set<int>{}) << "talking frame " << i;
        blipCount += blip ? 1 : 0;
        shown = now;
    }
    // Six passes with four blips each make 24.
    EXPECT_GE(blipCount, 24) << "about six passes in two seconds";
    EXPECT_EQ(snake->getState(), Snake::kTalking) << "without a speech the snake talks on";
}

// Passes of the talk loop over its frame 1, counted as the head shows it.
struct LoopCounter {
    engine::SpriteFrame* frameOne = nullptr;
    engine::SpriteFrame* last = nullptr;
    int passes = 0;
    void see(engine::SpriteFrame* now)
    {
        // Counts the change to frame one, not the time spent on it: pictures 1, 1, 2, 1 make two
        // passes. It has to see each game frame, or a pass could slip by.
        if (now == frameOne && last != frameOne)
            ++passes;
        last = now;
    }
};

TEST_F(SnakeTest, SpeechIsLetGoOnlyOnceShownAndAfterThreeLoopsThenTheSnakeRestsOrLeaves)
{
    // The speech can come with the entrance or through talk() while the line is still being
    // lowered, and talk() also says whether the snake leaves afterwards.
    enum class Given { WithSlideIn, TalkStays, TalkLeaves };
    for (Given given : {Given::WithSlideIn, Given::TalkStays, Given::TalkLeaves}) {
        SCOPED_TRACE(static_cast<int>(given));
        Snake* snake = make();
        engine::ui::RichText* text = speech("Hello there, welcome");
        const unsigned int ownRefs = text->getReferenceCount();
        if (given == Given::WithSlideIn) {
            snake->slideInFromTop(kPlace, false, text);
        } else {
            snake->slideInFromTop(kPlace, false, nullptr);
            snake->talk(text, given == Given::TalkLeaves);
        }
        // The snake takes its reference at once, long before it starts to talk.
        EXPECT_EQ(text->getReferenceCount(), ownRefs + 1);
        runUntil(snake, Snake::kPoppingIn);
        while (snake->getState() == Snake::kPoppingIn) {
            EXPECT_EQ(text->getLineLabels()[0][0]->getRevealedCount(), 0) << "the text waits for the talking";
            frame(snake);
        }
        EXPECT_EQ(snake->getState(), Snake::kTalking);

        LoopCounter loops{named("snake-talk-001.png")};
        // Looks once before the loop, so a mouth already on frame one counts as the first pass.
        loops.see(snake->getHead()->getSpriteFrame());
        bool released = false;
        for (int i = 0; i < 600 && !released; ++i) {
            // Both readings are from before the frame, which lets the check below tell whether the
            // speech was kept longer than needed.
            const bool shownBefore = text->isRevealComplete();
            const int passesBefore = loops.passes;
            frame(snake);
            loops.see(snake->getHead()->getSpriteFrame());
            released = text->getReferenceCount() == ownRefs;
            if (!released) {
                // While the speech is held, at least one condition must still be open: letters to
                // show, or fewer than three passes.
                EXPECT_TRUE(!text->isRevealComplete() || loops.passes < 3) << "frame " << i;
                EXPECT_EQ(snake->getState(), Snake::kTalking);
            } else {
                EXPECT_TRUE(text->isRevealComplete());
                EXPECT_GE(loops.passes, 3);
                // One condition was still open a frame earlier, so the release did not come late.
                EXPECT_TRUE(!shownBefore || passesBefore < 3) << "let go on the first frame both held";
            }
        }
        ASSERT_TRUE(released);
        EXPECT_EQ(snake->getState(), given == Given::TalkLeaves ? Snake::kSettling : Snake::kIdle);
        // A second release by mistake would show within this half second as a count below the
        // test's own.
        for (int i = 0; i < 30; ++i)
            frame(snake);
        EXPECT_EQ(text->getReferenceCount(), ownRefs) << "taken once only";
    }
}

TEST_F(SnakeTest, ExitSnapsBackRisesRetractsBothLinesAndHides)
{
    for (bool fromIdle : {false, true}) {
        SCOPED_TRACE(fromIdle);
        Snake* snake = make();
        snake->slideInFromTop(kPlace, false, nullptr);
        runUntil(snake, Snake::kTalking);
        for (int i = 0; i < 40; ++i)  // into the bob
            frame(snake);
        if (fromIdle) {
            engine::ui::RichText* done = speech("x");
            // With its letters all shown, the speech ends as soon as it is given, which brings the
            // snake to rest without waiting for three loops.
            done->showAllLetters();
            snake->talk(done, false);
            ASSERT_EQ(snake->getState(), Snake::kIdle);
        }
        const float y0 = snake->getHead()->getPositionY();
        // The head must be away from its resting height, or settling would have no way to go and
        // its length would prove nothing.
        ASSERT_LT(y0, 0.0f);
        snake->slideOutToTop();
        EXPECT_EQ(snake->getState(), Snake::kSettling);

        std::vector<FrameRecord> records = runUntil(snake, Snake::kHidden);
        // Settling begins inside slideOutToTop(), before the first frame. This made-up record
        // stands for that moment, so settling appears in the order even if it ends at once.
        records.insert(records.begin(), FrameRecord{Snake::kSettling, {}});
        const auto parts = stretches(records);
        std::vector<int> order;
        for (const auto& part : parts)
            order.push_back(part.first);
        // Settling is 3, snapping back 4 and hidden 0; each state comes once.
        EXPECT_EQ(order, (std::vector<int>{3, 4, 7, 5, 6, 8, 0}));
        // The made-up record is taken off again. Settling takes an eighth of a second for a full
        // bob: a head at its lowest needs 7.5 frames, one halfway down 3.75.
        EXPECT_NEAR(parts[0].second - 1, std::fabs(y0) / snake->getBobAmplitude() * 0.125f / kDt, 1.0);
        // Talk blips may end with the settling; from the snap-back on only its own sound plays.
        bool snappedBack = false;
        for (size_t i = 1; i < records.size(); ++i) {
            const bool snapping = records[i].state == Snake::kSnappingBack && records[i - 1].state == Snake::kSettling;
            EXPECT_EQ(records[i].sounds.count(17), snapping ? 1u : 0u) << "frame " << i;
            if (snappedBack) {
                EXPECT_TRUE(records[i].sounds.empty()) << "frame " << i;
            }
            // Set after the check above, so the frame that snaps back is still allowed its own
            // sound and silence is asked for from the next one.
            snappedBack = snappedBack || snapping;
        }
        EXPECT_TRUE(snappedBack);
        EXPECT_FALSE(snake->getHead()->isVisible());
        EXPECT_EQ(snake->getLineNode()->getTriangleCount(), 0);
        EXPECT_EQ(snake->getBody()->getSpriteFrame(), named("snake-body-exit-top-023.png"));
    }
}

TEST_F(SnakeTest, RequestsThatDoNotFitTheStateAreQueuedOrIgnored)
{
    Snake* snake = make();
    engine::ui::RichText* text = speech("Hi");
    const unsigned int ownRefs = text->getReferenceCount();

    // While entering, a slide-in moves nothing but clears the flag and takes a speech.
    snake->slideInFromTop(kPlace, false, nullptr);
    frame(snake);
    // Sets the wish to leave after talking, which the next slide-in has to clear.
    snake->talk(nullptr, true);
    EXPECT_TRUE(snake->getSlideOutAfterTalk());
    snake->slideInFromTop(engine::Vec2(10, 10), true, text);
    EXPECT_EQ(snake->getPosition(), kPlace);
    EXPECT_FLOAT_EQ(snake->getScaleX(), 1.0f);
    EXPECT_FALSE(snake->getSlideOutAfterTalk());
    EXPECT_EQ(text->getReferenceCount(), ownRefs + 1);
    snake->slideInFromTop(kPlace, false, speech("Other"));
    // The count taken from the first speech serves here too, because speech() makes them all in
    // the same way.
    EXPECT_EQ(texts.back()->getReferenceCount(), ownRefs) << "a speech is held already";

    runUntil(snake, Snake::kIdle);
    // talk with no speech reopens the mouth; one already shown runs its ending at once.
    snake->talk(nullptr, false);
    EXPECT_EQ(snake->getState(), Snake::kTalking);
    engine::ui::RichText* shown = speech("Done");
    shown->showAllLetters();
    snake->talk(shown, false);
    EXPECT_EQ(snake->getState(), Snake::kIdle);
    EXPECT_EQ(shown->getReferenceCount(), ownRefs);
    snake->talk(shown, false);
    EXPECT_EQ(snake->getState(), Snake::kIdle) << "idle, nothing further";

    // During the exit: ignored while settling and snapping back, queued while rising; the
    // last queued entrance starts once hidden.
    snake->slideOutToTop();
    // The snake is settling at this point, so this entrance is dropped and its place must never
    // show.
    snake->slideInFromTop(engine::Vec2(20, 20), false, nullptr);
    runUntil(snake, Snake::kRising);
    snake->slideInFromTop(engine::Vec2(30, 150), false, nullptr);
    // Takes the place of the entrance queued just before, which is why the snake later appears at
    // (40, 160) and mirrored.
    snake->slideInFromTop(engine::Vec2(40, 160), true, nullptr);
    runUntil(snake, Snake::kLoweringLine);
    EXPECT_EQ(snake->getPosition(), engine::Vec2(40, 160));
    EXPECT_FLOAT_EQ(snake->getScaleX(), -1.0f);

    // slideOutToTop drops queued entrances even where it does nothing else.
    runUntil(snake, Snake::kTalking);
    snake->slideOutToTop();
    runUntil(snake, Snake::kLineLeaving);
    snake->slideInFromTop(engine::Vec2(50, 150), false, nullptr);
    snake->slideOutToTop();
    EXPECT_EQ(snake->getState(), Snake::kLineLeaving);
    runUntil(snake, Snake::kHidden);
    // Gives an entrance that was wrongly kept the time to start.
    for (int i = 0; i < 10; ++i)
        frame(snake);
    EXPECT_EQ(snake->getState(), Snake::kHidden);
    EXPECT_EQ(snake->getPosition(), engine::Vec2(40, 160));
}

TEST_F(SnakeTest, HeadAndBodyBobAgainstEachOtherEveryTwoSeconds)
{
    // No entrance is asked for: the bob runs from the moment the snake is on stage.
    Snake* snake = make();
    const float a = snake->getBobAmplitude();
    ASSERT_GT(a, 0.0f);
    int done = 0;
    // The counts are running totals, so the checks fall at half a second, one second and two:
    // halfway down, lowest, and back at rest.
    for (const auto& [frames, expected] : {std::pair{30, -a / 2}, std::pair{60, -a}, std::pair{120, 0.0f}}) {
        while (done < frames) {
            frame(snake);
            ++done;
        }
        SCOPED_TRACE(frames);
        EXPECT_NEAR(snake->getHead()->getPositionY(), expected, a * 0.02f);
        EXPECT_FLOAT_EQ(snake->getBody()->getPositionY(), -snake->getHead()->getPositionY());
        EXPECT_FLOAT_EQ(snake->getHead()->getPositionX(), 0.0f);
    }
}

TEST_F(SnakeTest, TalkingSnakeHangsFromALineAboveTheTopEdgeAndMirrorsWhenFlipped)
{
    // Red stands out from the blue background, so line, head and empty picture can be told apart
    // by channel.
    const engine::Color3B tint(255, 0, 0);
    engine::test::Frame drawn[2];
    for (int flipped = 0; flipped < 2; ++flipped) {
        Snake* snake = make();
        snake->setColor(tint);
        snake->slideInFromTop(kPlace, flipped == 1, nullptr);
        runUntil(snake, Snake::kTalking);
        drawn[flipped] = draw({snake});
        ASSERT_EQ(drawn[flipped].width, kWidth);
        const engine::test::Frame& image = drawn[flipped];
        const int x = static_cast<int>(kPlace.x);
        // The line, in the snake's colour, from the top row down to the head.
        const float headTop = kPlace.y + snake->getHead()->getPositionY();
        for (int y = kHeight - 1; y > static_cast<int>(headTop) + 1; --y) {
            const engine::test::Pixel p = image.fromBottom(x, y);
            EXPECT_GT(p[0], 200) << "row " << y;
            EXPECT_LT(p[2], 40) << "row " << y;
        }
        // Under the head's top the head is drawn, tinted: its eyes are dark.
        int dark = 0;
        for (int y = 0; y < static_cast<int>(headTop); ++y)
            for (int column = 0; column < kWidth; ++column) {
                // The tint takes green and blue from the art but leaves its bright parts red, and
                // the background is blue, so a pixel dark in all three channels must be the head's
                // dark drawing.
                const engine::test::Pixel p = image.fromBottom(column, y);
                dark += p[0] < 80 && p[1] < 80 && p[2] < 80 ? 1 : 0;
            }
        EXPECT_GT(dark, 4) << "eyes and mouth";
    }
    // Mirrored about the position's column; the bob is the same in both runs.
    int differing = 0;
    int covered = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The mirror lies on the edge between columns 89 and 90, hence the -1: column 89 maps
            // to 90 and column 0 to 179.
            const int mirrored = 2 * static_cast<int>(kPlace.x) - 1 - x;
            if (mirrored < 0 || mirrored >= kWidth)
                continue;
            const engine::test::Pixel a = drawn[0].fromBottom(x, y);
            const engine::test::Pixel b = drawn[1].fromBottom(mirrored, y);
            // Little blue means the snake covers the background here.
            covered += a[2] < 128 ? 1 : 0;
            int diff = 0;
            for (int i = 0; i < 3; ++i)
                diff = std::max(diff, std::abs(a[i] - b[i]));
            differing += diff > 48 ? 1 : 0;
        }
    EXPECT_GT(covered, 400);
    // Up to about two percent of the covered pixels may differ, which leaves room for edges that
    // are smoothed differently: with 500 covered, fewer than 10.
    EXPECT_LT(differing, covered / 50) << "the flipped snake mirrors the other";
}

// What a snake draws on its whole visit, read back frame by frame, lies inside the area it
// reports for its entry point, mirrored or not; and below and beside it the area reaches no
// further than those pixels do (rounding aside), so an owner keeping its words out loses no
// room it could have used.
TEST_F(SnakeTest, EverythingItDrawsOnAVisitLiesInsideItsDrawnArea)
{
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "flipped" : "upright");
        Snake* snake = make();
        snake->slideInFromTop(kPlace, flipped, speech("Hi"));
        const engine::Rect area = snake->getDrawnArea(kPlace, flipped);
        // The limits start inside out, so the first pixel found sets all four, and a right edge
        // still at -1 means nothing was drawn.
        int left = kWidth, right = -1, bottom = kHeight, top = -1;
        auto look = [&] {
            const engine::test::Frame image = draw({snake});
            ASSERT_EQ(image.width, kWidth);
            const uint8_t* pixel = image.bytes.data();
            // Anything that is not the blue background, give or take 8 a channel, belongs to the
            // snake.
            for (int row = 0; row < kHeight; ++row)
                for (int x = 0; x < kWidth; ++x, pixel += 4)
                    if (pixel[0] > 8 || pixel[1] > 8 || pixel[2] < 247) {
                        // The bytes start with the top row, while the area is measured upwards
                        // from the bottom, so row 0 becomes y = 319.
                        const int y = kHeight - 1 - row;
                        left = std::min(left, x);
                        right = std::max(right, x);
                        bottom = std::min(bottom, y);
                        top = std::max(top, y);
                    }
        };
        for (int i = 0; i < 600 && snake->getState() != Snake::kIdle; ++i) {
            frame(snake);
            if (i % 3 == 0)
                look();
        }
        ASSERT_EQ(snake->getState(), Snake::kIdle);
        snake->slideOutToTop();
        for (int i = 0; i < 600 && snake->getState() != Snake::kHidden; ++i) {
            frame(snake);
            if (i % 3 == 0)
                look();
        }
        ASSERT_EQ(snake->getState(), Snake::kHidden);
        ASSERT_GE(right, 0);
        EXPECT_GE(left, area.getMinX() - 1);
        // A pixel in column x reaches to x + 1, so the drawn edge is one more than the last
        // column.
        EXPECT_LE(right + 1, area.getMaxX() + 1);
        EXPECT_GE(bottom, area.getMinY() - 1);
        EXPECT_EQ(top, kHeight - 1) << "the line hangs from above the top edge";
        // The other direction: the area may go at most two pixels beyond what was drawn. The top
        // is left out, as the picture cuts the line off there.
        EXPECT_LE(area.getMinY(), bottom + 2.0f);
        EXPECT_GE(area.getMinX(), left - 2.0f);
        EXPECT_LE(area.getMaxX(), right + 1 + 2.0f);
    }
}

TEST_F(SnakeTest, PauseHoldsTheHeadOnlyAndResumeLetsItGo)
{
    Snake* snake = make();
    snake->slideInFromTop(kPlace, false, speech("Hi"));
    runUntil(snake, Snake::kBodyEntering);
    engine::ActionManager* actions = engine::Director::getInstance()->getActionManager();
    snake->pause();
    EXPECT_FALSE(actions->isTargetPaused(snake->getBody()));
    runUntil(snake, Snake::kTalking, 60);  // the body slides in all the same

    // The first pause came before the mouth had started moving. This one has to hold the talk loop
    // itself.
    snake->pause();
    EXPECT_TRUE(actions->isTargetPaused(snake->getHead()));
    engine::SpriteFrame* held = snake->getHead()->getSpriteFrame();
    // Two seconds would be about six passes, enough to end the speech if the loops still counted.
    for (int i = 0; i < 120; ++i) {
        EXPECT_TRUE(frame(snake).sounds.empty());
        EXPECT_EQ(snake->getHead()->getSpriteFrame(), held);
    }
    EXPECT_EQ(snake->getState(), Snake::kTalking) << "the held mouth counts no loops";
    snake->resume();
    EXPECT_FALSE(actions->isTargetPaused(snake->getHead()));
    // Three passes take about one second, so 120 frames are enough once the mouth moves again.
    runUntil(snake, Snake::kIdle, 120);
}

TEST_F(SnakeTest, DestroyedMidTalkLetsGoOfItsActionsAndSpeech)
{
    engine::ui::RichText* text = speech("A long speech that is nowhere near shown");
    // The pool is cleared again before the counts are compared, so its reference must be gone
    // before the first count is taken.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    const unsigned int ownRefs = text->getReferenceCount();
    engine::Node* parent = engine::Node::create();
    parent->retain();
    // Not made with make(), whose extra reference would keep the snake alive after its parent has
    // gone.
    Snake* snake = Snake::create();
    snake->setAudioManager(audio.get());
    parent->addChild(snake);
    parent->onEnter();
    snake->slideInFromTop(kPlace, false, text);
    runUntil(snake, Snake::kTalking);
    frame(snake);
    engine::Sprite* head = snake->getHead();
    // Keeps the head alive past its snake, so its actions and references can still be counted at
    // the end.
    head->retain();
    EXPECT_GT(engine::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(head), 0);
    parent->onExit();
    parent->release();
    // Drops the reference from create(), the last one to the snake, so it is destroyed here in the
    // middle of its talk.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(text->getReferenceCount(), ownRefs);
    EXPECT_EQ(engine::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(head), 0);
    EXPECT_EQ(head->getReferenceCount(), 1u) << "only the test holds the head";
    head->release();
}

}  // namespace
}  // namespace tilvan::test
