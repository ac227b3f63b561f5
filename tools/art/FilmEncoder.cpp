/*
 * Streams a film's frames through a pipe into an ffmpeg process and puts the finished file in
 * place. Frames are drawn one at a time into a single reused picture and written row by row. Any
 * failure stops the loop, and the temporary file is removed before the function returns false.
 */
#include "FilmEncoder.h"

#include "Manifest.h"
#include "Picture.h"
#include "engine/platform/AtomicFileWriter.h"

#include <cairo.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace art {

namespace {

// Single quotes for the shell; a quote inside is closed, escaped and reopened.
std::string quoted(const std::string& text)
{
    // For example, it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

bool encodeFilm(const FilmSpec& film, const Sources& sources, const std::string& ffmpeg,
                const std::string& outPath, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(outPath).parent_path(), ec);
    // The name must still end in .mp4, because ffmpeg picks the container from the extension.
    const std::string temporary = outPath + ".part.mp4";
    // On a little-endian machine cairo's 32-bit pixels lie in memory as B, G, R, A, hence bgra.
    // The yuv420p output needs an even width and height.
    std::ostringstream command;
    // One encoder thread and bit-exact muxing keep the bytes the same from run to run.
    command << quoted(ffmpeg) << " -nostdin -hide_banner -loglevel error -y"
            << " -f rawvideo -pixel_format bgra -video_size " << film.frames.width << "x"
            << film.frames.height << " -framerate " << film.fps << " -i -"
            << " -c:v libx264 -preset veryfast -crf " << film.frames.source.params.number("crf", 26)
            << " -pix_fmt yuv420p -threads 1 -x264-params threads=1"
            << " -map_metadata -1 -fflags +bitexact -flags:v +bitexact -movflags +faststart "
            << quoted(temporary);
    FILE* pipe = popen(command.str().c_str(), "w");
    if (pipe == nullptr) {
        *error = outPath + ": cannot start " + ffmpeg;
        return false;
    }
    bool written = true;
    Picture frame;
    for (int i = 0; i < film.frames.count && written; ++i) {
        if (!drawFrame(film.frames, i, sources, &frame, error)) {
            written = false;
            break;
        }
        const unsigned char* data = cairo_image_surface_get_data(frame.surface());
        const int stride = cairo_image_surface_get_stride(frame.surface());
        // Rows are written separately because cairo's stride may be longer than width * 4 bytes.
        for (int y = 0; y < film.frames.height && written; ++y)
            written = std::fwrite(data + y * stride, 4, film.frames.width, pipe) ==
                      static_cast<size_t>(film.frames.width);
    }
    // Closing the pipe marks the end of the input and waits for ffmpeg to exit, so the file is
    // neither removed nor committed while still being written.
    const int status = pclose(pipe);
    if (!written || status != 0) {
        std::filesystem::remove(temporary, ec);
        // A message already set is kept, so callers should pass an empty string.
        if (error->empty())
            *error = outPath + ": ffmpeg failed (status " + std::to_string(status) + ")";
        return false;
    }
    if (!engine::AtomicFileWriter::commit(temporary, outPath)) {
        *error = outPath + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace art
