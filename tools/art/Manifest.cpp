/*
 * Turns a line-based text manifest into sheets, images and films, and answers typed questions
 * about the key=value settings on their lines. readManifest splits a line into words, wraps them
 * in a LineReader and hands them to parseSheet or parsePicture, which check them and fill a spec.
 * A frame line joins the sheet opened above it, so the order of lines matters. Output names go
 * into one shared set that catches duplicates. The first bad line stops the reading, with its
 * place and reason in the error string.
 */
#include "Manifest.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace art {

std::string Params::text(const std::string& key, const std::string& fallback) const
{
    const auto it = _values.find(key);
    return it == _values.end() ? fallback : it->second;
}

// The whole value must parse as a finite number, otherwise the fallback stands in: "0.5" gives
// 0.5, while "12px", an empty value, "inf" and "nan" give the fallback without any error.
double Params::number(const std::string& key, double fallback) const
{
    const auto it = _values.find(key);
    if (it == _values.end())
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(it->second.c_str(), &end);
    return end != it->second.c_str() && *end == '\0' && std::isfinite(value) ? value : fallback;
}

namespace {

// Accepts #rrggbb or #rrggbbaa and scales the channels to 0..1; "#ffcb3c" becomes 255, 203, 60 and
// so 1.0, 0.796, 0.235 with alpha 1. On failure rgba is left untouched, because it is written
// after the last pair has parsed.
bool parseColour(const std::string& text, double rgba[4])
{
    if (text.size() != 7 && text.size() != 9)
        return false;
    if (text[0] != '#')
        return false;
    unsigned channels[4] = {0, 0, 0, 255};
    for (size_t c = 0; c < (text.size() - 1) / 2; ++c) {
        char* end = nullptr;
        const std::string pair = text.substr(1 + 2 * c, 2);
        channels[c] = static_cast<unsigned>(std::strtoul(pair.c_str(), &end, 16));
        if (*end != '\0')
            return false;
    }
    for (int c = 0; c < 4; ++c)
        rgba[c] = channels[c] / 255.0;
    return true;
}

} // namespace

void Params::colour(const std::string& key, const char* fallback, double rgba[4]) const
{
    // A missing key already yields the fallback text here; the second parse serves a key whose
    // value is malformed. The fallback must itself be a valid colour, or rgba stays unset.
    if (!parseColour(text(key, fallback), rgba))
        parseColour(fallback, rgba);
}

std::string FrameSpec::nameAt(int index) const
{
    if (count <= 1)
        return name;
    // The name serves as the printf format, which is why parsePicture insists on a single integer
    // field for a series. "hit_%03d" with first=2 and index 1 gives "hit_003".
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, name.c_str(), first + index);
    return buffer;
}

std::string SheetSpec::texturePath() const
{
    // Drops the six characters of ".plist", an ending parseSheet has already required:
    // "ui/a.plist" becomes "ui/a.png".
    return plist.substr(0, plist.size() - 6) + ".png";
}

namespace {

// Keeps a line's words together with its file and number, so the parsers can report a place. fail
// merely builds the message; the caller stores it and returns false.
class LineReader {
public:
    LineReader(std::string file, int line, std::vector<std::string> words)
        : _file(std::move(file)), _line(line), _words(std::move(words))
    {
    }

    std::string fail(const std::string& what) const
    {
        return _file + ":" + std::to_string(_line) + ": " + what;
    }

    const std::vector<std::string>& words() const { return _words; }
    int line() const { return _line; }

private:
    std::string _file;
    int _line;
    std::vector<std::string> _words;
};

// Writes out on success alone, so a default already held there survives a rejected word. Zero,
// trailing characters and values too large for long are refused, the last because strtol then
// returns its maximum, which exceeds the limits used here.
bool positiveInt(const std::string& text, int limit, int* out)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || value < 1 || value > limit)
        return false;
    *out = static_cast<int>(value);
    return true;
}

