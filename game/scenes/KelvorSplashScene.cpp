/*
 * Runs a timed splash and decides from update() when it may give way to the next scene. onEnter()
 * builds the sprites, actions and timers, then update() steps them: the background fade starts the
 * logo and lettering actions, their end starts a short pause, and the pause either leads straight
 * to proceedToNextScene() or builds a waiting display. While it waits, the count of files in
 * startUpCloud() is polled, and a question offers to retry or to go on without them.
 * logoSequenceDone divides the two halves: skipping acts before it, the cloud question and the
 * hand-over after it.
 */
#include "game/scenes/KelvorSplashScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Color4B.h"
#include "engine/base/RefVector.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Animate.h"
#include "engine/core/Animation.h"
#include "engine/core/Director.h"
#include "engine/core/Repeat.h"
#include "engine/core/Speed.h"
#include "engine/platform/FrameHeap.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "game/app/CloudSyncManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/BoardRandom.h"
#include "game/board/TileType.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonMembers.h"
#include "game/data/SaveKeys.h"
#include "game/scenes/ShaderWarmUp.h"
#include "game/scenes/SpriteSheets.h"
#include "game/scenes/StartUpCloud.h"
#include "game/scenes/StartUpSaves.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/SpriteFrames.h"

namespace {

constexpr int kArtZOrder = 1000;
// Below the layer's own colour, which hides it.
constexpr int kWarmUpZOrder = -1;
constexpr int kPopUpZOrder = 9999999;
constexpr int kControllerSkipPriority = 20;
constexpr int kTouchSkipPriority = 1;
constexpr int kCloudSlotFiles = 3;
constexpr float kBackgroundFadeSeconds = 0.25f;
constexpr float kFmodFadeSeconds = 0.25f;
constexpr float kCrossFadeSeconds = 2.5f;
constexpr float kSpinnerFadeSeconds = 0.5f;
constexpr float kFirstBlinkSeconds = 1.0f;
constexpr float kLogoPauseSeconds = 0.5f;
constexpr float kSlowCloudSeconds = 5.0f;
constexpr float kRetrySlowCloudSeconds = 15.0f;
constexpr float kSpinnerDegreesPerSecond = 90.0f;
constexpr int kLocFontStyle = 4;

// Opacities are bytes, cut rather than rounded.
uint8_t opacityOf(float fraction)
{
    return static_cast<uint8_t>(std::clamp(fraction, 0.0f, 1.0f) * 255.0f);
}

// Squares the progress, so a value starts slowly and gathers pace: 0.5 becomes 0.25. Fed with one
// minus the progress, as the fade-outs do, it drops quickly at first and then tails off.
float easeIn(float progress)
{
    return progress * progress;
}

// A one-shot frame animation of the cached frames pattern(first .. first + count - 1), at the
// speed given. Missing frames are logged by the frame lookup and left out.
engine::Speed* makeAnimation(const char* pattern, int first, int count, float speed)
{
    std::vector<engine::SpriteFrame*> list = buildSpriteFrames(pattern, first, count);
    engine::RefVector<engine::SpriteFrame> frames;
    for (engine::SpriteFrame* frame : list)
        frames.pushBack(frame);
    releaseSpriteFrames(list);
    engine::Animate* animate = engine::Animate::create(
        engine::Animation::createWithSpriteFrames(frames, KelvorSplashScene::frameSeconds, 1));
    engine::Speed* action = engine::Speed::create(engine::Repeat::create(animate, 1), speed);
    // This reference belongs to the caller and is given back in releaseAnimations(). It keeps the
    // action alive until it is run, and the blink action for its later runs.
    action->retain();
    return action;
}

// The first frame of an animation, or an empty sprite when its sheet is missing, so the
// splash still runs its course and hands over.
engine::Sprite* spriteOfFrame(const std::string& name)
{
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame != nullptr)
        return engine::Sprite::createWithSpriteFrame(frame);
    engine::printLog("Splash frame %s is missing; the splash goes on without it", name.c_str());
    return engine::Sprite::create();
}

