#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpClock.h"
#include "game/visual/Timer.h"

namespace engine {
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
}

// The carousel every selector derives from: pages side by side in one row, one shown at a
// time, changed by a sideways swipe, a controller's left or right press, or the subclass.
// A row of pips shows the current page; while pages change the manager's backdrop blends from
// one page's colour to the next and its pattern and back button follow the current page's skin.
// The page list is kept rotated so that its first element is always the current page, the
// second its right neighbour and the last its left neighbour.
class HorizontalSelectPopUp : public PopUp {
public:
    using PageCallback = std::function<void(engine::Node*)>;
    using PageColor = std::function<engine::Color3B(engine::Node*)>;

    ~HorizontalSelectPopUp() override;

    // False without a page or with a pip count below 1 (both logged), or when PopUp::init
    // fails. The pages become children of the carousel's container.
    virtual bool init(float width, float height, PageCallback onPageChanged, PageCallback onPageReleased,
                      PageColor pageColor, const std::vector<engine::Node*>& pages, int startIndex, int pipCount,
                      float spacing);
    using PopUp::init;

    // The current page's size.
    const engine::Size& getContentSize() const override;
    // Replaces the pop-up's task list: a carousel runs no tasks.
    void update(float dt) override;
    void setManager(PopUpManager* manager) override;
    void setOnTop(bool onTop) override;
    // Activates only the current page (when it is a pop-up); the carousel's own flag stays.
    void setActive(bool active) override;
    void releaseButtons() override;
    void onShown() override;
    void setAlpha(float alpha) override;
    SkinType getSkinType() const override;

    virtual void onPageChanged(engine::Node* page);
    virtual void releasePage(engine::Node* page);
    virtual engine::Sprite* createPipFill(int index);
    // A node, so a pip can stack pictures that keep their own colours.
    virtual engine::Node* createPipOutline(int index);

    void showNextPage();
    void showPreviousPage();
    // Straight to the page at index, counted as the pips count, without a slide; an index past
    // the pips is ignored.
    void showPage(int index);
    // With screenAnchored the pips sit at the bottom of the screen wherever the carousel is.
    void rebuildPips(bool screenAnchored);

    // Off: steps past either end do nothing and a drag past an end slides back.
    void setWrapAround(bool wrap) { wrapAround = wrap; }
    void setClock(PopUpClock clock) { this->clock = std::move(clock); }
    void setSlowSlide(bool slow) { slowSlide = slow; }

    int getCurrentIndex() const { return currentIndex; }
    int getPipCount() const { return pipCount; }
    engine::Node* getCurrentPage() const { return pages.empty() ? nullptr : pages.front(); }
    const std::vector<engine::Node*>& getPages() const { return pages; }
    engine::Node* getContainer() const { return container; }
    const std::vector<engine::Sprite*>& getPipFills() const { return pipFills; }
    const std::vector<engine::Node*>& getPipOutlines() const { return pipOutlines; }
    const Timer& getSlideTimer() const { return slideTimer; }
    float getSpacing() const { return spacing; }
    bool isEnabled() const { return enabled; }
    engine::EventListenerTouchOneByOne* getTouchListener() const { return touchListener; }

protected:
    HorizontalSelectPopUp() = default;

    // The page a chooser opens on: its own, or on a first view one page further on (wrapping to
    // the first), from where slideBackSlowlyOnce turns back to it to show that the cards swipe.
    static int firstViewStartPage(int page, bool firstView, int pageCount);
    // Clears pending and turns one page back at the slow speed; nothing when already cleared.
    void slideBackSlowlyOnce(bool& pending);

    void createPips(bool screenAnchored);
    void updatePages(bool pageChanged);
    void updateBackdropColor();
    void onDragMoved(engine::Touch* touch);
    void onDragEnded(engine::Touch* touch);
    // False when the end is reached and the carousel does not wrap.
    bool stepToNext(float offset);
    bool stepToPrevious(float offset);
    void showCurrentPip();
    void layOutPages();
    bool tracks(engine::Touch* touch) const;

    float width = 0.0f;
    float height = 0.0f;
    bool enabled = true;
    float spacing = 0.0f;
    std::vector<engine::Sprite*> pipFills;
    std::vector<engine::Node*> pipOutlines;
    engine::Color3B currentColor = engine::Color3B::BLACK;
    engine::Color3B targetColor = engine::Color3B::BLACK;
    int currentIndex = 0;
    engine::Vec2 lastContainerPosition;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    engine::Node* container = nullptr;
    engine::Vec2 touchStart;
    bool dragArmed = false;
    engine::Touch* trackedTouch = nullptr;
    float slideOffset = 0.0f;
    float slideSpeed = 4.0f;
    Timer slideTimer;
    bool slowSlide = false;
    PageCallback onPageChangedCallback;
    PageCallback onPageReleasedCallback;
    PageColor pageColorCallback;
    float swipeDistance = 0.0f;
    float flickDistance = 0.0f;
    float flickTime = 0.15f;
    std::chrono::steady_clock::time_point touchStartTime;
    std::vector<engine::Node*> pages;
    int pipCount = 0;
    bool wrapAround = true;
    PopUpClock clock;
};
