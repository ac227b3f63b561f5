// Builds the game's pictures from a manifest:
//   tilvan_art --manifest art.txt --sources <svg folder> --out <resources> --contact <folder>
//              --icon-font F --icon-codepoints F --lettering F [--ffmpeg F] [--stamp F]
// Images are written as PNG under --out (as SVG when the name ends in .svg); each sheet as <name>.plist and <name>.png there, with
// a contact sheet per sheet (and one for the single images) under --contact. Film lines are
// encoded only when --ffmpeg is given. Files whose bytes do not change are left untouched.
#include "ContactSheet.h"
#include "FilmEncoder.h"
#include "GlyphOutlines.h"
#include "Manifest.h"
#include "Picture.h"
#include "SheetPacker.h"
#include "SheetWriter.h"
#include "tools/HelpOption.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Options {
    std::map<std::string, std::string> values;
    std::string get(const std::string& key) const
    {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
};

bool parseOptions(int argc, char** argv, Options* options)
{
    // Every option takes a value: they come in pairs.
    for (int i = 1; i < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0 || i + 1 >= argc) {
            std::fprintf(stderr, "tilvan_art: unexpected argument %s\n", argv[i]);
            return false;
        }
        options->values[argv[i] + 2] = argv[i + 1];
    }
    for (const char* required : {"manifest", "sources", "out", "contact", "lettering"}) {
        if (options->get(required).empty()) {
            std::fprintf(stderr, "tilvan_art: --%s is required\n", required);
            return false;
        }
    }
    return true;
}

std::string contactName(const std::string& resourcePath)
{
    std::string name = resourcePath;
    for (char& c : name)
        if (c == '/')
            c = '_';
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".png";
}

bool writePicture(const art::Picture& picture, const std::string& path, std::string* error)
{
    std::string bytes;
    if (!picture.encodePng(&bytes)) {
        *error = path + ": cannot encode";
        return false;
    }
    return art::writeIfChanged(path, bytes, error);
}

bool isVector(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".svg") == 0;
}

bool buildImages(const art::Manifest& manifest, const art::Sources& sources, const Options& options,
                 const art::GlyphOutlines& lettering, std::string* error)
{
    std::vector<art::Picture> pictures;
    std::vector<std::string> names;
    for (const art::FrameSpec& spec : manifest.images) {
        for (int i = 0; i < spec.count; ++i) {
            // An image named .svg is the same drawing kept as vectors (the scalable icon).
            if (isVector(spec.name)) {
                std::string svg;
                if (!art::drawVector(spec, i, sources, &svg, error) ||
                    !art::writeIfChanged(options.get("out") + "/" + spec.nameAt(i), svg, error))
                    return false;
                continue;
            }
            art::Picture picture;
            if (!art::drawFrame(spec, i, sources, &picture, error) ||
                !writePicture(picture, options.get("out") + "/" + spec.nameAt(i), error))
                return false;
            pictures.push_back(std::move(picture));
            names.push_back(spec.nameAt(i));
        }
    }
    if (pictures.empty())
        return true;
    std::vector<art::ContactEntry> entries;
    for (size_t i = 0; i < pictures.size(); ++i)
        entries.push_back({names[i], &pictures[i]});
    return art::writeContactSheet(options.get("contact") + "/images.png", "single images", entries,
                                  lettering, error);
}