float scaleToWidth(const engine::Node* node, float width)
{
    const float own = node->getContentSize().width;
    return own > 0.0f ? width / own : 1.0f;
}

} // namespace

// Sets showLogos and seen before returning the scene, because onEnter() branches on them. If the
// layer cannot be initialised, the scene comes back empty.
engine::Scene* KelvorSplashScene::createScene(bool showLogos, bool seen)
{
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new KelvorSplashScene();
    if (!layer->initWithColor(engine::Color4B(0, 0, 0, 255))) {
        delete layer;
        return scene;
    }
    layer->showLogos = showLogos;
    layer->seen = seen;
    layer->autorelease();
    scene->addChild(layer);
    return scene;
}

KelvorSplashScene::KelvorSplashScene()
{
    reseedRandom(random);
}

KelvorSplashScene::~KelvorSplashScene()
{
    releaseAnimations();
}

void KelvorSplashScene::onEnter()
{
    engine::LayerColor::onEnter();
    // Hands over before anything is built. As scheduleUpdate() is not reached either, update()
    // does not run on sprites that were never made.
    if (!showLogos) {
        proceedToNextScene();
        return;
    }
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    windowWidth = window.width;
    windowHeight = window.height;
    playableWidth = LayoutMetrics::getInstance()->getPlayableSize().width;
    const nlohmann::json& slot = GameDataManager::getInstance()->slotSave;
    // The skin has to be current before chooseBackgroundColor() reads it, and that colour has to
    // be known before createPopUpManager() dims with it. placeCreditMark() in turn takes its scale
    // from the sprite placeLogo() makes.
    LayoutMetrics::getInstance()->setCurrentSkin(skinTypeFromId(jsonMemberString(slot, SaveKeys::selectedSkin)), true);
    if (ShaderWarmUp* warmUp = ShaderWarmUp::create())
        addChild(warmUp, kWarmUpZOrder);
    placeLogo(windowWidth, windowHeight, playableWidth);
    buildAnimations();
    backgroundFadeTimer.restart(kBackgroundFadeSeconds);
    chooseBackgroundColor();
    placeCreditMark(windowWidth, windowHeight);
    fmodFadeTimer.setIdle(kFmodFadeSeconds);
    logoPauseTimer.setIdle(kLogoPauseSeconds);
    if (seen)
        skipListeners.add([this] { skip(); }, kControllerSkipPriority, kTouchSkipPriority);
    slowCloudTimer.restart(kSlowCloudSeconds);
    crossFadeTimer.setIdle(kCrossFadeSeconds);
    spinnerFadeTimer.setIdle(kSpinnerFadeSeconds);
    blinkTimer.setIdle(kFirstBlinkSeconds);
    createPopUpManager(windowWidth, windowHeight);
    restoreCandidate = ::isRestoreCandidate(GameDataManager::getInstance()->localSave, slot);
    scheduleUpdate();
}

void KelvorSplashScene::placeLogo(float width, float height, float playable)
{
    logoSprite = spriteOfFrame("kelvor-logo-000.png");
    logoSprite->setColor(engine::Color3B::BLACK);
    const float scale = scaleToWidth(logoSprite, 0.5f * playable);
    logoSprite->setScale(scale);
    logoSprite->setPosition(width / 2.0f, height / 2.0f);
    addChild(logoSprite, kArtZOrder);
    letteringSprite = spriteOfFrame("kelvor-text-000.png");
    letteringSprite->setColor(engine::Color3B::BLACK);
    letteringSprite->setScale(scale);
    letteringSprite->setPosition(width / 2.0f, height / 2.0f);
    addChild(letteringSprite, kArtZOrder);
}

