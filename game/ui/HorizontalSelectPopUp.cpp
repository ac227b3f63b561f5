/*
 * Shows pages side by side as a carousel, with pips marking the current one. The list is kept
 * rotated so that its front element is the current page. A step rotates it, and updatePages lays
 * the pages out again, shifts the container by slideOffset to hide the change, and starts the
 * timer with which update eases the container back to zero. Drags, pad keys and calls from code
 * share this path; a drag that turns no page uses it only to settle back. currentIndex counts pips
 * and is wrapped separately from the rotation.
 */
#include "game/ui/HorizontalSelectPopUp.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/platform/Log.h"
#include "game/app/LayoutMetrics.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/UISound.h"
#include "game/visual/ColorMath.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr int kPageSound = 6;
constexpr int kSelectTouchPriority = 11;
constexpr float kSelectMovedEpsilon = 1.1920929e-07f;
// A programmatic slide can be grabbed only once it is this far along, until a drag is accepted.
constexpr float kGrabProgress = 0.8f;
// Scales the speed, not the time: a slow slide lasts 1 / 0.45, about 2.2 times as long.
constexpr float kSlowSlideFactor = 0.45f;
// Lower bound for the duration, so a swipe released almost at its goal still eases instead of
// snapping.
constexpr float kShortestSlide = 0.125f;

PopUp* asPopUp(engine::Node* node)
{
    return dynamic_cast<PopUp*>(node);
}

int wrapped(int index, int count)
{
    // The % operator keeps the sign of the dividend, so stepping back from 0 gives -1 % 5 = -1,
    // which is lifted to 4. The count must be positive.
    const int rest = index % count;
    return rest < 0 ? rest + count : rest;
}

}  // namespace

HorizontalSelectPopUp::~HorizontalSelectPopUp()
{
    // The listener's lambdas capture this, so it has to leave both dispatchers before the object
    // goes. It is still null when init refused its arguments.
    if (touchListener != nullptr)
        engine::Director::getInstance()->removeListenerFromBothDispatchers(touchListener);
}

bool HorizontalSelectPopUp::init(float widthIn, float heightIn, PageCallback onPageChangedIn,
                                 PageCallback onPageReleasedIn, PageColor pageColorIn,
                                 const std::vector<engine::Node*>& pagesIn, int startIndex, int pipCountIn,
                                 float spacingIn)
{
    // Paging wraps modulo the pip count and rotates the page list: both must hold something.
    if (pagesIn.empty() || pipCountIn < 1) {
        engine::printLog("carousel: refused %zu pages with %d pips; it needs a page and a pip", pagesIn.size(),
                         pipCountIn);
        return false;
    }
    if (!PopUp::init())
        return false;
    spacing = spacingIn;
    pageColorCallback = std::move(pageColorIn);
    width = widthIn;
    height = heightIn;
    onPageChangedCallback = std::move(onPageChangedIn);
    onPageReleasedCallback = std::move(onPageReleasedIn);

    container = engine::Node::create();
    pages = pagesIn;
    pipCount = pipCountIn;
    currentIndex = 0;
    for (engine::Node* page : pages)
        container->addChild(page);
    if (pageColorCallback)
        currentColor = pageColorCallback(pages.front());
    setBackdropColor(currentColor);

    LayoutMetrics* layout = LayoutMetrics::getInstance();
    // A slow drag must cover more than 15% of the playable width to turn the page; one shorter
    // than flickTime needs only more than a UI unit.
    swipeDistance = layout->getPlayableSize().width * 0.15f;
    flickDistance = layout->getUiUnit();
    flickTime = 0.15f;
    layOutPages();
    addChild(container);

    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        // An ignored touch is still claimed by returning true; tracks() filters out its later
        // events.
        if (!enabled || touch->isFakeTouch())
            return true;
        if (!dragArmed) {
            if (!slideTimer.isDone() && slideTimer.getProgress() <= kGrabProgress)
                return true;
            dragArmed = true;
        }
        trackedTouch = touch;
        touchStart = touch->getLocation();
        touchStartTime = readPopUpClock(clock);
        // Finishing the slide hands the container to the drag, because update moves it only while
        // the timer runs.
        slideTimer.finish();
        return true;
    };
    touchListener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { onDragMoved(touch); };
    touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { onDragEnded(touch); };
    // A cancelled drag settles like a lifted one, so the container is not left between two pages.
    // It can turn the page too.
    touchListener->onTouchCancelled = [this](engine::Touch* touch, engine::Event*) { onDragEnded(touch); };
    engine::Director::getInstance()->addListenerToBothDispatchers(touchListener, kSelectTouchPriority);

    touchManager->setFocusPosition(0.0f, 0.0f);
    touchManager->onPressLeft = [this] { stepToPrevious(-spacing); };
    touchManager->onPressRight = [this] { stepToNext(spacing); };
    touchManager->setName("HorizontalSelectPopUp GC Touch Manager");

    scheduleUpdate();
    slideTimer.setDuration(1.0f);
    // A finished timer keeps update from sliding anything before the first step.
    slideTimer.finish();
    createPips(false);

    if (startIndex < 0 || startIndex >= pipCount)
        startIndex = 0;
    if (startIndex < static_cast<int>(pipFills.size()))
        pipFills[static_cast<std::size_t>(startIndex)]->setVisible(true);
    // Announces the first page even when another start page follows, as showPage does nothing for
    // index 0. A start index of 2 thus runs the page callback three times, once here and once for
    // each step.
    onPageChanged(pages.front());
    showPage(startIndex);
    return true;
}

