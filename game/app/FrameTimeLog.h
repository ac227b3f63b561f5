#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace engine {
class FramePacer;
class Scene;
}

// A line for every frame the game runs, so anyone can see where it stalls: the frame's number,
// when it began (milliseconds since the process started), how long it took on the wall clock
// and in the main thread's CPU time (on a busy machine the wall clock also counts the time the
// thread waited for a core), the resident size, the scene on screen, the pop-ups over it, and
// whether the frame was drawn (1) or showed nothing new and was left undrawn (0). Asked for, a
// last column holds a checksum of the picture the frame leaves on show (headless: the drawable
// read back); each frame left undrawn is then drawn all the same to check that its picture is
// the one on show, and the column says "mismatch" where it is not.
// Windowed and headless runs alike; the columns are tab-separated under a header line, for
// tools/frame_times.py, tools/soak and spreadsheets.
class FrameTimeLog {
public:
    // Null with the reason in `error` when the file cannot be written.
    static std::unique_ptr<FrameTimeLog> open(const std::string& path, std::string& error,
                                              bool pictureChecksums = false);
    ~FrameTimeLog();
    FrameTimeLog(const FrameTimeLog&) = delete;
    FrameTimeLog& operator=(const FrameTimeLog&) = delete;

    // Every frame the pacer draws from now on is timed, from the start of its tick (its input
    // included) to the end of its drawing, and written.
    void install(engine::FramePacer& pacer);
    // One frame; `startMs` from the process start.
    void write(double startMs, double frameMs, double cpuMs, const std::string& scene, const std::string& popUps,
               bool drawn, const std::string& picture);
    // A checksum of the drawable's pixels, or "-" when there is none to read.
    static std::string pictureChecksum();

    // The scene's own class, or the class of its first child for a plain scene holding a layer
    // (as the game's scenes are built), cameras aside; a transition names the scene it leads to
    // as well. A casual run is named apart from a classic one: both are the classic board.
    static std::string sceneName(const engine::Scene* scene);
    // The classes of the pop-ups on the scene's stacks, bottom first, separated by commas, each
    // that is sliding away after its pop marked "(leaving)"; empty when none is pushed.
    static std::string popUpNames(const engine::Scene* scene);

private:
    FrameTimeLog(std::FILE* file, bool pictureChecksums);
    void tickBegins();
    void frameDrawn();
    // The picture column: empty unless asked for; "mismatch" for a frame left undrawn that
    // drawing would have changed.
    std::string picture() const;

    std::FILE* _file;
    bool _pictureChecksums = false;
    long _frame = 0;
    std::string _line;  // kept from frame to frame, so that a line allocates nothing
    // Frame starts are read on the steady clock, placed on the process's time line once.
    std::chrono::steady_clock::time_point _origin;
    double _originMs = 0.0;
    std::chrono::steady_clock::time_point _tickStart;
    double _tickCpuStart = 0.0;
};
