// Frames and textures read back from the headless GL device into RGBA pixels, for tests that
// check what was drawn. Everything is inline: include it from any test folder.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/renderer/CaptureScreenCallbackCommand.h"
#include "engine/renderer/backend/TextureBackend.h"

namespace engine::test {

using Pixel = std::array<uint8_t, 4>;

// RGBA pixels, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    Pixel at(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
    }
    // x right, y up from the bottom row, as the scene places things.
    Pixel fromBottom(int x, int y) const { return at(x, height - 1 - y); }
    // Pixels of the colour inside the rectangle (top-left origin); what lies outside the image
    // (all of it when nothing was read back) counts as no match.
    int countInside(const Pixel& colour, int x, int y, int w, int h) const
    {
        int n = 0;
        for (int row = std::max(y, 0); row < std::min(y + h, height); ++row)
            for (int column = std::max(x, 0); column < std::min(x + w, width); ++column)
                n += at(column, row) == colour ? 1 : 0;
        return n;
    }
    int count(const Pixel& colour) const { return countInside(colour, 0, 0, width, height); }

    // A read that gave no pixels leaves the image empty.
    void assign(const unsigned char* pixels, std::size_t w, std::size_t h)
    {
        if (pixels == nullptr)
            return;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        bytes.assign(pixels, pixels + w * h * 4);
    }
};

// Whether the pixel reads back as the colour, each channel within `tolerance`.
inline bool showsColour(const Pixel& pixel, const Color3B& colour, int tolerance = 4)
{
    return std::abs(pixel[0] - colour.r) <= tolerance && std::abs(pixel[1] - colour.g) <= tolerance &&
           std::abs(pixel[2] - colour.b) <= tolerance;
}

// A drawn frame with the renderer's statistics for it.
struct Frame : Image {
    unsigned int batches = 0;
    unsigned int vertices = 0;
};

// The texture's pixels; its size even where it gave none.
inline Image readTexture(backend::TextureBackend* texture, bool topRowFirst = true)
{
    Image image;
    texture->getBytes(0, 0, texture->getWidth(), texture->getHeight(), topRowFirst,
                      [&image](const unsigned char* pixels, std::size_t w, std::size_t h) {
                          image.assign(pixels, w, h);
                          image.width = static_cast<int>(w);
                          image.height = static_cast<int>(h);
                      });
    return image;
}

// The texture's bytes in its own format's layout (one byte a pixel for A8, two for AI88, four
// for RGBA8888), rows in the order they were uploaded; empty where it gave none.
inline std::vector<uint8_t> readTextureBytes(backend::TextureBackend* texture)
{
    std::vector<uint8_t> bytes;
    const std::size_t size = std::size_t(texture->getWidth()) * texture->getHeight() * texture->getBitsPerElement() / 8;
    texture->getBytes(0, 0, texture->getWidth(), texture->getHeight(), true,
                      [&bytes, size](const unsigned char* pixels, std::size_t, std::size_t) {
                          if (pixels != nullptr)
                              bytes.assign(pixels, pixels + size);
                      });
    return bytes;
}

// Readies `command` to read the frame into `image` when the renderer reaches it.
inline void captureInto(CaptureScreenCallbackCommand& command, Image& image)
{
    command.init(0.0f);
    command.func = [&image](const unsigned char* pixels, int width, int height) {
        image.assign(pixels, static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    };
}

}  // namespace engine::test
