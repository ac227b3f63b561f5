// The sleeping mascot's intro: its backdrop, its sheets and animations, the welcome text, and
// giving the intro up when its art is missing.
#include "game/modes/tutorial/TutorialSceneP.h"
#include "game/app/WindowPixels.h"
#include "game/modes/tutorial/TutorialScenePShortcuts.h"

#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TextPlaceholders.h"
#include "game/scenes/SpriteSheets.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/SpriteFrames.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Base of the intro's layers. The backdrop, the tap label, the welcome text and the wiping top
// band use this order itself, the shadow is one above and the snake two above, so the snake covers
// all of them.
constexpr int kIntroDrawOrder = 9999994;
constexpr const char* kSleepImage = "snake/snake-intro-sleep-000.png";
// A prefix that introSheetNames completes with an index from 0 up to the count less one: five
// sheets run from snake/snake-intro-0 to snake/snake-intro-4.
constexpr const char* kIntroSheets = "snake/snake-intro-";
constexpr int kIntroSheetCount = 5;
constexpr const char* kWakeUpSheets = "snake/snake-wake-up-";
constexpr int kWakeUpSheetCount = 9;
constexpr float kIntroFrameTime = 1.0f / 60.0f;
// The sleeping pose's resting point and the coil's turning centre, as shares of the art's
// canvas from its bottom-left corner.
const engine::Vec2 kSleepAnchor(0.5140625f, 0.3241667f);
const engine::Vec2 kTurnAnchor(0.510625f, 0.48055556f);
// Height of the whole art canvas as a share of the window's height, not of the visible snake
// alone. In a window 1000 high, a canvas 500 high gets the scale 0.22167 * 1000 / 500 = 0.443.
constexpr float kSnakeHeightShare = 0.22167f;

// One animation of the table: its frames, its frame range and its sounds by frame index.
struct IntroAnimationSpec {
    // The field that receives the finished action. Being a pointer to member, it lets one loop in
    // buildIntroAnimations fill ten different fields.
    engine::Action* TutorialSceneP::*member;
    // Frame name with a place for the three-digit number. It is also what skipIntro logs when the
    // row's frames are incomplete.
    const char* pattern;
    // Number of the first frame in the art. It need not be 0: the roll-up starts at 4, where
    // rollUpStartAnimation stops.
    int first;
    // How many frames in a row the animation must have. One fewer found gives up the whole intro.
    int count;
    // Pairs of frame index and sound number. An empty list means that the action gets no frame
    // callback.
    std::vector<std::pair<int, int>> sounds;
};

// Gives the five intro sheets and then the nine wake-up sheets, 14 names in all. The early request
// and the final load both take their names from here, so a sheet added to one is added to the
// other.
std::vector<std::string> introSheetNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < kIntroSheetCount; ++i)
        names.push_back(kIntroSheets + std::to_string(i));
    for (int i = 0; i < kWakeUpSheetCount; ++i)
        names.push_back(kWakeUpSheets + std::to_string(i));
    return names;
}

} // namespace

// First half of the sheet loading: it only asks for the sheets. loadIntro calls addNow with the
// same names later, and releaseIntroAnimations lets them all go.
void TutorialSceneP::holdIntroSheetsAhead()
{
    for (const std::string& sheet : introSheetNames())
        introSheets.add(sheet, SheetLoad::ahead);
}

// Opens the gate at the top of updateIntro. Until then no intro timer runs, so the wait before the
// wake-up art is loaded does not start during the transition.
void TutorialSceneP::onTransitionInFinished()
{
    transitionFinished = true;
}

