/*
 * Computes a distance field in two passes over a padded copy of the glyph: one measures distances
 * outside the shape, the other, on the inverted image, distances inside it. Each pass estimates
 * gradients at partly covered pixels, seeds those pixels with a sub-pixel edge distance, and
 * sweeps the grid until no pixel improves. The difference of the two results is scaled into a
 * byte.
 */
#include "engine/content/DistanceField.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Marks a pixel with no edge found yet; it far exceeds the longest diagonal make can produce,
// about 11,594 pixels.
constexpr double kFar = 1000000.0;
// Larger bitmaps would overflow the 16-bit edge offsets; no glyph comes near this.
constexpr int64_t kMaxSide = 8192;

// The arrays shared by the sweeps. distx and disty hold a pixel's position minus that of its edge
// pixel, so the edge pixel of i is i - distx[i] - disty[i] * w.
struct Field {
    const double* img;
    const double* gx;
    const double* gy;
    int w;
    int16_t* distx;
    int16_t* disty;
    double* dist;
};

// Distance for a pixel at offset (xi, yi) from the edge pixel of its neighbour c: centre to
// centre, plus the edge's position within that edge pixel. One pixel right of a full pixel this
// gives 1 + (0.5 - 1) = 0.5.
double candidateDistance(const Field& f, int c, int xc, int yc, int xi, int yi)
{
    const int e = c - xc - yc * f.w;
    const double a = std::clamp(f.img[e], 0.0, 1.0);
    // The neighbour has not reached an edge itself, so it has nothing to pass on.
    if (a == 0.0) {
        return kFar;
    }
    const double di = std::sqrt(static_cast<double>(xi * xi + yi * yi));
    // At offset zero there is no direction to measure along, so the local gradient serves as the
    // normal; otherwise the offset itself does.
    const double df = di == 0.0 ? DistanceField::edgeDistanceEstimate(f.gx[e], f.gy[e], a)
                                : DistanceField::edgeDistanceEstimate(xi, yi, a);
    return di + df;
}

// Tries the neighbour at column offset dx and row offset dy; true when it improved pixel i.
bool tryNeighbour(const Field& f, int i, int dx, int dy)
{
    const int c = i + dx + dy * f.w;
    const int xc = f.distx[c];
    const int yc = f.disty[c];
    const int xi = xc - dx;
    const int yi = yc - dy;
    const double candidate = candidateDistance(f, c, xc, yc, xi, yi);
    // The margin keeps rounding noise from counting as progress, which could keep the sweeps in
    // edgeDistanceTransform going.
    if (candidate < f.dist[i] - 0.001) {
        f.distx[i] = static_cast<int16_t>(xi);
        f.disty[i] = static_cast<int16_t>(yi);
        f.dist[i] = candidate;
        return true;
    }
    return false;
}

bool tryAll(const Field& f, int i, std::initializer_list<std::pair<int, int>> neighbours)
{
    bool changed = false;
    for (const auto& [dx, dy] : neighbours) {
        // Tested again before each neighbour, since the previous one may have lowered the
        // distance; pixels at or below 0 are left alone.
        if (f.dist[i] > 0) {
            changed |= tryNeighbour(f, i, dx, dy);
        }
    }
    return changed;
}

// Offsets lead from a pixel to its neighbour, with rows growing downward.
constexpr std::pair<int, int> kUp{0, -1}, kDown{0, 1}, kLeft{-1, 0}, kRight{1, 0};
constexpr std::pair<int, int> kUpLeft{-1, -1}, kUpRight{1, -1}, kDownLeft{-1, 1}, kDownRight{1, 1};

// Carries distances down the grid: each row takes from the row above and from the left, then a
// second run takes from the right. Row 0 has no row above and is left to backwardSweep; the end
// columns are handled apart so that no neighbour falls outside the row.
bool forwardSweep(const Field& f, int h)
{
    const int w = f.w;
    bool changed = false;
    for (int y = 1; y < h; ++y) {
        const int row = y * w;
        changed |= tryAll(f, row, {kUp, kUpRight});
        for (int x = 1; x < w - 1; ++x) {
            changed |= tryAll(f, row + x, {kLeft, kUpLeft, kUp, kUpRight});
        }
        changed |= tryAll(f, row + w - 1, {kLeft, kUpLeft, kUp});
        for (int x = w - 2; x >= 0; --x) {
            changed |= tryAll(f, row + x, {kRight});
        }
    }
    return changed;
}

// Mirror of forwardSweep, carrying distances upward from the second-last row.
bool backwardSweep(const Field& f, int h)
{
    const int w = f.w;
    bool changed = false;
    for (int y = h - 2; y >= 0; --y) {
        const int row = y * w;
        changed |= tryAll(f, row + w - 1, {kDown, kDownLeft});
        for (int x = w - 2; x > 0; --x) {
            changed |= tryAll(f, row + x, {kRight, kDownRight, kDown, kDownLeft});
        }
        changed |= tryAll(f, row, {kRight, kDownRight, kDown});
        for (int x = 1; x < w; ++x) {
            changed |= tryAll(f, row + x, {kLeft});
        }
    }
    return changed;
}

} // namespace

