// Intro films are outside input: a damaged file must be refused or end cleanly, never crash.
#include "engine/platform/ffmpeg/FFmpegFilm.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/tilvan-fuzz-film-" + std::to_string(getpid()) + ".mp4";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    engine::FFmpegFilm film;
    if (film.open(engine::VideoDecoder::Source::FILE, path)) {
        engine::VideoDecoder::Frame frame;
        for (int i = 0; i < 16 && film.next(frame) == engine::FFmpegFilm::Result::FRAME; ++i) {}
        film.seek(0);
        film.next(frame);
    }
    std::remove(path.c_str());
    return 0;
}