const engine::Size& HorizontalSelectPopUp::getContentSize() const
{
    // The size is that of the current page, so it can change with a step.
    return pages.empty() ? engine::Node::getContentSize() : pages.front()->getContentSize();
}

void HorizontalSelectPopUp::layOutPages()
{
    // The front page and the first half go to the right, the rest to the left, counted from the
    // back. With five pages, elements 0, 1 and 2 stand at 0, 1 and 2 spacings, and elements 4 and
    // 3 at -1 and -2.
    const std::size_t n = pages.size();
    const std::size_t right = (n + 1) / 2;
    for (std::size_t i = 0; i < right; ++i)
        pages[i]->setPosition(static_cast<float>(i) * spacing, 0.0f);
    for (std::size_t j = 1; j <= n - right; ++j)
        pages[n - j]->setPosition(-static_cast<float>(j) * spacing, 0.0f);
}

void HorizontalSelectPopUp::createPips(bool screenAnchored)
{
    // The first page that is a PopUp gives the colour, and white stays if none is. onPageChanged
    // recolours the pips later.
    engine::Color3B colour = engine::Color3B::WHITE;
    for (engine::Node* page : pages)
        if (PopUp* popUp = asPopUp(page)) {
            colour = getSkinBackgroundColor(popUp->getSkinType());
            break;
        }
    LayoutMetrics* layout = LayoutMetrics::getInstance();
    const float scale = layout->getPlayableSize().width / 640.0f * 0.25f;
    const float tile = layout->getTileSize(4);
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    for (int i = 0; i < pipCount; ++i) {
        // The page list is rotated by currentIndex, so with as many pages as pips this finds the
        // page of pip i. At index 2 of 5, pip 0 gives wrapped(-2, 5) = 3. The two create methods
        // here ignore the number.
        const int index = wrapped(i - currentIndex, pipCount);
        engine::Node* outline = createPipOutline(index);
        engine::Sprite* fill = createPipFill(index);
        // Skipping both halves keeps the two lists parallel but can leave them shorter than
        // pipCount, which is why a fill is looked up only after a check against the list's size.
        if (outline == nullptr || fill == nullptr)
            continue;
        // p is the scaled outline width. Pips stand 2p apart around the centre: three pips with p
        // = 10 land at x = -20, 0 and 20.
        const float p = scale * outline->getContentSize().width;
        const float x = p * static_cast<float>(1 - pipCount) + static_cast<float>(i) * 2.0f * p;
        engine::Vec2 place(x, -0.45f * window.height + p + tile / 2.0f);
        if (screenAnchored)
            place = worldToLocalAnchored(engine::Vec2(0.5f * window.width + x, tile / 2.0f + p));
        for (engine::Node* pip : {outline, static_cast<engine::Node*>(fill)}) {
            pip->setPosition(place);
            pip->setScale(scale);
            pip->setColor(colour);
        }
        fill->setVisible(false);
        addChild(outline);
        addChild(fill);
        pipOutlines.push_back(outline);
        pipFills.push_back(fill);
    }
}

