/*
 * Draws four bars that shoot from one cell along its row and column to the grid's edges. The
 * constructor lays them out, and update() takes them through three phases of equal length: the
 * bars grow outwards as thin lines, shrink into the edges, then change thickness there. The end of
 * the second phase sets impact, and the end of the third sets finished. Nodes made in the same
 * frame share one sound through a file-level frame number.
 */
#include "game/visual/TileBlockedClearNode.h"

#include "engine/base/Size.h"
#include "engine/core/Director.h"
#include "game/ui/UISound.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"

#include <optional>

namespace {

constexpr int kClearSound = 71;

// Many blocked tiles can clear in one frame; one sound stands for them all. Kept by the frame's
// number: a flag cleared by the nodes' own updates stayed set when they went before their first
// update (the board left that frame), and the next blocked clear of the run was silent.
std::optional<unsigned int> clearSoundFrame;

// One bar at full length: the anchor and position fix the end near the cell, and farEnd is where
// it hangs after the first phase.
struct BarLayout {
    engine::Size size;
    engine::Vec2 anchor;
    engine::Vec2 position;
    engine::Vec2 farEnd;
};

}  // namespace

TileBlockedClearNode* TileBlockedClearNode::create(int orientation, int row, int column, int, int gridSize,
    engine::Color3B colour, float tileSize, float inset, float duration)
{
    auto* node = new TileBlockedClearNode(orientation, row, column, gridSize, colour, tileSize, inset, duration);
    // The constructor cannot report failure, so init() does it afterwards; a failed node is
    // deleted before any sound is played.
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    const unsigned int frame = engine::Director::getInstance()->getTotalFrames();
    // An empty optional differs from every number, so the first clear also plays.
    if (clearSoundFrame != frame) {
        UISound::play(kClearSound);
        clearSoundFrame = frame;
    }
    return node;
}

TileBlockedClearNode::TileBlockedClearNode(int orientation, int row, int column, int gridSize,
    engine::Color3B colour, float tileSize, float inset, float duration)
    : _row(row), _column(column)
{
    const float e = tileSize;
    const float f = inset;
    const float n = static_cast<float>(gridSize);
    const float r = static_cast<float>(row);
    const float c = static_cast<float>(column);
    // The bar's full thickness, a tile less the inset on both sides. It divides below, so tileSize
    // must be more than twice the inset.
    const float d = e - 2 * f;
    const float k = e / 4;
    const float cx = (c + 0.5f) * e + f;
    const float cy = (r + 0.5f) * e + f;
    // Order: right, left, up, down. With 8 columns, column 3, a tile of 40 and an inset of 2, the
    // right bar is 4 * 40 + 10 = 170 long, runs from x = 150 to 320 and later hangs from 324. The
    // extra quarter tile makes each bar start inside the cell, and keeps its length above 0 in the
    // last row or column.
    const BarLayout layouts[kBarCount] = {
        {{(n - c - 1) * e + k, d}, {0, 0.5f}, {c * e + 0.75f * e, cy}, {n * e + 2 * f, cy}},
        {{c * e + k, d}, {1, 0.5f}, {c * e + k + 2 * f, cy}, {0, cy}},
        {{d, (n - r - 1) * e + k}, {0.5f, 0}, {cx, (r + 1) * e - k}, {cx, n * e + 2 * f}},
        {{d, r * e + k}, {0.5f, 1}, {cx, r * e + k + 2 * f}, {cx, 0}},
    };
    // Makes the bars start 2 * inset thick: 4 of 36 in the example above.
    _initialCrossScale = 2 * f / d;
    for (int bar = 0; bar < kBarCount; ++bar) {
        const BarLayout& layout = layouts[bar];
        RectangleSprite* sprite = RectangleSprite::create(layout.size);
        if (sprite == nullptr)
            return;
        _bars[static_cast<std::size_t>(bar)] = sprite;
        sprite->setColor(colour);
        sprite->setAnchorPoint(layout.anchor);
        sprite->setPosition(layout.position);
        addChild(sprite);
        _farEnds[static_cast<std::size_t>(bar)] = layout.farEnd;
        const float length = isRowBar(bar) ? layout.size.width : layout.size.height;
        // The length scale at which only 2 * inset of the bar is left, so the second phase ends in
        // a short stub and not in nothing.
        _endRatios[static_cast<std::size_t>(bar)] = 2 * f / length;
        setCrossScale(bar, _initialCrossScale);
        // Orientation 0 shows the row bars, 1 the column bars, and any other value all four.
        // Hidden bars are animated all the same.
        const bool shown = isRowBar(bar) ? orientation != 1 : orientation != 0;
        sprite->setVisible(shown);
    }
    _phaseTimer.setDuration(duration / 3.0f);
    _phaseTimer.reset();
    _phase = 1;
    // Applies the first phase at progress 0, so the bars have no length before the first real
    // update.
    update(0.0f);
    finished = false;
}

