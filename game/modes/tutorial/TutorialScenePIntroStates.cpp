// The intro's frame by frame: the tap label, the states from the sleeping snake to its roll out
// of the screen, the spin that drags the row, and the dim band's fade.
#include "game/modes/tutorial/TutorialSceneP.h"

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/data/GameDataManager.h"
#include "game/ui/ControllerManager.h"
#include "game/ui/ControllerPrompt.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"

#include <cmath>
#include <cstdint>

namespace {

// Degrees a second the snake spins while it drags the row, and slower for the last tenth.
constexpr float kSpinSpeed = -210.0f;
// Used once more than 0.9 of the turn is done. The first 324 degrees take about 1.54 seconds at
// 210 a second and the last 36 take 0.24 at 150, some 1.8 seconds in all.
constexpr float kSpinSpeedEnd = -150.0f;
// Out of 255, so the band darkens the row by about a tenth.
constexpr int kDimOpacity = 25;
// The shadow frames of the art: the pose in black at 0.3, dropped right and down by these
// shares of the canvas.
constexpr std::uint8_t kShadowOpacity = 77;
const engine::Vec2 kShadowDrop(10.0f / 1600.0f, -16.0f / 360.0f);

// A missing action counts as finished, so a state that waits for one goes on instead of waiting
// for ever.
bool isDone(const engine::Action* action)
{
    return action == nullptr || action->isDone();
}

// Steps a running timer; true on the frame it runs out.
bool completesNow(Timer& timer, float dt)
{
    // A timer that had already run out gives false. This is what makes the event happen once,
    // although the callers ask on every frame.
    if (timer.isDone())
        return false;
    timer.update(dt);
    return timer.isDone();
}

} // namespace

// Runs one frame of the intro and tells the caller whether to go on with its own update. While
// introBusy is set, the step time and the base scene are advanced here and the answer is false.
// Before the transition has finished, the answer is false and nothing is advanced at all.
bool TutorialSceneP::updateIntro(float dt)
{
    if (!transitionFinished)
        return false;
    // State 3 is included so that the label can finish fading out while the snake is already
    // waking.
    if (introState == 2 || introState == 3)
        stepTapLabel(dt);
    stepIntroState(dt);
    // After the state's step, so that the shadow copies this frame's pose and not the last one.
    followIntroShadow();
    if (!introBusy)
        return true;
    stepTime += dt;
    BaseGameScene::update(dt);
    return false;
}

// Takes the label through its life: the wait, the fade-in, and the fade-out that ends with its
// removal. The delay timer completes once, so a label that has been removed is not made again.
void TutorialSceneP::stepTapLabel(float dt)
{
    if (tapLabel == nullptr) {
        if (completesNow(tapDelayTimer, dt))
            makeTapLabel();
        return;
    }
    // The fade-out is tested first, so it wins over a fade-in that has not finished.
    if (!tapFadeOutTimer.isDone()) {
        tapFadeOutTimer.update(dt);
        // Fades from tapOpacity and not from 255, so a label that was still fading in does not
        // jump. With tapOpacity 200 and an eased progress of 0.75 the opacity is 50.
        tapLabel->setOpacity(static_cast<std::uint8_t>(
            (1.0f - easeOutQuadUnit(tapFadeOutTimer.getProgress())) * static_cast<float>(tapOpacity)));
        if (tapFadeOutTimer.isDone()) {
            tapLabel->removeFromParent(true);
            tapLabel = nullptr;
        }
    } else if (!tapFadeInTimer.isDone()) {
        tapFadeInTimer.update(dt);
        tapLabel->setOpacity(static_cast<std::uint8_t>(easeInQuadUnit(tapFadeInTimer.getProgress()) * 255.0f));
    }
}

// Makes the label invisible at opacity 0 and starts the fade-in that stepTapLabel carries out. The
// wording is picked once, by whether a controller is active at this moment.
void TutorialSceneP::makeTapLabel()
{
    tapFadeInTimer.reset();
    LocManager* loc = LocManager::getInstance();
    const std::string text = GCGridTouchManager::isControllerActive() ? loc->getText(TextKeys::tut_0_pressAnyButton, "")
                                                                       : loc->getText(TextKeys::tut_0_tapAnywhere, "");
    tapLabel = loc->createLabelWithText(text, 0, getPromptScale());
    if (tapLabel == nullptr)
        return;
    tapLabel->setColor(_promptColour);
    // Wraps one tile narrower than the playable width, which leaves half a tile free on either
    // side of a centred label.
    tapLabel->setMaxLineWidth(LayoutMetrics::getInstance()->getPlayableSize().width - _tileSize);
    tapLabel->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    tapLabel->setPosition(engine::Vec2(bandCentreX(), bandY(0.65f)));
    addChild(tapLabel, introDrawOrder);
    tapLabel->setOpacity(0);
    // The label is hidden, not left out, so the fades and the removal run just the same.
    if (GameDataManager::getInstance()->isDebugUiHidden())
        tapLabel->setVisible(false);
}

