// A decoder that plays no film: tests say when it ends or fails, and read what it was asked.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/VideoDecoder.h"

namespace engine::test {

class FakeVideoDecoder : public VideoDecoder {
public:
    // Belongs to the test and is only referenced by the decoder, so it can be read after the
    // decoder is destroyed. It must outlive every decoder made with it.
    struct Log {
        bool opens = true;
        bool playing = false;
        std::vector<int> seeks;
        std::string location;
        Source source = Source::FILE;
        // Handed out by the next advance(), once.
        Event next = Event::NONE;
        int destroyed = 0;
    };

    explicit FakeVideoDecoder(Log& log) : _log(log) {}
    ~FakeVideoDecoder() override { ++_log.destroyed; }

    bool open(Source source, const std::string& location) override
    {
        _log.source = source;
        _log.location = location;
        return _log.opens;
    }
    void play() override { _log.playing = true; }
    void pause() override { _log.playing = false; }
    void seek(int seconds) override { _log.seeks.push_back(seconds); }
    Event advance(float) override
    {
        // Going back to NONE makes an event a single report, however many frames follow.
        const Event event = _log.next;
        _log.next = Event::NONE;
        return event;
    }
    bool takeFrame(Frame&) override { return false; }

private:
    Log& _log;
};

}  // namespace engine::test