double DistanceField::edgeDistanceEstimate(double gx, double gy, double a)
{
    // For an edge along the pixel grid coverage is linear in distance: 0.75 gives -0.25, the
    // centre lying inside. A zero gradient falls back to the same formula.
    if (gx == 0 || gy == 0) {
        return 0.5 - a;
    }
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0) {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    // By symmetry, every direction folds into the case gx >= gy > 0.
    if (gx < gy) {
        std::swap(gx, gy);
    }
    // a1 is the coverage at which the edge passes the first pixel corner. Below it the covered
    // part is a triangle, above 1 - a1 the uncovered part is, and between them distance is linear.
    // Normal (2, 1) gives a1 = 0.25, so coverage 0.4 lands in the middle case: 0.1 * 0.894 =
    // 0.089.
    const double a1 = 0.5 * gy / gx;
    if (a < a1) {
        return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    }
    if (a < 1.0 - a1) {
        return (0.5 - a) * gx;
    }
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

void DistanceField::computeEdgeGradient(const double* img, int w, int h, double* gx, double* gy)
{
    constexpr double kSqrt2 = 1.4142136;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int k = y * w + x;
            if (!(img[k] > 0.0 && img[k] < 1.0)) {
                continue;
            }
            // Right column minus left, so the gradient points towards higher coverage; a left
            // column of 0 and a right column of 1 normalise to (1, 0).
            const double gradX = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] +
                                 kSqrt2 * img[k + 1] + img[k + w + 1];
            const double gradY = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] +
                                 kSqrt2 * img[k + w] + img[k + w + 1];
            const double length2 = gradX * gradX + gradY * gradY;
            gx[k] = gradX;
            gy[k] = gradY;
            if (length2 > 0) {
                const double length = std::sqrt(length2);
                gx[k] /= length;
                gy[k] /= length;
            }
        }
    }
}

void DistanceField::edgeDistanceTransform(const double* img, const double* gx, const double* gy, int w, int h,
                                          int16_t* distx, int16_t* disty, double* dist)
{
    const int count = w * h;
    for (int i = 0; i < count; ++i) {
        distx[i] = 0;
        disty[i] = 0;
        if (img[i] <= 0.0) {
            dist[i] = kFar;
        } else if (img[i] < 1.0) {
            dist[i] = edgeDistanceEstimate(gx[i], gy[i], img[i]);
        } else {
            dist[i] = 0.0;
        }
    }
    // The sweeps need a row above or below, so a single row keeps its starting values.
    if (h < 2) {
        return;
    }
    const Field field{img, gx, gy, w, distx, disty, dist};
    bool changed = true;
    while (changed) {
        changed = forwardSweep(field, h);
        // Uses |= so that the backward sweep runs even when the forward one has already changed
        // something.
        changed |= backwardSweep(field, h);
    }
}

uint8_t* DistanceField::make(const uint8_t* bitmap, int64_t width, int64_t height)
{
    if (bitmap == nullptr || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        return nullptr;
    }
    // The margin gives distances room to fall off and keeps glyph pixels off the border that
    // computeEdgeGradient skips. A 10 x 12 glyph becomes 16 x 18.
    const int w = static_cast<int>(width) + 2 * kSpread;
    const int h = static_cast<int>(height) + 2 * kSpread;
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    std::vector<double> img(count, 0.0), gx(count, 0.0), gy(count, 0.0);
    std::vector<double> outside(count, 0.0), inside(count, 0.0);
    std::vector<int16_t> distx(count, 0), disty(count, 0);

    for (int64_t row = 0; row < height; ++row) {
        for (int64_t col = 0; col < width; ++col) {
            img[(row + kSpread) * w + col + kSpread] = bitmap[row * width + col] / 255.0;
        }
    }
    computeEdgeGradient(img.data(), w, h, gx.data(), gy.data());
    edgeDistanceTransform(img.data(), gx.data(), gy.data(), w, h, distx.data(), disty.data(), outside.data());
    // Inverting keeps the same pixels partly covered, so the second gradient call overwrites every
    // entry the first one wrote.
    for (double& v : img) {
        v = 1.0 - v;
    }
    computeEdgeGradient(img.data(), w, h, gx.data(), gy.data());
    edgeDistanceTransform(img.data(), gx.data(), gy.data(), w, h, distx.data(), disty.data(), inside.data());

    uint8_t* field = new (std::nothrow) uint8_t[count];
    if (field == nullptr) {
        return nullptr;
    }
    for (size_t i = 0; i < count; ++i) {
        // Negative distances are cut to 0 so a partly covered pixel is not counted twice. Coverage
        // 0.75 on a straight edge has outside -0.25 and inside 0.25, giving 128 + 4 = 132.
        const double d = 128.0 - 16.0 * (std::max(outside[i], 0.0) - std::max(inside[i], 0.0));
        // Clamped before the cast, as distances beyond 8 pixels leave the byte range; a blank
        // glyph, with kFar everywhere, becomes all 0.
        field[i] = static_cast<uint8_t>(std::clamp(d, 0.0, 255.0));
    }
    return field;
}

} // namespace engine
