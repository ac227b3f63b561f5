/*
 * Runs a stack of pop-ups as a vertical strip inside one container node, one screen height per
 * level, and shows a level by sliding the container. Pushes, pops and released drags set
 * slideFrom, slideTo and slideDelta and restart the timers; update then moves the container,
 * reveals covered pop-ups, removes those that have left and runs the fades. A popped pop-up stays
 * in popUps, marked closing, until it is off screen, so the size of the stack does not drop at the
 * moment of the pop. Touches, the back button and controller keys all end in popPopUp.
 */
#include "game/ui/PopUpManager.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerController.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/WindowPixels.h"
#include "game/data/GameDataManager.h"
#include "game/popups/RankUpProgressPopUp.h"
#include "game/ui/CoveredArea.h"
#include "game/ui/LiveNodes.h"
#include "game/ui/PopUp.h"
#include "game/ui/SimpleButton.h"
#include "game/ui/UISound.h"
#include "game/visual/ColorMath.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr int kPushSound = 20;
constexpr int kPopSound = 21;
// Height of a resting pop-up's centre as a share of the screen: 450 on a height of 1000, a little
// below the middle.
constexpr float kRestFraction = 0.45f;
// A slide runs a twentieth of its way past the rest before it settles.
constexpr float kSlideOvershoot = 1.05f;
// Equal to the first two phases of the slide, 0.3 + 0.125, so the pop-up counts as shown while the
// last small swings are still running.
constexpr float kShownDelay = 0.425f;
constexpr float kDimDuration = 0.35f;
constexpr float kBackFadeDuration = 0.125f;
constexpr int kPatternOpacity = 25;
constexpr float kPopUpMovedEpsilon = 1.1920929e-07f;

// Cuts the fraction off and then clamps, so 191.25 gives 191 and values outside the range cannot
// wrap round in the byte.
std::uint8_t truncatedOpacity(float value)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

const char* patternFile(SkinType skin)
{
    switch (skin) {
    case SkinType::tilvan8:
        return "textures/pattern-leaves.png";
    case SkinType::tilvan7:
        return "textures/spooky-pattern.png";
    default:
        return "textures/pattern.png";
    }
}

}  // namespace

PopUpManager* PopUpManager::create(const engine::Size& size)
{
    auto* manager = new (std::nothrow) PopUpManager();
    if (manager == nullptr)
        return nullptr;
    if (!manager->init(size)) {
        delete manager;
        return nullptr;
    }
    manager->autorelease();
    return manager;
}

PopUpManager::PopUpManager()
{
    LiveNodes<PopUpManager>::add(this);
}

PopUpManager::~PopUpManager()
{
    // Undone here whether or not init succeeded, since create deletes a manager whose init failed.
    // Both listeners hold callbacks that capture this, so they must be gone before the object is;
    // either may be missing if init returned early.
    LiveNodes<PopUpManager>::remove(this);
    engine::Director* director = engine::Director::getInstance();
    if (touchListener != nullptr)
        director->removeListenerFromBothDispatchers(touchListener);
    if (controllerListener != nullptr)
        director->getEventDispatcher()->removeEventListener(controllerListener);
}

bool PopUpManager::init(const engine::Size& sizeIn)
{
    if (!engine::Node::init())
        return false;
    size = sizeIn;
    dragSlop = LayoutMetrics::getInstance()->getUiUnit();
    dimMinOpacity = 0.0f;
    dimMaxOpacity = 255.0f;
    defaultDimColor = dimColorTop = dimColorBelow = engine::Color3B::BLACK;
    touchPriority = 4;

    backdrop = RectangleSprite::create(size);
    if (backdrop != nullptr) {
        backdrop->setColor(engine::Color3B::WHITE);
        backdrop->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        backdrop->setPosition(0.0f, 0.0f);
        backdrop->setOpacity(truncatedOpacity(dimMaxOpacity));
        backdrop->setVisible(false);
        addChild(backdrop, 1);
    }
    setPattern(LayoutMetrics::getInstance()->getCurrentSkin());
    createBackButton();

    container = engine::Node::create();
    container->setPosition(0.0f, 0.0f);
    container->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    addChild(container, 3);

    startPopInAnimation(1.0f);
    // With the timers finished, the first updates neither move the container nor fade anything,
    // and the back key's check for a running slide passes.
    slideTimer.finish();
    dimInTimer.finish();
    dimOutTimer.finish();
    backInTimer.setDuration(kBackFadeDuration);
    backInTimer.finish();
    backOutTimer.setDuration(kBackFadeDuration);
    backOutTimer.finish();
    addEvents();
    return true;
}

