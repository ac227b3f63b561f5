/*
 * Maps a design-sized layout onto a frame of pixels and turns raw platform touches into engine
 * touch events. The frame size and the design size meet in one calculation that yields two scales
 * and a centred viewport rectangle, which viewport, scissor and touch conversions then all read,
 * so the frame size must be known before the design size is applied. Touches live in a table
 * shared by the process: a begin fills a slot, moves update the same object, and an end or cancel
 * empties the slot before the event goes out through the director's dispatcher.
 */
#include "engine/platform/GLView.h"

#include <cmath>
#include <limits>
#include <memory>

#include "engine/base/Mat4.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/Viewport.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// One table for the process: only one view exists at a time.
struct TouchTable {
    Touch* slots[GLView::MAX_TOUCH_SLOTS] = {};  // one reference each
    // Bit i is set while slots[i] is taken; the mask, the slots and the id map change together.
    uint32_t usedMask = 0;
    std::map<intptr_t, int> slotOfId;
};

TouchTable& touchTable()
{
    static TouchTable table;
    return table;
}

// Takes the lowest clear bit, so freed slots are reused first: with slots 0, 1 and 3 taken the
// mask is 1011, slot 2 is returned and the mask becomes 1111. With all 15 taken the answer is -1
// and the caller drops the touch.
int takeFreeSlot(TouchTable& table)
{
    for (int i = 0; i < GLView::MAX_TOUCH_SLOTS; ++i) {
        const uint32_t bit = 1u << i;
        if ((table.usedMask & bit) == 0) {
            table.usedMask |= bit;
            return i;
        }
    }
    return -1;
}

// The slot's reference goes to the caller.
Touch* takeSlot(TouchTable& table, int slot, intptr_t id)
{
    Touch* touch = table.slots[slot];
    table.slots[slot] = nullptr;
    table.usedMask &= ~(1u << slot);
    table.slotOfId.erase(id);
    return touch;
}

// Rounds toward zero, so 318.75 becomes 318 and -0.5 becomes 0, where a floor would give -1.
int truncated(float value)
{
    return static_cast<int>(std::trunc(value));
}

// The test comes before the cast because converting a negative float such as -3 to unsigned is
// undefined in C++.
unsigned int truncatedSize(float value)
{
    return value > 0.0f ? static_cast<unsigned int>(std::trunc(value)) : 0u;
}

}  // namespace

GLContextAttrs GLView::s_glContextAttrs;

