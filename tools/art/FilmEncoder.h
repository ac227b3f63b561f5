#pragma once

#include <string>

namespace art {

struct FilmSpec;
struct Sources;

// Draws every frame of the film and pipes them to ffmpeg as raw video, which encodes H.264
// in an MP4 at modest quality. ffmpeg writes a temporary file that replaces the film only
// when it is complete.
bool encodeFilm(const FilmSpec& film, const Sources& sources, const std::string& ffmpeg,
                const std::string& outPath, std::string* error);

} // namespace art