// A series name must hold exactly one integer field so that every frame gets its own name.
bool oneNumberField(const std::string& name)
{
    int fields = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%')
            continue;
        // "%%" prints a literal percent sign and takes no argument, so it does not count as a
        // field.
        if (i + 1 < name.size() && name[i + 1] == '%') {
            ++i;
            continue;
        }
        // Digits for padding and width may stand before the d, as in "%03d"; other flags or
        // conversions such as "%s" are refused, since nameAt passes one int.
        size_t j = i + 1;
        while (j < name.size() && (std::isdigit(static_cast<unsigned char>(name[j])) != 0))
            ++j;
        if (j >= name.size() || name[j] != 'd')
            return false;
        ++fields;
        i = j;
    }
    return fields == 1;
}

bool safeResourcePath(const std::string& path)
{
    // Any ".." is refused, even within a name such as "a..b.png".
    return !path.empty() && path[0] != '/' && path.find("..") == std::string::npos &&
           path.find('\\') == std::string::npos;
}

// "<name> <width> <height> <kind> <what> [key=value ...]" from word `at` on.
bool parsePicture(const LineReader& reader, size_t at, FrameSpec* frame, std::string* error)
{
    const auto& w = reader.words();
    if (w.size() < at + 5) {
        *error = reader.fail("expected: name width height svg|icon|draw what [key=value ...]");
        return false;
    }
    frame->name = w[at];
    frame->line = reader.line();
    if (!positiveInt(w[at + 1], 8192, &frame->width) || !positiveInt(w[at + 2], 8192, &frame->height)) {
        *error = reader.fail("width and height must be whole numbers from 1 to 8192");
        return false;
    }
    const std::string& kind = w[at + 3];
    if (kind == "svg")
        frame->source.kind = Source::Kind::Svg;
    else if (kind == "icon")
        frame->source.kind = Source::Kind::Icon;
    else if (kind == "draw")
        frame->source.kind = Source::Kind::Draw;
    else {
        *error = reader.fail("unknown source '" + kind + "' (svg, icon or draw)");
        return false;
    }
    frame->source.name = w[at + 4];
    for (size_t i = at + 5; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            *error = reader.fail("expected key=value, found '" + w[i] + "'");
            return false;
        }
        frame->source.params.set(w[i].substr(0, eq), w[i].substr(eq + 1));
    }
    const Params& p = frame->source.params;
    if (p.has("count") && !positiveInt(p.text("count", ""), 10000, &frame->count)) {
        *error = reader.fail("count must be a whole number from 1 to 10000");
        return false;
    }
    // A fractional first is cut towards zero, and an unreadable one counts as 0.
    frame->first = static_cast<int>(p.number("first", 0));
    if (frame->count > 1 && !oneNumberField(frame->name)) {
        *error = reader.fail("a series name needs one number field such as %03d");
        return false;
    }
    if (frame->count == 1 && frame->name.find('%') != std::string::npos) {
        *error = reader.fail("'%' in a name is only for series (count=N)");
        return false;
    }
    return true;
}

bool parseSheet(const LineReader& reader, SheetSpec* sheet, std::string* error)
{
    const auto& w = reader.words();
    if (w.size() < 2 || w[1].size() < 7 || w[1].compare(w[1].size() - 6, 6, ".plist") != 0 ||
        !safeResourcePath(w[1])) {
        *error = reader.fail("expected: sheet <path>.plist [trim] [padding=N] [max=N]");
        return false;
    }
    sheet->plist = w[1];
    sheet->line = reader.line();
    for (size_t i = 2; i < w.size(); ++i) {
        // positiveInt rejects 0, so "padding=0" needs its own branch. An out-of-range value such
        // as "padding=65" matches none of the branches and ends as an unknown option.
        if (w[i] == "trim")
            sheet->trim = true;
        else if (w[i].rfind("padding=", 0) == 0 && positiveInt(w[i].substr(8), 64, &sheet->padding))
            continue;
        else if (w[i] == "padding=0")
            sheet->padding = 0;
        else if (w[i].rfind("max=", 0) == 0 && positiveInt(w[i].substr(4), 8192, &sheet->maxSize))
            continue;
        else {
            *error = reader.fail("unknown sheet option '" + w[i] + "'");
            return false;
        }
    }
    return true;
}

} // namespace