void HorizontalSelectPopUp::rebuildPips(bool screenAnchored)
{
    for (engine::Node* pip : pipOutlines)
        pip->removeFromParent(true);
    for (engine::Sprite* pip : pipFills)
        pip->removeFromParent(true);
    pipOutlines.clear();
    pipFills.clear();
    // createPips leaves the fills hidden, so the current one has to be shown again afterwards.
    createPips(screenAnchored);
    showCurrentPip();
}

void HorizontalSelectPopUp::showCurrentPip()
{
    for (engine::Sprite* fill : pipFills)
        fill->setVisible(false);
    if (currentIndex >= 0 && currentIndex < static_cast<int>(pipFills.size()))
        pipFills[static_cast<std::size_t>(currentIndex)]->setVisible(true);
}

engine::Sprite* HorizontalSelectPopUp::createPipFill(int)
{
    return engine::Sprite::createWithFile("pipFill.png");
}

engine::Node* HorizontalSelectPopUp::createPipOutline(int)
{
    return engine::Sprite::createWithFile("pipOutline.png");
}

bool HorizontalSelectPopUp::stepToNext(float offset)
{
    // A refused step returns false and changes nothing; onDragEnded then slides back and showPage
    // stops.
    if (!wrapAround && currentIndex >= pipCount - 1)
        return false;
    if (manager != nullptr)
        manager->setBackdropFollowsStack(false);
    // The old front goes to the back, which layOutPages places one spacing to the left. An offset
    // of +spacing therefore first draws it at 0, and the new page comes in from the right.
    std::rotate(pages.begin(), pages.begin() + 1, pages.end());
    slideOffset = offset;
    ++currentIndex;
    updatePages(true);
    return true;
}

bool HorizontalSelectPopUp::stepToPrevious(float offset)
{
    if (!wrapAround && currentIndex <= 0)
        return false;
    if (manager != nullptr)
        manager->setBackdropFollowsStack(false);
    // Rotating through reverse iterators brings the last page to the front: A B C D becomes D A B
    // C.
    std::rotate(pages.rbegin(), pages.rbegin() + 1, pages.rend());
    slideOffset = offset;
    --currentIndex;
    updatePages(true);
    return true;
}

void HorizontalSelectPopUp::showNextPage()
{
    // Besides delaying the next grab, this drops a drag in progress, because tracks() requires
    // dragArmed.
    dragArmed = false;
    stepToNext(spacing);
}

void HorizontalSelectPopUp::showPreviousPage()
{
    dragArmed = false;
    stepToPrevious(-spacing);
}

void HorizontalSelectPopUp::showPage(int index)
{
    if (index < 0 || index >= pipCount)
        return;
    // Zero offsets switch pages without a slide, yet each step plays the sound and runs the page
    // callback. The walk goes by index and does not cross the ends: from 0 to 4 of 5 takes four
    // steps forward, not one back.
    for (int steps = 0; currentIndex != index && steps < pipCount; ++steps) {
        const bool stepped = index > currentIndex ? stepToNext(0.0f) : stepToPrevious(0.0f);
        if (!stepped)
            break;
    }
}

void HorizontalSelectPopUp::updatePages(bool pageChanged)
{
    currentIndex = wrapped(currentIndex, pipCount);
    if (pageChanged) {
        // The colour of the page being left becomes the far end of the blend, so the backdrop
        // changes to the new colour as the container returns to 0.
        targetColor = currentColor;
        if (pageColorCallback)
            currentColor = pageColorCallback(pages.front());
        setBackdropColor(currentColor);
        UISound::play(kPageSound);
    }
    container->setPosition(slideOffset, 0.0f);
    layOutPages();
    touchStart = engine::Vec2(0.0f, 0.0f);
    // A zero offset leaves the timer alone. If an older slide is still running, update multiplies
    // its progress by zero and the container stays centred.
    if (slideOffset != 0.0f) {
        // slideSpeed counts spacings per second: at 4, a full page takes 0.25 s, or about 0.56 s
        // when slow. The rest of a dragged page takes proportionally less, down to kShortestSlide.
        const float speed = spacing * slideSpeed * (slowSlide ? kSlowSlideFactor : 1.0f);
        slideTimer.setDuration(std::max(std::fabs(slideOffset) / speed, kShortestSlide));
        slideTimer.reset();
    }
    if (pageChanged)
        onPageChanged(pages.front());
    updateBackdropColor();
    showCurrentPip();
}