// With no frame missing, the logo and the lettering both play 112 frames at the same speed and end
// together, so advanceBackgroundFade() can watch just one of them. That takes about 1.87 seconds,
// or 2.07 at the first viewing's 0.9.
void KelvorSplashScene::buildAnimations()
{
    // A first viewing plays a little slower and cannot be hurried.
    const float speed = seen ? 1.0f : firstViewingSpeed;
    // resource-frame: kelvor-logo-%03d.png 0-123
    logoAnimation = makeAnimation("kelvor-logo-%03d.png", 0, logoFrames, speed);
    blinkAnimation = makeAnimation("kelvor-logo-%03d.png", logoFrames, blinkFrames, speed);
    // resource-frame: kelvor-text-%03d.png 0-111
    letteringAnimation = makeAnimation("kelvor-text-%03d.png", 0, logoFrames, speed);
}

void KelvorSplashScene::chooseBackgroundColor()
{
    const bool tutorialComplete = readTutorialComplete(GameDataManager::getInstance()->slotSave);
    // Masking with 3 keeps the draw in 0 to 3, one of four tile colours. Until the tutorial is
    // complete the choice is fixed at tile 2 and no number is drawn.
    const auto tile = static_cast<TileType>(tutorialComplete ? randomUInt(random) & 3u : 2u);
    backgroundColor = getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), tile);
}

void KelvorSplashScene::placeCreditMark(float width, float height)
{
    // resource: ResourcesX/fmod-logo.png
    const char* const picture = "ResourcesX/fmod-logo.png";
    pictures.addPicture(picture);
    fmodLogo = engine::Sprite::createWithFile(picture);
    fmodLogo->setScale(logoSprite->getScale() * 0.5f);
    fmodLogo->setPosition(0.5f * width, 0.1f * height);
    fmodLogo->setOpacity(0);
    addChild(fmodLogo, kArtZOrder);
}

void KelvorSplashScene::createPopUpManager(float width, float height)
{
    popUps = PopUpManager::create(engine::Size(width, height));
    popUps->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    popUps->setPosition(0.0f, 0.0f);
    popUps->setDimColor(backgroundColor);
    addChild(popUps, kPopUpZOrder);
    // Answering with a retry removes the pop-up as well, so the flag is needed to tell the two
    // answers apart. This is the way on for a player who gives up waiting: as long as files are
    // missing, testForHandOver() does not proceed by itself.
    popUps->onAllRemoved = [this] {
        if (continuedWithoutCloud)
            proceedToNextScene();
    };
}

// Works once, and only until the logo action has ended. The two actions get their new speed here,
// while the fades and the pause get it from update(), which multiplies dt by the same factor.
void KelvorSplashScene::skip()
{
    if (skipRequested || logoAnimation == nullptr || logoAnimation->isDone())
        return;
    logoAnimation->setSpeed(skipSpeed);
    letteringAnimation->setSpeed(skipSpeed);
    skipRequested = true;
}

// Compares the number of files brought back with three: two still mean waiting, three do not. A
// device that is no restore candidate never waits, whatever the cloud holds.
bool KelvorSplashScene::isWaitingForCloud() const
{
    return restoreCandidate && startUpCloud().getLoadedFiles().size() < kCloudSlotFiles;
}

void KelvorSplashScene::update(float dt)
{
    // Once the logo sequence is done, time runs normally again, so a skip does not shorten the
    // wait granted to the cloud.
    if (skipRequested && !logoSequenceDone)
        dt *= skipSpeed;
    startCloudFetch();
    bool slow = false;
    // The clock stands still while a pop-up is open, so time spent reading the question does not
    // count against the cloud.
    if (logoSequenceDone && !popUps->hasPopUps()) {
        slowCloudTimer.update(dt);
        slow = slowCloudTimer.isDone();
    }
    testForCloudPopUp(slow);
    advanceBackgroundFade(dt);
    if (!logoPauseTimer.isDone()) {
        logoPauseTimer.update(dt);
        if (logoPauseTimer.isDone())
            advanceLogoPause();
    }
    advanceFades(dt);
    advanceBlink(dt);
    testForHandOver(dt);
    popUps->update(dt);
}

void KelvorSplashScene::startCloudFetch()
{
    if (cloudLoadStarted)
        return;
    CloudSyncManager& cloud = startUpCloud();
    // The intro's fetch may already have brought files back: no second fetch then.
    if (cloud.getLoadedFiles().empty() && cloud.hasSuccessfullyInitialized()) {
        cloud.loadSaveFilesFromCloud(this, nullptr);
        cloudLoadStarted = true;
    }
}

