#include "engine/platform/GLView.h"

#include <cmath>
#include <memory>

#include "engine/base/Mat4.h"
#include "engine/core/Director.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Viewport.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// One table for the process: only one view exists at a time.
struct TouchTable {
    std::unique_ptr<GLView::TouchSlot> slots[GLView::MAX_TOUCH_SLOTS];
    uint32_t usedMask = 0;
    std::map<intptr_t, int> slotOfId;
};

TouchTable& touchTable()
{
    static TouchTable table;
    return table;
}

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

void freeSlot(TouchTable& table, int slot, intptr_t id)
{
    table.slots[slot].reset();
    table.usedMask &= ~(1u << slot);
    table.slotOfId.erase(id);
}

void moveTouch(GLView::TouchSlot& touch, int slot, const Vec2& point, float force,
               float maxForce)
{
    touch.id = slot;
    touch.previousPoint = touch.point;
    touch.point = point;
    touch.force = force;
    touch.maxForce = maxForce;
    if (!touch.startPointCaptured) {
        touch.startPoint = point;
        touch.previousPoint = point;
        touch.startPointCaptured = true;
    }
}

int truncated(float value)
{
    return static_cast<int>(std::trunc(value));
}

unsigned int truncatedSize(float value)
{
    return value > 0.0f ? static_cast<unsigned int>(std::trunc(value)) : 0u;
}

}  // namespace

GLContextAttrs GLView::s_glContextAttrs;

void GLView::setFrameSize(float width, float height)
{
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
    if (!(_screenSize.width > 0.0f && _screenSize.height > 0.0f &&
          _designResolutionSize.width > 0.0f && _designResolutionSize.height > 0.0f))
        return;
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;
    switch (_resolutionPolicy) {
    case ResolutionPolicy::COVER:
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::CONTAIN:
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::MATCH_HEIGHT:
        _scaleX = _scaleY;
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
    _viewPortRect.setRect((_screenSize.width - width) / 2.0f,
                          (_screenSize.height - height) / 2.0f, width, height);

    // The director lays out in the design size and resets the viewport through this view.
    Director* director = Director::getInstance();
    if (director->getOpenGLView() == this)
        director->setWinSizeInPoints(_designResolutionSize);
}

Size GLView::getVisibleSize() const
{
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
    px = truncated(x * _scaleX + _viewPortRect.origin.x);
    py = truncated(y * _scaleY + _viewPortRect.origin.y);
    pw = truncatedSize(w * _scaleX);
    ph = truncatedSize(h * _scaleY);
}

void GLView::setViewPortInPoints(float x, float y, float w, float h)
{
    Viewport viewport;
    toPixels(x, y, w, h, viewport.x, viewport.y, viewport.width, viewport.height);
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
    const auto& r = renderer->getScissorRect();
    return Rect((r.x - _viewPortRect.origin.x) / _scaleX, (r.y - _viewPortRect.origin.y) / _scaleY,
                r.width / _scaleX, r.height / _scaleY);
}

Vec2 GLView::convertFramePoint(float x, float y) const
{
    return Vec2((x - _viewPortRect.origin.x) / _scaleX, (y - _viewPortRect.origin.y) / _scaleY);
}

void GLView::renderScene(Scene* scene, Renderer* renderer)
{
    if (scene != nullptr) {
        scene->render(renderer, Mat4::IDENTITY, nullptr);
    }
}

// --- touches ---

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[],
                                const float ys[])
{
    TouchTable& table = touchTable();
    std::vector<const TouchSlot*> began;
    for (int i = 0; i < num; ++i) {
        if (table.slotOfId.count(ids[i]) != 0)
            continue;
        const int slot = takeFreeSlot(table);
        if (slot < 0)
            continue;
        auto touch = std::make_unique<TouchSlot>();
        touch->id = slot;
        touch->point = touch->previousPoint = touch->startPoint = convertFramePoint(xs[i], ys[i]);
        touch->startPointCaptured = true;
        began.push_back(touch.get());
        table.slots[slot] = std::move(touch);
        table.slotOfId[ids[i]] = slot;
    }
    if (!began.empty())
        dispatchTouchEvent(TouchEventCode::BEGAN, began);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[],
                               const float ys[])
{
    handleTouchesMove(num, ids, xs, ys, nullptr, nullptr);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[],
                               const float ys[], const float forces[], const float maxForces[])
{
    TouchTable& table = touchTable();
    std::vector<const TouchSlot*> moved;
    for (int i = 0; i < num; ++i) {
        const float force = forces != nullptr ? forces[i] : 0.0f;
        const float maxForce = maxForces != nullptr ? maxForces[i] : 0.0f;
        auto it = table.slotOfId.find(ids[i]);
        if (it == table.slotOfId.end())
            continue;
        TouchSlot* touch = table.slots[it->second].get();
        if (touch == nullptr)
            return;
        moveTouch(*touch, it->second, convertFramePoint(xs[i], ys[i]), force, maxForce);
        moved.push_back(touch);
    }
    if (!moved.empty())
        dispatchTouchEvent(TouchEventCode::MOVED, moved);
}

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[])
{
    handleTouchesOfEndOrCancel(TouchEventCode::ENDED, num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[],
                                 const float ys[])
{
    handleTouchesOfEndOrCancel(TouchEventCode::CANCELLED, num, ids, xs, ys);
}

void GLView::handleTouchesOfEndOrCancel(TouchEventCode code, int num, const intptr_t ids[],
                                        const float xs[], const float ys[])
{
    TouchTable& table = touchTable();
    // The touches leave their slots now but stay alive until the event has been handed on.
    std::vector<std::unique_ptr<TouchSlot>> ending;
    std::vector<const TouchSlot*> event;
    for (int i = 0; i < num; ++i) {
        auto it = table.slotOfId.find(ids[i]);
        if (it == table.slotOfId.end())
            continue;
        const int slot = it->second;
        if (table.slots[slot] == nullptr)
            return;
        moveTouch(*table.slots[slot], slot, convertFramePoint(xs[i], ys[i]), 0.0f, 0.0f);
        event.push_back(table.slots[slot].get());
        ending.push_back(std::move(table.slots[slot]));
        freeSlot(table, slot, ids[i]);
    }
    if (!event.empty())
        dispatchTouchEvent(code, event);
}

const GLView::TouchSlot* GLView::getTouchInSlot(int slot)
{
    if (slot < 0 || slot >= MAX_TOUCH_SLOTS)
        return nullptr;
    return touchTable().slots[slot].get();
}

int GLView::getUsedTouchSlotCount()
{
    return static_cast<int>(touchTable().slotOfId.size());
}

void GLView::resetTouchSlots()
{
    TouchTable& table = touchTable();
    for (auto& slot : table.slots)
        slot.reset();
    table.usedMask = 0;
    table.slotOfId.clear();
}

}  // namespace engine
