#pragma once

#include <cstdio>
#include <memory>
#include <string>

// A developer's log of fill: for every frame drawn, the pixels its draws cover (each as often as
// it is drawn over) against the window's pixels, with the scene on screen and the pop-ups over it
// as the frame-time log names them. Tab-separated under a header line.
class OverdrawLog {
public:
    // Null with the reason in `error` when the file cannot be written. Turns the renderer's
    // counter on and writes a line after each frame is drawn.
    static std::unique_ptr<OverdrawLog> open(const std::string& path, std::string& error);
    ~OverdrawLog();
    OverdrawLog(const OverdrawLog&) = delete;
    OverdrawLog& operator=(const OverdrawLog&) = delete;

private:
    explicit OverdrawLog(std::FILE* file);
    void frameDrawn();

    std::FILE* _file;
    long _frame = 0;
};