// Takes the intro through its numbered states: 1 loads, 3 wakes, 4 welcomes, 5 and 6 curl up, 7
// spins, 8 finishes talking, 9 turns the snake, 10 and 11 end the talk, 12 rolls out. 2 and 13
// have no case, so the sleep and the finished intro stay as they are. The cases here do not move 2
// to 3 or 8 to 9.
void TutorialSceneP::stepIntroState(float dt)
{
    switch (introState) {
    case 1:
        introTimer.update(dt);
        if (introTimer.isDone()) {
            loadIntro();
            // loadIntro may have given the intro up and set 13. Going on would put the state back
            // to 2 with the snake already removed.
            if (introState != 1)
                return;
            if (introSnake != nullptr && sleepAnimation != nullptr)
                introSnake->runAction(sleepAnimation);
            introState = 2;
        }
        break;
    case 3:
        // Being done is not enough, since a null action counts as done too: the wake-up must also
        // be the animation started last.
        if (currentIntroAction == wakeUpAnimation && isDone(wakeUpAnimation)) {
            introState = 4;
            runIntroAnimation(wakeUpTalkAnimation);
            // The language decides which comes first. stepWelcome brings in the other one when
            // this one is far enough.
            if (logoFirst)
                playLogo();
            else
                showWelcomeText();
        }
        break;
    case 4:
        stepWelcome(dt);
        break;
    case 5:
        // The 1.5 seconds set at the end of stepWelcome, during which the first five roll-up
        // frames play and the last pose is held.
        if (completesNow(bandDelayTimer, dt))
            startRollUp();
        break;
    case 6:
        if (isDone(rollUpAnimation) && currentIntroAction == rollUpAnimation)
            startIntroSpin();
        break;
    case 7:
        stepIntroSpin(dt);
        break;
    case 8:
        // Ends the talk with its closing frames once nothing else runs on the snake. The last test
        // stops them from being played again when they have finished.
        if (introSnake->getRunningActionCount() == 0 && isDone(rollUpTalkAnimation) && !isDone(rollUpTalkEndAnimation))
            runIntroAnimation(rollUpTalkEndAnimation);
        stepIntroReveal(dt);
        break;
    case 9:
        if (!introRotationTimer.isDone()) {
            introRotationTimer.update(dt);
            // The timer's progress picks the point on the tween, so the turn lasts as long as
            // introRotationTimer says, which loadIntro set to 2 seconds.
            introSnake->setRotation(seekTween(introRotationTween, introRotationTimer.getProgress()));
        }
        // Tested anew and not as an else, so the frame that completes the turn also shows the next
        // prompt.
        if (introRotationTimer.isDone()) {
            setIntroPrompt(TextKeys::tut_wellDone);
            introState = 10;
            runIntroAnimation(rollUpTalkEndSecondAnimation);
            // Either prompt may be null, since placeControllerPrompt creates each one when its
            // side is first used.
            for (ControllerPrompt* prompt : {controllerPromptB, controllerPromptA})
                if (prompt != nullptr)
                    prompt->fadeOut({});
        }
        break;
    case 10: {
        stepIntroReveal(dt);
        // With no prompt there is no text to wait for, which counts as revealed.
        const bool revealed = _prompt == nullptr || _prompt->isRevealComplete();
        // The snake goes on talking while letters are still coming. Both animations must be done,
        // so neither is cut off midway; once the text is complete, the closing frames follow the
        // last talk.
        if (!revealed && isDone(rollUpTalkEndSecondAnimation) && isDone(rollUpTalkAnimation))
            runIntroAnimation(rollUpTalkAnimation);
        else if (revealed && isDone(rollUpTalkAnimation)) {
            introState = 11;
            runIntroAnimation(rollUpTalkEndAnimation);
        }
        break;
    }
    case 11:
        if (isDone(rollUpTalkEndAnimation)) {
            runIntroAnimation(rollOutAnimation);
            // The roll-out has shadow frames of its own. An action running on the shadow is what
            // makes followIntroShadow stop copying the snake's picture.
            if (introShadow != nullptr && rollOutShadowAnimation != nullptr)
                introShadow->runAction(rollOutShadowAnimation);
            introState = 12;
        }
        break;
    case 12:
        // 116 frames at 60 a second: about 1.9 seconds after state 11 ended, the step is closed.
        if (isDone(rollOutAnimation)) {
            introState = 13;
            finishIntroStep();
        }
        break;
    default:
        break;
    }
}