void KelvorSplashScene::testForCloudPopUp(bool slow)
{
    const bool ready = logoSequenceDone && !continuedWithoutCloud && crossFadeTimer.isDone() &&
                       !popUps->hasPopUps() && restoreCandidate;
    const CloudSyncManager& cloud = startUpCloud();
    // A retry in progress does not count as a failure, or the question could come back at once
    // after the player asked to try again.
    const bool failed = cloud.hasFailedToInitialize() && !cloud.isInitializing();
    if (ready && (slow || failed))
        pushCloudPopUp(slow);
}

void KelvorSplashScene::pushCloudPopUp(bool slow)
{
    popUps->pushCloudQuestion(slow, [this] { continueWithoutCloud(); }, [this] { retryCloud(); });
}

void KelvorSplashScene::continueWithoutCloud()
{
    popUps->popAllPopUps();
    continuedWithoutCloud = true;
    if (spinner != nullptr)
        spinner->setVisible(false);
    if (syncingLabel != nullptr)
        syncingLabel->setVisible(false);
}

void KelvorSplashScene::retryCloud()
{
    // The callback is empty because update() reads the outcome from the manager's state each
    // frame.
    startUpCloud().initialize([](int) {});
    popUps->popPopUp();
    slowCloudTimer.restart(kRetrySlowCloudSeconds);
}

// Works in two phases. While the timer runs it mixes the layer's colour; afterwards it watches for
// the end of the logo action and starts the pause and the credit fade once, guarded by
// logoAnimationFinished.
void KelvorSplashScene::advanceBackgroundFade(float dt)
{
    if (backgroundFadeTimer.isDone()) {
        if (!logoAnimationFinished && logoAnimation->isDone()) {
            logoPauseTimer.restart(kLogoPauseSeconds);
            fmodFadeTimer.restart(kFmodFadeSeconds);
            logoAnimationFinished = true;
        }
        return;
    }
    backgroundFadeTimer.update(dt);
    const float e = easeIn(backgroundFadeTimer.getProgress());
    setColor(engine::Color3B(static_cast<uint8_t>(e * backgroundColor.r), static_cast<uint8_t>(e * backgroundColor.g),
                             static_cast<uint8_t>(e * backgroundColor.b)));
    if (backgroundFadeTimer.isDone()) {
        logoSprite->runAction(logoAnimation);
        letteringSprite->runAction(letteringAnimation);
    }
}

// Called when the pause runs out. The waiting display and its timers start only if files are still
// missing; otherwise logoSequenceDone alone lets testForHandOver() proceed. The flag is set last,
// since the test above it relies on the old value.
void KelvorSplashScene::advanceLogoPause()
{
    if (!logoSequenceDone && isWaitingForCloud()) {
        buildWaitingDisplay();
        crossFadeTimer.restart(kCrossFadeSeconds);
        spinnerFadeTimer.restart(kSpinnerFadeSeconds);
        blinkTimer.restart(kFirstBlinkSeconds);
    }
    logoSequenceDone = true;
}

void KelvorSplashScene::buildWaitingDisplay()
{
    const float size = 0.15f * playableWidth;
    spinner = engine::Sprite::createWithFile("ResourcesX/loading-snake.png");
    spinner->setScale(scaleToWidth(spinner, size));
    spinner->setColor(engine::Color3B::BLACK);
    spinner->setPosition(windowWidth - size, size);
    spinner->setOpacity(0);
    addChild(spinner, kArtZOrder);

    syncingLabel = LocManager::getInstance()->createLabel(TextKeys::info_syncingWithiCloud, kLocFontStyle, 0.3f * size);
    syncingLabel->setColor(engine::Color3B::BLACK);
    syncingLabel->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    // The label's right edge lies 1.75 sizes from the window's right edge, so a line this long
    // still leaves a quarter of a size free on the left.
    syncingLabel->setMaxLineWidth(windowWidth - 2.0f * size);
    syncingLabel->setHorizontalAlignment(engine::TextHAlignment::RIGHT);
    syncingLabel->setPosition(spinner->getPositionX() - 0.75f * size, spinner->getPositionY());
    syncingLabel->setOpacity(0);
    addChild(syncingLabel, kArtZOrder);
}

