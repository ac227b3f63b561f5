/*
 * Declares a scrolling list that keeps a vector of item widgets beside its child nodes, together
 * with the gravity, margin, paddings and magnetic settings that go with them. Asking for a layout
 * places nothing at once: it raises a dirty flag and notes a scene change. Adding and removing
 * children, jumps, touch handling and inertial scrolling are overridden here, so a call made
 * through a base class pointer still reaches the list's own version. Selection is reported through
 * one stored callback.
 */
#pragma once

#include <functional>
#include <vector>

#include "engine/renderer/SceneChanges.h"
#include "engine/ui/ScrollView.h"

namespace engine::ui {

// A scroll view whose widget children are items laid out one after another, with a gravity
// across the list, a margin between items and paddings at the ends. It can snap an item to the
// centre or an edge of the view and reports which item a touch selected.
class ListView : public ScrollView {
public:
    enum class Gravity { LEFT = 0, RIGHT = 1, CENTER_HORIZONTAL = 2, TOP = 3, BOTTOM = 4, CENTER_VERTICAL = 5 };
    enum class MagneticType { NONE = 0, CENTER = 1, BOTH_END = 2, LEFT = 3, RIGHT = 4, TOP = 5, BOTTOM = 6 };
    enum class EventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
    using ListViewCallback = std::function<void(Ref*, EventType)>;

    // Autoreleased, or null when init fails.
    static ListView* create();

    ~ListView() override;

    std::string getDescription() const override;
    bool init() override;
    void setDirection(Direction direction) override;
    // Declaring one addChild hides the inherited overloads of that name, so an overload left out
    // of this set could not be called on a ListView directly.
    void addChild(Node* child) override;
    void addChild(Node* child, int z) override;
    void addChild(Node* child, int z, int tag) override;
    void addChild(Node* child, int z, const std::string& name) override;
    // The default for cleanup is taken from the static type of the caller's pointer, not from the
    // override that ends up running.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildren(bool cleanup) override;
    void requestDoLayout() override
    {
        // Raising the flag twice is the same as raising it once, so a batch of changes may request
        // a layout after each step.
        _refreshViewDirty = true;
        SceneChanges::note();
    }
    void onSizeChanged() override;
    void doLayout() override;
    void jumpToBottom() override;
    void jumpToTop() override;
    void jumpToLeft() override;
    void jumpToRight() override;
    void jumpToTopLeft() override;
    void jumpToTopRight() override;
    void jumpToBottomLeft() override;
    void jumpToBottomRight() override;
    void jumpToPercentVertical(float percent) override;
    void jumpToPercentHorizontal(float percent) override;
    void jumpToPercentBothDirection(const Vec2& percent) override;
    void interceptChildTouch(TouchEventType type, Widget* sender, Touch* touch) override;
    void handleRelease(Touch* touch) override;
    Vec2 getOutOfBoundaryAmount(const Vec2& addition) override;
    void startInertialAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) override;

    // Items added to a list already on screen must be placed too, not only the first set.
    virtual void onItemListChanged();
    virtual void remedyLayoutParameter(Widget* item);

    // Refers to the live vector, so adding or removing items while iterating over it can
    // invalidate the iterators.
    const std::vector<Widget*>& getItems() const { return _items; }
    Widget* getItem(long index) const;
    long getIndex(Widget* item) const;
    // Is -1 on a new list, so test for that before using it as an index into getItems().
    long getCurSelectedIndex() const { return _curSelectedIndex; }

    void setGravity(Gravity gravity);
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    void setPadding(float left, float top, float right, float bottom);
    void setScrollDuration(float time) { _scrollTime = time; }
    void setMagneticAllowedOutOfBoundary(bool allowed) { _magneticAllowedOutOfBoundary = allowed; }
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return _magneticType; }
    // Holds one listener: a second call replaces the first.
    void addListViewEventListener(const ListViewCallback& callback) { _listViewEventCallback = callback; }

    void scrollToItem(long index, const Vec2& positionRatio, const Vec2& itemAnchor);
    void scrollToItem(long index, const Vec2& positionRatio, const Vec2& itemAnchor, float time);
    Widget* getClosestItemToPosition(const Vec2& position, const Vec2& itemAnchor) const;
    Widget* getCenterItemInCurrentView() const;
    void startMagneticScroll();

protected:
    ListView() = default;

    Widget* createEmptyClone() override;
    void copySubclassProperties(Widget* model) override;
    void cloneChildrenFrom(Widget* model) override;

    void addItem(Node* child);
    void updateInnerContainerSize();
    void selectedItemEvent(TouchEventType type);
    Vec2 magneticAnchor() const;
    Vec2 inertialAnchor(const Vec2& delta) const;

    Widget* _model = nullptr;
    std::vector<Widget*> _items;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    MagneticType _magneticType = MagneticType::NONE;
    bool _magneticAllowedOutOfBoundary = true;
    float _itemsMargin = 0.0f;
    float _leftPadding = 0.0f;
    float _topPadding = 0.0f;
    float _rightPadding = 0.0f;
    float _bottomPadding = 0.0f;
    float _scrollTime = 1.0f;
    long _curSelectedIndex = -1;
    // Starts true, so a new list counts as needing a layout before anyone requests one.
    bool _refreshViewDirty = true;
    ListViewCallback _listViewEventCallback;
};

} // namespace engine::ui
