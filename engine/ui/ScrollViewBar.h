#pragma once

#include "engine/scene/ProtectedNode.h"
#include "engine/ui/ScrollView.h"

namespace engine {
class Sprite;
}

namespace engine::ui {

// The thin rounded indicator along a scroll view's edge: its length tells how much of the
// content is visible, its position where the visible part lies, and it fades out shortly after
// scrolling stops.
class ScrollViewBar : public ProtectedNode {
public:
    // Autoreleased, or null when init fails.
    static ScrollViewBar* create(ScrollView* parent, ScrollView::Direction direction);

    ~ScrollViewBar() override;

    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    // The opacity the bar shows while visible; what is on screen follows the fade.
    uint8_t getOpacity() const override { return _opacity; }
    void setOpacity(uint8_t opacity) override { _opacity = opacity; }

    virtual void onScrolled(const Vec2& outOfBoundary);

    void setPositionFromCorner(const Vec2& position);
    Vec2 getPositionFromCorner() const;
    void setWidth(float width);
    float getWidth() const;
    void setAutoHideEnabled(bool enabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    void setAutoHideTime(float time) { _autoHideTime = time; }
    float getAutoHideTime() const { return _autoHideTime; }
    void onTouchBegan();
    void onTouchEnded();

    // The bar's current length along its axis, body only.
    float getLength() const;

protected:
    ScrollViewBar(ScrollView* parent, ScrollView::Direction direction);

    ScrollView* _parent;
    ScrollView::Direction _direction;
    Sprite* _upperHalfCircle = nullptr;
    Sprite* _lowerHalfCircle = nullptr;
    Sprite* _body = nullptr;
    uint8_t _opacity = 102;
    float _marginFromBoundary = 20.0f;
    float _marginForLength = 20.0f;
    bool _touching = false;
    bool _autoHideEnabled = true;
    float _autoHideTime = 0.2f;
    float _autoHideRemainingTime = 0.0f;
    float _length = 0.0f;

private:
    void updateLength(float length);
    void showWithOpacity(uint8_t opacity) { Node::setOpacity(opacity); }
};

} // namespace engine::ui
