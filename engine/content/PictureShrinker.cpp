/*
 * Shrinks a picture with a box filter that works on each axis separately. spans works out, for one
 * axis, which source pixels each result pixel covers and with what weight; shrink builds one such
 * table for columns and one for rows and combines them. Each result row is gathered in floats and
 * rounded only once, at the end.
 */
#include "engine/content/PictureShrinker.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine {

std::vector<PictureShrinker::Span> PictureShrinker::spans(int from, int to)
{
    std::vector<Span> result(static_cast<std::size_t>(to));
    // A fractional step makes neighbouring spans share a source pixel: 5 to 2 gives step 2.5, with
    // weights 0.4, 0.4, 0.2 from pixel 0 and 0.2, 0.4, 0.4 from pixel 2.
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double start = i * step;
        // The clamp keeps floating-point error in the last span from reaching past the source.
        const double end = std::min(static_cast<double>(from), (i + 1) * step);
        Span& span = result[static_cast<std::size_t>(i)];
        span.first = static_cast<int>(std::floor(start));
        const int last = std::min(from, static_cast<int>(std::ceil(end)));
        for (int k = span.first; k < last; ++k) {
            const double overlap = std::min(end, k + 1.0) - std::max(start, static_cast<double>(k));
            // Dividing by the span's length makes the weights add up to 1, so a flat colour keeps
            // its level.
            span.weights.push_back(static_cast<float>(overlap / (end - start)));
        }
    }
    return result;
}

void PictureShrinker::shrink(const unsigned char* from, int fromWidth, int fromHeight, int channels,
                             unsigned char* to, int toWidth, int toHeight)
{
    const std::vector<Span> columns = spans(fromWidth, toWidth);
    const std::vector<Span> rows = spans(fromHeight, toHeight);
    const std::size_t rowValues = static_cast<std::size_t>(toWidth) * static_cast<std::size_t>(channels);
    std::vector<float> narrowed(rowValues);
    std::vector<float> sum(rowValues);
    for (int y = 0; y < toHeight; ++y) {
        const Span& rowSpan = rows[static_cast<std::size_t>(y)];
        // The sum belongs to one result row and must start at zero, while narrowed is overwritten
        // for every source row.
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (std::size_t r = 0; r < rowSpan.weights.size(); ++r) {
            const unsigned char* line = from + static_cast<std::size_t>(rowSpan.first + static_cast<int>(r)) *
                                                   static_cast<std::size_t>(fromWidth) * static_cast<std::size_t>(channels);
            // The source row narrowed to the result's width, then added in with its share.
            for (int x = 0; x < toWidth; ++x) {
                const Span& columnSpan = columns[static_cast<std::size_t>(x)];
                for (int c = 0; c < channels; ++c) {
                    float value = 0.0f;
                    for (std::size_t k = 0; k < columnSpan.weights.size(); ++k)
                        value += columnSpan.weights[k] *
                                 line[static_cast<std::size_t>(columnSpan.first + static_cast<int>(k)) * static_cast<std::size_t>(channels) +
                                      static_cast<std::size_t>(c)];
                    narrowed[static_cast<std::size_t>(x) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = value;
                }
            }
            const float share = rowSpan.weights[r];
            for (std::size_t i = 0; i < rowValues; ++i)
                sum[i] += share * narrowed[i];
        }
        unsigned char* out = to + static_cast<std::size_t>(y) * rowValues;
        // Adding 0.5 before the truncating cast rounds to nearest; the cap holds back sums that
        // float error has pushed over 255.
        for (std::size_t i = 0; i < rowValues; ++i)
            out[i] = static_cast<unsigned char>(std::min(255.0f, sum[i] + 0.5f));
    }
}

} // namespace engine
