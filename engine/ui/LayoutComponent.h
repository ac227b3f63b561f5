#pragma once

#include "engine/base/Vec2.h"
#include "engine/scene/Component.h"

namespace engine {
class Node;
}

namespace engine::ui {

// Places its owner inside the owner's parent: each axis either by an edge (left or right,
// bottom or top, or the centre) and the margin kept to it, or by fractions of the parent's
// size for position and size; stretching sizes the owner to the parent less both margins.
// A refresh places the owner and then refreshes the children that carry one too, so a
// change of size runs down the tree.
class LayoutComponent : public Component {
public:
    static const char* const COMPONENT_NAME;

    enum class HorizontalEdge { NONE = 0, LEFT = 1, RIGHT = 2, CENTER = 3 };
    enum class VerticalEdge { NONE = 0, BOTTOM = 1, TOP = 2, CENTER = 3 };

    // Autoreleased, named so that a node finds it.
    static LayoutComponent* create();

    // While off, a refresh places its owner but leaves the children where they are.
    static void setChildRefreshActive(bool active) { s_childRefreshActive = active; }
    static bool isChildRefreshActive() { return s_childRefreshActive; }
    // Refreshes every child of the node that carries a component and has a parent.
    static void refreshChildren(Node* node);

    void setHorizontalEdge(HorizontalEdge edge) { _horizontalEdge = edge; }
    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setVerticalEdge(VerticalEdge edge) { _verticalEdge = edge; }
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }

    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getLeftMargin() const { return _leftMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getTopMargin() const { return _topMargin; }

    // Fractions of the parent's size.
    void setPositionPercentX(float percent) { _positionPercentX = percent; }
    float getPositionPercentX() const { return _positionPercentX; }
    void setPositionPercentY(float percent) { _positionPercentY = percent; }
    float getPositionPercentY() const { return _positionPercentY; }
    void setPositionPercentXEnabled(bool enabled) { _usePositionPercentX = enabled; }
    bool isPositionPercentXEnabled() const { return _usePositionPercentX; }
    void setPositionPercentYEnabled(bool enabled) { _usePositionPercentY = enabled; }
    bool isPositionPercentYEnabled() const { return _usePositionPercentY; }

    void setStretchWidthEnabled(bool enabled) { _stretchWidth = enabled; }
    bool isStretchWidthEnabled() const { return _stretchWidth; }
    void setStretchHeightEnabled(bool enabled) { _stretchHeight = enabled; }
    bool isStretchHeightEnabled() const { return _stretchHeight; }

    // With its flag on and the owner in a parent, each sizes the owner on its axis at once and
    // takes the margins of that axis from where the owner then stands.
    void setPercentWidth(float percent);
    float getPercentWidth() const { return _percentWidth; }
    void setPercentHeight(float percent);
    float getPercentHeight() const { return _percentHeight; }
    void setPercentContentSize(const Vec2& percent);
    Vec2 getPercentContentSize() const { return Vec2(_percentWidth, _percentHeight); }
    void setPercentWidthEnabled(bool enabled) { _usePercentWidth = enabled; }
    bool isPercentWidthEnabled() const { return _usePercentWidth; }
    void setPercentHeightEnabled(bool enabled) { _usePercentHeight = enabled; }
    bool isPercentHeightEnabled() const { return _usePercentHeight; }
    void setUsingPercentContentSize(bool enabled);
    bool isUsingPercentContentSize() const { return _usePercentWidth && _usePercentHeight; }

    // While inactive a refresh does nothing.
    void setActiveEnabled(bool enabled) { _active = enabled; }
    bool isActiveEnabled() const { return _active; }
    // Edges are then ignored: only the fractions place and size the owner.
    void setPercentOnlyEnabled(bool enabled) { _percentOnly = enabled; }
    bool isPercentOnlyEnabled() const { return _percentOnly; }

    // Places and sizes the owner in its parent, then refreshes what lies under it.
    void refreshLayout();

private:
    LayoutComponent();

    void refreshOwnerChildren();
    Node* ownerParent() const;

    HorizontalEdge _horizontalEdge = HorizontalEdge::NONE;
    VerticalEdge _verticalEdge = VerticalEdge::NONE;
    float _leftMargin = 0.0f;
    float _rightMargin = 0.0f;
    float _bottomMargin = 0.0f;
    float _topMargin = 0.0f;
    float _positionPercentX = 0.0f;
    float _positionPercentY = 0.0f;
    bool _usePositionPercentX = false;
    bool _usePositionPercentY = false;
    bool _stretchWidth = false;
    bool _stretchHeight = false;
    float _percentWidth = 0.0f;
    float _percentHeight = 0.0f;
    bool _usePercentWidth = false;
    bool _usePercentHeight = false;
    bool _active = true;
    bool _percentOnly = false;

    static bool s_childRefreshActive;
};

} // namespace engine::ui
