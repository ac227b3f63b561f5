// Reads back what was drawn into a DrawNode as the shapes the effects asked for: filled
// rectangles (two triangles), segments (the 18-vertex band of drawSegment) and 16-sided
// filled circles (a fan of 14 triangles). Each reader expects a node holding only its kind.
#pragma once

#include <cmath>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"
#include "engine/content/DrawNode.h"

namespace tilvan::test {

struct DrawnSegment {
    engine::Vec2 from;
    engine::Vec2 to;
    float radius = 0.0f;
};

struct DrawnCircle {
    engine::Vec2 centre;
    float radius = 0.0f;
};

constexpr int kRectVertices = 6;
constexpr int kSegmentVertices = 18;
constexpr int kCircleVertices = 3 * 14;

inline engine::Vec2 centreOf(const engine::Rect& r)
{
    return {r.origin.x + r.size.width * 0.5f, r.origin.y + r.size.height * 0.5f};
}

inline std::vector<engine::Rect> drawnRects(engine::DrawNode* node)
{
    std::vector<engine::Rect> rects;
    const engine::V2F_C4B_T2F* v = node->getTriangleVertices();
    for (int i = 0; i + kRectVertices <= node->getTriangleCount(); i += kRectVertices) {
        float minX = v[i].vertices.x, maxX = minX, minY = v[i].vertices.y, maxY = minY;
        for (int k = 1; k < kRectVertices; ++k) {
            minX = std::fmin(minX, v[i + k].vertices.x);
            maxX = std::fmax(maxX, v[i + k].vertices.x);
            minY = std::fmin(minY, v[i + k].vertices.y);
            maxY = std::fmax(maxY, v[i + k].vertices.y);
        }
        rects.emplace_back(minX, minY, maxX - minX, maxY - minY);
    }
    return rects;
}

// The band's corners at each end lie the radius either side of the end point.
inline std::vector<DrawnSegment> drawnSegments(engine::DrawNode* node)
{
    std::vector<DrawnSegment> segments;
    const engine::V2F_C4B_T2F* v = node->getTriangleVertices();
    for (int i = 0; i + kSegmentVertices <= node->getTriangleCount(); i += kSegmentVertices) {
        DrawnSegment s;
        s.from = (v[i + 7].vertices + v[i + 11].vertices) * 0.5f;
        s.to = (v[i + 2].vertices + v[i + 3].vertices) * 0.5f;
        s.radius = v[i + 3].vertices.distance(s.to);
        segments.push_back(s);
    }
    return segments;
}

inline std::vector<DrawnCircle> drawnCircles(engine::DrawNode* node)
{
    std::vector<DrawnCircle> circles;
    const engine::V2F_C4B_T2F* v = node->getTriangleVertices();
    for (int i = 0; i + kCircleVertices <= node->getTriangleCount(); i += kCircleVertices) {
        // The fan's triangles are (p0, p[k+1], p[k+2]): the rim points are p0, every second
        // vertex of each triangle and the last vertex.
        engine::Vec2 sum = v[i].vertices;
        for (int k = 0; k < 14; ++k)
            sum += v[i + 3 * k + 1].vertices;
        sum += v[i + kCircleVertices - 1].vertices;
        DrawnCircle c;
        c.centre = sum * (1.0f / 16.0f);
        c.radius = v[i].vertices.distance(c.centre);
        circles.push_back(c);
    }
    return circles;
}

}  // namespace tilvan::test