void PopUpManager::createBackButton()
{
    const float side = LayoutMetrics::getInstance()->getPlayableSize().width * 0.35f;
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const engine::Color3B background = getSkinBackgroundColor(skin);
    const engine::Color3B foreground = getSkinForegroundColor(skin);
    // Takes whichever colour has the lower red channel; green and blue are not compared. A
    // background red of 200 against a foreground red of 60 picks the foreground.
    const engine::Color3B tint = background.r < foreground.r ? background : foreground;
    backButton = SimpleButton::create(engine::Size(side, side), engine::Size(side, side), "BackIcon.png",
                                      "BackIconPressed.png", 4, false, nullptr,
                                      [this](SimpleButton*) { onBackButton(); }, true);
    if (backButton == nullptr)
        return;
    backButton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    backButton->setVisible(false);
    backButton->setName("PopUpManager::backButton");
    backButton->setEnabled(false);
    backButton->setColor(tint);
    addChild(backButton, 3);
}

void PopUpManager::addEvents()
{
    touchListener = engine::EventListenerTouchOneByOne::create();
    // Touches still reach the listeners behind this one unless setSwallowTouches turns swallowing
    // on.
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) { return onTouchBegan(touch); };
    touchListener->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { onSwipeMoved(touch); };
    touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { onTouchEnded(touch); };
    // A cancelled drag is released like an ended one, so the stack never stays where the
    // finger left it; a cancelled drag never pops (see onTouchEnded).
    touchListener->onTouchCancelled = [this](engine::Touch* touch, engine::Event*) {
        if (touch != trackedTouch)
            return;
        trackedTouch = nullptr;
        onSwipeReleased(0.0f, 0.0f);
    };
    // Registered with both dispatchers, which is why the destructor takes it out of both, while
    // the controller listener sits in one.
    engine::Director::getInstance()->addListenerToBothDispatchers(touchListener, touchPriority);

    controllerListener = engine::EventListenerController::create();
    controllerListener->onKeyDown = [this](engine::Controller*, int keyCode, engine::Event*) { onKeyDown(keyCode); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(controllerListener,
                                                                                           touchPriority);
}

void PopUpManager::setPattern(SkinType skin)
{
    // Most pushes keep the skin: the pattern in place is the one asked for.
    const char* file = patternFile(skin);
    if (pattern != nullptr && file == patternShown)
        return;
    bool visible = false;
    if (pattern != nullptr) {
        // The new sprite takes over the old one's visibility, so a change of skin neither shows a
        // pattern over an empty stack nor drops it from under an open pop-up.
        visible = pattern->isVisible();
        pattern->removeFromParent();
        pattern = nullptr;
    }
    // The texture is scaled for a playable width of 640: a width of 1280 gives a scale of 2.
    const float scale = LayoutMetrics::getInstance()->getPlayableSize().width / 640.0f;
    pattern = RectangleSprite::createWithFile(file, size, scale);
    if (pattern == nullptr)
        return;
    // Recorded only once the sprite exists. After a failed load pattern is null, so the next call
    // tries again even for the same file.
    patternShown = file;
    pattern->setColor(engine::Color3B::BLACK);
    pattern->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    pattern->setPosition(0.0f, 0.0f);
    pattern->setOpacity(kPatternOpacity);
    pattern->setVisible(visible);
    addChild(pattern, 2);
}

void PopUpManager::startPopInAnimation(float speed)
{
    // Four durations, then the values at the phase borders. For a push of 1000 the container
    // travels 1050, swings back to 975, out to 1012.5 and settles at 1000.
    slideTimer.setFourPhases(0.3f, 0.125f, 0.125f, 0.125f, 0.0f, kSlideOvershoot, 0.975f, 1.0125f, 1.0f);
    shownTimer.setDuration(kShownDelay);
    // The speed shortens only the backdrop fades; the slide keeps its length. Both fades are left
    // finished, so a caller that wants one must reset it after this call.
    const float fade = kDimDuration * speed;
    dimInTimer.setDuration(fade);
    dimInTimer.finish();
    dimOutTimer.setDuration(fade);
    dimOutTimer.finish();
    if (!popUps.empty() && !popUps.back()->isModal)
        backInTimer.reset();
}

engine::Color3B PopUpManager::backdropColorOf(const PopUp* popUp) const
{
    return popUp->hasBackdropColor ? popUp->backdropColor : defaultDimColor;
}

void PopUpManager::showBackButtonFor(const PopUp* top)
{
    if (backButton == nullptr)
        return;
    // Acts only on a change. Hiding also ends the fade in, which would otherwise enable the button
    // again when it ran out; showing ends the fade out, whose end would disable it. Neither branch
    // enables the button: that waits for the fade in or for finishPushAnimation.
    if (top->isModal && backButtonShown) {
        backButtonShown = false;
        backButton->setEnabled(false);
        backButton->setVisible(false);
        backInTimer.finish();
    } else if (!top->isModal && !backButtonShown) {
        backButtonShown = true;
        backButton->setVisible(true);
        backOutTimer.finish();
        backInTimer.reset();
    }
}

