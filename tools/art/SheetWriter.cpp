/*
 * Finds frames with identical pixels, copies the kept parts of frames into one texture and
 * describes that texture as an XML property list. The three functions share no state and only read
 * the frames. The repeat search needs just the pictures, while the other two also need the trimmed
 * and placed boxes filled in, both of the same size, since the copy is cut to the placed box.
 */
#include "SheetWriter.h"

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <sstream>

namespace art {

namespace {

// Works in one pass, so the ampersand of an inserted entity is not escaped again. Quotes can stay
// because the text goes between tags, not into attributes.
std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string pair(int a, int b)
{
    return "{" + std::to_string(a) + "," + std::to_string(b) + "}";
}

std::string rect(const Box& box)
{
    return "{" + pair(box.x, box.y) + "," + pair(box.width, box.height) + "}";
}

} // namespace

std::string sheetPropertyList(const std::vector<PlacedFrame>& frames, const std::string& textureName,
                              int textureWidth, int textureHeight)
{
    // Sorts pointers because the frames are const and a Picture cannot be copied. Name order keeps
    // the list independent of the order the frames come in.
    std::vector<const PlacedFrame*> sorted;
    for (const PlacedFrame& frame : frames)
        sorted.push_back(&frame);
    std::sort(sorted.begin(), sorted.end(),
              [](const PlacedFrame* a, const PlacedFrame* b) { return a->name < b->name; });
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    for (const PlacedFrame* frame : sorted) {
        const int canvasWidth = frame->picture.width();
        const int canvasHeight = frame->picture.height();
        const Box& t = frame->trimmed;
        // Twice the offset, to stay in whole numbers until the last step.
        const int offsetX2 = 2 * t.x + t.width - canvasWidth;
        // Subtracted the other way round from x because the offset's y points up. A 100 x 80
        // canvas trimmed to {10, 6, 50, 40} gives -30 and 28, written as -15 and 14; an untrimmed
        // frame gives 0 and 0.
        const int offsetY2 = canvasHeight - (2 * t.y + t.height);
        out << "\t\t<key>" << escaped(frame->name) << "</key>\n\t\t<dict>\n"
            << "\t\t\t<key>frame</key>\n\t\t\t<string>" << rect(frame->placed) << "</string>\n"
            << "\t\t\t<key>offset</key>\n\t\t\t<string>{" << offsetX2 / 2.0 << "," << offsetY2 / 2.0
            << "}</string>\n"
            << "\t\t\t<key>rotated</key>\n\t\t\t<false/>\n"
            << "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>" << rect(t) << "</string>\n"
            << "\t\t\t<key>sourceSize</key>\n\t\t\t<string>" << pair(canvasWidth, canvasHeight)
            << "</string>\n\t\t</dict>\n";
    }
    out << "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n"
        << "\t\t<key>format</key>\n\t\t<integer>2</integer>\n"
        << "\t\t<key>realTextureFileName</key>\n\t\t<string>" << escaped(textureName) << "</string>\n"
        << "\t\t<key>size</key>\n\t\t<string>" << pair(textureWidth, textureHeight) << "</string>\n"
        << "\t\t<key>textureFileName</key>\n\t\t<string>" << escaped(textureName) << "</string>\n"
        << "\t</dict>\n</dict>\n</plist>\n";
    return out.str();
}

// Looks up each picture by a hash of its pixels and confirms a match byte by byte. Pictures A, B,
// A, A give 0, 1, 0, 0.
std::vector<size_t> findRepeatedFrames(const std::vector<PlacedFrame>& frames)
{
    auto bytes = [](const Picture& picture) {
        cairo_surface_t* surface = picture.surface();
        // Cairo wants pending drawing flushed before the pixels are read directly. The view
        // returned borrows the surface's memory.
        cairo_surface_flush(surface);
        const auto* data = reinterpret_cast<const char*>(cairo_image_surface_get_data(surface));
        const size_t size = static_cast<size_t>(cairo_image_surface_get_stride(surface)) *
                            static_cast<size_t>(picture.height());
        return data == nullptr ? std::string_view() : std::string_view(data, size);
    };
    std::vector<size_t> original(frames.size());
    std::unordered_multimap<size_t, size_t> seen;
    for (size_t i = 0; i < frames.size(); ++i) {
        original[i] = i;
        const Picture& picture = frames[i].picture;
        const std::string_view pixels = bytes(picture);
        const size_t hash = std::hash<std::string_view>()(pixels);
        const auto range = seen.equal_range(hash);
        for (auto it = range.first; it != range.second; ++it) {
            const Picture& other = frames[it->second].picture;
            // Handles on one surface match without a comparison. Otherwise the sizes must agree
            // too, as a 2 x 8 and a 4 x 4 picture can hold the same bytes.
            if (other.surface() == picture.surface() ||
                (other.width() == picture.width() && other.height() == picture.height() && bytes(other) == pixels)) {
                original[i] = it->second;
                break;
            }
        }
        // Only first occurrences are recorded, so a result never points at another repeat.
        if (original[i] == i)
            seen.emplace(hash, i);
    }
    return original;
}

Picture composeTexture(const std::vector<PlacedFrame>& frames, int width, int height)
{
    Picture texture(width, height);
    cairo_t* cr = cairo_create(texture.surface());
    // SOURCE replaces colour and alpha instead of blending, so half-clear pixels arrive unchanged,
    // even if two frames share a placed box.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (const PlacedFrame& frame : frames) {
        // Shifts the whole canvas so that its trimmed corner lands on the placed one: trimmed at
        // (10, 6) and placed at (2, 2) puts the canvas origin at (-8, -4). The rectangle then
        // keeps the rest of the canvas off the neighbouring frames.
        cairo_set_source_surface(cr, frame.picture.surface(), frame.placed.x - frame.trimmed.x,
                                 frame.placed.y - frame.trimmed.y);
        cairo_rectangle(cr, frame.placed.x, frame.placed.y, frame.placed.width, frame.placed.height);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(texture.surface());
    return texture;
}

} // namespace art
