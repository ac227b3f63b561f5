#pragma once

#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace art {

class GlyphOutlines;
struct FrameSpec;

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One drawn picture (premultiplied ARGB, as cairo keeps it), owned.
class Picture {
public:
    Picture() = default;
    Picture(int width, int height);
    ~Picture();
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Another handle on the same pixels (the surface is shared, not copied).
    Picture share() const;

    cairo_surface_t* surface() const { return _surface; }
    int width() const;
    int height() const;
    // The smallest box holding every pixel that is not fully transparent (at least 1 x 1).
    Box opaqueBox() const;
    // The part a trimmed sheet keeps: the opaque box and one clear pixel around it, inside the
    // canvas. A picture drawn scaled or between pixels spreads its edge into that pixel, which
    // a quad cut at the last opaque pixel would leave out.
    Box trimBox() const;
    // A picture with transparency whose every pixel is grey (equal red, green and blue once
    // alpha is divided out) is written as grey with alpha, half the bytes a pixel of RGBA once
    // decoded; any other as RGBA, or RGB when opaque. An opaque picture keeps RGB: the engine
    // loads that without premultiplied alpha, and a sprite of it drawn at part opacity rounds
    // its colour differently from a premultiplied one.
    bool encodePng(std::string* bytes) const;

private:
    // The straight grey and alpha of each pixel; false when a pixel has colour or none has
    // transparency.
    bool greyAlphaPixels(std::vector<unsigned char>* greyAlpha) const;

    cairo_surface_t* _surface = nullptr;
};

struct Sources {
    std::string folder;                // where SVG files are found
    const GlyphOutlines* icons = nullptr;
    const GlyphOutlines* lettering = nullptr;
};

// Draws frame `index` of the spec; false with a message naming the manifest line.
bool drawFrame(const FrameSpec& spec, int index, const Sources& sources, Picture* out,
               std::string* error);

// Draws frame `index` of the spec as an SVG document (the same drawing as drawFrame, in vector
// form); false with a message naming the manifest line.
bool drawVector(const FrameSpec& spec, int index, const Sources& sources, std::string* svg, std::string* error);

// Writes the bytes unless the file already holds exactly them, so an unchanged picture keeps
// its time stamp; a changed one is replaced through a temporary file and a rename.
bool writeIfChanged(const std::string& path, const std::string& bytes, std::string* error);

} // namespace art