bool buildSheet(const art::SheetSpec& sheet, const art::Sources& sources, const Options& options,
                const art::GlyphOutlines& lettering, std::string* error)
{
    std::vector<art::PlacedFrame> frames;
    for (const art::FrameSpec& spec : sheet.frames) {
        // A painter given step=N draws each frame as the one at the multiple of N below it:
        // that picture is drawn once and the frames that repeat it share its pixels.
        const int hold = std::max(1, static_cast<int>(spec.source.params.number("step", 1)));
        std::map<int, size_t> drawn;
        for (int i = 0; i < spec.count; ++i) {
            art::PlacedFrame frame;
            frame.name = spec.nameAt(i);
            const int number = spec.first + i;
            const auto same = drawn.find(number - number % hold);
            if (same != drawn.end()) {
                frame.picture = frames[same->second].picture.share();
                frame.trimmed = frames[same->second].trimmed;
                frames.push_back(std::move(frame));
                continue;
            }
            if (!art::drawFrame(spec, i, sources, &frame.picture, error))
                return false;
            frame.trimmed = sheet.trim ? frame.picture.trimBox()
                                       : art::Box{0, 0, spec.width, spec.height};
            drawn[number - number % hold] = frames.size();
            frames.push_back(std::move(frame));
        }
    }
    // A frame that repeats an earlier one's pixels is an alias: it points at the same place
    // in the texture, which stores the picture once.
    const std::vector<size_t> original = art::findRepeatedFrames(frames);
    std::vector<art::PackItem> items;
    for (size_t i = 0; i < frames.size(); ++i)
        if (original[i] == i)
            items.push_back({frames[i].name, frames[i].trimmed.width, frames[i].trimmed.height, {}});
    int width = 0;
    int height = 0;
    if (!art::pack(&items, sheet.padding, sheet.maxSize, &width, &height)) {
        *error = "line " + std::to_string(sheet.line) + " (" + sheet.plist + "): the frames do not fit in " +
                 std::to_string(sheet.maxSize) + " x " + std::to_string(sheet.maxSize);
        return false;
    }
    std::map<std::string, art::Box> placement;
    for (const art::PackItem& item : items)
        placement[item.name] = item.placed;
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i].placed = placement[frames[original[i]].name];

    const std::string texture = sheet.texturePath();
    const size_t slash = texture.rfind('/');
    const std::string textureName = slash == std::string::npos ? texture : texture.substr(slash + 1);
    const std::string out = options.get("out") + "/";
    if (!writePicture(art::composeTexture(frames, width, height), out + texture, error) ||
        !art::writeIfChanged(out + sheet.plist, art::sheetPropertyList(frames, textureName, width, height),
                             error))
        return false;
    std::vector<art::ContactEntry> entries;
    for (const art::PlacedFrame& frame : frames)
        entries.push_back({frame.name, &frame.picture});
    return art::writeContactSheet(options.get("contact") + "/" + contactName(sheet.plist),
                                  sheet.plist + "  " + std::to_string(width) + " x " + std::to_string(height),
                                  entries, lettering, error);
}

// One line per finished step, so a first build shows where it is rather than going quiet.
void progress(const std::string& step, bool ok)
{
    if (!ok)
        return;
    std::printf("tilvan_art: %s\n", step.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    static const char* const kUsage =
        "usage: tilvan_art --manifest art.txt --sources <svg folder> --out <resources> --contact <folder>\n"
        "                  --lettering F [--icon-font F --icon-codepoints F] [--ffmpeg F] [--stamp F]\n";
    if (tools::printedHelp(argc, argv, kUsage))
        return 0;
    Options options;
    if (!parseOptions(argc, argv, &options))
        return 2;
    std::string error;
    art::Manifest manifest;
    art::GlyphOutlines lettering;
    art::GlyphOutlines icons;
    bool ok = art::readManifest(options.get("manifest"), &manifest, &error) &&
              lettering.open(options.get("lettering"), &error);
    if (ok && !options.get("icon-font").empty())
        ok = icons.open(options.get("icon-font"), &error) &&
             icons.readCodepoints(options.get("icon-codepoints"), &error);
    art::Sources sources{options.get("sources"), &icons, &lettering};
    if (ok && !manifest.images.empty()) {
        ok = buildImages(manifest, sources, options, lettering, &error);
        progress("the single images", ok);
    }
    for (size_t i = 0; ok && i < manifest.sheets.size(); ++i) {
        ok = buildSheet(manifest.sheets[i], sources, options, lettering, &error);
        progress(manifest.sheets[i].plist, ok);
    }
    const std::string ffmpeg = options.get("ffmpeg");
    for (size_t i = 0; ok && !ffmpeg.empty() && i < manifest.films.size(); ++i) {
        ok = art::encodeFilm(manifest.films[i], sources, ffmpeg,
                             options.get("out") + "/" + manifest.films[i].path, &error);
        progress(manifest.films[i].path, ok);
    }
    if (!ok) {
        // Drawing errors name the manifest line; the manifest reader names its file itself.
        if (error.rfind("line ", 0) == 0)
            error = options.get("manifest") + ": " + error;
        std::fprintf(stderr, "tilvan_art: %s\n", error.c_str());
        return 1;
    }
    if (!options.get("stamp").empty())
        std::ofstream(options.get("stamp"), std::ios::trunc) << "done\n";
    return 0;
}