// The art has shadow frames for the wake-up and the roll-out only. In between, while the snake
// talks, curls up and spins, the shadow is the snake's own picture in black, dropped as those
// frames drop it, so that it goes wherever the head and the coil go.
void TutorialSceneP::followIntroShadow()
{
    if (introShadow == nullptr || introSnake == nullptr || !introShadow->isVisible())
        return;
    introShadow->setAnchorPoint(introSnake->getAnchorPoint());
    introShadow->setRotation(introSnake->getRotation());
    introShadow->setScaleX(introSnake->getScaleX());
    introShadow->setScaleY(introSnake->getScaleY());
    // The shadow's own frames already hold its colour and offset, so they are drawn untinted,
    // opaque and exactly at the snake's place. This also undoes the black and the low opacity left
    // from the frames between.
    if (introShadow->getRunningActionCount() > 0) {
        introShadow->setColor(engine::Color3B::WHITE);
        introShadow->setOpacity(255);
        introShadow->setPosition(introSnake->getPosition());
        return;
    }
    if (engine::SpriteFrame* picture = introSnake->getSpriteFrame())
        introShadow->setSpriteFrame(picture);
    introShadow->setColor(engine::Color3B::BLACK);
    introShadow->setOpacity(kShadowOpacity);
    const engine::Size art = introSnake->getContentSize();
    // The drop is a share of the canvas, scaled like the snake. On a canvas of 1600 by 360 at
    // scale 0.5 it is 5 to the right and 8 down.
    introShadow->setPosition(introSnake->getPosition() + engine::Vec2(kShadowDrop.x * art.width * introSnake->getScaleX(),
                                                                      kShadowDrop.y * art.height * introSnake->getScaleY()));
}

// The welcome: the text letter by letter and the logo, in the language's order, while the
// snake talks; once both are shown it curls up.
void TutorialSceneP::stepWelcome(float dt)
{
    // Without the logo's art there is nothing to wait for.
    const bool logoShown = logoRevealed || logoSprite == nullptr;
    // In the logo-first order the text does not exist until the logo's animation has ended. The
    // snake repeats its talk until then.
    if (welcomeText == nullptr) {
        if (logoFirst) {
            if (isDone(logoAnimation))
                showWelcomeText();
            else if (isDone(wakeUpTalkAnimation))
                runIntroAnimation(wakeUpTalkAnimation);
        }
        if (welcomeText == nullptr)
            return;
    }
    if (!welcomeText->isRevealComplete()) {
        welcomeText->update(dt);
    } else if (completesNow(textDelayTimer, dt) && !logoFirst) {
        // completesNow is true for a single frame, so the logo is started once, 0.4 seconds after
        // the text is complete.
        playLogo();
    }
    // What comes next is decided between two rounds of the talk, so the mouth is not cut off in
    // mid-movement.
    if (!isDone(wakeUpTalkAnimation))
        return;
    if (!welcomeText->isRevealComplete()) {
        runIntroAnimation(wakeUpTalkAnimation);
    } else if (logoShown) {
        // Needs both text and logo. logoRevealed is set at frame 50 of the logo's animation, so
        // the curl can begin while its last frames still play.
        introState = 5;
        // Plays roll-up frames 0 to 4. startRollUp goes on from frame 4, so the pose held through
        // the delay is also the first one of the next animation.
        runIntroAnimation(rollUpStartAnimation);
        bandDelayTimer.restart(1.5f);
    } else if (textDelayTimer.isDone()) {
        // The text is complete but the logo is not. The snake is quiet during the 0.4 seconds
        // between them and talks again once the logo has been started.
        runIntroAnimation(wakeUpTalkAnimation);
    }
}

// Curls the snake up while the top band wipes over the welcome. The band is drawn at the intro's
// order, far above the logo, so text and logo can be taken away behind it when the wipe ends.
void TutorialSceneP::startRollUp()
{
    introState = 6;
    runIntroAnimation(rollUpAnimation);
    if (!createTopBand())
        return;
    addChild(topBand, introDrawOrder);
    animateWipe(topBand, 0, 1, 0.35f, 1.0f, [this] {
        for (engine::Node** node : {reinterpret_cast<engine::Node**>(&topBand),
                 reinterpret_cast<engine::Node**>(&welcomeText)}) {
            if (*node != nullptr)
                (*node)->removeFromParent(true);
            *node = nullptr;
        }
        // The logo's sprites are hidden and not removed, because playLogo can show the same ones
        // again.
        for (engine::Node* node : {static_cast<engine::Node*>(logoSprite), static_cast<engine::Node*>(logoDotSprite)})
            if (node != nullptr)
                node->setVisible(false);
    }, "");
}

