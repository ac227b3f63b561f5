/*
 * Runs the console's commands by calling their callbacks directly and compares replies, touches
 * and engine state with what is expected. A recording subclass takes the place of the connection,
 * so the descriptor 3 passed to it is just a number. Many handlers queue their work for the main
 * thread; runMainThreadTasks carries it out by ticking the director's scheduler, and tests often
 * look both before and after that call. The director is shared by the whole process, so tests that
 * give it a view or a scene take it away again. Uploads are tested with a plain Console on a
 * socket pair, because there the bytes have to travel.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Configuration.h"
#include "engine/base/PoolManager.h"
#include "engine/content/Image.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Console.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Log.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/engine/platform/TestGLView.h"
#include "tests/support/ScratchRoot.h"

using engine::Console;
using Lines = std::vector<std::string>;

namespace {

// Keeps every send call's bytes instead of sending them, and every simulated touch.
class RecordingConsole : public Console {
public:
    struct Touch {
        TouchPhase phase;
        intptr_t id;
        float x;
        float y;
    };

    // Reports the full length as sent, so the caller moves on to its next chunk. One call makes
    // one entry, which lets tests check how the output was cut up as well as what it said.
    long sendRaw(int, const char* bytes, std::size_t length) override
    {
        sends.emplace_back(bytes, length);
        return static_cast<long>(length);
    }
    void handleTouch(TouchPhase phase, intptr_t id, float x, float y) override { touches.push_back({phase, id, x, y}); }

    // Joins the sends again, for tests that care about the text and not about its chunks.
    std::string output() const
    {
        std::string all;
        for (const std::string& each : sends) {
            all += each;
        }
        return all;
    }

    Lines sends;
    std::vector<Touch> touches;
};

// Runs what the handlers handed to the main thread.
void runMainThreadTasks()
{
    // The time step is zero: the queued functions run, but no time passes for anything else the
    // scheduler drives.
    engine::Director::getInstance()->getScheduler()->update(0.0f);
}

// A line feed at the very end adds no empty last line, since splitArguments drops an empty piece
// after the final separator; empty lines further up are kept.
Lines lines(const std::string& text)
{
    return Console::splitArguments(text, '\n');
}

} // namespace

// Gives each test a recording console of its own. The director, its scheduler and the autorelease
// pool outlive the test, so work left in them would reach the next one.
class ConsoleTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Queued tasks run first, while the console they may use still exists; after the release
        // they could not. The pool is cleared last and lets go of what the test body left in it.
        runMainThreadTasks();
        console->release();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The console is reference counted: it starts with one reference, which TearDown gives back
    // with release instead of delete.
    RecordingConsole* console = new RecordingConsole();
};

TEST_F(ConsoleTest, HelpListsTheFifteenCommandsLinedUp)
{
    // The tabs are part of the expected text. Names shorter than eight characters are followed by
    // three tabs and longer ones by two, so with stops every eight columns each help text starts
    // at column 32: "fps" ends at 11 and moves to 16, 24, 32, while "projection" ends at 18 and
    // moves to 24, 32.
    const std::map<std::string, std::string> expected = {
        {"allocator", "\t\tDisplay allocator diagnostics for all allocators. Args: [-h | help | ]"},
        {"config", "\t\t\tPrint the Configuration object. Args: [-h | help | ]"},
        {"debugmsg", "\t\tWhether or not to forward the debug messages on the console. Args: [-h | help | on | off | ]"},
        {"director", "\t\tdirector commands, type -h or [director help] to list supported directives"},
        {"exit", "\t\t\tClose connection to the console. Args: [-h | help | ]"},
        {"fileutils", "\t\tFlush or print the FileUtils info. Args: [-h | help | flush | ]"},
        {"fps", "\t\t\tTurn on / off the FPS. Args: [-h | help | on | off | ]"},
        {"help", "\t\t\tPrint this message. Args: [ ]"},
        {"projection", "\t\tChange or print the current projection. Args: [-h | help | 2d | 3d | ]"},
        {"resolution", "\t\tChange or print the window resolution. Args: [-h | help | width height resolution_policy | ]"},
        {"scenegraph", "\t\tPrint the scene graph"},
        {"texture", "\t\t\tFlush or print the TextureCache info. Args: [-h | help | flush | ] "},
        {"touch", "\t\t\tsimulate touch event via console, type -h or [touch help] to list supported directives"},
        {"upload", "\t\t\tupload file. Args: [filename base64_encoded_data]"},
        {"version", "\t\t\tprint version string "},
    };
    console->getCommand("help")->getCallback()(3, "");
    const std::string header = "\nAvailable commands:\n";
    const std::string text = console->output();
    ASSERT_EQ(text.substr(0, header.size()), header);
    const Lines listed = lines(text.substr(header.size()));
    ASSERT_EQ(listed.size(), expected.size());
    for (const std::string& line : listed) {
        ASSERT_EQ(line.front(), '\t');
        // The name lies between the leading tab and the next one. In "\tfps\t\t\t" the second tab
        // is at index 4, so three characters are taken; the rest of the line, tabs included, must
        // equal the table's text.
        const std::string name = line.substr(1, line.find('\t', 1) - 1);
        ASSERT_EQ(expected.count(name), 1u) << name;
        EXPECT_EQ(line.substr(1 + name.size()), expected.at(name));
    }
    EXPECT_EQ(console->getCommands().size(), 15u);
    // These two have no action of their own and work through their sub-commands, so code that
    // calls a command's callback has to check that there is one.
    EXPECT_FALSE(console->getCommand("director")->getCallback());
    EXPECT_FALSE(console->getCommand("touch")->getCallback());
    const auto& resolutionSubs = console->getCommand("resolution")->getSubCommands();
    ASSERT_EQ(resolutionSubs.size(), 1u);
    EXPECT_EQ(resolutionSubs.begin()->first, "");
    EXPECT_EQ(console->getCommand("director")->getSubCommands().size(), 5u);
}

TEST_F(ConsoleTest, ACommandOfTheSameNameReplacesTheOldOneWithItsSubCommands)
{
    Console::Command replacement("director", "only one");
    replacement.addSubCommand({"again", "sub"});
    console->addCommand(replacement);
    // Added after the command was handed over, so it must not show up below: the console holds a
    // copy, and the count of 1 proves that the old five directives are gone too.
    replacement.addSubCommand({"later", "not copied"});
    const Console::Command* stored = console->getCommand("director");
    EXPECT_EQ(stored->getHelp(), "only one");
    ASSERT_EQ(stored->getSubCommands().size(), 1u);
    EXPECT_NE(stored->getSubCommand("again"), nullptr);
    EXPECT_EQ(stored->getSubCommand("pause"), nullptr);
}

TEST_F(ConsoleTest, SendsInChunksAndRefusesThePrompt)
{
    // 1300 bytes leave as 512 + 512 + 276, and the return value is the total, not the size of the
    // last chunk.
    const std::string bytes(1300, 'x');
    EXPECT_EQ(console->sendToDescriptor(3, bytes.data(), bytes.size()), 1300);
    ASSERT_EQ(console->sends.size(), 3u);
    EXPECT_EQ(console->sends[0].size(), 512u);
    EXPECT_EQ(console->sends[1].size(), 512u);
    EXPECT_EQ(console->sends[2].size(), 276u);

    console->sends.clear();
    testing::internal::CaptureStderr();
    // Text equal to the prompt is turned away with 0 and a message on stderr, and nothing is sent.
    // Capturing has to start before the call to catch that message.
    EXPECT_EQ(console->sendToDescriptor(3, "> ", 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad parameter error: a buffer is the prompt string.\n");
    EXPECT_TRUE(console->sends.empty());

    // Formatted output has an upper bound: of 20000 characters 16385 go out. The second check
    // makes sure they are all text, with no terminating zero or other stray byte among them.
    const std::string longText(20000, 'y');
    console->printToDescriptor(3, "%s", longText.c_str());
    const std::string printed = console->output();
    EXPECT_EQ(printed.size(), 16385u);
    EXPECT_EQ(printed.find_first_not_of('y'), std::string::npos);
}

TEST_F(ConsoleTest, SplitsArgumentsAndReadsNumbersStrictly)
{
    // Two separators in a row give an empty piece, while one at the end gives none. The commands
    // count pieces, so a doubled blank makes an argument list too long instead of being skipped.
    EXPECT_EQ(Console::splitArguments("tap 1 2", ' '), (Lines{"tap", "1", "2"}));
    EXPECT_EQ(Console::splitArguments("tap  1", ' '), (Lines{"tap", "", "1"}));
    EXPECT_EQ(Console::splitArguments("tap ", ' '), (Lines{"tap"}));
    EXPECT_EQ(Console::splitArguments("", ' '), Lines{});
    // The whole text has to be the number. Blanks on either side count against it, although the C
    // conversion functions would skip leading ones, and an exponent is accepted.
    const std::pair<const char*, bool> numbers[] = {
        {"12", true}, {"-3.5", true}, {"1e3", true}, {" 12", false}, {"12 ", false}, {"abc", false}, {"1a", false}, {"", false},
    };
    for (const auto& [text, isNumber] : numbers) {
        EXPECT_EQ(Console::isFloatText(text), isNumber) << "'" << text << "'";
    }
}

TEST_F(ConsoleTest, DebugForwardingKeepsLoggedLinesOnlyWhileOn)
{
    console->attachToLog();
    // Forwarding is still off here, so this line must be missing from the list even though the
    // console is already attached to the log.
    engine::printLog("before");
    const Console::Command* debugmsg = console->getCommand("debugmsg");
    debugmsg->getSubCommand("on")->getCallback()(3, "on");
    engine::printLog("kept %d", 1);
    debugmsg->getCallback()(3, "");
    // The callback goes by its argument text and not by the name it was found under. "On" is not
    // "on", so this call turns forwarding off and the line logged next is not kept.
    debugmsg->getSubCommand("on")->getCallback()(3, "On");
    engine::printLog("after");
    EXPECT_EQ(console->getDebugLines(), Lines{"kept 1\n"});
    EXPECT_EQ(console->output(), "Debug message is: on\n");

    // Left on, the list keeps the newest lines only.
    debugmsg->getSubCommand("on")->getCallback()(3, "on");
    // Counts from 0 up to and including the maximum, one line more than fits. The lines "kept 1"
    // and "0" fall out at the front, which leaves "1" as the oldest.
    for (std::size_t line = 0; line <= Console::MAX_DEBUG_LINES; ++line) {
        console->log(std::to_string(line).c_str());
    }
    const Lines kept = console->getDebugLines();
    ASSERT_EQ(kept.size(), Console::MAX_DEBUG_LINES);
    EXPECT_EQ(kept.front(), "1");
    EXPECT_EQ(kept.back(), std::to_string(Console::MAX_DEBUG_LINES));
    // The log goes back to the director's own console.
    engine::Director::getInstance()->getConsole()->attachToLog();
}

TEST_F(ConsoleTest, SwipesStepAlongTheLongerAxis)
{
    using Phase = Console::TouchPhase;
    // Holds the points expected between the begin and the end of the touch; those two are checked
    // against the arguments themselves.
    struct Case {
        const char* args;
        std::vector<std::pair<float, float>> moves;
    };
    // The longer axis advances by whole units and the end point is not repeated as a move, so a
    // distance of 10 gives nine moves, 3 gives two and 1 gives none. When both distances are
    // equal, y is the one that advances by whole units: in "0 0 3 3" y goes 1, 2 while x gains 3/3
    // and then 3/2, reaching 2.5.
    const Case cases[] = {
        {"swipe 0 0 10 5",
         {{1, 5.f / 10}, {2, 5.f / 10 + 5.f / 9}, {3, 5.f / 10 + 5.f / 9 + 5.f / 8},
          {4, 5.f / 10 + 5.f / 9 + 5.f / 8 + 5.f / 7}, {5, 5.f / 10 + 5.f / 9 + 5.f / 8 + 5.f / 7 + 5.f / 6},
          {6, 5.f / 10 + 5.f / 9 + 5.f / 8 + 5.f / 7 + 5.f / 6 + 5.f / 5},
          {7, 5.f / 10 + 5.f / 9 + 5.f / 8 + 5.f / 7 + 5.f / 6 + 5.f / 5 + 5.f / 4},
          {8, 5.f / 10 + 5.f / 9 + 5.f / 8 + 5.f / 7 + 5.f / 6 + 5.f / 5 + 5.f / 4 + 5.f / 3},
          {9, 5.f / 10 + 5.f / 9 + 5.f / 8 + 5.f / 7 + 5.f / 6 + 5.f / 5 + 5.f / 4 + 5.f / 3 + 5.f / 2}}},
        {"swipe 0 0 3 3", {{1, 1}, {2.5f, 2}}},
        {"swipe 5 5 4 6", {}},
        {"swipe 0 10 0 7", {{0, 9}, {0, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        console->touches.clear();
        console->getCommand("touch")->getSubCommand("swipe")->getCallback()(3, c.args);
        EXPECT_TRUE(console->touches.empty()); // nothing happens before the main thread runs
        runMainThreadTasks();
        // Piece 0 is the word "swipe", so the start point is in pieces 1 and 2 and the end point
        // in 3 and 4.
        const Lines pieces = Console::splitArguments(c.args, ' ');
        ASSERT_EQ(console->touches.size(), c.moves.size() + 2);
        const auto& begin = console->touches.front();
        EXPECT_EQ(begin.phase, Phase::BEGAN);
        EXPECT_EQ(begin.x, std::stof(pieces[1]));
        EXPECT_EQ(begin.y, std::stof(pieces[2]));
        for (std::size_t index = 0; index < c.moves.size(); ++index) {
            const auto& move = console->touches[index + 1];
            EXPECT_EQ(move.phase, Phase::MOVED);
            EXPECT_FLOAT_EQ(move.x, c.moves[index].first) << index;
            // The y values of the first case are sums of up to nine fractions, so a small
            // tolerance leaves room for rounding.
            EXPECT_NEAR(move.y, c.moves[index].second, 1e-5) << index;
            EXPECT_EQ(move.id, begin.id);
        }
        const auto& end = console->touches.back();
        EXPECT_EQ(end.phase, Phase::ENDED);
        EXPECT_EQ(end.x, std::stof(pieces[3]));
        EXPECT_EQ(end.y, std::stof(pieces[4]));
        // The same id from begin to end is what makes these events one finger and not several.
        EXPECT_EQ(end.id, begin.id);
    }
    EXPECT_TRUE(console->sends.empty());
}

TEST_F(ConsoleTest, TapsBeginAndEndAtOnePointAndRefuseBadArguments)
{
    using Phase = Console::TouchPhase;
    const Console::Command* touch = console->getCommand("touch");
    touch->getSubCommand("tap")->getCallback()(3, "tap 12.5 -4");
    runMainThreadTasks();
    ASSERT_EQ(console->touches.size(), 2u);
    EXPECT_EQ(console->touches[0].phase, Phase::BEGAN);
    EXPECT_EQ(console->touches[1].phase, Phase::ENDED);
    for (const auto& each : console->touches) {
        EXPECT_EQ(each.x, 12.5f);
        EXPECT_EQ(each.y, -4.0f);
    }
    console->touches.clear();
    // In order: too many numbers, one that is not a number, too few, and a doubled blank, which
    // adds an empty piece.
    for (const char* bad : {"tap 1 2 3", "tap 1a 2", "tap 1", "tap  1 2"}) {
        console->sends.clear();
        touch->getSubCommand("tap")->getCallback()(3, bad);
        EXPECT_EQ(console->output(), "touch: invalid arguments.\n") << bad;
    }
    // Far-off points would make a swipe queue moves without end.
    for (const char* bad : {"swipe 1 2 3 x", "swipe 0 0 100000000 0", "swipe 0 0 0 -16385", "swipe 1e300 0 0 0"}) {
        console->sends.clear();
        touch->getSubCommand("swipe")->getCallback()(3, bad);
        EXPECT_EQ(console->output(), "touch: invalid arguments.\n") << bad;
    }
    // Without this run the next check would prove little, since a touch queued by a refused
    // command would still be waiting.
    runMainThreadTasks();
    EXPECT_TRUE(console->touches.empty());
}

// The default touch handling goes to the director's view, which turns pixels into touches.
TEST_F(ConsoleTest, TapReachesTheDirectorsView)
{
    using Code = engine::EventTouch::EventCode;
    // The touch slots belong to the class and not to one view, so they are emptied before and
    // after; otherwise touches of other tests could take part in this one.
    engine::GLView::resetTouchSlots();
    auto* view = engine::test::TestGLView::create(200, 100);
    // A 200 x 100 view with a 100 x 50 design area has two pixels to each design unit on both
    // axes, so the tap at pixel (40, 20) has to arrive at (20, 10).
    view->setDesignResolutionSize(100, 50, engine::ResolutionPolicy::STRETCH);
    engine::Director::getInstance()->setGLView(view);
    // A plain Console is needed, because the fixture's console records touches instead of passing
    // them on.
    Console real;
    real.getCommand("touch")->getSubCommand("tap")->getCallback()(3, "tap 40 20");
    runMainThreadTasks();
    engine::Director::getInstance()->setGLView(nullptr);
    engine::GLView::resetTouchSlots();

    ASSERT_EQ(view->events.size(), 2u);
    EXPECT_EQ(view->events[0].code, Code::BEGAN);
    EXPECT_EQ(view->events[1].code, Code::ENDED);
    for (const auto& event : view->events) {
        ASSERT_EQ(event.touches.size(), 1u);
        EXPECT_EQ(event.touches[0].point, engine::Vec2(20, 10));
        EXPECT_EQ(event.touches[0].id, view->events[0].touches[0].id);
    }
}

TEST_F(ConsoleTest, ResolutionChangesTheViewAndReportsIt)
{
    engine::Director* director = engine::Director::getInstance();
    auto* view = engine::test::TestGLView::create(400, 300);
    director->setGLView(view);
    const Console::Command* resolution = console->getCommand("resolution");
    // The command takes exactly three numbers: width and height above zero and a known policy.
    // "nan" needs its own row, since C conversion functions read it as a number, yet it is not
    // above zero.
    for (const char* bad : {"200", "200 100", "200 x 2", "0 100 2", "-5 100 2", "200 100 9", "200 100 2 7", "nan 100 2"}) {
        console->sends.clear();
        resolution->getCallback()(3, bad);
        EXPECT_EQ(console->output(), "resolution: invalid arguments.\n") << bad;
    }
    console->sends.clear();
    resolution->getCallback()(3, "200 100 2");
    // The arguments are checked on the calling thread, so a refusal is answered at once, but the
    // view is changed later by the queued task.
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::UNSET); // not before the main thread runs
    runMainThreadTasks();
    EXPECT_EQ(view->getDesignResolutionSize(), engine::Size(200, 100));
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::CONTAIN);
    EXPECT_TRUE(console->sends.empty());

    // CONTAIN fits 200 x 100 into 400 x 300 at twice the size: all of the design area shows.
    resolution->getSubCommand("")->getCallback()(3, "");
    director->setGLView(nullptr);
    // The report is written during the call, unlike the change above, so no tasks have to run
    // before it is read. The view could therefore be taken away first.
    EXPECT_EQ(console->output(), "Window Size:\n\t200 x 100 (points)\n\t200 x 100 (pixels)\n\t200 x 100 (design resolution)\n"
                                 "Resolution Policy: 2\nVisible Rect:\n\torigin: 0 x 0\n\tsize: 200 x 100\n");
}

// "director end" is left out: it would end the test program at the next frame.
TEST_F(ConsoleTest, DirectorFpsAndProjectionCommandsDriveTheDirector)
{
    engine::Director* director = engine::Director::getInstance();
    director->setGLView(engine::test::TestGLView::create(200, 100));
    // Runs a command, or one of its sub-commands when a name is given, and returns just the reply
    // to this call because older output is dropped first. For handlers that queue their work the
    // result is empty until the tasks have run.
    auto call = [this](const char* command, const char* sub, const char* args) {
        console->sends.clear();
        const Console::Command* found = console->getCommand(command);
        (sub != nullptr ? found->getSubCommand(sub) : found)->getCallback()(3, args);
        return console->output();
    };

    // The checks start from the director's initial state, statistics off and projection 3d, and
    // the commands below lead back to both for the tests that follow.
    EXPECT_EQ(call("fps", nullptr, ""), "FPS is: off\n");
    call("fps", "on", "on");
    EXPECT_FALSE(director->isDisplayStats()); // the setter runs on the main thread
    runMainThreadTasks();
    EXPECT_EQ(call("fps", nullptr, ""), "FPS is: on\n");
    call("fps", "off", "off");
    runMainThreadTasks();
    EXPECT_FALSE(director->isDisplayStats());

    EXPECT_EQ(call("projection", nullptr, ""), "Current projection: 3d\n");
    call("projection", "2d", "2d");
    runMainThreadTasks();
    EXPECT_EQ(call("projection", nullptr, ""), "Current projection: 2d\n");
    call("projection", "3d", "3d");
    runMainThreadTasks();
    EXPECT_EQ(director->getProjection(), engine::Director::Projection::_3D);

    call("director", "pause", "pause");
    EXPECT_FALSE(director->isPaused());
    runMainThreadTasks();
    EXPECT_TRUE(director->isPaused());
    call("director", "resume", "resume"); // on the calling thread, at once
    EXPECT_FALSE(director->isPaused());
    // Stopping waits for the main thread, as pausing does. Starting, like resuming, takes effect
    // within the call, so no tasks are run before the check that follows it.
    call("director", "stop", "stop");
    runMainThreadTasks();
    EXPECT_TRUE(director->isInvalid());
    call("director", "start", "start");
    EXPECT_FALSE(director->isInvalid());
    EXPECT_TRUE(console->sends.empty());

    // With no view there is no design area: the report says so with zeros.
    director->setGLView(nullptr);
    const std::string report = call("resolution", "", "");
    EXPECT_NE(report.find("\t0 x 0 (design resolution)\nResolution Policy: 5\n"), std::string::npos) << report;
}

TEST_F(ConsoleTest, TheDirectorsConsoleHearsTheEngineLog)
{
    // No attachToLog is needed here: the director's console is expected to be on the log already.
    // That holds only if a test that attaches another console gives the log back.
    Console* own = engine::Director::getInstance()->getConsole();
    ASSERT_NE(own, nullptr);
    own->getCommand("debugmsg")->getSubCommand("on")->getCallback()(3, "on");
    engine::printLog("to the console %d", 7);
    own->getCommand("debugmsg")->getSubCommand("off")->getCallback()(3, "off");
    engine::printLog("not kept");
    // The list may hold lines from before this test, so only the newest is compared. It also shows
    // that the line logged after "off" was not added.
    const Lines kept = own->getDebugLines();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), "to the console 7\n");
}

// A scene's default camera is its first child, so beside the two children added here (the
// second with one of its own) the report lists the camera too.
TEST_F(ConsoleTest, SceneGraphReportIndentsByDepthAndCountsTheNodes)
{
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    engine::Node* first = engine::Node::create();
    engine::Node* second = engine::Node::create();
    scene->addChild(first);
    scene->addChild(second);
    second->addChild(engine::Node::create());
    // The report walks the running scene when its task runs, so the scene has to stay set until
    // then and is taken away only afterwards.
    director->setRunningScene(scene);

    console->getCommand("scenegraph")->getCallback()(3, "");
    EXPECT_TRUE(console->sends.empty());
    runMainThreadTasks();
    director->setRunningScene(nullptr);

    const Lines report = lines(console->output());
    // The eight lines are an empty one, five nodes, the total and the prompt. The nodes are the
    // scene, its camera, the two children and the grandchild.
    ASSERT_EQ(report.size(), 8u);
    EXPECT_EQ(report[0], "");
    // One dash per level below the scene, in the order of the walk: the scene has none, its three
    // children one each and the grandchild two.
    const std::string dashes[] = {"", "-", "-", "-", "--"};
    for (int index = 0; index < 5; ++index) {
        const std::string& line = report[index + 1];
        // The text before the first blank is the indent, and it is empty for the scene, whose line
        // starts with the blank itself.
        EXPECT_EQ(line.substr(0, line.find(' ')), dashes[index]) << line;
    }
    EXPECT_EQ(report[1], " " + scene->getDescription());
    EXPECT_EQ(report[2], "- " + scene->getDefaultCamera()->getDescription());
    EXPECT_EQ(report[4], "- " + second->getDescription());
    EXPECT_EQ(report[6], "Total Nodes: 5");
    EXPECT_EQ(report[7], "> ");
    // The prompt leaves as a send of its own and last, so a client can tell that the report is
    // complete.
    EXPECT_EQ(console->sends.back(), "> ");
    // Each dash is sent separately, which gives 0 + 1 + 1 + 1 + 2 = 5 sends that hold nothing but
    // a dash.
    EXPECT_EQ(std::count(console->sends.begin(), console->sends.end(), "-"), 5);
}

TEST_F(ConsoleTest, SimpleRepliesAndTheFileReport)
{
    struct Case {
        const char* command;
        std::string reply;
    };
    const Case cases[] = {
        {"version", "engine-1.0\n"},
        {"allocator", "allocator diagnostics not available. ENG_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in engConfig\n"},
        {"debugmsg", "Debug message is: off\n"},
    };
    for (const Case& c : cases) {
        console->sends.clear();
        console->getCommand(c.command)->getCallback()(3, "");
        EXPECT_EQ(console->output(), c.reply) << c.command;
    }
    console->sends.clear();
    console->getCommand("fileutils")->getCallback()(3, "");
    // Unlike the replies above, the file report is put together on the main thread.
    runMainThreadTasks();
    const std::string report = console->output();
    for (const char* heading : {"\nSearch Paths:\n", "\nResolution Order:\n", "\nWritable Path:\n", "\nFull Path Cache:\n"}) {
        EXPECT_NE(report.find(heading), std::string::npos) << heading;
    }
    EXPECT_NE(report.find(engine::FileUtils::getInstance()->getWritablePath() + "\n"), std::string::npos);
    EXPECT_EQ(console->sends.back(), "> ");
}

// The textures are real ones, on the headless GL device.
TEST_F(ConsoleTest, TextureReportsTheDirectorsCacheAndFlushEmptiesIt)
{
    engine::backend::DeviceGL::install();
    // Takes the device down again on every way out, including the early returns made by a failed
    // ASSERT or by GTEST_SKIP. The configuration goes as well, because it was filled from this
    // device.
    struct DeviceGone {
        ~DeviceGone()
        {
            engine::backend::Device::destroyInstance();
            engine::backend::Device::setCreator(nullptr);
            engine::Configuration::destroyInstance();
        }
    } deviceGone;
    engine::backend::Device* device = engine::backend::Device::getInstance();
    // A machine without a usable GL context skips the test instead of failing it.
    if (device == nullptr || device->getDeviceInfo() == nullptr) {
        GTEST_SKIP() << "no headless GL ES 3 context";
    }
    engine::Configuration::getInstance()->gatherDeviceInfo();
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    ASSERT_NE(cache, nullptr);
    // Four bytes per pixel, 16 in all, which is where "2 x 2 @ 32 bpp" in the report comes from.
    const unsigned char pixels[2 * 2 * 4] = {};
    auto* image = new engine::Image();
    ASSERT_TRUE(image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8, false));
    engine::Texture2D* texture = cache->addImageWithKey(image, "console-texture");
    image->release();
    ASSERT_NE(texture, nullptr);
    // A second reference beside the cache's own. It explains rc=2 in the report and keeps the
    // texture alive after the flush, so that its count can still be read.
    texture->retain();

    const engine::Console::Command* command = console->getCommand("texture");
    command->getCallback()(3, "");
    EXPECT_TRUE(console->sends.empty()) << "the report is made on the main thread";
    runMainThreadTasks();
    const std::string report = console->output();
    // The cache has not changed since the task ran, so asking it directly must give the same text,
    // followed by the prompt.
    EXPECT_EQ(report, cache->getCachedTextureInfo() + "> ");
    EXPECT_NE(report.find("\"console-texture\" rc=2 "), std::string::npos) << report;
    EXPECT_NE(report.find("2 x 2 @ 32 bpp"), std::string::npos) << report;
    EXPECT_NE(report.find("dumpDebugInfo: 1 textures"), std::string::npos) << report;

    // Every texture goes from the cache, even one still in use elsewhere; and nothing is said.
    console->sends.clear();
    command->getSubCommand("flush")->getCallback()(3, "");
    runMainThreadTasks();
    EXPECT_TRUE(console->sends.empty());
    EXPECT_EQ(cache->getTextureForKey("console-texture"), nullptr);
    // The flush gave up the cache's reference and no other, so the count falls from 2 to 1.
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    // The last reference has to go here, while the device still exists; the guard above destroys
    // the device when the test ends.
    texture->release();

    command->getCallback()(3, "");
    runMainThreadTasks();
    // Asking again after the flush shows that the sizes are counted anew from the textures
    // present, down to zero.
    EXPECT_EQ(console->output(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n> ");
}

// Uploads arrive over a real socket: the name up to a blank, then base64 up to a line feed.
class ConsoleUploadTest : public ConsoleTest {
protected:
    // The console keeps the writable path of its first upload, so every upload of this
    // process goes to one scratch folder.
    void SetUp() override
    {
        // The console reads from and answers on ends[0]; the test plays the client on ends[1].
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        std::filesystem::create_directories(scratch);
        engine::FileUtils::getInstance()->setWritablePath(scratch);
    }
    void TearDown() override
    {
        engine::FileUtils::getInstance()->setWritablePath("");
        ::close(ends[0]);
        ::close(ends[1]);
        // This override replaces the base version, so it has to call it: the base fixture made a
        // console as well, and it must be released even though uploads use another one.
        ConsoleTest::TearDown();
    }

    // A fresh connection for the next upload of one test.
    void reconnect()
    {
        ::close(ends[0]);
        ::close(ends[1]);
        // An upload shuts down the client's writing side for good, so a second one needs a new
        // pair of sockets.
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    }

    // Sends the text, closes the writing side and runs the upload on the other.
    std::string upload(const std::string& text)
    {
        // Everything runs on one thread, so the text is written before anybody reads it. That
        // works because these texts are short enough for the socket's buffer; a long one would
        // block here.
        EXPECT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::shutdown(ends[1], SHUT_WR);
        // The fixture's console would keep the reply in its list, whereas a plain one writes it to
        // the socket, where it can be received below.
        Console real;
        real.commandUpload(ends[0]);
        char reply[64] = {};
        // A successful upload says nothing, so a waiting read would hang. Without waiting, silence
        // comes back as an error and is turned into an empty string.
        const ssize_t got = ::recv(ends[1], reply, sizeof(reply) - 1, MSG_DONTWAIT);
        return got > 0 ? std::string(reply, static_cast<std::size_t>(got)) : std::string();
    }

    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }

    int ends[2] = {-1, -1};
    const std::string scratch = tilvan::test::scratchRoot() + "/console-upload/";
};

TEST_F(ConsoleUploadTest, WritesTheDecodedDataUnderTheWritablePath)
{
    const std::string path = scratch + "console-upload.txt";
    // A file left by an earlier run could otherwise make the test pass without anything being
    // written.
    std::remove(path.c_str());
    // "hello world" in base64, then a partial group that is lost.
    EXPECT_EQ(upload("console-upload.txt aGVsbG8gd29ybGQ=\nAB"), "");
    EXPECT_EQ(readFile(path), "hello world");
    std::remove(path.c_str());
}

TEST_F(ConsoleUploadTest, RefusesNamesThatCouldLeaveTheWritablePath)
{
    // The names climb to the parent folder, start at the root, use a backslash as separator, and
    // hold a zero byte. The last needs its length spelled out, since as a C string it would end
    // after "a".
    const std::string names[] = {"../escape.txt", "/tmp/escape.txt", "..\\escape.txt", std::string("a\0b", 3)};
    for (const std::string& name : names) {
        EXPECT_EQ(upload(name + " aGk=\n"), "upload: invalid file name!\n") << name;
        reconnect();
    }
    // These contain no separator and get past the name check, but they stand for folders, so
    // opening them as a file fails and the other message is sent.
    for (const char* name : {"..", "."}) {
        EXPECT_EQ(upload(std::string(name) + " aGk=\n"), "can't create file!\n") << name;
        reconnect();
    }
    EXPECT_FALSE(std::filesystem::exists(scratch + "../escape.txt"));
    // This would exist if the name with the zero byte had been accepted and then cut short by a
    // system call.
    EXPECT_FALSE(std::filesystem::exists(scratch + "a"));
}

TEST_F(ConsoleUploadTest, ReplacesALinkRatherThanWritingThroughIt)
{
    const std::string outside = tilvan::test::scratchRoot() + "/console-outside.txt";
    const std::string link = scratch + "linked.txt";
    std::ofstream(outside) << "untouched";
    // Removes the link itself and not the file it points to. A link left by an earlier run would
    // make create_symlink throw.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(outside, link);
    EXPECT_EQ(upload("linked.txt aGk=\n"), "");
    EXPECT_EQ(readFile(outside), "untouched");
    // is_symlink looks at the entry without following it, so this shows that a regular file now
    // stands where the link was. Reading through a surviving link could not tell the two apart.
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    // "aGk=" is base64 for the two bytes "hi".
    EXPECT_EQ(readFile(link), "hi");
    std::filesystem::remove(link);
    std::filesystem::remove(outside);
}

TEST_F(ConsoleUploadTest, AnEmptyNameCannotBeCreated)
{
    // The text starts with the blank that ends the name, so the name is empty and the path is the
    // scratch folder itself, which cannot be created as a file.
    EXPECT_EQ(upload(" aGk=\n"), "can't create file!\n");
}
