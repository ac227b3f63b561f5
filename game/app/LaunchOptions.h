#pragma once

#include <string>

// What the command line asked of this run. Parsed once by main, then read by whoever needs
// it (the shell, the developer tools, the generators that take the seed).
struct LaunchOptions {
    enum class DeviceKind { PHONE, TABLET };
    // Where the start-up road lands a player who has finished the tutorial: the main menu, or
    // the chooser of a mode the menu does not offer.
    enum class StartMode { MENU, EXPLORE, PUZZLE };

    // Fullscreen or a window for this run; REMEMBERED takes the player's last choice, unless a
    // size was given, which asks for a window.
    enum class Screen { REMEMBERED, FULLSCREEN, WINDOW };

    DeviceKind device = DeviceKind::PHONE;
    // The window in points; 0 x 0 opens it as it was last closed, or else lets the shell pick a
    // shape that fits the screen.
    int width = 0;
    int height = 0;
    Screen screen = Screen::REMEMBERED;
    // 0: the display's own scale.
    float scale = 0.0f;
    // Empty: the user's standard directories.
    std::string dataDir;
    bool developer = false;
    bool hasSeed = false;
    unsigned seed = 0;
    bool headless = false;
    // 0: run until the window closes or a script quits.
    long frames = 0;
    // 0: real time in a window, 1/60 s per frame headless.
    float dt = 0.0f;
    std::string scriptPath;
    std::string screenshotPath;
    std::string cloudStorePath;
    // Empty: no frame-time log.
    std::string frameTimesPath;
    // The frame-time log also gives a checksum of the picture each frame shows (headless).
    bool frameChecksums = false;
    // Draws and presents every frame, also one that would show what is shown already.
    bool drawEveryFrame = false;
    // Empty: no overdraw log.
    std::string overdrawPath;
    // Opaque sprites and layers blended like the rest, as a check that skipping it changes no
    // pixel.
    bool blendAll = false;
    // Empty: found beside the program (installed or built).
    std::string resourcesDir;
    StartMode startMode = StartMode::MENU;

    struct ParseResult;

    static ParseResult parse(int argc, const char* const* argv);
    static std::string helpText();
    // "tilvan <version>", the first line help2man and a player read.
    static std::string versionText();

    static const LaunchOptions& current();
    static void setCurrent(const LaunchOptions& options);
};

struct LaunchOptions::ParseResult {
    LaunchOptions options;
    bool helpAsked = false;
    bool versionAsked = false;
    // Empty when the command line was good.
    std::string error;
};
