/*
 * Turns the command line into a LaunchOptions value and holds the one copy the rest of the program
 * reads. parse walks the arguments once, looks each name up in two static tables, and lets the
 * entry it finds write straight into the result. A flag's entry just sets a field, while a value
 * option's entry also judges its text and can refuse it. The first bad argument ends the walk with
 * a message, and what was applied before it stays in the result. parse does not install anything:
 * until setCurrent is called, current gives the field defaults.
 */
#include "game/app/LaunchOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

LaunchOptions& currentOptions()
{
    // Built on first use, so it is ready even for code that runs before main.
    static LaunchOptions options;
    return options;
}

// Reads a whole decimal number from minimum to maximum, both included. On refusal out is left
// untouched, so a default already in it survives.
bool parseLong(const std::string& text, long minimum, long maximum, long& out)
{
    // strtol would skip a leading space and accept a plus sign, so both are refused first. A minus
    // sign gets through and is left to the range check.
    if (text.empty() || text[0] == ' ' || text[0] == '+')
        return false;
    // strtol reports overflow through errno but never clears it, so a value left by an earlier
    // call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // The number must reach the end of the text: "12px" stops at the p and "abc" at its first
    // letter, so both fail.
    if (errno != 0 || *end != '\0' || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

// Works like parseLong, except that the lower bound itself is refused: with bounds 0 and 4, "0"
// fails and "4" passes. Exponents such as "5e-1" are accepted.
bool parseFloat(const std::string& text, float minimumExclusive, float maximum, float& out)
{
    if (text.empty() || text[0] == ' ')
        return false;
    errno = 0;
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    // strtof also reads words such as "nan" and "inf". Both range comparisons are false for a NaN,
    // so without isfinite it would be accepted.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value <= minimumExclusive || value > maximum)
        return false;
    out = value;
    return true;
}

// Writes width and height only once both halves have passed, so a refused size never leaves one of
// them changed.
bool parseWindowSize(const std::string& text, int& width, int& height)
{
    // The first x splits the text: "844x390" gives 844 and 390. In "844x390x2" the second half is
    // "390x2", which parseLong refuses, and "x390" fails on its empty first half.
    size_t cross = text.find('x');
    long w = 0;
    long h = 0;
    // The missing x has to be tested before the halves are cut. npos + 1 wraps to 0, so a plain
    // "390" would otherwise be read as both width and height.
    if (cross == std::string::npos || !parseLong(text.substr(0, cross), 1, 16384, w) ||
        !parseLong(text.substr(cross + 1), 1, 16384, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

using ValueHandler = std::function<bool(LaunchOptions&, const std::string&)>;

// Each handler answers whether the value was acceptable; the message names what it must be.
struct ValueOption {
    ValueHandler apply;
    // Completes both messages of parse, as in "--scale 9: expected a number above 0 and at most
    // 4", so it is worded to follow "expected" and "needs a value:".
    const char* expected;
};

// A non-empty value stored as it stands (paths, folders).
ValueHandler storesText(std::string LaunchOptions::*member)
{
    // The member pointer is captured by value because the handler outlives this call in the static
    // table. The text is stored before it is checked, so a refused empty value still clears the
    // field.
    return [member](LaunchOptions& o, const std::string& v) {
        o.*member = v;
        return !v.empty();
    };
}

// A value that must be one of a few words, each standing for a choice.
template <typename Choice>
ValueHandler choosesOneOf(Choice LaunchOptions::*member, std::map<std::string, Choice> words)
{
    // The closure owns the word map, which must last as long as the table does. Words match
    // exactly, case included: "Phone" is refused and the field keeps its value.
    return [member, words = std::move(words)](LaunchOptions& o, const std::string& v) {
        const auto found = words.find(v);
        if (found == words.end())
            return false;
        o.*member = found->second;
        return true;
    };
}

// Maps each option that takes a value to its handler. The map is built once and shared by all
// calls, which parse relies on when it compares an iterator from one call with the end from
// another.
const std::map<std::string, ValueOption>& valueOptions()
{
    static const std::map<std::string, ValueOption> options = {
        {"--device",
         {choosesOneOf(&LaunchOptions::device,
                       {{"phone", LaunchOptions::DeviceKind::PHONE}, {"tablet", LaunchOptions::DeviceKind::TABLET}}),
          "phone or tablet"}},
        {"--size",
         {[](LaunchOptions& o, const std::string& v) { return parseWindowSize(v, o.width, o.height); },
          "WIDTHxHEIGHT in points, each from 1 to 16384"}},
        {"--scale",
         {[](LaunchOptions& o, const std::string& v) { return parseFloat(v, 0.0f, 4.0f, o.scale); },
          "a number above 0 and at most 4"}},
        {"--data-dir",
         {storesText(&LaunchOptions::dataDir),
          "a directory"}},
        {"--seed",
         {[](LaunchOptions& o, const std::string& v) {
              long seed = 0;
              // The upper limit is the largest 32-bit unsigned number, so the cast below keeps the
              // value whole where unsigned has 32 bits.
              if (!parseLong(v, 0, 4294967295L, seed))
                  return false;
              // 0 is a valid seed, so this flag is what tells a given 0 from no seed at all.
              o.hasSeed = true;
              o.seed = static_cast<unsigned>(seed);
              return true;
          },
          "a whole number from 0 to 4294967295"}},
        {"--frames",
         {[](LaunchOptions& o, const std::string& v) { return parseLong(v, 1, 1000000000L, o.frames); },
          "a whole number from 1"}},
        {"--dt",
         {[](LaunchOptions& o, const std::string& v) { return parseFloat(v, 0.0f, 1.0f, o.dt); },
          "seconds per frame, above 0 and at most 1"}},
        {"--script",
         {storesText(&LaunchOptions::scriptPath),
          "a file"}},
        {"--screenshot",
         {storesText(&LaunchOptions::screenshotPath),
          "a file path for the PNG"}},
        {"--cloud-store",
         {storesText(&LaunchOptions::cloudStorePath),
          "a file path"}},
        {"--frame-times",
         {storesText(&LaunchOptions::frameTimesPath),
          "a file path for the log"}},
        {"--overdraw",
         {storesText(&LaunchOptions::overdrawPath),
          "a file path for the log"}},
        {"--resources",
         {storesText(&LaunchOptions::resourcesDir),
          "a directory"}},
        {"--mode",
         {choosesOneOf(&LaunchOptions::startMode,
                       {{"explore", LaunchOptions::StartMode::EXPLORE}, {"puzzle", LaunchOptions::StartMode::PUZZLE}}),
          "explore or puzzle"}},
    };
    return options;
}

// Options that take no value. The last of --fullscreen and --window counts.
const std::map<std::string, std::function<void(LaunchOptions&)>>& flags()
{
    // Shared by all calls like the value table, and for the same reason.
    static const std::map<std::string, std::function<void(LaunchOptions&)>> options = {
        {"--developer", [](LaunchOptions& o) { o.developer = true; }},
        {"--headless", [](LaunchOptions& o) { o.headless = true; }},
        {"--fullscreen", [](LaunchOptions& o) { o.screen = LaunchOptions::Screen::FULLSCREEN; }},
        {"--window", [](LaunchOptions& o) { o.screen = LaunchOptions::Screen::WINDOW; }},
        {"--frame-checksums", [](LaunchOptions& o) { o.frameChecksums = true; }},
        {"--draw-every-frame", [](LaunchOptions& o) { o.drawEveryFrame = true; }},
        {"--blend-all", [](LaunchOptions& o) { o.blendAll = true; }},
    };
    return options;
}

} // namespace

LaunchOptions::ParseResult LaunchOptions::parse(int argc, const char* const* argv)
{
    ParseResult result;
    // Starts at 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool valueInline = false;
        size_t equals = name.find('=');
        // Only names starting with two dashes are split, and only at the first equals sign:
        // "--data-dir=a=b" becomes "--data-dir" with the value "a=b". The value is copied out
        // before name is cut short, since the cut discards it.
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            valueInline = true;
        }
        // Help and version are only noted and the walk goes on. A later bad option can therefore
        // set error as well, and the caller decides which of them to answer first.
        if (name == "--help" || name == "-h") {
            result.helpAsked = true;
            continue;
        }
        if (name == "--version") {
            result.versionAsked = true;
            continue;
        }
        // Flags are looked up before value options, so a name entered in both tables would never
        // reach its value handler.
        if (const auto flag = flags().find(name); flag != flags().end()) {
            // A flag has no use for a value, so "--headless=1" is an error rather than being
            // quietly taken as "--headless".
            if (valueInline) {
                result.error = name + " takes no value";
                return result;
            }
            flag->second(result.options);
            continue;
        }
        auto option = valueOptions().find(name);
        if (option == valueOptions().end()) {
            result.error = "unknown option " + name;
            return result;
        }
        // valueInline decides here, not an empty value. "--seed=" therefore does not swallow the
        // next argument; its empty text goes to the handler, which refuses it.
        if (!valueInline) {
            if (i + 1 >= argc) {
                result.error = name + " needs a value: " + option->second.expected;
                return result;
            }
            // Moving i on keeps the loop from reading the value as an option of its own. The
            // argument is taken as it stands, even if it starts with two dashes.
            value = argv[++i];
        }
        // A repeated option simply writes its field again, so "--frames 10 --frames 20" leaves 20.
        if (!option->second.apply(result.options, value)) {
            result.error = name + " " + value + ": expected " + option->second.expected;
            return result;
        }
    }
    return result;
}

// The manual page is made from this text (help2man): the paragraph under the usage line is its
// description, and the "Controls", "Exit status", "Files" and "Environment" paragraphs its
// sections (the first two through the filter cmake/Install.cmake reads the text with). A line
// indented by two with its text two spaces on becomes an entry of a two-column list there.
std::string LaunchOptions::helpText()
{
    // This text is not built from the option tables, so an option added, renamed or given other
    // limits there has to be changed here by hand. The adjacent literals join into one string, and
    // each line needs its own line break.
    return "Usage: tilvan [options]\n"
           "Tilvan is a tile-sliding puzzle game. The board is 4 x 4 shaped tiles: drag a whole row\n"
           "or column, it wraps around and snaps to the cells, and runs of matching tiles clear and\n"
           "score. Play it with the mouse, the keyboard or a game controller.\n"
           "\n"
           "Options:\n"
           "  --mode explore|puzzle   opens the explore episodes or the puzzle packs in place of the main menu\n"
           "  --device phone|tablet   the device the game presents itself as (default phone)\n"
           "  --size WxH              the window in points (default: as it was last closed; at first phone-shaped\n"
           "                          portrait, fitting the screen)\n"
           "  --fullscreen            starts fullscreen; F11 or Alt+Enter switches between fullscreen and the window\n"
           "                          at any time, and the game starts the way it was left\n"
           "  --window                starts in a window this once (so does --size)\n"
           "  --scale S               pixels per point (default: the display's scale)\n"
           "  --data-dir DIR          saves, settings and the leaderboard database in DIR\n"
           "  --developer             the developer tools\n"
           "  --seed N                seeds the random generators, for repeatable runs\n"
           "  --headless              no window: renders through EGL, frames at a fixed step\n"
           "  --frames N              ends after N frames\n"
           "  --dt S                  every frame advances the game by S seconds (headless default 1/60)\n"
           "  --script FILE           feeds the input lines of FILE (\"@frame command\")\n"
           "  --screenshot PATH       writes the last frame as a PNG when the run ends\n"
           "  --cloud-store PATH      the cloud save store (default: shared by every copy)\n"
           "  --frame-times FILE      writes every frame's wall time, resident size and scene to FILE\n"
           "  --frame-checksums       the frame-time log also gives a checksum of each frame's picture (headless)\n"
           "  --draw-every-frame      draws every frame, also one that shows nothing new\n"
           "  --overdraw FILE         writes every frame's pixels drawn over the window's pixels to FILE\n"
           "  --blend-all             blends opaque sprites too (the same pixels, drawn slower)\n"
           "  --resources DIR         the game's resources in DIR (default: installed beside the program)\n"
           "  --version               the version\n"
           "  --help                  this text\n"
           "\n"
           "Controls:\n"
           "  mouse            drag a tile along its row or column to slide the line; click a button to\n"
           "                   press it\n"
           "  keyboard         the arrows move the focus, Enter or Space presses; hold Enter or Space and\n"
           "                   press an arrow to slide the focused line. Escape, Backspace, P or F1: back,\n"
           "                   or close a pop-up; the main menu's panel at the menu; in a run, undo the last\n"
           "                   move, or else open the corner menu (pause). F11 or Alt+Enter: fullscreen or\n"
           "                   the window\n"
           "  game controller  the d-pad moves the focus, A presses; hold A and press a direction to slide;\n"
           "                   B or Start as Escape\n"
           "\n"
           "Exit status:\n"
           "  0  the game ended normally, also on SIGTERM or SIGINT, which save first as closing the window does\n"
           "  1  it could not open a window: no display, or no GL ES 3 context (--headless needs neither)\n"
           "  2  a bad option\n"
           "  3  the game's resources were not found\n"
           "  4  the game is already running on the same saves (its window is brought to the front)\n"
           "\n"
           "Files:\n"
           "  ~/.config/tilvan/settings.json  the settings\n"
           "  ~/.local/share/tilvan/          the save slots, the leaderboards and the cloud store\n"
           "  /usr/share/tilvan/              the game's resources, for /usr/games/tilvan; one installed\n"
           "                                  under another prefix has them in <prefix>/share/tilvan/\n"
           "\n"
           "Environment:\n"
           "  XDG_CONFIG_HOME, XDG_DATA_HOME  where the settings and the saves go, in place of ~/.config and ~/.local/share\n";
}

std::string LaunchOptions::versionText()
{
    // Starting from a std::string makes the plus signs join text, which they cannot do between two
    // plain literals.
    return std::string("tilvan ") + TILVAN_VERSION + "\n";
}

// The reference is to the shared copy itself, so one that is kept shows the values of any later
// setCurrent.
const LaunchOptions& LaunchOptions::current()
{
    return currentOptions();
}

void LaunchOptions::setCurrent(const LaunchOptions& options)
{
    currentOptions() = options;
}