// Puts up the backdrop and a single still picture of the snake, then leaves the rest to
// stepIntroState. State 1 waits 0.05 seconds before it calls loadIntro, so the still picture is
// already in the scene when the sheets are needed.
void TutorialSceneP::startIntro()
{
    introDrawOrder = kIntroDrawOrder;
    const engine::Size window = windowPixels();
    // The backdrop reaches 4 units up into the top band. With a window 1000 high, a band of 200
    // and a unit of 5, it is 1000 - (200 - 20) = 820 high.
    const float backdropHeight = window.height - (_topBandHeight - 4 * _unit);
    introBackdrop = RectangleSprite::create(engine::Size(window.width, backdropHeight));
    if (introBackdrop != nullptr) {
        introBackdrop->setColor(getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(),
            static_cast<TileType>(backdropTileType)));
        // Anchored at its bottom right corner and placed at the window's, so its full width covers
        // the window from the lower edge up.
        introBackdrop->setAnchorPoint(engine::Vec2(1, 0));
        introBackdrop->setPosition(engine::Vec2(window.width, 0));
        addChild(introBackdrop, introDrawOrder);
    }
    introCentre = engine::Vec2(window.width * 0.5f, window.height * 0.5f);
    // resource: snake/snake-intro-sleep-000.png
    introSnake = engine::Sprite::createWithFile(kSleepImage);
    // A picture that could not be had measures nothing: there is no snake to wake.
    if (introSnake->getContentSize().height <= 0.0f) {
        introSnake = nullptr;
        // Step 0 has to be started even though it is given up at once: skipIntro goes through
        // finishIntroStep, which ends the current step before it moves to the next.
        startStep(0);
        skipIntro(kSleepImage);
        return;
    }
    const engine::Size art = introSnake->getContentSize();
    // Both offsets are in unscaled art pixels. On a canvas of 1600 by 360 the resting point is
    // (822.5, 116.7) and the turning centre (817, 173). startIntroSpin uses their difference to
    // move the anchor without moving the picture.
    introArtOffset = engine::Vec2(kSleepAnchor.x * art.width, kSleepAnchor.y * art.height);
    introTurnOffset = engine::Vec2(kTurnAnchor.x * art.width, kTurnAnchor.y * art.height);
    introSnake->setAnchorPoint(kSleepAnchor);
    introSnake->setPosition(introCentre);
    // Two above the base, which leaves the order between for the shadow that loadIntro adds.
    addChild(introSnake, introDrawOrder + 2);
    introSnakeScale = kSnakeHeightShare * window.height / art.height;
    introSnake->setScale(introSnakeScale);
    introState = 1;
    introTimer.restart(0.05f);
    startStep(0);
}

// Called from state 1 once its short wait is over. The sheets must be in before
// buildIntroAnimations looks up frames by name. On failure the intro has already been torn down on
// return, and the caller can tell because introState is no longer 1.
void TutorialSceneP::loadIntro()
{
    // Set here but not stepped until stepWelcome finds the text fully revealed, so it is a pause
    // of 0.4 seconds after the last letter, not after loading.
    textDelayTimer.restart(0.4f);
    // resource: snake/snake-intro-0.plist snake/snake-intro-1.plist snake/snake-intro-2.plist
    // resource: snake/snake-intro-3.plist snake/snake-intro-4.plist
    // resource: snake/snake-wake-up-0.plist snake/snake-wake-up-1.plist snake/snake-wake-up-2.plist
    // resource: snake/snake-wake-up-3.plist snake/snake-wake-up-4.plist snake/snake-wake-up-5.plist
    // resource: snake/snake-wake-up-6.plist snake/snake-wake-up-7.plist snake/snake-wake-up-8.plist
    // Held ahead since the scene was made; what the loader has not finished yet is loaded now,
    // the rest side by side.
    introSheets.addNow(introSheetNames());
    // Counts from state 2 on, in stepTapLabel: the tap label appears 0.35 seconds into the sleep.
    tapDelayTimer.restart(0.35f);
    // The two fades get their lengths here without being started. makeTapLabel starts the fade-in
    // with a reset.
    tapFadeInTimer.setIdle(0.5f);
    tapFadeOutTimer.setIdle(0.25f);
    // After a failure introSnake is null, and the shadow's setup below reads its anchor and
    // position.
    if (!buildIntroAnimations())
        return;
    // resource-frame: snake-wake-up-shadow-000.png
    introShadow = engine::Sprite::createWithSpriteFrameName("snake-wake-up-shadow-000.png");
    if (introShadow != nullptr) {
        introShadow->setAnchorPoint(introSnake->getAnchorPoint());
        introShadow->setPosition(introSnake->getPosition());
        introShadow->setScale(introSnakeScale);
        // While it is hidden, followIntroShadow leaves the shadow alone.
        introShadow->setVisible(false);
        addChild(introShadow, introDrawOrder + 1);
    }
    introRotationTimer.setIdle(2.0f);
    // Keeps a logo that exists already, so its sprites and retained animations are not replaced by
    // a second set.
    if (logoSprite == nullptr)
        createTilvanLogo();
}