void PopUpManager::pushPopUp(PopUp* popUp, int tag)
{
    if (popUp == nullptr)
        return;
    popUp->setManager(this);
    popUp->stacked = true;
    backdropFollowsStack = true;
    if (popUps.empty()) {
        // The colour the backdrop starts from during the slide: the scene's own for a first
        // pop-up, otherwise that of the pop-up being covered.
        dimColorBelow = dimColorTop = defaultDimColor;
    } else {
        dimColorBelow = backdropColorOf(popUps.back());
        // Under a top that is still leaving, the pop-up its pop uncovered is active too.
        for (PopUp* each : popUps)
            if (each->isActive())
                each->setActive(false);
    }
    dimColorTop = backdropColorOf(popUp);
    applySkin(popUp->getSkinType());
    UISound::play(kPushSound);

    popUps.push_back(popUp);
    popUp->setTag(tag);
    popUp->setActive(true);
    setOnTopByOrder();

    const auto n = static_cast<float>(popUps.size());
    // Level n has its centre at (n + 0.45) screens in the container, which rests at minus n
    // screens. With a height of 1000 the first pop-up sits at 1450 and the container goes from 0
    // to -1000, so it enters at 1450 on screen and stops at 450.
    popUp->setPosition(size.width / 2.0f, n * size.height + kRestFraction * size.height);
    popUp->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    container->addChild(popUp);
    // A covered pop-up is hidden at once and shown again by revealLeftScreen when it is out of
    // view, ready for the way back. One already marked revealed stays visible while it slides
    // away.
    for (PopUp* each : popUps)
        if (each != popUp && !each->revealed)
            each->setVisible(false);
    popUp->setVisible(true);
    restLevels = static_cast<int>(popUps.size());

    showBackButtonFor(popUp);
    slideTo = -n * size.height;
    slideFrom = slideTo + size.height;
    slideDelta = -size.height;
    // Must come before the resets below: it finishes both backdrop fades, so a dimInTimer started
    // earlier would be lost.
    startPopInAnimation(1.0f);
    slideTimer.reset();
    shownTimer.reset();
    if (backButton != nullptr)
        backButton->setPosition(size.width / 2.0f, size.height - backButton->getScaledContentSize().height / 2.0f);

    // Only the first pop-up fades the backdrop in; later ones find it up. With a minimum of 51 and
    // a maximum of 255, dimFrom is 51 and dimDelta 204. The pattern and the back button start from
    // nothing along with it.
    if (popUps.size() == 1) {
        dimInTimer.reset();
        dimFrom = dimMinOpacity;
        if (backdrop != nullptr)
            backdrop->setOpacity(truncatedOpacity(dimMinOpacity));
        dimDelta = dimMaxOpacity - dimMinOpacity;
        if (pattern != nullptr)
            pattern->setOpacity(0);
        if (backButton != nullptr)
            backButton->setAlpha(0.0f);
    }
    if (backdrop != nullptr) {
        if (backdrop->getOpacity() == 0)
            dimInTimer.reset();
        backdrop->setVisible(true);
    }
    if (pattern != nullptr)
        pattern->setVisible(true);
    if (popUps.size() == 1 && onStackChanged)
        onStackChanged(true);
}

