#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A film opened from a file or a URL and decoded away from the main thread into RGBA frames.
// The film's clock runs only while playing and only as fast as advance() moves it, so the
// frame loop sets the pace. Every call is made on the main thread.
class VideoDecoder {
public:
    enum class Source { FILE, URL };
    enum class Event { NONE, ENDED, FAILED };

    // RGBA, 8 bits a channel, top row first, rows packed.
    struct Frame {
        int width = 0;
        int height = 0;
        double seconds = 0.0;
        std::vector<uint8_t> pixels;
    };

    virtual ~VideoDecoder() = default;

    // False when the film cannot be opened or holds no picture stream it can decode. Whether its
    // pictures decode may be known only later: a film none of whose pictures does reports FAILED.
    virtual bool open(Source source, const std::string& location) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Jumps to a whole second; a later advance() shows the first frame from there.
    virtual void seek(int seconds) = 0;
    // Moves the clock on by `seconds` while playing. ENDED comes once when the last frame has
    // had its time; FAILED once when decoding broke down, or the film ended without a picture.
    virtual Event advance(float seconds) = 0;
    // The newest frame that is due, when one came since the last call.
    virtual bool takeFrame(Frame& frame) = 0;
    // In lockstep advance() first waits until every picture up to the clock is decoded (or the
    // film has ended or broken down), so the pictures and the end fall on the same frames on any
    // machine: for runs on a fixed step, which must repeat exactly. Out of it (the default, for a
    // frame loop on the wall clock) advance() never waits, a picture that comes late is skipped
    // and the film ends when its time is up, however far behind the decoding is. A decoder that
    // decodes inside advance() is always in step and keeps this default.
    virtual void setLockstep(bool lockstep) { (void)lockstep; }
    // The size in pixels the film is shown at, filling it. A decoder may hand its pictures over
    // cut to the part that fills it keeping their proportions and scaled down to it, both on its
    // own thread, so the main thread uploads no more than the screen shows; it never scales them
    // up. Takes effect from the next picture decoded; zero on either side: the film's own size.
    virtual void setViewSize(int width, int height)
    {
        (void)width;
        (void)height;
    }
};

}  // namespace engine