void KelvorSplashScene::advanceFades(float dt)
{
    // This fade takes 0.25 seconds and the pause that starts with it 0.5, so it is over before the
    // cross-fade below takes charge of the same opacity.
    if (!fmodFadeTimer.isDone()) {
        fmodFadeTimer.update(dt);
        fmodLogo->setOpacity(opacityOf(easeIn(fmodFadeTimer.getProgress())));
    }
    if (!crossFadeTimer.isDone()) {
        crossFadeTimer.update(dt);
        const float p = crossFadeTimer.getProgress();
        // The credit is gone by the middle of the cross-fade, the lettering at its end, and the
        // label appears in the second half. At p = 0.25 the credit has opacity 63 and the
        // lettering 143; at p = 0.75 the label has 63. The logo is left out because it stays and
        // blinks.
        fmodLogo->setOpacity(opacityOf(easeIn(1.0f - std::min(2.0f * p, 1.0f))));
        letteringSprite->setOpacity(opacityOf(easeIn(1.0f - p)));
        const float q = p < 0.5f ? 0.0f : 2.0f * (p - 0.5f);
        if (syncingLabel != nullptr)
            syncingLabel->setOpacity(opacityOf(easeIn(q)));
        if (crossFadeTimer.isDone()) {
            fmodLogo->setVisible(false);
            letteringSprite->setVisible(false);
        }
    }
    if (!spinnerFadeTimer.isDone()) {
        spinnerFadeTimer.update(dt);
        if (spinner != nullptr)
            spinner->setOpacity(opacityOf(easeIn(spinnerFadeTimer.getProgress())));
    }
}

void KelvorSplashScene::advanceBlink(float dt)
{
    if (blinkTimer.isDone())
        return;
    blinkTimer.update(dt);
    if (!blinkTimer.isDone())
        return;
    // The same action object is run again for each blink. Twelve frames last about 0.2 seconds and
    // the shortest gap is 1.5, so the previous run is over by then.
    logoSprite->runAction(blinkAnimation);
    // Draws a gap in steps of 4 milliseconds from 1.5 to just under 5.5 seconds: n = 250 gives
    // 2.5.
    const std::uint32_t n = randomUInt(random) % 1000u;
    blinkTimer.restart(1.5f + 4.0f * (static_cast<float>(n) / 1000.0f));
}

void KelvorSplashScene::testForHandOver(float dt)
{
    if (!logoSequenceDone || proceeded || popUps->hasPopUps())
        return;
    if (!isWaitingForCloud()) {
        proceedToNextScene();
        return;
    }
    if (spinner != nullptr)
        spinner->setRotation(spinner->getRotation() - kSpinnerDegreesPerSecond * dt);
}

void KelvorSplashScene::releaseAnimations()
{
    // Nulling the pointers lets both onExit() and the destructor call this, and skip() tests for
    // null.
    for (engine::Speed** action : {&logoAnimation, &letteringAnimation, &blinkAnimation}) {
        if (*action != nullptr)
            (*action)->release();
        *action = nullptr;
    }
}

void KelvorSplashScene::onExit()
{
    // The cloud manager and the skip listeners hold ways back into this layer, so both are
    // detached before it goes.
    startUpCloud().removeListener(this);
    releaseAnimations();
    skipListeners.remove();
    // Nothing asks for the splash's pictures again; without a hand-back the heap's thresholds
    // (FrameHeap) would keep their pages for the frames to come.
    engine::FrameHeap::handBackBurst([this] {
        if (showLogos) {
            unloadNumberedSpriteSheets("ResourcesX/kelvor-logo-t-", 3);
            unloadSpriteSheet("ResourcesX/kelvor-text-t");
        }
        pictures.releaseAll();
    });
    engine::LayerColor::onExit();
}