// Scales and viewport rectangle keep their old values here; they follow the new frame only when a
// design resolution is set afterwards.
void GLView::setFrameSize(float width, float height)
{
    SceneChanges::note();
    _screenSize = Size(width, height);
    if (_designResolutionSize.width == 0.0f && _designResolutionSize.height == 0.0f)
        _designResolutionSize = _screenSize;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (width == 0.0f || height == 0.0f)
        return;
    _designResolutionSize = Size(width, height);
    _resolutionPolicy = policy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize()
{
    SceneChanges::note();
    // With a size still missing the scales and rectangle stay as they were, which also keeps the
    // divisions below away from zero.
    if (!(_screenSize.width > 0.0f && _screenSize.height > 0.0f &&
          _designResolutionSize.width > 0.0f && _designResolutionSize.height > 0.0f))
        return;
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    // Take a 1920 x 1080 frame and a 960 x 640 design: the scales start as 2 and 1.6875. COVER
    // takes 2, giving a 1920 x 1280 area that overhangs the frame; CONTAIN takes 1.6875, giving
    // 1620 x 1080 with bars 150 pixels wide at each side.
    switch (_resolutionPolicy) {
    case ResolutionPolicy::COVER:
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::CONTAIN:
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::MATCH_HEIGHT:
        _scaleX = _scaleY;
        // The design width itself is replaced: 1920 / 1.6875 is 1137.8, rounded up to 1138, so the
        // area reaches the frame's edge rather than stopping a fraction short.
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::MATCH_WIDTH:
        _scaleY = _scaleX;
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    case ResolutionPolicy::STRETCH:
    case ResolutionPolicy::UNSET:
        break;
    }
    const float width = _designResolutionSize.width * _scaleX;
    const float height = _designResolutionSize.height * _scaleY;
    // Centred in the frame; the origin is negative where the area overhangs, as with y = -100 for
    // COVER above.
    _viewPortRect.setRect((_screenSize.width - width) / 2.0f,
                          (_screenSize.height - height) / 2.0f, width, height);

    // The director lays out in the design size and resets the viewport through this view.
    Director* director = Director::getInstance();
    // A view the director does not hold leaves its layout alone. This comes last because the
    // viewport reset reads the scales and rectangle computed above.
    if (director->getOpenGLView() == this)
        director->setWinSizeInPoints(_designResolutionSize);
}

Size GLView::getVisibleSize() const
{
    // Only COVER crops through its scale: in the example above 1920 x 1080 over 2 leaves 960 x 540
    // of the 640 high design visible, starting at y = 50.
    if (_resolutionPolicy == ResolutionPolicy::COVER)
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const
{
    if (_resolutionPolicy == ResolutionPolicy::COVER) {
        const Size visible = getVisibleSize();
        return Vec2((_designResolutionSize.width - visible.width) / 2.0f,
                    (_designResolutionSize.height - visible.height) / 2.0f);
    }
    return Vec2();
}

Rect GLView::getVisibleRect() const
{
    return Rect(getVisibleOrigin(), getVisibleSize());
}

void GLView::toPixels(float x, float y, float w, float h, int& px, int& py, unsigned int& pw,
                      unsigned int& ph) const
{
    // The rectangle's origin shifts positions but not sizes. Under CONTAIN above, x = 100 gives
    // 168.75 + 150 = 318.75, so pixel 318.
    px = truncated(x * _scaleX + _viewPortRect.origin.x);
    py = truncated(y * _scaleY + _viewPortRect.origin.y);
    pw = truncatedSize(w * _scaleX);
    ph = truncatedSize(h * _scaleY);
}

void GLView::setViewPortInPoints(float x, float y, float w, float h)
{
    Viewport viewport;
    toPixels(x, y, w, h, viewport.x, viewport.y, viewport.width, viewport.height);
    // The camera default is set even when there is no renderer yet.
    Camera::setDefaultViewport(viewport);
    if (Renderer* renderer = Director::getInstance()->getRenderer())
        renderer->setViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

void GLView::setScissorInPoints(float x, float y, float w, float h)
{
    int px = 0;
    int py = 0;
    unsigned int pw = 0;
    unsigned int ph = 0;
    toPixels(x, y, w, h, px, py, pw, ph);
    if (Renderer* renderer = Director::getInstance()->getRenderer())
        renderer->setScissorRect(static_cast<float>(px), static_cast<float>(py),
                                 static_cast<float>(pw), static_cast<float>(ph));
}

bool GLView::isScissorEnabled() const
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    return renderer != nullptr && renderer->getScissorTest();
}

Rect GLView::getScissorRect() const
{
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (renderer == nullptr)
        return Rect();
    // Undoes the mapping of toPixels from whole pixels, so truncated fractions are not recovered:
    // an x set as 100 reads back as (318 - 150) / 1.6875, about 99.6.
    const auto& r = renderer->getScissorRect();
    return Rect((r.x - _viewPortRect.origin.x) / _scaleX, (r.y - _viewPortRect.origin.y) / _scaleY,
                r.width / _scaleX, r.height / _scaleY);
}

// A point on a bar falls outside the design area: with the 150 pixel bars above, pixel x = 75
// becomes about -44.4. Nothing is clamped.
Vec2 GLView::convertFramePoint(float x, float y) const
{
    return Vec2((x - _viewPortRect.origin.x) / _scaleX, (y - _viewPortRect.origin.y) / _scaleY);
}

// The pixels the design area lands on leave some of the frame uncovered.
bool GLView::leavesBars() const
{
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    toPixels(0.0f, 0.0f, _designResolutionSize.width, _designResolutionSize.height, x, y, width,
             height);
    // Compares the truncated pixels the viewport really gets, not the exact rectangle. The sums
    // are made in float because x and y can be negative, and adding a negative int to an unsigned
    // size would wrap.
    return x > 0 || y > 0 || static_cast<float>(x) + static_cast<float>(width) < _screenSize.width ||
           static_cast<float>(y) + static_cast<float>(height) < _screenSize.height;
}

void GLView::renderScene(Scene* scene, Renderer* renderer)
{
    if (scene == nullptr)
        return;
    // No camera draws the bars beside a picture kept whole in a frame of another shape: unless
    // cleared they show whatever the framebuffer held, stale or undefined after a resize.
    // Cleared first, under everything the scene queues.
    if (renderer != nullptr && leavesBars())
        renderer->clear(ClearFlag::COLOR, Color4F(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0,
                        std::numeric_limits<float>::lowest());
    scene->render(renderer, Mat4::IDENTITY, nullptr);
}

// --- touches ---

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[],
                                const float ys[])
{
    TouchTable& table = touchTable();
    EventTouch event;
    for (int i = 0; i < num; ++i) {
        // An id that already holds a slot is skipped, also when it appears twice in one call,
        // since the map is filled inside this loop.
        if (table.slotOfId.count(ids[i]) != 0)
            continue;
        const int slot = takeFreeSlot(table);
        // A touch beyond the fifteenth gets no map entry, so its later moves and its end are
        // skipped too.
        if (slot < 0)
            continue;
        auto* touch = new Touch();
        const Vec2 point = convertFramePoint(xs[i], ys[i]);
        touch->setTouchInfo(slot, point.x, point.y);
        // The reference from new belongs to the slot until the touch ends or the table is reset.
        table.slots[slot] = touch;
        table.slotOfId[ids[i]] = slot;
        event.addTouch(touch);
    }
    if (event.getTouches().empty())
        return;
    event.setEventCode(EventTouch::EventCode::BEGAN);
    dispatchTouchEvent(event);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[],
                               const float ys[])
{
    // Without force arrays both the force and its maximum are reported as 0.
    handleTouchesMove(num, ids, xs, ys, nullptr, nullptr);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[],
                               const float ys[], const float forces[], const float maxForces[])
{
    TouchTable& table = touchTable();
    EventTouch event;
    for (int i = 0; i < num; ++i) {
        const float force = forces != nullptr ? forces[i] : 0.0f;
        const float maxForce = maxForces != nullptr ? maxForces[i] : 0.0f;
        auto it = table.slotOfId.find(ids[i]);
        if (it == table.slotOfId.end())
            continue;
        Touch* touch = table.slots[it->second];
        if (touch == nullptr)
            return;
        const Vec2 point = convertFramePoint(xs[i], ys[i]);
        // Updates the object made at the begin, so listeners can follow one finger by its pointer
        // from begin to end.
        touch->setTouchInfo(it->second, point.x, point.y, force, maxForce);
        event.addTouch(touch);
    }
    if (event.getTouches().empty())
        return;
    event.setEventCode(EventTouch::EventCode::MOVED);
    dispatchTouchEvent(event);
}

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[])
{
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::ENDED), num, ids, xs,
                               ys);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[],
                                 const float ys[])
{
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::CANCELLED), num, ids, xs,
                               ys);
}

