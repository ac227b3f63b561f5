#pragma once

#include <map>
#include <string>
#include <vector>

namespace art {

// The key=value words that follow a source on a manifest line.
class Params {
public:
    void set(const std::string& key, const std::string& value) { _values[key] = value; }
    bool has(const std::string& key) const { return _values.count(key) != 0; }
    std::string text(const std::string& key, const std::string& fallback) const;
    double number(const std::string& key, double fallback) const;
    // "#rrggbb" or "#rrggbbaa"; channels 0..1.
    void colour(const std::string& key, const char* fallback, double rgba[4]) const;
    const std::map<std::string, std::string>& all() const { return _values; }

private:
    std::map<std::string, std::string> _values;
};

struct Source {
    enum class Kind { Svg, Icon, Draw };
    Kind kind = Kind::Draw;
    std::string name;  // SVG file, icon glyph name or painter name
    Params params;
};

// One picture, or with count > 1 a numbered series whose name holds a printf number field.
struct FrameSpec {
    std::string name;
    int width = 0;
    int height = 0;
    int count = 1;
    int first = 0;
    Source source;
    int line = 0;

    std::string nameAt(int index) const;
};

struct SheetSpec {
    std::string plist;  // path under the resources folder, ending in ".plist"
    bool trim = false;
    int padding = 2;
    // The longest side of the texture: every GL ES 3 device takes 2048, some refuse more.
    int maxSize = 2048;
    std::vector<FrameSpec> frames;
    int line = 0;

    std::string texturePath() const;
};

struct FilmSpec {
    std::string path;
    FrameSpec frames;  // the painter and size; count is seconds x fps
    double fps = 30.0;
};

struct Manifest {
    std::vector<FrameSpec> images;
    std::vector<SheetSpec> sheets;
    std::vector<FilmSpec> films;
};

// Reads a manifest; on a mistake returns false with "file:line: what" in *error.
bool readManifest(const std::string& path, Manifest* manifest, std::string* error);

} // namespace art
