// The Debian fonts the text tests measure and draw with, by path.
#pragma once

#include <filesystem>

namespace engine::test {

inline const char* const kSansFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The CJK font is an optional package: tests that need it skip where it is missing.
inline bool fontInstalled(const char* path) { return std::filesystem::exists(path); }

}  // namespace engine::test
