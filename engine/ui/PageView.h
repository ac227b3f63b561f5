#pragma once

#include "engine/ui/ListView.h"

namespace engine::ui {

// A list view whose items are pages as large as the view: a slow drag snaps to the nearest
// page, a fast flick turns to the next or previous one.
class PageView : public ListView {
public:
    // Autoreleased, or null when init fails.
    static PageView* create();

    std::string getDescription() const override;
    bool init() override;
    void remedyLayoutParameter(Widget* item) override;
    void moveInnerContainer(const Vec2& delta, bool canStartBounceBack) override;
    void handlePress(Touch* touch) override;
    void handleRelease(Touch* touch) override;
    float getAutoScrollStopEpsilon() const override { return _autoScrollStopEpsilon; }

    long getCurrentPageIndex() const { return _currentPageIndex; }

protected:
    PageView() = default;

    Widget* createEmptyClone() override;
    void copySubclassProperties(Widget* model) override;

    long centreItemIndex() const;

    long _currentPageIndex = -1;
    float _autoScrollStopEpsilon = 0.001f;
    long _previousPageIndex = -1;
    bool _isTouchBegin = false;
};

} // namespace engine::ui