// False, with the intro given up, when a frame any animation needs is missing.
bool TutorialSceneP::buildIntroAnimations()
{
    // resource-frame: snake-intro-sleep-%03d.png 0-29
    // resource-frame: snake-wake-up-%03d.png 0-210
    // resource-frame: snake-wake-up-shadow-%03d.png 0-206
    // resource-frame: snake-wake-up-talk-%03d.png 0-16
    // resource-frame: snake-roll-up-%03d.png 0-82
    // resource-frame: snake-roll-up-talk-%03d.png 0-15
    // resource-frame: snake-roll-up-talk-end-%03d.png 0-13
    // resource-frame: snake-roll-out-%03d.png 0-115
    // resource-frame: snake-roll-out-shadow-%03d.png 0-115
    const std::vector<IntroAnimationSpec> table = {
        {&TutorialSceneP::wakeUpAnimation, "snake-wake-up-%03d.png", 0, 211,
            {{14, 10}, {44, 10}, {125, 11}, {134, 12}, {146, 12}, {165, 13}, {174, 12}, {186, 12}, {197, 11}}},
        {&TutorialSceneP::wakeUpShadowAnimation, "snake-wake-up-shadow-%03d.png", 0, 207, {}},
        {&TutorialSceneP::wakeUpTalkAnimation, "snake-wake-up-talk-%03d.png", 0, 17,
            {{1, 14}, {5, 14}, {10, 14}, {15, 14}}},
        {&TutorialSceneP::rollUpStartAnimation, "snake-roll-up-%03d.png", 0, 5, {}},
        {&TutorialSceneP::rollUpAnimation, "snake-roll-up-%03d.png", 4, 79, {{78, 14}}},
        {&TutorialSceneP::rollUpTalkAnimation, "snake-roll-up-talk-%03d.png", 0, 16,
            {{1, 14}, {5, 14}, {10, 14}, {15, 14}}},
        {&TutorialSceneP::rollUpTalkEndAnimation, "snake-roll-up-talk-end-%03d.png", 0, 14, {}},
        {&TutorialSceneP::rollUpTalkEndSecondAnimation, "snake-roll-up-talk-end-%03d.png", 0, 14, {{1, 14}, {6, 14}}},
        {&TutorialSceneP::rollOutAnimation, "snake-roll-out-%03d.png", 0, 116, {}},
        {&TutorialSceneP::rollOutShadowAnimation, "snake-roll-out-shadow-%03d.png", 0, 116, {}},
    };
    // The sleep is built apart from the table because it differs in frame time and playback
    // arguments. It is not put into introActions either, so releaseIntroAnimations does not
    // release it; skipIntro does so itself.
    std::vector<engine::SpriteFrame*> sleep = buildSpriteFrames("snake-intro-sleep-%03d.png", 0, 30);
    // A shorter list means missing art. The frames that were found are given back before the intro
    // is given up.
    if (sleep.size() != 30) {
        releaseSpriteFrames(sleep);
        skipIntro("snake-intro-sleep-%03d.png");
        return false;
    }
    sleepAnimation = createFrameAnimation(sleep, 1.0f / 30.0f, true, 0.9f, [this](int frame) {
        if (frame == 15)
            playBoardSound(8);
    });
    // Holds the action beyond this call, since stepIntroState does not run it until loadIntro has
    // returned. The matching release is in skipIntro.
    sleepAnimation->retain();
    releaseSpriteFrames(sleep);
    for (const IntroAnimationSpec& spec : table) {
        std::vector<engine::SpriteFrame*> frames = buildSpriteFrames(spec.pattern, spec.first, spec.count);
        // A failure halfway down the table leaks nothing: the actions built so far are in
        // introActions, and skipIntro has them released through finishIntroStep.
        if (static_cast<int>(frames.size()) != spec.count) {
            releaseSpriteFrames(frames);
            skipIntro(spec.pattern);
            return false;
        }
        std::function<void(int)> onFrame;
        // The callback takes its own copy of the sounds because the table is a local and is gone
        // when this method returns, while the action plays later.
        if (!spec.sounds.empty())
            onFrame = [this, sounds = spec.sounds](int frame) {
                for (const auto& [at, sound] : sounds)
                    if (at == frame)
                        playBoardSound(sound);
            };
        // At 60 frames a second the 211 wake-up frames last about 3.5 seconds and the 17 talk
        // frames about 0.28.
        engine::Action* action = createFrameAnimation(frames, kIntroFrameTime, false, 1.0f, std::move(onFrame));
        action->retain();
        releaseSpriteFrames(frames);
        // The field and introActions share one retain. The list is what releases it; the field is
        // just a way to reach the action and must be cleared along with the list.
        this->*spec.member = action;
        introActions.push_back(action);
    }
    return true;
}