// Entries are added as lines are accepted, so after a false return the manifest may be partly
// filled. The error string must be empty on entry, because the image and film branches test it to
// see whether claim has already written a message.
bool readManifest(const std::string& path, Manifest* manifest, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot read";
        return false;
    }
    std::set<std::string> outputs;
    const auto claim = [&](const LineReader& reader, const std::string& name) {
        if (outputs.insert(name).second)
            return true;
        *error = reader.fail("'" + name + "' is made twice");
        return false;
    };
    SheetSpec* sheet = nullptr;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        // A comment is a line starting with '#', or the rest of a line after " # "; colours
        // such as #ffffff are words, not comments.
        const size_t first = text.find_first_not_of(" \t");
        if (first != std::string::npos && text[first] == '#')
            text.clear();
        // The spaces on both sides are required, so "tile=#006992" keeps its value.
        const size_t comment = text.find(" # ");
        if (comment != std::string::npos)
            text.erase(comment);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        const LineReader reader(path, number, w);
        if (w[0] == "sheet") {
            manifest->sheets.emplace_back();
            // Adding another sheet may move the vector's elements, so the pointer is taken afresh
            // after each emplace_back.
            sheet = &manifest->sheets.back();
            // parseSheet has to run first, as it fills in the plist path that claim records.
            if (!parseSheet(reader, sheet, error) || !claim(reader, sheet->plist))
                return false;
        } else if (w[0] == "frame") {
            if (sheet == nullptr) {
                *error = reader.fail("a frame belongs to a sheet: write 'sheet <path>.plist' first");
                return false;
            }
            FrameSpec frame;
            if (!parsePicture(reader, 1, &frame, error))
                return false;
            // Frame names are unique across all sheets. The prefix keeps them apart from file
            // paths, which cannot contain a space because words are split on whitespace.
            for (int i = 0; i < frame.count; ++i)
                if (!claim(reader, "frame " + frame.nameAt(i)))
                    return false;
            sheet->frames.push_back(frame);
        } else if (w[0] == "image") {
            // Closes the current sheet: a frame line after an image or film is refused until
            // another sheet line appears.
            sheet = nullptr;
            FrameSpec image;
            if (!parsePicture(reader, 1, &image, error))
                return false;
            for (int i = 0; i < image.count; ++i)
                if (!safeResourcePath(image.nameAt(i)) || !claim(reader, image.nameAt(i))) {
                    if (error->empty())
                        *error = reader.fail("an image path stays inside the resources folder");
                    return false;
                }
            manifest->images.push_back(image);
        } else if (w[0] == "film") {
            sheet = nullptr;
            FilmSpec film;
            if (!parsePicture(reader, 1, &film.frames, error))
                return false;
            film.path = film.frames.name;
            film.fps = film.frames.source.params.number("fps", 30.0);
            const double seconds = film.frames.source.params.number("seconds", 3.0);
            // The length replaces any count from the line: seconds=2.5 at fps=24 makes 60 frames,
            // and the defaults make 90.
            film.frames.count = static_cast<int>(std::lround(seconds * film.fps));
            if (film.fps < 1 || film.fps > 120 || film.frames.count < 1 || film.frames.count > 36000 ||
                film.frames.width % 2 != 0 || film.frames.height % 2 != 0) {
                *error = reader.fail("a film needs even width and height, fps 1-120 and a length");
                return false;
            }
            if (!safeResourcePath(film.path) || !claim(reader, film.path)) {
                if (error->empty())
                    *error = reader.fail("a film path stays inside the resources folder");
                return false;
            }
            manifest->films.push_back(film);
        } else {
            *error = reader.fail("unknown line '" + w[0] + "' (sheet, frame, image or film)");
            return false;
        }
    }
    return true;
}

} // namespace art
