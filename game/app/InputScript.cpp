/*
 * Turns the text of an input script into a list of timed commands: touches, buttons, keys, window
 * changes, shots and quitting. load reads the file and hands its text to parse, which splits each
 * line into words, reads the frame from the first and lets parseCommand fill a Command from the
 * rest. Problems travel back as short messages, to which parse adds the line number and load the
 * path. One bad line rejects the whole script. The finished list in _commands is ordered by frame.
 */
#include "game/app/InputScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <SDL.h>

#include "engine/core/Controller.h"

namespace {

using Command = InputScript::Command;

// Bigger scripts are not written by hand or by any generator of ours.
constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;
// Fits a 32-bit long, whose limit is 2147483647, so the bound also works where long is that
// narrow.
constexpr long kMaxFrame = 1000000000L;
constexpr float kMaxCoordinate = 1.0e6f;

std::vector<std::string> splitWords(const std::string& line)
{
    // Any run of whitespace separates words and nothing quotes it, so a path with a space counts
    // as two words and fails the argument count.
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

bool parseFrame(const std::string& word, long& frame)
{
    // strtol would also take a sign or leading spaces, so a digit must follow the @. "@12" gives
    // 12; "@-3" stops here; "@12x" fails below because text is left over, and "@0" fails the
    // range.
    if (word.size() < 2 || word[0] != '@' || !std::isdigit(static_cast<unsigned char>(word[1])))
        return false;
    // strtol reports overflow through errno and does not clear it on success, so an old value must
    // be reset first.
    errno = 0;
    char* end = nullptr;
    frame = std::strtol(word.c_str() + 1, &end, 10);
    return errno == 0 && *end == '\0' && frame >= 1 && frame <= kMaxFrame;
}

bool parseCoordinate(const std::string& word, float& value)
{
    errno = 0;
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    // strtof reads "inf" and "nan" as numbers, so finiteness is tested as well. An empty word
    // would leave end on the terminator and pass as 0 without the first check. Negative values and
    // forms like "1e3" are accepted.
    return !word.empty() && errno == 0 && *end == '\0' && std::isfinite(value) && std::fabs(value) <= kMaxCoordinate;
}

bool parseScriptSize(const std::string& word, int& width, int& height)
{
    const size_t cross = word.find('x');
    if (cross == std::string::npos || cross == 0 || cross + 1 >= word.size())
        return false;
    const std::string w = word.substr(0, cross);
    const std::string h = word.substr(cross + 1);
    auto digits = [](const std::string& s) {
        // Five digits keep atoi far from overflow; the range check below then cuts to 16384.
        // "1280x720" gives 1280 and 720, while "1x2x3" fails because its second part is "2x3".
        return s.size() <= 5 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(w) || !digits(h))
        return false;
    width = std::atoi(w.c_str());
    height = std::atoi(h.c_str());
    return width >= 1 && width <= 16384 && height >= 1 && height <= 16384;
}

int padButton(const std::string& name)
{
    static const std::pair<const char*, int> buttons[] = {
        {"a", engine::Controller::BUTTON_A},          {"b", engine::Controller::BUTTON_B},
        {"x", engine::Controller::BUTTON_X},          {"y", engine::Controller::BUTTON_Y},
        {"up", engine::Controller::DPAD_UP},          {"down", engine::Controller::DPAD_DOWN},
        {"left", engine::Controller::DPAD_LEFT},      {"right", engine::Controller::DPAD_RIGHT},
        {"lb", engine::Controller::LEFT_SHOULDER},    {"rb", engine::Controller::RIGHT_SHOULDER},
        {"lt", engine::Controller::LEFT_TRIGGER_PRESSED}, {"rt", engine::Controller::RIGHT_TRIGGER_PRESSED},
        {"pause", engine::Controller::PAUSE},
    };
    for (const auto& [known, code] : buttons)
        if (name == known)
            return code;
    // parseCommand takes 0 as an unknown name, so no button in the table may have the code 0.
    return 0;
}

// The command after the frame word; an empty answer means it was good.
std::string parseCommand(const std::vector<std::string>& words, Command& command)
{
    const std::string& name = words[1];
    // parse calls this with at least two words, so the subtraction cannot wrap. "@5 tap 10 20" has
    // four words and two arguments.
    const size_t arguments = words.size() - 2;
    auto expect = [&](size_t count, const char* form) -> std::string {
        return arguments == count ? "" : name + " takes " + form;
    };
    if (name == "down" || name == "move" || name == "up" || name == "tap") {
        // The count is checked before words[2] and words[3] are read; the branches below depend on
        // the same order.
        if (std::string why = expect(2, "x y"); !why.empty())
            return why;
        if (!parseCoordinate(words[2], command.x) || !parseCoordinate(words[3], command.y))
            return "bad coordinates " + words[2] + " " + words[3];
        command.kind = name == "down" ? Command::Kind::DOWN
                     : name == "move" ? Command::Kind::MOVE
                     : name == "up"   ? Command::Kind::UP
                                      : Command::Kind::TAP;
        return "";
    }
    if (name == "key") {
        if (std::string why = expect(1, "back or menu"); !why.empty())
            return why;
        if (words[2] != "back" && words[2] != "menu")
            return "unknown key " + words[2] + " (back or menu)";
        command.kind = Command::Kind::BUTTON_PRESS;
        // keyCode holds a controller code here but an SDL key code for KEYBOARD, so it must be
        // read together with kind.
        command.keyCode = words[2] == "back" ? engine::Controller::BUTTON_B : engine::Controller::PAUSE;
        return "";
    }
    if (name == "pad") {
        if (std::string why = expect(2, "a button and down or up"); !why.empty())
            return why;
        command.keyCode = padButton(words[2]);
        if (command.keyCode == 0)
            return "unknown pad button " + words[2];
        if (words[3] != "down" && words[3] != "up")
            return "pad " + words[2] + " takes down or up";
        command.kind = Command::Kind::BUTTON;
        command.pressed = words[3] == "down";
        return "";
    }
    if (name == "keyboard") {
        if (std::string why = expect(2, "a key name and down or up"); !why.empty())
            return why;
        // SDL's own names, so a script says what a window would report.
        const SDL_Keycode key = SDL_GetKeyFromName(words[2].c_str());
        if (key == SDLK_UNKNOWN)
            return "unknown key " + words[2];
        if (words[3] != "down" && words[3] != "up")
            return "keyboard " + words[2] + " takes down or up";
        command.kind = Command::Kind::KEYBOARD;
        command.keyCode = static_cast<int>(key);
        command.pressed = words[3] == "down";
        return "";
    }
    if (name == "focus-lost" || name == "focus-gained" || name == "quit") {
        if (std::string why = expect(0, "nothing"); !why.empty())
            return why;
        command.kind = name == "quit" ? Command::Kind::QUIT
                     : name == "focus-lost" ? Command::Kind::FOCUS_LOST
                                            : Command::Kind::FOCUS_GAINED;
        return "";
    }
    if (name == "resize") {
        if (std::string why = expect(1, "WIDTHxHEIGHT"); !why.empty())
            return why;
        if (!parseScriptSize(words[2], command.width, command.height))
            return "bad size " + words[2] + " (WIDTHxHEIGHT in points, 1 to 16384)";
        command.kind = Command::Kind::RESIZE;
        return "";
    }
    if (name == "shot") {
        if (std::string why = expect(1, "a file path"); !why.empty())
            return why;
        command.kind = Command::Kind::SHOT;
        command.path = words[2];
        return "";
    }
    return "unknown command " + name;
}

} // namespace

bool InputScript::parse(const std::string& text, std::string& error)
{
    _commands.clear();
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in a message is the line's true place
    // in the text.
    for (long number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> words = splitWords(line);
        // A # opens a comment only at the start of the first word; after a command it would count
        // as an argument.
        if (words.empty() || words[0][0] == '#')
            continue;
        Command command;
        std::string why;
        if (!parseFrame(words[0], command.frame))
            why = "expected @FRAME (a whole number from 1) before the command";
        else if (words.size() < 2)
            why = "no command after " + words[0];
        else
            why = parseCommand(words, command);
        if (!why.empty()) {
            // Commands already read are dropped, so a failed parse leaves an empty list, not half
            // a script.
            _commands.clear();
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        _commands.push_back(std::move(command));
    }
    // Lines may come in any frame order. The sort is stable so that commands of one frame keep
    // their written order; a down and an up both at @5 could otherwise swap.
    std::stable_sort(_commands.begin(), _commands.end(),
                     [](const Command& a, const Command& b) { return a.frame < b.frame; });
    return true;
}

// When the file cannot be opened or is too large, parse is not reached and the commands of an
// earlier script stay in place.
bool InputScript::load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (text.size() > kMaxScriptBytes) {
        error = path + " is larger than a script may be";
        return false;
    }
    if (!parse(text, error)) {
        error = path + " " + error;
        return false;
    }
    return true;
}
