/*
 * Checks how the command line becomes options. The tests hand LaunchOptions::parse() argument
 * lists through a small helper and look at the three things that come back: the options, the error
 * text, and whether help or the version was asked for. Good input must leave the error empty, bad
 * input must name the option at fault, and the help text must mention each option listed here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/app/LaunchOptions.h"

namespace {

// Puts a program name in front, as argv has one, so the tests list only the options themselves.
LaunchOptions::ParseResult parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "tilvan");
    return LaunchOptions::parse(static_cast<int>(arguments.size()), arguments.data());
}

TEST(LaunchOptionsTest, EveryOptionIsRead)
{
    // Mixes both ways of giving a value, "--device tablet" and "--scale=2", so each form is read
    // in one run.
    auto result = parse({"--device", "tablet", "--size", "390x844", "--scale=2", "--data-dir", "/tmp/d",
                         "--developer", "--seed", "42", "--headless", "--frames", "60", "--dt", "0.02",
                         "--script", "s.txt", "--screenshot", "a.png", "--cloud-store", "c.db",
                         "--frame-times", "f.tsv", "--resources", "/opt/res", "--mode", "puzzle",
                         "--frame-checksums", "--draw-every-frame"});
    // An error stops the test here, as the values below would then say little.
    ASSERT_EQ(result.error, "");
    const LaunchOptions& o = result.options;
    EXPECT_EQ(o.device, LaunchOptions::DeviceKind::TABLET);
    EXPECT_EQ(o.width, 390);
    EXPECT_EQ(o.height, 844);
    EXPECT_FLOAT_EQ(o.scale, 2.0f);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_TRUE(o.developer);
    EXPECT_TRUE(o.hasSeed);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 60);
    EXPECT_FLOAT_EQ(o.dt, 0.02f);
    EXPECT_EQ(o.scriptPath, "s.txt");
    EXPECT_EQ(o.screenshotPath, "a.png");
    EXPECT_EQ(o.cloudStorePath, "c.db");
    EXPECT_EQ(o.frameTimesPath, "f.tsv");
    EXPECT_EQ(o.resourcesDir, "/opt/res");
    EXPECT_EQ(o.startMode, LaunchOptions::StartMode::PUZZLE);
    EXPECT_TRUE(o.frameChecksums);
    EXPECT_TRUE(o.drawEveryFrame);
    // With no arguments at all, to show that the true above came from the option and is not the
    // default.
    EXPECT_FALSE(parse({}).options.drawEveryFrame);
    EXPECT_FALSE(result.helpAsked);
    EXPECT_FALSE(result.versionAsked);
    EXPECT_EQ(parse({}).options.startMode, LaunchOptions::StartMode::MENU);
    EXPECT_EQ(parse({"--mode=explore"}).options.startMode, LaunchOptions::StartMode::EXPLORE);
    // Fullscreen or a window: the stored choice unless asked, and the last asked counts.
    EXPECT_EQ(o.screen, LaunchOptions::Screen::REMEMBERED);
    EXPECT_EQ(parse({"--fullscreen"}).options.screen, LaunchOptions::Screen::FULLSCREEN);
    EXPECT_EQ(parse({"--fullscreen", "--window"}).options.screen, LaunchOptions::Screen::WINDOW);
    EXPECT_EQ(parse({"--window", "--fullscreen"}).options.screen, LaunchOptions::Screen::FULLSCREEN);
}

TEST(LaunchOptionsTest, BadOptionsSayWhy)
{
    // Each text is a part of the expected error, mostly the option with the value as typed. The
    // numbers sit at the edges: 4294967296 is one more than 32 unsigned bits hold, 0 frames and a
    // scale of 0 are refused, and "12abc" must not pass as 12. For "--resources=" the value is
    // empty, so nothing stands between the space and the colon in its message.
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--device", "watch"}, "--device watch: expected phone or tablet"},
        {{"--size", "390"}, "--size 390"},
        {{"--size", "0x844"}, "--size 0x844"},
        {{"--size", "390x844x2"}, "--size 390x844x2"},
        {{"--scale", "0"}, "--scale 0"},
        {{"--scale", "nan"}, "--scale nan"},
        {{"--seed", "-1"}, "--seed -1"},
        {{"--seed", "4294967296"}, "--seed 4294967296"},
        {{"--frames", "0"}, "--frames 0"},
        {{"--frames", "12abc"}, "--frames 12abc"},
        {{"--dt", "-0.5"}, "--dt -0.5"},
        {{"--frames"}, "--frames needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--fullscreen=1"}, "--fullscreen takes no value"},
        {{"--draw-every-frame=1"}, "--draw-every-frame takes no value"},
        {{"--resources="}, "--resources : expected a directory"},
        {{"--mode", "classic"}, "--mode classic: expected explore or puzzle"},
    };
    for (const auto& [arguments, message] : cases) {
        auto result = parse(arguments);
        // Searched for rather than compared, so the wording around it may change. An empty error
        // fails too, so an option wrongly accepted is caught.
        EXPECT_NE(result.error.find(message), std::string::npos) << result.error;
    }
}

TEST(LaunchOptionsTest, HelpListsEveryOption)
{
    EXPECT_TRUE(parse({"--help"}).helpAsked);
    EXPECT_TRUE(parse({"--version"}).versionAsked);
    const std::string help = LaunchOptions::helpText();
    // F11 is a key, not an option; it is listed because the help has to name it as well. A new
    // option should be added here along with its help line.
    for (const char* name : {"--device", "--size", "--scale", "--data-dir", "--developer", "--seed", "--headless",
                             "--frames", "--dt", "--script", "--screenshot", "--cloud-store", "--frame-times",
                             "--resources", "--mode", "--fullscreen", "--window", "F11", "--frame-checksums",
                             "--draw-every-frame", "--version", "--help"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    // The manual page's sections come from these paragraphs.
    for (const char* section : {"\n\nControls:\n", "\n\nExit status:\n", "\n\nFiles:\n", "\n\nEnvironment:\n"})
        EXPECT_NE(help.find(section), std::string::npos) << section;
}

} // namespace