// The snake turns about its coil's middle and takes row 1 with it through one full turn.
void TutorialSceneP::startIntroSpin()
{
    introState = 7;
    runIntroAnimation(rollUpTalkAnimation);
    // A node turns about its anchor, so the anchor moves to the coil's middle for the spin. It is
    // a share of the picture, hence the division of the pixel offset by the size.
    introSnake->setAnchorPoint(engine::Vec2(introTurnOffset.x / introSnake->getContentSize().width,
        introTurnOffset.y / introSnake->getContentSize().height));
    // Makes up for the new anchor, without which the picture would jump. With offsets (822.5,
    // 116.7) and (817, 173) at scale 0.5, the position moves 2.75 left and 28.15 up from
    // introCentre.
    introSnake->setPosition(introCentre - (introArtOffset - introTurnOffset) * introSnakeScale);
    introDragTile = getTile(1, 0);
    if (introDragTile != nullptr) {
        // A made-up touch drags the row through the same handlers as a finger would. It is owned
        // here until dropIntroTouch releases it.
        introTouch = new engine::Touch();
        // A touch carries interface coordinates, so the tile's place goes to world space first and
        // is then converted.
        const engine::Vec2 at = engine::Director::getInstance()->convertToUI(
            localToWorld(introDragTile->getPosition()));
        introTouch->setTouchInfo(0, at.x, at.y);
        // Lowered for the length of the call and raised again straight after, as stepIntroSpin
        // also does. Left low, it would make updateIntro hand the frame back to its caller in the
        // middle of the spin.
        introBusy = false;
        tileTouchBegan(introDragTile, introTouch);
        introBusy = true;
    }
    setIntroPrompt(TextKeys::tut_0_slideToMatch);
    if (introDim == nullptr) {
        // Covers row 1 over the board's width, one tile and two units high.
        introDim = RectangleSprite::create(engine::Size(_gridRect.size.width, _tileSize + 2 * _unit));
        if (introDim != nullptr) {
            introDim->setColor(engine::Color3B::BLACK);
            introDim->setAnchorPoint(engine::Vec2(0, 0));
            introDim->setPosition(engine::Vec2(_gridRect.origin.x, _gridRect.origin.y + _tileSize));
            introDim->setOpacity(kDimOpacity);
            addChild(introDim, _promptZOrder);
        }
        if (introBackdrop != nullptr)
            animateWipe(introBackdrop, 1, 0, 0.75f, 0, [this] {
                // The wipe ends three quarters of a second later, and skipIntro clears the same
                // field, so it is checked again here.
                if (introBackdrop != nullptr)
                    introBackdrop->removeFromParent(true);
                introBackdrop = nullptr;
                if (_cornerButton != nullptr)
                    _cornerButton->setEnabled(true);
            }, "");
    }
}

void TutorialSceneP::stepIntroSpin(float dt)
{
    // The rotation runs from 0 down to -360, so this share runs from 0 to 1: at -90 degrees it is
    // 0.25.
    const float turned = introSnake->getRotation() / -360.0f;
    introSnake->setRotation(introSnake->getRotation() + dt * (turned > 0.9f ? kSpinSpeedEnd : kSpinSpeed));
    if (introTouch != nullptr && introDragTile != nullptr) {
        const float width = _gridRect.size.width;
        // The point starts one board width left of column 0, is half a width away at half a turn
        // and comes back to column 0 at the full turn. The row's movement is thus tied to the
        // angle and not to a clock of its own.
        const engine::Vec2 at = engine::Director::getInstance()->convertToUI(
            localToWorld(engine::Vec2(cellX(0) - width + width * turned, cellY(1))));
        introTouch->setTouchInfo(0, at.x, at.y);
        introBusy = false;
        tileTouchMoved(introDragTile, introTouch);
        introBusy = true;
    }
    if (introSnake->getRotation() <= -360.0f) {
        introState = 8;
        // The last step overshoots by part of a frame. A full turn looks the same as none, so the
        // angle goes back to exactly 0.
        introSnake->setRotation(0);
        // Lowered for good this time: the spin is over and updateIntro lets its caller go on from
        // now on.
        introBusy = false;
        // Leaves the intro's order for one just above the dim band, which lies at _promptZOrder.
        for (engine::Node* node : {static_cast<engine::Node*>(introShadow), static_cast<engine::Node*>(introSnake)})
            if (node != nullptr)
                node->setZOrder(_promptZOrder + 1);
        // The handler needs both the tile and the touch, so it is called before dropIntroTouch
        // clears them.
        if (introTouch != nullptr && introDragTile != nullptr)
            tileTouchEnded(introDragTile, introTouch);
        dropIntroTouch();
        if (introDim != nullptr)
            fadeIntroDim();
    } else if (currentIntroAction != rollUpTalkEndAnimation) {
        const bool revealed = _prompt == nullptr || _prompt->isRevealComplete();
        // The talk is repeated while letters are still coming and less than nine tenths of the
        // turn are done. After that the current round plays out and the closing frames follow
        // once.
        if (isDone(rollUpTalkAnimation) && turned <= 0.9f && !revealed)
            runIntroAnimation(rollUpTalkAnimation);
        else if (introSnake->getRunningActionCount() == 0)
            runIntroAnimation(rollUpTalkEndAnimation);
    }
    stepIntroReveal(dt);
}