void PopUpManager::popPopUp()
{
    // A pop-up that is already leaving is not popped again: an on-popped callback that pops
    // would otherwise run its own pop-up's callback again without end.
    if (popUps.empty() || popUps.back()->closing)
        return;
    UISound::play(kPopSound);
    PopUp* top = popUps.back();
    const std::size_t n = popUps.size();
    dimColorTop = backdropColorOf(top);
    backdropFollowsStack = true;
    setBackButtonColor(getSkinBackgroundColor(top->getSkinType()));
    // Set before onPopped is called further down, so a nested popPopUp from that callback meets
    // the guard above and returns.
    top->closing = true;
    // The manager is cleared ahead of the popped callback, so a callback that asks a plain PopUp
    // for its manager gets null and needs its own pointer to push something else.
    top->setManager(nullptr);
    top->setActive(false);
    // The pop-up that comes back is the nearest one not leaving itself.
    PopUp* below = nullptr;
    // The decrement in the condition starts the search just under the top: with three pop-ups it
    // looks at index 1, then 0. With one it ends at once and below stays null.
    for (std::size_t i = n - 1; i-- > 0 && below == nullptr;)
        if (!popUps[i]->closing)
            below = popUps[i];
    if (below != nullptr) {
        below->setActive(true);
        // Popped before it had slid off screen, the one below is still hidden: it comes back.
        below->setVisible(true);
    }

    // The reverse of a push: with two pop-ups on a height of 1000 the container goes from -2000 to
    // -1000. The top rises from 450 to 1450 on screen, where removeLeftScreen takes it away, and
    // the lower one comes up from -550 to 450.
    slideTo = -static_cast<float>(n - 1) * size.height;
    slideFrom = slideTo - size.height;
    slideDelta = size.height;
    startPopInAnimation(1.0f);
    slideTimer.reset();
    shownTimer.reset();

    if (below != nullptr) {
        setPattern(below->getSkinType());
        setBackButtonColor(getSkinBackgroundColor(below->getSkinType()));
        // Back to a pop-up the back button serves: it fades in again, and must be shown to do
        // so when a modal top had hidden it.
        if (!below->isModal && backButton != nullptr) {
            backButton->setVisible(true);
            backOutTimer.finish();
            backInTimer.reset();
        }
    }
    if (below == nullptr)
        fadeBackdropOut();
    // With no pop-up below, or a modal one, the button fades out from the alpha it has now, which
    // may be partial after a drag.
    if (backButton != nullptr && (below == nullptr || below->isModal)) {
        backAlphaFrom = backButton->getAlpha();
        backOutTimer.reset();
    }
    // Runs after the slide and fades are set up, so a pop-up pushed from the callback replaces
    // this slide instead of being overwritten by it.
    top->onPopped();
    if (backButton != nullptr)
        backAlphaFrom = backButton->getAlpha();
    // Tells that the last pop-up has begun to leave. onAllRemoved comes later, from removeAt, when
    // it is off the screen.
    if (n == 1 && onStackChanged)
        onStackChanged(false);
}

void PopUpManager::popAllPopUps()
{
    while (!popUps.empty()) {
        const std::size_t before = popUps.size();
        popPopUp();
        if (before < 2)
            break;
        // One long step ends the first phase of the slide, 1.05 screens along, which is far enough
        // for the popped pop-up to be removed. The last pop-up skips this and leaves with its
        // animation.
        update(10.0f);
        // Each pass must take one pop-up away; a stack that stops shrinking ends the loop.
        if (popUps.size() >= before)
            break;
    }
}

void PopUpManager::popPopUps(int count)
{
    // Asking for five with three on the stack makes three passes; zero or a negative count makes
    // none.
    const int k = std::min(static_cast<int>(popUps.size()), count);
    for (int i = 0; i < k; ++i) {
        // The update comes before the pop, so that the pop-up popped in the previous pass is gone
        // and no longer blocks as a closing top. The final pop is left to animate.
        update(10.0f);
        popPopUp();
    }
}

// The last pop-up's way out, whatever closed it: the backdrop fades from where it is to
// nothing, below any minimum the scene set for its first push.
void PopUpManager::fadeBackdropOut()
{
    // Start and distance are the same value, so runFades, which subtracts dimDelta, ends at zero
    // from whatever opacity a drag or an unfinished fade had left.
    dimFrom = backdrop != nullptr ? static_cast<float>(backdrop->getOpacity()) : 0.0f;
    dimDelta = dimFrom;
    dimOutTimer.reset();
}

engine::Color3B PopUpManager::getColorBelowTop() const
{
    if (popUps.size() < 2)
        return defaultDimColor;
    return backdropColorOf(popUps[popUps.size() - 2]);
}

const PopUp* PopUpManager::getRestingTop() const
{
    // Searched from the top down past pop-ups that are leaving; null when the stack is empty or
    // every pop-up in it is closing.
    for (auto each = popUps.rbegin(); each != popUps.rend(); ++each)
        if (!(*each)->closing)
            return *each;
    return nullptr;
}

// The lower pop-ups rest a screen or more below the top one, off the screen (however far a
// tall one reaches, it is hidden once out of view).
std::vector<engine::Rect> PopUpManager::getRestingAreas() const
{
    std::vector<engine::Rect> areas;
    const PopUp* top = getRestingTop();
    if (top == nullptr || container == nullptr)
        return areas;
    // A slide under way passes its rest first: what it sweeps on the way back is shown too.
    const auto topAt = [this, top](float containerY) {
        // Places the container at containerY by arithmetic alone: the shift is added between its
        // own transform and the manager's, so the nodes do not move while the area is measured.
        const engine::AffineTransform moved(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, containerY - container->getPositionY());
        const engine::AffineTransform containerThere = engine::concatAffine(
            engine::concatAffine(container->getAffineTransformToParent(), moved), getAffineTransformToWorld());
        return CoveredArea::of(top, engine::concatAffine(top->getAffineTransformToParent(), containerThere));
    };
    engine::Rect shown = topAt(slideTo);
    // The overshoot is a twentieth of the slide beyond the rest. For a push with slideTo and
    // slideDelta both -1000 that is -1050, and the area covers both places.
    if (!slideTimer.isDoneFourPhases())
        shown = CoveredArea::unite(shown, topAt(slideTo + (kSlideOvershoot - 1.0f) * slideDelta));
    areas.push_back(shown);
    // Its whole box, faded in or not: the button is there to be pressed.
    if (backButton != nullptr && !top->isModal) {
        const engine::Size side = backButton->getContentSize();
        areas.push_back(engine::transformRect(engine::Rect(0.0f, 0.0f, side.width, side.height),
                                              backButton->getAffineTransformToWorld()));
    }
    return areas;
}