void HorizontalSelectPopUp::update(float dt)
{
    if (!slideTimer.isDone()) {
        slideTimer.update(dt);
        const float eased = easeOutQuadUnit(slideTimer.getProgress());
        // The offset shrinks as the slide advances: with slideOffset 200 and eased at 0.75 the
        // container stands at 50.
        container->setPosition((1.0f - eased) * slideOffset, 0.0f);
        if (slideTimer.isDone()) {
            // Called on arrival, so the current card hears onShown when it is in place rather than
            // when the step begins.
            onShown();
            showCurrentPip();
        }
    }
    // Drags move the container outside this method; comparing it with the last frame's position
    // catches them as well as slides.
    if (std::fabs(container->getPositionX() - lastContainerPosition.x) > kSelectMovedEpsilon)
        updateBackdropColor();
    lastContainerPosition = container->getPosition();
}

void HorizontalSelectPopUp::updateBackdropColor()
{
    if (spacing == 0.0f)
        return;
    // The share of a page by which the container is off centre: 75 at a spacing of 300 gives 0.25.
    // The check above avoids dividing by zero.
    const float t = std::fabs(container->getPositionX()) / spacing;
    const engine::Color3B colour = lerpColor(currentColor, targetColor, t);
    if (manager != nullptr && manager->getBackdrop() != nullptr)
        manager->getBackdrop()->setColor(colour);
}

void HorizontalSelectPopUp::onPageChanged(engine::Node* page)
{
    for (engine::Node* each : pages) {
        PopUp* popUp = asPopUp(each);
        if (popUp == nullptr)
            continue;
        if (each == page) {
            const engine::Color3B colour = getSkinBackgroundColor(popUp->getSkinType());
            if (manager != nullptr)
                manager->applySkin(popUp->getSkinType());
            for (engine::Sprite* pip : pipFills)
                pip->setColor(colour);
            for (engine::Node* pip : pipOutlines)
                pip->setColor(colour);
        }
        // Each PopUp page is told, so the card left behind is switched off in the same pass that
        // switches the new one on.
        popUp->setActive(each == page);
    }
    if (onPageChangedCallback)
        onPageChangedCallback(page);
}

void HorizontalSelectPopUp::releasePage(engine::Node* page)
{
    // A swipe that turns into a page drag must not leave the card's held button pressed.
    if (PopUp* popUp = asPopUp(page))
        popUp->releaseButtons();
    if (onPageReleasedCallback)
        onPageReleasedCallback(page);
}

bool HorizontalSelectPopUp::tracks(engine::Touch* touch) const
{
    // Moves and ends also arrive for touches the begin handler claimed but did not track, so the
    // conditions are tested again for each event.
    return enabled && !touch->isFakeTouch() && touch == trackedTouch && dragArmed;
}

void HorizontalSelectPopUp::onDragMoved(engine::Touch* touch)
{
    if (!tracks(touch))
        return;
    const float dx = touch->getLocation().x - touchStart.x;
    container->setPosition(dx, 0.0f);
    const float t = popUpSecondsBetween(touchStartTime, readPopUpClock(clock));
    const float distance = std::fabs(container->getPositionX());
    // This holds for each move past the threshold, not once per drag, so the release callback can
    // run many times for every page.
    if ((t < flickTime && distance > flickDistance) || distance > swipeDistance)
        for (engine::Node* page : pages)
            releasePage(page);
    // Dragging right uncovers the left neighbour, the back of the list; dragging left uncovers
    // element 1. With a single page, min falls back to element 0.
    engine::Node* incoming = container->getPositionX() > 0.0f ? pages.back() : pages[std::min<std::size_t>(1, pages.size() - 1)];
    if (manager != nullptr && distance > flickDistance)
        manager->setBackdropFollowsStack(false);
    if (pageColorCallback)
        targetColor = pageColorCallback(incoming);
}