// Gives back the touch that startIntroSpin made. It can be called with none under way, as
// skipIntro does, and then just clears the fields.
void TutorialSceneP::dropIntroTouch()
{
    if (introTouch != nullptr)
        introTouch->release();
    introTouch = nullptr;
    introDragTile = nullptr;
}

// Fades the band in the board's list of running animations. Timer and tween are shared pointers so
// that every copy of the callback works on the same progress.
void TutorialSceneP::fadeIntroDim()
{
    auto timer = std::make_shared<Timer>();
    timer->restart(0.25f);
    // Starts from the band's present opacity. The tween is read by the timer's progress, so the
    // timer's 0.25 seconds set the pace and not the 1000 given here.
    auto tween = std::make_shared<IntTween>(
        tweeny::from(static_cast<int>(introDim->getOpacity())).to(0).during(1000).via(tweeny::easing::quadraticOut));
    // Unnamed, so only the board's end finishes it early: the tutorial has gone by then, and
    // nothing of it may be touched.
    _namedAnimations.push_back({"", [this, timer, tween](float dt, bool finish) {
        // Must stay first: it returns before any member is used.
        if (finish)
            return true;
        timer->update(dt);
        if (introDim != nullptr)
            introDim->setOpacity(static_cast<std::uint8_t>(seekTween(*tween, timer->getProgress())));
        if (!timer->isDone())
            return false;
        onIntroDimGone();
        return true;
    }});
}

// The row the player slides becomes the controller's focus row, and a controller player is
// shown what to press.
void TutorialSceneP::onIntroDimGone()
{
    if (introDim != nullptr)
        introDim->removeFromParent(true);
    introDim = nullptr;
    const bool controller = GCGridTouchManager::isControllerActive();
    // Gives the touch manager the centre of each cell in row 1, one point per column, so the focus
    // can move along that row.
    for (int column = 0; column < _columns && _gridTouchManager != nullptr; ++column) {
        const engine::Vec2 centre(cellX(column) + _tileSize / 2, cellY(1) + _tileSize / 2);
        _gridTouchManager->addTouchPoint(0, centre.x, centre.y);
        // The cursor starts on the third column. The position is set for everyone, but the touch
        // that goes with it is begun for a controller alone.
        if (column == 2) {
            controllerCursorPlaced = true;
            _gridTouchManager->setLastTouchedPosition(centre.x, centre.y);
            if (controller)
                _gridTouchManager->doTouchBegan(false, "", true);
        }
    }
    controllerHints = true;
    if (!controller)
        return;
    if (ControllerManager::instance().isSiriRemote()) {
        promptSiriSlideTilesJoystick("left", 0.0f);
    } else {
        // The order counts: the second call makes the left prompt the shown one and passes 1.0 to
        // the right one as its opacity.
        promptHoldToDrag("right", 1.0f);
        promptSelectTile("left", 1.0f);
    }
}

// Advances the prompt's letters by one frame. The spin and states 8 and 10 call it; without it
// their wait for the complete text would not end.
void TutorialSceneP::stepIntroReveal(float dt)
{
    if (_prompt != nullptr && !_prompt->isRevealComplete())
        _prompt->update(dt);
}

// Replaces the prompt with a translated text in the accent colour, whose letters stepIntroReveal
// then brings in.
void TutorialSceneP::setIntroPrompt(const std::string& key)
{
    setPromptText(wrapInFontColor(LocManager::getInstance()->getText(key, ""), accentColourA));
}