void PopUpManager::finishPushAnimation()
{
    // Reached when the shown delay runs out, or early from startDrag. Pops and released drags
    // restart that delay too, so onShown can come more than once for the same pop-up and must bear
    // repeating.
    restLevels = static_cast<int>(popUps.size());
    dimColorTop = popUps.empty() ? defaultDimColor : backdropColorOf(popUps.back());
    dimColorBelow = getColorBelowTop();
    if (popUps.empty())
        return;
    popUps.back()->onShown();
    if (backButton != nullptr)
        backButton->setEnabled(backButtonShown);
}

void PopUpManager::finishTransitions()
{
    if (popUps.empty())
        return;
    // A slide's phases end one per update; the fades and the shown delay end in one long one.
    constexpr float kLongerThanAnyTransition = 10.0f;
    slideTimer.finish();
    // update skips a finished slide, so the container has to be put at its rest by hand and
    // covered pop-ups revealed here. The update that follows then removes those that are closing
    // and off screen.
    container->setPosition(0.0f, slideTo);
    revealLeftScreen();
    update(kLongerThanAnyTransition);
}

void PopUpManager::refreshBackButton()
{
    if (!popUps.empty())
        showBackButtonFor(popUps.back());
}

void PopUpManager::onBackButton()
{
    // A press while the stack is still sliding is ignored, so a quick double press takes away one
    // pop-up.
    if (slideTimer.isDone())
        popPopUp();
}

void PopUpManager::setHomeCallback(std::function<void()> callback)
{
    homeCallback = std::move(callback);
}

void PopUpManager::toggleSfx()
{
    AudioManager* audio = AudioManager::getInstance();
    audio->sfxEnabled = !audio->sfxEnabled;
    // The flag lives in two places: the audio manager's copy is the one toggled, and the slot save
    // gets its new value.
    GameDataManager::getInstance()->slotSave["sfxEnabled"] = audio->sfxEnabled;
}

void PopUpManager::setDimColor(const engine::Color3B& color)
{
    defaultDimColor = color;
    // Recolours the backdrop right away, but a top pop-up with a colour of its own takes it back
    // the next time followStack blends.
    if (backdrop != nullptr)
        backdrop->setColor(color);
}

void PopUpManager::setDimMinOpacity(float fraction)
{
    dimMinOpacity = fraction * 255.0f;
}

void PopUpManager::setDimMaxOpacity(float fraction)
{
    // Takes a fraction from 0 to 1 and keeps it as a float: 0.5 is stored as 127.5 and cut to 127
    // when it is applied. It is also the divisor for the pattern's opacity in update.
    dimMaxOpacity = fraction * 255.0f;
}

void PopUpManager::setBackButtonColor(const engine::Color3B& color)
{
    if (backButton != nullptr)
        backButton->setColor(color);
}

void PopUpManager::applySkin(SkinType skin)
{
    setPattern(skin);
    setBackButtonColor(getSkinBackgroundColor(skin));
}

void PopUpManager::setOnTopByOrder()
{
    // Written as i + 1 < size because size - 1 would wrap round on an empty stack.
    for (std::size_t i = 0; i + 1 < popUps.size(); ++i)
        popUps[i]->setOnTop(false);
    if (!popUps.empty())
        popUps.back()->setOnTop(true);
}

float PopUpManager::worldCentreY(const PopUp* popUp) const
{
    return container->localToWorld(popUp->getPosition()).y;
}

bool PopUpManager::isOffScreen(float worldY) const
{
    const double h = size.height;
    // Judged by the centre. On a height of 1000 the band is -400 to 1400: the resting top at 450
    // is inside, a covered pop-up at -550 and a popped one at 1450 are outside.
    return static_cast<double>(worldY) > 1.4 * h || worldY < -0.4f * size.height;
}

// The top is shown anyway; only covered pop-ups wait to be off screen. (The top starts its
// entrance above the band, and marking it then would leave it showing once covered.)
void PopUpManager::revealLeftScreen()
{
    for (PopUp* each : popUps) {
        if (each == popUps.back())
            continue;
        if (each->revealed || !isOffScreen(worldCentreY(each)))
            continue;
        each->revealed = true;
        each->setVisible(true);
    }
}