void HorizontalSelectPopUp::onDragEnded(engine::Touch* touch)
{
    if (!tracks(touch))
        return;
    const float x = container->getPositionX();
    // A tap that left the container centred has nothing to settle.
    if (x == 0.0f)
        return;
    const float dx = touch->getLocation().x - touchStart.x;
    // Starting point of the slide back; a successful step replaces it.
    slideOffset = x;
    const float t = popUpSecondsBetween(touchStartTime, readPopUpClock(clock));
    bool stepped = false;
    // The offsets keep the picture still while the list rotates. With spacing 300 and dx = -100
    // the next step starts at 200: the old page, now laid out at -300, is drawn at -100, just
    // where the drag left it.
    if ((t < flickTime && x < -flickDistance) || x < -swipeDistance)
        stepped = stepToNext(spacing + dx);
    else if ((t < flickTime && x > flickDistance) || x > swipeDistance)
        stepped = stepToPrevious(dx - spacing);
    // Reached when the drag was too short or the step was refused at an end; the same page slides
    // back to the centre without sound or callback.
    if (!stepped)
        updatePages(false);
}

void HorizontalSelectPopUp::setManager(PopUpManager* managerIn)
{
    PopUp::setManager(managerIn);
    for (engine::Node* page : pages)
        if (PopUp* popUp = asPopUp(page))
            popUp->setManager(managerIn);
}

void HorizontalSelectPopUp::setOnTop(bool onTop)
{
    enabled = onTop;
    // The begin handler claims touches even while disabled, so swallowing is switched along with
    // it; otherwise a covered carousel would keep them from other listeners.
    if (touchListener != nullptr)
        touchListener->setSwallowTouches(onTop);
    touchManager->setActive(onTop);
}

void HorizontalSelectPopUp::setActive(bool activeIn)
{
    // The manager covers only the pop-ups that say they are active: a carousel that kept saying
    // no stayed active under the next push, and its card took the pad's A.
    active = activeIn;
    if (pages.empty())
        return;
    // Switching on reaches only the current card, while switching off goes to all of them.
    if (activeIn) {
        if (PopUp* current = asPopUp(pages.front()))
            current->setActive(true);
        return;
    }
    for (engine::Node* page : pages)
        if (PopUp* popUp = asPopUp(page))
            popUp->setActive(false);
}

void HorizontalSelectPopUp::releaseButtons()
{
    if (!pages.empty())
        releasePage(pages.front());
}

int HorizontalSelectPopUp::firstViewStartPage(int page, bool firstView, int pageCount)
{
    if (!firstView)
        return page;
    // A first view opens one page further on, wrapping at the end: of five pages, 2 gives 3 and 4
    // gives 0. The single step of slideBackSlowlyOnce then returns to the requested page; from 0
    // that needs wrapAround.
    return page + 1 > pageCount - 1 ? 0 : page + 1;
}

void HorizontalSelectPopUp::slideBackSlowlyOnce(bool& pending)
{
    if (!pending)
        return;
    // Cleared through the reference before the slide starts, so the caller's flag allows one slide
    // only.
    pending = false;
    // updatePages reads the flag while it sets the duration, so it is needed only during this call
    // and later slides keep normal speed.
    slowSlide = true;
    showPreviousPage();
    slowSlide = false;
}

void HorizontalSelectPopUp::onShown()
{
    PopUp::onShown();
    if (pages.empty())
        return;
    if (PopUp* current = asPopUp(pages.front()))
        current->onShown();
}

void HorizontalSelectPopUp::setAlpha(float alphaIn)
{
    alpha = alphaIn;
    // Clamped as an int before narrowing, so values above 1 cannot wrap round: 0.5 gives 127, and
    // 1.5 gives 382, cut to 255. Only the pips fade here.
    const auto opacity = static_cast<std::uint8_t>(std::clamp(static_cast<int>(alphaIn * 255.0f), 0, 255));
    for (engine::Node* pip : pipOutlines)
        pip->setOpacity(opacity);
    for (engine::Sprite* pip : pipFills)
        pip->setOpacity(opacity);
}

SkinType HorizontalSelectPopUp::getSkinType() const
{
    if (!pages.empty())
        if (const auto* current = dynamic_cast<const PopUp*>(pages.front()))
            return current->getSkinType();
    return PopUp::getSkinType();
}
