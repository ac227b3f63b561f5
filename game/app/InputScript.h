#pragma once

#include <string>
#include <vector>

// Scripted input for repeatable runs: one "@frame command" a line, the frame counted from 1
// (the first frame of the run). Coordinates are window points from the top left, as a mouse
// gives them. Blank lines and lines starting with '#' are skipped.
//
//   @10 tap 120 300          down and up at one point
//   @11 down 120 300 / move x y / up x y
//   @20 key back|menu        the back key (the pad's B) or the menu key (pause)
//   @21 pad a down           a pad button (a b x y up down left right lb rb lt rt pause) down or up
//   @22 keyboard Up down     a keyboard key by its SDL name (Up, Return, Escape, Space, P ...) down
//                            or up, taken as a window's key events are
//   @30 focus-lost / focus-gained
//   @40 resize 844x390       the window, in points
//   @50 shot out.png         writes the frame drawn at 50
//   @60 quit                 frame 60 is the last
class InputScript {
public:
    struct Command {
        enum class Kind { DOWN, MOVE, UP, TAP, BUTTON_PRESS, BUTTON, KEYBOARD, FOCUS_LOST, FOCUS_GAINED, RESIZE, SHOT, QUIT };

        long frame = 0;
        Kind kind = Kind::QUIT;
        float x = 0.0f;
        float y = 0.0f;
        int width = 0;
        int height = 0;
        // Controller key code of BUTTON_PRESS (down then up at once) and BUTTON; the SDL key
        // code of KEYBOARD.
        int keyCode = 0;
        // BUTTON and KEYBOARD: down, not up.
        bool pressed = false;
        std::string path;
    };

    // False with the reason, naming the line, in `error`; the script is then empty.
    bool parse(const std::string& text, std::string& error);
    bool load(const std::string& path, std::string& error);

    // In frame order; commands of one frame in the order written.
    const std::vector<Command>& getCommands() const { return _commands; }

private:
    std::vector<Command> _commands;
};