void GLView::handleTouchesOfEndOrCancel(int code, int num, const intptr_t ids[],
                                        const float xs[], const float ys[])
{
    TouchTable& table = touchTable();
    // The touches leave their slots now; their references go with the event and are dropped
    // once it has been handed on.
    EventTouch event;
    for (int i = 0; i < num; ++i) {
        auto it = table.slotOfId.find(ids[i]);
        if (it == table.slotOfId.end())
            continue;
        const int slot = it->second;
        if (table.slots[slot] == nullptr)
            break;
        const Vec2 point = convertFramePoint(xs[i], ys[i]);
        // The last position is written before the touch leaves its slot, so the event carries
        // where the finger was lifted.
        table.slots[slot]->setTouchInfo(slot, point.x, point.y, 0.0f, 0.0f);
        // Emptying the slot before the dispatch means listeners already find it free, and a begin
        // arriving during the dispatch can reuse the slot or the id.
        event.addTouch(takeSlot(table, slot, ids[i]));
    }
    if (event.getTouches().empty())
        return;
    event.setEventCode(static_cast<EventTouch::EventCode>(code));
    dispatchTouchEvent(event);
    // Gives up the references taken over from the slots; it has to follow the dispatch, which
    // still uses the touches.
    for (Touch* touch : event.getTouches())
        touch->release();
}

void GLView::dispatchTouchEvent(EventTouch& event)
{
    if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
        dispatcher->dispatchEvent(&event);
}

const Touch* GLView::getTouchInSlot(int slot)
{
    if (slot < 0 || slot >= MAX_TOUCH_SLOTS)
        return nullptr;
    return touchTable().slots[slot];
}

// Counts map entries, which match the taken slots because a begin adds one and an end erases it.
int GLView::getUsedTouchSlotCount()
{
    return static_cast<int>(touchTable().slotOfId.size());
}

// No ended or cancelled event is sent. Fingers still down are unknown afterwards, so their later
// moves and ends are ignored until they begin again.
void GLView::resetTouchSlots()
{
    TouchTable& table = touchTable();
    for (Touch*& slot : table.slots) {
        if (slot != nullptr)
            slot->release();
        slot = nullptr;
    }
    table.usedMask = 0;
    table.slotOfId.clear();
}

}  // namespace engine