// Plays an action on the snake from its start and notes it as the current one. The states read
// currentIntroAction to know which animation was started last. A null action changes nothing, not
// even that note.
void TutorialSceneP::runIntroAnimation(engine::Action* action)
{
    if (introSnake == nullptr || action == nullptr)
        return;
    // The same action objects are played again and again, the talk above all, so this one is taken
    // off the snake before it is run anew. Other actions on the snake are not stopped.
    introSnake->stopAction(action);
    introSnake->runAction(action);
    currentIntroAction = action;
}

// Undoes buildIntroAnimations from the outside in: first nothing plays, then the actions are
// released, then the fields are cleared, and last the sheets behind the frames go.
void TutorialSceneP::releaseIntroAnimations()
{
    for (engine::Node* node : {static_cast<engine::Node*>(introSnake), static_cast<engine::Node*>(introShadow)})
        if (node != nullptr)
            node->stopAllActions();
    for (engine::Action* action : introActions)
        action->release();
    introActions.clear();
    // These fields pointed at the actions just released. Cleared, they count as finished for
    // isDone and are ignored by runIntroAnimation. A new row in the table needs its field added
    // here too.
    for (engine::Action** member : {&wakeUpAnimation, &wakeUpShadowAnimation, &wakeUpTalkAnimation,
             &rollUpStartAnimation, &rollUpAnimation, &rollUpTalkAnimation, &rollUpTalkEndAnimation,
             &rollUpTalkEndSecondAnimation, &rollOutAnimation, &rollOutShadowAnimation})
        *member = nullptr;
    currentIntroAction = nullptr;
    introSheets.releaseAll();
}

// The player is never left before a snake that cannot move: the intro's layers go and the
// first guided step starts, with the board's menu back.
void TutorialSceneP::skipIntro(const std::string& missing)
{
    engine::printLog("Tutorial intro art %s is missing; starting at the first step", missing.c_str());
    // Releases a drag the spin may have under way, so that no tile or touch pointer outlives the
    // intro.
    dropIntroTouch();
    // Stopped on the snake before the release, while the snake still exists.
    if (sleepAnimation != nullptr) {
        if (introSnake != nullptr)
            introSnake->stopAction(sleepAnimation);
        sleepAnimation->release();
        sleepAnimation = nullptr;
    }
    // The casts let one loop remove fields of different node types and clear the fields
    // themselves. How many are set depends on how far the intro got: from startIntro the snake is
    // already null, from loadIntro there is no shadow yet.
    for (engine::Node** node : {reinterpret_cast<engine::Node**>(&introSnake),
             reinterpret_cast<engine::Node**>(&introShadow), reinterpret_cast<engine::Node**>(&introBackdrop),
             reinterpret_cast<engine::Node**>(&tapLabel), reinterpret_cast<engine::Node**>(&welcomeText),
             reinterpret_cast<engine::Node**>(&introDim)}) {
        if (*node != nullptr) {
            (*node)->stopAllActions();
            (*node)->removeFromParent(true);
            *node = nullptr;
        }
    }
    // 13 has no case in stepIntroState, so nothing of the intro moves again. It also tells state 1
    // that loadIntro failed.
    introState = 13;
    finishIntroStep();
}

// Step 0 over: its sheets and animations go, and step 1 is asked for.
void TutorialSceneP::finishIntroStep()
{
    // From here on updateIntro returns true and no longer runs the base scene's update itself.
    introBusy = false;
    if (_cornerButton != nullptr)
        _cornerButton->setEnabled(true);
    // The order around stepIndex matters: the old index ends its step, then the index moves, then
    // the new one starts. With index 0 that is endStep(0) followed by startStep(1).
    endStep(stepIndex);
    releaseIntroAnimations();
    stepIndex += 1;
    startStep(stepIndex);
    stepDelayTimer.reset();
    stepRequest = true;
}

// Creates the welcome with all its letters hidden; stepWelcome then updates it each frame until
// they are revealed. The logo's marker is cut out of the translated text because the logo is a
// separate animated sprite.
void TutorialSceneP::showWelcomeText()
{
    const std::string text =
        replacePlaceholder(LocManager::getInstance()->getText(TextKeys::tut_0_welcomeTo, ""), tutorialp::kLogoMarker, "");
    welcomeText = createPromptRichText(wrapInFontColor(text, accentColourA), _promptColour, _promptZOrder);
    if (welcomeText == nullptr)
        return;
    // When the logo comes first it takes the 0.65 place in logoHome, so the text moves to 0.325.
    // When the text comes first, it takes 0.65 itself.
    welcomeText->setPosition(engine::Vec2(bandCentreX(), bandY(logoFirst ? 0.325f : 0.65f)));
    addChild(welcomeText, introDrawOrder);
    welcomeText->hideAllLetters();
}