void PopUpManager::revealAll()
{
    // Used by a drag, which can pull a covered pop-up into view before it was ever far enough off
    // screen for revealLeftScreen to show it.
    for (PopUp* each : popUps) {
        if (each->revealed)
            continue;
        each->revealed = true;
        each->setVisible(true);
    }
}

int PopUpManager::getPopUpTag(std::size_t index) const
{
    return index < popUps.size() ? popUps[index]->getTag() : -1;
}

void PopUpManager::removeAt(std::size_t index)
{
    PopUp* leaving = popUps[index];
    const PopUp* top = popUps.back();
    // Called while the pop-up is still in the container: removeChild may drop the last reference
    // to it. After that the pointer is only compared with top, not followed.
    leaving->onRemoved();
    container->removeChild(leaving, true);
    popUps.erase(popUps.begin() + static_cast<std::ptrdiff_t>(index));
    if (popUps.empty()) {
        // However the last pop-up went, nothing of the stack stays over the scene.
        if (backdrop != nullptr)
            backdrop->setVisible(false);
        if (pattern != nullptr)
            pattern->setVisible(false);
        // The stack is already empty and its backdrop hidden when this runs, and the method
        // returns straight after, so the callback may push again.
        if (onAllRemoved)
            onAllRemoved();
        return;
    }
    setOnTopByOrder();
    if (leaving == top)
        return;
    // A pop-up pushed while this one was leaving moves down a level in the strip and the
    // strip up one, so nothing moves on screen; the backdrop blend counts one level less.
    const auto n = static_cast<float>(popUps.size());
    // With a height of 1000, a second pop-up moves from 2450 to 1450 and slideTo from -2000 to
    // -1000, so its place on screen is the same. The container is then set again from the moved
    // slide, as the slide may have ended already.
    popUps.back()->setPosition(size.width / 2.0f, n * size.height + kRestFraction * size.height);
    slideFrom += size.height;
    slideTo += size.height;
    restLevels = std::max(restLevels - 1, static_cast<int>(popUps.size()));
    container->setPosition(0.0f, slideFrom + slideDelta * slideTimer.getValueFourPhases());
}

void PopUpManager::removeLeftScreen()
{
    std::size_t index = 0;
    while (index < popUps.size()) {
        PopUp* each = popUps[index];
        // Being off screen is not enough, since covered pop-ups rest there too. After a removal
        // the index stays, because the next pop-up has moved into it.
        if (each->closing && isOffScreen(worldCentreY(each)))
            removeAt(index);
        else
            ++index;
    }
}

void PopUpManager::runFades(float dt)
{
    if (!dimInTimer.isDone()) {
        dimInTimer.update(dt);
        if (backdrop != nullptr)
            backdrop->setOpacity(truncatedOpacity(dimFrom + dimDelta * easeOutQuadUnit(dimInTimer.getProgress())));
    }
    if (!dimOutTimer.isDone()) {
        dimOutTimer.update(dt);
        if (backdrop != nullptr)
            backdrop->setOpacity(truncatedOpacity(dimFrom - dimDelta * easeOutQuadUnit(dimOutTimer.getProgress())));
        // The backdrop fades out only behind the last pop-up, so the button is hidden with it.
        if (dimOutTimer.isDone() && backButton != nullptr) {
            backButton->setAlpha(0.0f);
            backButton->setVisible(false);
        }
    }
    if (!backInTimer.isDone()) {
        backInTimer.update(dt);
        if (backButton != nullptr)
            backButton->setAlpha(easeOutQuadUnit(backInTimer.getProgress()));
        if (backInTimer.isDone()) {
            backButtonShown = true;
            if (backButton != nullptr)
                backButton->setEnabled(true);
        }
    }
    // Kept after the fade in on purpose of order: popping a last pop-up that is not modal restarts
    // both. They end in the same update, and the one written last leaves the button transparent
    // and disabled.
    if (!backOutTimer.isDone()) {
        backOutTimer.update(dt);
        if (backButton != nullptr)
            backButton->setAlpha(backAlphaFrom * (1.0f - easeOutQuadUnit(backOutTimer.getProgress())));
        if (backOutTimer.isDone()) {
            backButtonShown = false;
            if (backButton != nullptr)
                backButton->setEnabled(false);
        }
    }
}

void PopUpManager::followStack()
{
    const float h = size.height;
    for (PopUp* each : popUps) {
        // Alpha follows the lower edge of a screen-high box round the pop-up. On a height of 1000
        // the edge rests at -50, giving 1; at 125 it gives 0.5 and from 250 up 0. Covered pop-ups
        // lie lower and keep 1.
        const engine::Vec2 bottom(each->getPositionX(), each->getPositionY() - h / 2.0f);
        const float t = std::clamp(container->localToWorld(bottom).y / (0.25f * h), 0.0f, 1.0f);
        each->setAlpha(1.0f - t);
    }
    if (!backdropFollowsStack || backdrop == nullptr)
        return;
    const float windowHeight = windowPixels().height;
    // Zero with the container at rest on restLevels and one a full window higher. With two levels
    // and a window of 1000, -2000 shows dimColorTop, -1000 dimColorBelow and -1500 an even mix;
    // the clamp absorbs the overshoot.
    const float t = std::clamp((container->getPositionY() + static_cast<float>(restLevels) * windowHeight) / windowHeight,
                               0.0f, 1.0f);
    backdrop->setColor(lerpColor(dimColorTop, dimColorBelow, t));
}

