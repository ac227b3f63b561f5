#include "SheetWriter.h"

#include <cairo.h>

#include <algorithm>
#include <sstream>

namespace art {

namespace {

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

Picture composeTexture(const std::vector<PlacedFrame>& frames, int width, int height)
{
    Picture texture(width, height);
    cairo_t* cr = cairo_create(texture.surface());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (const PlacedFrame& frame : frames) {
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
