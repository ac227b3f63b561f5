#pragma once

#include <string>

#include "engine/ui/ListView.h"
#include "engine/ui/PageViewIndicator.h"

namespace engine::ui {

// A list view whose items are pages as large as the view: a slow drag snaps to the nearest
// page, a fast flick turns to the next or previous one.
class PageView : public ListView {
public:
    // Autoreleased, or null when init fails.
    static PageView* create();

    std::string getDescription() const override;
    bool init() override;
    void setDirection(Direction direction) override;
    void remedyLayoutParameter(Widget* item) override;
    void onItemListChanged() override;
    void onSizeChanged() override;
    void doLayout() override;
    void moveInnerContainer(const Vec2& delta, bool canStartBounceBack) override;
    void handlePress(Touch* touch) override;
    void handleRelease(Touch* touch) override;
    float getAutoScrollStopEpsilon() const override { return _autoScrollStopEpsilon; }

    long getCurrentPageIndex() const { return _currentPageIndex; }

    // The dots start switched off. The settings below change an indicator that is on and are
    // ignored while it is off; switching it off forgets them.
    void setIndicatorEnabled(bool enabled);
    bool getIndicatorEnabled() const { return _indicator != nullptr; }
    PageViewIndicator* getIndicator() const { return _indicator; }
    // Where the row is centred, as a fraction of the view's size.
    void setIndicatorPositionAsAnchorPoint(const Vec2& positionAsAnchorPoint);
    const Vec2& getIndicatorPositionAsAnchorPoint() const { return _indicatorPositionAsAnchorPoint; }
    void setIndicatorSpaceBetweenIndexNodes(float space);
    void setIndicatorIndexNodesScale(float scale);
    void setIndicatorIndexNodesColor(const Color3B& color);
    void setIndicatorIndexNodesOpacity(uint8_t opacity);
    void setIndicatorSelectedIndexColor(const Color3B& color);
    void setIndicatorSelectedIndexOpacity(uint8_t opacity);
    void setIndicatorIndexNodesTexture(const std::string& file, PageViewIndicator::TextureType type);

protected:
    PageView() = default;

    Widget* createEmptyClone() override;
    void copySubclassProperties(Widget* model) override;

    long centreItemIndex() const;
    void placeIndicator();

    PageViewIndicator* _indicator = nullptr;
    Vec2 _indicatorPositionAsAnchorPoint = Vec2(0.5f, 0.1f);
    long _currentPageIndex = -1;
    float _autoScrollStopEpsilon = 0.001f;
    long _previousPageIndex = -1;
    bool _isTouchBegin = false;
};

} // namespace engine::ui