void PopUpManager::update(float dt)
{
    if (!slideTimer.isDoneFourPhases()) {
        slideTimer.update(dt);
        container->setPosition(0.0f, slideFrom + slideDelta * slideTimer.getValueFourPhases());
        revealLeftScreen();
    }
    if (!shownTimer.isDone()) {
        shownTimer.update(dt);
        if (shownTimer.isDone())
            finishPushAnimation();
    }
    // Follows the slide step so that a pop-up is removed in the same update that carries it off
    // screen, and precedes the fades and followStack so they work on the stack as it then stands.
    removeLeftScreen();
    runFades(dt);
    // Compared with the position kept from the last update rather than tied to the slide, because
    // a drag moves the container between updates.
    if (!popUps.empty() && std::fabs(container->getPositionY() - lastContainerPosition.y) > kPopUpMovedEpsilon)
        followStack();
    // The test on dimMaxOpacity keeps the division from meeting zero. A full backdrop gives 25.5,
    // cut to 25, the value setPattern starts with; one at 128 of 255 gives 12.
    if (pattern != nullptr && backdrop != nullptr && dimMaxOpacity > 0.0f)
        pattern->setOpacity(
            truncatedOpacity(static_cast<float>(backdrop->getOpacity()) / dimMaxOpacity * 25.5f));
    lastContainerPosition = container->getPosition();
    if (!popUps.empty())
        LeaderboardManager::instance()->updateAccessPoint();
}

// --- Dismiss gestures and back keys ----------------------------------------------------------

void PopUpManager::setSwallowTouches(bool swallow)
{
    swallowAll = swallow;
    if (touchListener != nullptr)
        touchListener->setSwallowTouches(swallow);
}

bool PopUpManager::onTouchBegan(engine::Touch* touch)
{
    // Touches that are not tracked must not continue an earlier one: the engine reuses touch
    // objects, so the old pointer may come back.
    if (swallowAll || popUps.empty()) {
        trackedTouch = nullptr;
        // While swallowing, the touch is claimed but not tracked, so it cannot start a drag.
        return swallowAll;
    }
    trackedTouch = touch;
    touchStartTime = readPopUpClock(clock);
    touchStart = touch->getLocation();
    // -1 is undecided, 0 a sideways move and 1 a drag of the stack.
    dragState = -1;
    movedSideways = false;
    return true;
}

void PopUpManager::startDrag()
{
    dimColorTop = backdropColorOf(popUps.back());
    backdropFollowsStack = true;
    dragState = 1;
    // Brings the shown step forward, so onShown arrives before the drag moves the pop-up and does
    // not fire in the middle of it.
    if (!shownTimer.isDone()) {
        shownTimer.finish();
        finishPushAnimation();
    }
    // From here dragTo sets the container and the backdrop, and a running timer would overwrite
    // both in the next update. dragTo measures from slideTo, so a stack caught in mid-slide goes
    // to its rest plus the drag.
    slideTimer.finish();
    dimInTimer.finish();
    dimOutTimer.finish();
}

void PopUpManager::dragTo(float distance)
{
    const float windowHeight = windowPixels().height;
    revealAll();
    PopUp* top = popUps.back();
    // Past 2.5% of the window, 25 of 1000, the touch counts as a drag and pressed buttons are let
    // go, so lifting the finger does not fire them.
    if (distance > 0.025f * windowHeight) {
        top->setOnTop(false);
        popUps.front()->releaseButtons();
        top->releaseButtons();
    }
    // A modal pop-up gives way by an eighth of the window, 125 of 1000, and is then released by
    // force. The touch is forgotten, so its later moves do nothing and the stack springs back.
    if (top->isModal && distance >= 0.125f * windowHeight) {
        container->setPosition(0.0f, slideTo + 0.125f * windowHeight);
        trackedTouch = nullptr;
        onSwipeReleased(0.0f, 0.0f);
        return;
    }
    // A finger below its starting point counts as zero, so the stack cannot be pulled under its
    // rest.
    container->setPosition(0.0f, slideTo + std::max(distance, 0.0f));
    const float offset = container->getPositionY() - slideTo;
    // Only a lone pop-up uncovers the scene, so only then does the drag thin the backdrop. From
    // 255 with a minimum of 0, an offset of 250 in a window of 1000 gives 191.
    if (popUps.size() <= 1 && backdrop != nullptr)
        backdrop->setOpacity(
            truncatedOpacity(dimMinOpacity + (dimMaxOpacity - dimMinOpacity) * (1.0f - offset / windowHeight)));
    if (!top->isModal && backButton != nullptr)
        backButton->setAlpha(std::clamp(1.0f - offset / (0.5f * windowHeight), 0.0f, 1.0f));
}

