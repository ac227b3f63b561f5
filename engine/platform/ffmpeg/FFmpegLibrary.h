#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "engine/platform/SharedLibrary.h"

namespace engine {

// The functions films are read with, from each library in turn.
#define TILVAN_AVUTIL_FUNCTIONS(F)                                                                                     \
    F(av_dict_set)                                                                                                     \
    F(av_dict_free)                                                                                                    \
    F(av_frame_alloc)                                                                                                  \
    F(av_frame_apply_cropping)                                                                                         \
    F(av_frame_free)                                                                                                   \
    F(av_frame_unref)                                                                                                  \
    F(av_log_set_level)
#define TILVAN_AVCODEC_FUNCTIONS(F)                                                                                    \
    F(av_packet_alloc)                                                                                                 \
    F(av_packet_free)                                                                                                  \
    F(av_packet_unref)                                                                                                 \
    F(avcodec_alloc_context3)                                                                                          \
    F(avcodec_flush_buffers)                                                                                           \
    F(avcodec_free_context)                                                                                            \
    F(avcodec_open2)                                                                                                   \
    F(avcodec_parameters_to_context)                                                                                   \
    F(avcodec_receive_frame)                                                                                           \
    F(avcodec_send_packet)
#define TILVAN_AVFORMAT_FUNCTIONS(F)                                                                                   \
    F(av_find_best_stream)                                                                                             \
    F(av_read_frame)                                                                                                   \
    F(av_seek_frame)                                                                                                   \
    F(avformat_close_input)                                                                                            \
    F(avformat_find_stream_info)                                                                                       \
    F(avformat_open_input)
#define TILVAN_SWSCALE_FUNCTIONS(F)                                                                                    \
    F(sws_freeContext)                                                                                                 \
    F(sws_getCachedContext)                                                                                            \
    F(sws_scale)

// libavutil, libavcodec, libavformat and libswscale, opened while a film is open. Linked into the
// program, they and the codecs' own libraries held some 20 MB of pages for the whole run, when
// the game shows one film at start-up that a returning player taps away at once.
class FFmpegLibrary {
public:
    // The libraries, opened by the first holder and closed when the last lets go; null, with a
    // log line saying why, when one of them or one of its functions is missing.
    static std::shared_ptr<const FFmpegLibrary> acquire();

    FFmpegLibrary(const FFmpegLibrary&) = delete;
    FFmpegLibrary& operator=(const FFmpegLibrary&) = delete;

#define TILVAN_DECLARE(name) decltype(&::name) name = nullptr;
    TILVAN_AVUTIL_FUNCTIONS(TILVAN_DECLARE)
    TILVAN_AVCODEC_FUNCTIONS(TILVAN_DECLARE)
    TILVAN_AVFORMAT_FUNCTIONS(TILVAN_DECLARE)
    TILVAN_SWSCALE_FUNCTIONS(TILVAN_DECLARE)
#undef TILVAN_DECLARE

private:
    FFmpegLibrary();
    // Empty when every function was found, else why not.
    const std::string& failure() const { return _failure; }

    // Declared in the order they depend on each other, so they close in the reverse.
    SharedLibrary _avutil;
    SharedLibrary _avcodec;
    SharedLibrary _avformat;
    SharedLibrary _swscale;
    std::string _failure;
};

}  // namespace engine
