#pragma once

#include <cstdint>

namespace engine {

// Turns an anti-aliased coverage bitmap into a signed distance field: the edge position inside
// partly covered pixels is estimated from the coverage and the local gradient, and distances
// are carried outward by repeated eight-neighbour sweeps. Byte 128 lies on the edge; one pixel
// of distance is 16 levels, higher inside.
class DistanceField {
public:
    // The margin the field adds on every side of the bitmap.
    static constexpr int kSpread = 3;

    // bitmap is width x height bytes, rows top to bottom. The result holds
    // (width + 6) x (height + 6) bytes and belongs to the caller (delete[]); null when the
    // sizes are not positive or too large to allocate.
    static uint8_t* make(const uint8_t* bitmap, int64_t width, int64_t height);

    // Unit gradient of img at every partly covered pixel away from the one-pixel border;
    // other elements keep what they held.
    static void computeEdgeGradient(const double* img, int w, int h, double* gx, double* gy);

    // Distance from every pixel to the nearest edge of img (0 inside full pixels), with the
    // offset to the edge pixel it was measured from.
    static void edgeDistanceTransform(const double* img, const double* gx, const double* gy, int w, int h,
                                      int16_t* distx, int16_t* disty, double* dist);

    // Distance from a pixel's centre to an edge of normal (gx, gy) crossing it with coverage a.
    static double edgeDistanceEstimate(double gx, double gy, double a);
};

} // namespace engine
