#pragma once

#include <random>

#include "engine/base/Color3B.h"
#include "engine/scene/LayerColor.h"
#include "game/scenes/SkipListeners.h"
#include "game/scenes/SpriteSheetHold.h"
#include "game/visual/Timer.h"

namespace engine {
class Label;
class Scene;
class Speed;
class Sprite;
} // namespace engine

class PopUpManager;

// The maker's splash between the intro film and the first playable screen: fades from black
// to a colour of the player's skin, plays the maker's logo and lettering over it and fades in
// the audio layer's credit, then, only on a device that may still have to restore its saves
// from the cloud, waits for the three slot files with a spinner, offering a way on when the
// cloud is slow or out of reach. It ends by choosing the slot a new device plays, applying the
// slot's switches and fading to the menu or the tutorial. Without logos it hands over at once.
class KelvorSplashScene : public engine::LayerColor {
public:
    static constexpr int logoFrames = 112;
    static constexpr int blinkFrames = 12;
    static constexpr float frameSeconds = 1.0f / 60.0f;
    static constexpr float skipSpeed = 3.0f;
    static constexpr float firstViewingSpeed = 0.9f;
    static constexpr float menuFadeSeconds = 0.25f;
    static constexpr float tutorialFadeSeconds = 0.75f;

    // showLogos: the launch's full sequence; seen: the player has seen it before (it can be
    // skipped and plays at full speed).
    static engine::Scene* createScene(bool showLogos, bool seen);

    ~KelvorSplashScene() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // A restore candidate whose three slot files have not all come back from the cloud.
    bool isWaitingForCloud() const;
    // Chooses the slot on a new device, applies its switches and fades to the menu or the
    // tutorial. Acts once; later calls do nothing.
    void proceedToNextScene();

    // What tests and the developer tools look at.
    bool hasProceeded() const { return proceeded; }
    bool isSeen() const { return seen; }
    bool isLogoSequenceDone() const { return logoSequenceDone; }
    bool isRestoreCandidate() const { return restoreCandidate; }
    bool hasSkipListeners() const { return skipListeners.isRegistered(); }
    const engine::Color3B& getBackgroundColor() const { return backgroundColor; }
    engine::Sprite* getLogoSprite() const { return logoSprite; }
    engine::Sprite* getLetteringSprite() const { return letteringSprite; }
    engine::Sprite* getFmodLogo() const { return fmodLogo; }
    engine::Sprite* getSpinner() const { return spinner; }
    engine::Label* getSyncingLabel() const { return syncingLabel; }
    engine::Speed* getLogoAnimation() const { return logoAnimation; }
    PopUpManager* getPopUpManager() const { return popUps; }
    const Timer& getCrossFadeTimer() const { return crossFadeTimer; }
    // The draws of the background tile and the blink pauses; seeded like the board's.
    std::mt19937& getRandom() { return random; }
    // Skip input, as a touch or any controller key gives it.
    void skip();
    // The cloud pop-up's two answers: go on without the missing files, or try again.
    void continueWithoutCloud();
    void retryCloud();

private:
    KelvorSplashScene();

    void placeLogo(float width, float height, float playableWidth);
    void buildAnimations();
    void chooseBackgroundColor();
    void placeCreditMark(float width, float height);
    void createPopUpManager(float width, float height);
    void releaseAnimations();

    void startCloudFetch();
    void testForCloudPopUp(bool slow);
    void pushCloudPopUp(bool slow);
    void advanceBackgroundFade(float dt);
    void advanceLogoPause();
    void advanceFades(float dt);
    void advanceBlink(float dt);
    void buildWaitingDisplay();
    void testForHandOver(float dt);

    void chooseNextScene();
    engine::Scene* landingScene() const;
    void applySlotSwitches();

    bool showLogos = false;
    bool seen = false;
    bool skipRequested = false;
    bool logoSequenceDone = false;
    bool proceeded = false;
    bool logoAnimationFinished = false;
    bool cloudLoadStarted = false;
    bool continuedWithoutCloud = false;
    bool restoreCandidate = false;
    engine::Speed* logoAnimation = nullptr;
    engine::Sprite* logoSprite = nullptr;
    engine::Speed* blinkAnimation = nullptr;
    engine::Speed* letteringAnimation = nullptr;
    engine::Sprite* letteringSprite = nullptr;
    engine::Sprite* fmodLogo = nullptr;
    engine::Sprite* spinner = nullptr;
    engine::Label* syncingLabel = nullptr;
    Timer fmodFadeTimer;
    Timer backgroundFadeTimer;
    Timer crossFadeTimer;
    Timer spinnerFadeTimer;
    Timer blinkTimer;
    Timer logoPauseTimer;
    Timer slowCloudTimer;
    PopUpManager* popUps = nullptr;
    engine::Color3B backgroundColor = engine::Color3B::BLACK;
    SkipListeners skipListeners;
    // The credit mark's picture: the splash alone shows it.
    SpriteSheetHold pictures;
    std::mt19937 random;
    // Window and playable width in pixels, measured on entering.
    float windowWidth = 0.0f;
    float windowHeight = 0.0f;
    float playableWidth = 0.0f;
};