void PopUpManager::onSwipeMoved(engine::Touch* touch)
{
    if (popUps.empty() || touch != trackedTouch)
        return;
    const engine::Vec2 location = touch->getLocation();
    const float dx = std::fabs(location.x - touchStart.x);
    // A sideways verdict stays open until the finger is dragSlop away from its start in x; up to
    // then a mostly upward move can still become a drag. Once a drag has begun, direction is not
    // looked at again.
    if (dragState == -1 || (dragState == 0 && !movedSideways)) {
        const float dy = location.y - touchStart.y;
        // A tie counts as sideways, and so does a move of zero.
        if (std::fabs(dy) <= dx)
            dragState = 0;
        else if (dy > 0.0f)
            startDrag();
    }
    if (dragState == 1) {
        dragTo(location.y - touchStart.y);
        return;
    }
    if (dx >= dragSlop)
        movedSideways = true;
}

void PopUpManager::onTouchEnded(engine::Touch* touch)
{
    if (touch != trackedTouch)
        return;
    trackedTouch = nullptr;
    const engine::Vec2 location = touch->getLocation();
    onSwipeReleased(location.x - touchStart.x, location.y - touchStart.y);
}

void PopUpManager::onSwipeReleased(float /*dx*/, float dy)
{
    if (dragState != 1 || popUps.empty() || popUps.back()->closing)
        return;
    const std::size_t before = popUps.size();
    bool popped = false;
    PopUp* top = popUps.back();
    if (top->isModal) {
        top->setOnTop(true);
    } else {
        const float seconds = popUpSecondsBetween(touchStartTime, readPopUpClock(clock));
        // On a height of 1000, a drag of more than 225 pops at any speed, while one of 100 pops
        // only if the touch lasted less than 0.15 s. A forced or cancelled release passes 0 and
        // fails both tests.
        if (dy > 0.225f * size.height || (dy > 0.075f * size.height && seconds < 0.15f)) {
            popPopUp();
            popped = true;
        } else {
            top->setOnTop(true);
        }
    }
    // Replaces the start that popPopUp chose with where the finger left the stack; slideTo is the
    // new rest after a pop and the old one otherwise. A lone pop-up let go 300 up on a height of
    // 1000 has 700 left when popped, for a fade of 0.105 s, or 300 back, for 0.245 s.
    slideFrom = container->getPositionY();
    slideDelta = slideTo - slideFrom;
    startPopInAnimation(1.0f - std::fabs(slideDelta) / size.height);
    slideTimer.reset();
    shownTimer.reset();
    if (before > 1 || backdrop == nullptr)
        return;
    if (popped) {
        // popPopUp had started this fade, but startPopInAnimation above finished it, so it is
        // started again from the opacity the drag left.
        fadeBackdropOut();
    } else {
        dimFrom = static_cast<float>(backdrop->getOpacity());
        dimDelta = dimMaxOpacity - dimFrom;
        dimInTimer.reset();
    }
}

void PopUpManager::onKeyDown(int keyCode)
{
    const bool backKey = keyCode == static_cast<int>(engine::Controller::Key::BUTTON_B) ||
                         keyCode == static_cast<int>(engine::Controller::Key::PAUSE);
    // Keys obey the same limits as the button: nothing happens under a modal top or during a
    // slide.
    if (!backKey || popUps.empty() || popUps.back()->isModal || !slideTimer.isDone())
        return;
    popPopUp();
}

void PopUpManager::pushRankUpProgress(GameMode mode, Rank rank, int levelsCleared, int level, int highestLevel,
                                      std::function<void()> afterRankComplete, std::function<void()> rankComplete,
                                      float levelProgress, std::function<void()> finished, bool flag)
{
    constexpr int kRunPopUpTag = 12;
    LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* popUp = new RankUpProgressPopUp();
    // The callbacks go in as home, afterRankComplete, rankComplete, finished, ahead of the counts,
    // unlike this method's own order. They share one type, so a swap would still compile.
    const bool built = popUp->init(layout->getCurrentSkin(), mode, rank, layout->gridUnit, layout->getTileSize(4),
                                   [this] { goHome(); }, std::move(afterRankComplete), std::move(rankComplete),
                                   std::move(finished), levelsCleared, level, highestLevel, levelProgress, flag, false);
    pushIfBuilt(popUp, built, kRunPopUpTag);
}
