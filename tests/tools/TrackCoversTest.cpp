/*
 * Loads each listed track cover from the resources folder and, in one pass over its pixels, counts
 * the translucent and the colourful ones while folding them all into a fingerprint. The
 * fingerprints collect in a set, whose final size tells whether two covers are alike.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

namespace tilvan::test {
namespace {

// The track cards show the covers as they are, never tinted: each must be an opaque square
// picture in colour, and no two tracks may share one.
TEST(TrackCovers, AreOpaqueSquareColourPicturesOfTheirOwn)
{
    std::set<std::uint64_t> fingerprints;
    for (const char* name : {"constellations", "coral", "hoarfrost", "hallowseve", "quillon", "autumn", "temp"}) {
        const std::string path = std::string(TILVAN_RESOURCES_DIR) + "/tempo-covers/cover-art-" + name + ".png";
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        // This has to stop the test, since a surface that failed to load has no pixels to read
        // below.
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << path;
        const int width = cairo_image_surface_get_width(image);
        const int height = cairo_image_surface_get_height(image);
        EXPECT_EQ(width, 512) << name;
        EXPECT_EQ(height, 512) << name;
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        int translucent = 0;
        int coloured = 0;
        std::uint64_t fingerprint = 1469598103934665603ull;
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = row[x];
                const int r = (pixel >> 16) & 0xff;
                const int g = (pixel >> 8) & 0xff;
                const int b = pixel & 0xff;
                translucent += (pixel >> 24) != 0xff ? 1 : 0;
                // A pixel is colourful when its strongest and weakest channels differ by more than
                // 40: (200, 170, 150) counts with 50, (120, 110, 100) does not with 20.
                coloured += std::max({r, g, b}) - std::min({r, g, b}) > 40 ? 1 : 0;
                fingerprint = (fingerprint ^ pixel) * 1099511628211ull;
            }
        }
        EXPECT_EQ(translucent, 0) << name;
        // For a 512 x 512 cover this asks for more than 52428 colourful pixels.
        EXPECT_GT(coloured, width * height / 5) << name << " looks grey";
        fingerprints.insert(fingerprint);
        cairo_surface_destroy(image);
    }
    // The set drops duplicates, so two identical covers leave fewer than seven. A cover added to
    // the list needs this number raised.
    EXPECT_EQ(fingerprints.size(), 7u);
}

} // namespace
} // namespace tilvan::test