TileBlockedClearNode::~TileBlockedClearNode() = default;

bool TileBlockedClearNode::init()
{
    return engine::Node::init() && _bars[kDown] != nullptr;
}

// Length is x for row bars and y for column bars; setCrossScale() takes the other axis. Neither
// checks for a null bar, so all four must exist.
void TileBlockedClearNode::setLengthScale(int bar, float scale)
{
    RectangleSprite* sprite = _bars[static_cast<std::size_t>(bar)];
    if (isRowBar(bar))
        sprite->setScaleX(scale);
    else
        sprite->setScaleY(scale);
}

void TileBlockedClearNode::setCrossScale(int bar, float scale)
{
    RectangleSprite* sprite = _bars[static_cast<std::size_t>(bar)];
    if (isRowBar(bar))
        sprite->setScaleY(scale);
    else
        sprite->setScaleX(scale);
}

void TileBlockedClearNode::update(float dt)
{
    // Phase 4 is the resting state: later calls change nothing.
    if (_bars[kDown] == nullptr || _phase > 3)
        return;
    _phaseTimer.update(dt);
    const float e = easeInQuad(_phaseTimer.getProgress(), 0.0f, 1.0f, 1.0f);
    const bool ended = _phaseTimer.isDone();
    switch (_phase) {
    case 1:
        for (int bar = 0; bar < kBarCount; ++bar)
            setLengthScale(bar, e);
        if (ended) {
            // The bars now hang from the grid's edges and shrink into them.
            const engine::Vec2 farAnchors[kBarCount] = {{1, 0.5f}, {0, 0.5f}, {0.5f, 1}, {0.5f, 0}};
            for (int bar = 0; bar < kBarCount; ++bar) {
                RectangleSprite* sprite = _bars[static_cast<std::size_t>(bar)];
                // The anchor moves to the opposite end, so the same length scale now pulls the bar
                // towards the edge and away from the cell.
                sprite->setAnchorPoint(farAnchors[bar]);
                sprite->setPosition(_farEnds[static_cast<std::size_t>(bar)]);
            }
            _phaseTimer.reset();
            _phase = 2;
        }
        break;
    case 2:
        for (int bar = 0; bar < kBarCount; ++bar) {
            const float ratio = _endRatios[static_cast<std::size_t>(bar)];
            // Runs from 1 at e = 0 down to the bar's own ratio at e = 1; each bar needs its own
            // because their lengths differ.
            setLengthScale(bar, ratio + (1.0f - ratio) * (1.0f - e));
        }
        if (ended) {
            _phaseTimer.reset();
            _phase = 3;
            impact = true;
        }
        break;
    default: {
        const float ratio = _endRatios[kRight];
        for (int bar = 0; bar < kBarCount; ++bar)
            setCrossScale(bar, ratio + (_finalCrossScale - ratio) * e);
        if (ended) {
            _phase = 4;
            finished = true;
        }
        break;
    }
    }
}
