#pragma once

#include <functional>
#include <memory>

#include "engine/platform/VideoDecoder.h"

namespace engine {

// Decodes with libavformat and libavcodec on a worker thread that stays a few frames ahead of
// the clock; libswscale turns each picture into RGBA there, cut and scaled down to the view. Only
// the file protocol is accepted for files and only http and https for URLs, so a name cannot
// reach other protocols.
class FFmpegVideoDecoder : public VideoDecoder {
public:
    // Runs on the worker before each picture it decodes: a test slows the worker down with it,
    // as a loaded machine does.
    using WorkerPause = std::function<void()>;

    explicit FFmpegVideoDecoder(WorkerPause beforeEachPicture = {});
    ~FFmpegVideoDecoder() override;
    FFmpegVideoDecoder(const FFmpegVideoDecoder&) = delete;
    FFmpegVideoDecoder& operator=(const FFmpegVideoDecoder&) = delete;

    bool open(Source source, const std::string& location) override;
    void play() override;
    void pause() override;
    void seek(int seconds) override;
    Event advance(float seconds) override;
    bool takeFrame(Frame& frame) override;
    void setLockstep(bool lockstep) override;
    void setViewSize(int width, int height) override;

private:
    class Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
