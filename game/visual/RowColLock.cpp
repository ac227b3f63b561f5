#include "game/visual/RowColLock.h"

#include <algorithm>

#include "engine/content/Sprite.h"
#include "game/ui/UISound.h"

namespace {

constexpr float kSlideSeconds = 0.25f;

// The marker's art is drawn at ten pixels per layout unit: a marker is 4.8 x 6 layout units. At
// rest it stands 3 units off the grid and its overshoot adds 2, so it reaches 11 units out: no
// further than the screen's edge beside the grid when the screen is as narrow as the playable
// column, and well short of the corner buttons and the mode label under the grid (14.6 units).
constexpr float kArtPixelsPerUnit = 10.0f;

// A burst of markers shown together clicks once: the first to settle plays and the next show
// clears it.
bool settleSoundPlayed = false;

float rotationOf(bool row, int side)
{
    if (row)
        return side == 1 ? 90.0f : -90.0f;
    return side == 1 ? 360.0f : 180.0f;
}

}  // namespace

RowColLock::RowColLock(bool row, int side, int index, float scale, float gridX, float gridY, float tileSize,
    float gap)
{
    const float k = static_cast<float>(side);
    const float farSide = side == 1 ? 4 * tileSize : 0.0f;
    const float across = tileSize / 2 + static_cast<float>(index) * tileSize;
    const engine::Vec2 rest = row ? engine::Vec2(gridX + 3 * gap * k + farSide, gridY + across)
                                  : engine::Vec2(gridX + across, gridY + 3 * gap * k + farSide);
    _marker = engine::Sprite::createWithFile("row-col-lock.png");
    if (_marker != nullptr) {
        _marker->setColor(engine::Color3B(0, 0, 0));
        _marker->setPosition(rest);
        _marker->setRotation(rotationOf(row, side));
        _marker->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        _marker->setScale(scale / kArtPixelsPerUnit);
        addChild(_marker);
    }
    _slide.setDuration(kSlideSeconds);
    _slide.finish();
    const engine::Vec2 step = row ? engine::Vec2(k * gap, 0) : engine::Vec2(0, k * gap);
    const engine::Vec2 start = rest - step * 6;
    const engine::Vec2 overshoot = rest + step * 2;
    const engine::Vec2 dip = rest - step * 0.5f;
    _path = tweeny::from(start.x, start.y)
                .to(overshoot.x, overshoot.y)
                .during(600)
                .via(tweeny::easing::quadraticOut)
                .to(dip.x, dip.y)
                .during(300)
                .via(tweeny::easing::quarticIn)
                .to(rest.x, rest.y)
                .during(100)
                .via(tweeny::easing::quarticIn);
    scheduleUpdate();
}

RowColLock::~RowColLock() = default;

void RowColLock::setShown(bool shown)
{
    if (shown == isVisible())
        return;
    setVisible(shown);
    if (!shown)
        return;
    _slide.reset();
    settleSoundPlayed = false;
    update(0.0f);
}

void RowColLock::update(float dt)
{
    if (_slide.isDone())
        return;
    _slide.update(dt);
    const float u = std::clamp(_slide.getProgress(), 0.0f, 1.0f);
    // The path is read in whole milliseconds, so its 1000 ms play in the slide's quarter second.
    const auto milliseconds = static_cast<int32_t>(u * static_cast<float>(_path.duration()));
    const auto at = seekTweenTime(_path, milliseconds);
    if (_marker != nullptr)
        _marker->setPosition(at[0], at[1]);
    if (_slide.isDone() && !settleSoundPlayed) {
        UISound::play(kSettleSound);
        settleSoundPlayed = true;
    }
}
