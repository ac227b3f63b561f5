#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"
#include "game/ui/PopUpClock.h"
#include "game/visual/PhaseTimer.h"
#include "game/visual/SkinType.h"
#include "game/visual/Timer.h"

namespace engine {
class Controller;
class Event;
class EventListenerController;
class EventListenerTouchOneByOne;
class Scene;
class Touch;
}
class PopUp;
class RectangleSprite;
class SimpleButton;
enum class GameMode : std::int32_t;
enum class Rank : std::int32_t;
enum class TempoMode : std::int32_t;
enum class TempoTrackType : std::int32_t;
enum class TileType : std::int32_t;

// The stack of pop-ups a scene owns. Pop-up k (0 = bottom) rests in the container at
// (w / 2, (k + 1) h + 0.45 h) and the container at -n h, so the top's centre rests at 0.45 h
// and each lower one a screen further down: a push slides the strip down a level, a pop up.
// Around the stack: a backdrop that dims the scene in the top's colour, the skin's pattern,
// a back button, the flick-to-dismiss gesture and the controller's back keys.
// The scene calls update every frame; the manager does not schedule itself.
class PopUpManager : public engine::Node {
public:
    static PopUpManager* create(const engine::Size& size);

    PopUpManager();
    ~PopUpManager() override;
    using engine::Node::init;

    bool init(const engine::Size& size);

    // The tag names the kind of pop-up for the caller; nothing here depends on it, but it is
    // kept with the entry (getPopUpTag) so the stack can be told apart.
    void pushPopUp(PopUp* popUp, int tag);
    // Nothing on an empty stack or while the top is already leaving.
    void popPopUp();
    // The rank progress card of a run, in the current skin. The three callbacks are, in order,
    // after-rank-complete, rank-complete and finished; the numbers are levels cleared, level,
    // highest level and the progress within the level under way.
    void pushRankUpProgress(GameMode mode, Rank rank, int levelsCleared, int level, int highestLevel,
                            std::function<void()> afterRankComplete, std::function<void()> rankComplete,
                            float levelProgress, std::function<void()> finished, bool flag);
    // The rank-up chain of the rank after the saved one, pushed so the player meets the rank
    // announcement first, then the new rank's features from the last to the first, the high
    // score (when above 0), then the skins it unlocks. Each Next pops its pop-up once it has
    // slid in. onDone reaches only the skin pop-ups; onSkin is not called. A pop-up whose panel
    // cannot be built is left out of the chain.
    void pushRankedUpPopUp(int highScore, std::function<void()> onDone, std::function<void(SkinType)> onSkin);
    // Every pop-up but the last goes at once; the last slides out.
    void popAllPopUps();
    void popPopUps(int count);
    // Leaving pop-ups count until they are removed.
    bool hasPopUps() const { return !popUps.empty(); }

    void update(float dt) override;

    // Two-answer questions (the asker supplies every text, display texts already). A question
    // whose panel cannot be built is released, never pushed; false then.
    bool pushQuestion(SkinType skin, const std::string& iconA, const std::string& iconB, const std::string& title,
                      const std::string& text, const std::string& labelA, std::function<void()> onA,
                      const std::string& labelB, std::function<void()> onB, bool modal);
    // The wait for the cloud save, modal: continue goes on offline (the offline notice), the
    // other answer pops the question and tries again. The slow form says the wait runs long.
    void pushCloudSavePrompt(bool slow);
    // The same question with the asker's answers: continue, and try again (or keep waiting).
    void pushCloudQuestion(bool slow, std::function<void()> onContinue, std::function<void()> onRetry);
    // Back closes the notice; okay closes it and the question below.
    void pushOfflineNotice();

    void setDimColor(const engine::Color3B& color);
    void setDimMinOpacity(float fraction);
    void setDimMaxOpacity(float fraction);
    void setBackButtonColor(const engine::Color3B& color);
    // The skin's pattern and back-button tint.
    void applySkin(SkinType skin);
    void setPattern(SkinType skin);
    // For pop-ups that change their modal flag while on top.
    void refreshBackButton();
    engine::Color3B getColorBelowTop() const;
    void startPopInAnimation(float speed);
    void finishPushAnimation();
    // The stack at rest at once, as if its slides and fades had run their course.
    void finishTransitions();
    void onBackButton();
    void setHomeCallback(std::function<void()> callback);
    // Flips the sound effects and notes the choice in the active slot's document.
    void toggleSfx();

    // --- save pushes ---
    // The save-slot carousel, on the active slot.
    void pushSaveSlotSelect();
    // The cloud copy and the device copy of the slot side by side; onChoice hears true for
    // the cloud copy. The carousel never pops itself.
    void pushClassicSaveSelect(int slot, std::function<void(bool)> onChoice);

    // --- tempo pushes ---
    // The track selector, on the track chosen last.
    void pushTrackSelect();
    // The announcement of a track; onDone is its button's action.
    void pushTrackUnlocked(TempoTrackType track, std::function<void()> onDone, bool modal);
    // The track's infinite mode is open; onGreat is its one button's action.
    void pushTrackModeUnlocked(TempoTrackType track, std::function<void()> onGreat, bool modal);
    // Tempo mode is open, in the track's skin; the answers only run their actions.
    void pushTempoModeUnlocked(TempoTrackType track, std::function<void()> onPlayNow,
                               std::function<void()> onTryLater, bool modal);

    // --- options pushes ---
    // The "menu_options" row of every menu: the options carousel with toggleSfx.
    void openOptions();
    void pushOptions(std::function<void()> onSfxToggle);
    void pushCredits();
    void pushLanguageSelect();
    // Offered by the options page in developer mode.
    void pushDebug();
    void pushDevDebug();

    // --- menu pushes ---
    // The board's corner menu: home, options, skins and restart. onSkinChanged becomes
    // skinSelectedCallback first, so the skin carousel the skins row opens reports to it.
    void pushMenu(std::function<void()> onRestart, std::function<void(SkinType)> onSkinChanged);
    // The tutorial's corner menu: home (only for a player who has finished the tutorial once),
    // options and retry; it asks for no access point.
    void pushTutorialMenu(std::function<void()> onRetry, bool showHome);
    // The skin carousel on the skin in use; its choices go to skinSelectedCallback.
    void pushSkinSelect(GameMode mode);
    // Hands a chosen skin to skinSelectedCallback; nothing while that is empty.
    void onSkinSelected(SkinType skin);
    // The home row: homeCallback when set, otherwise the menu scene replaces the running one.
    void goHome();
    // The level row: levelSelectCallback when set.
    void openLevelSelect();
    // How goHome makes the menu scene; the menu scene's code registers it.
    static void setHomeSceneFactory(std::function<engine::Scene*()> factory);
    // The explore level's menu: home, options, the level row (levelSelectCallback) and retry.
    void pushLevelMenu(std::function<void()> onRetry);
    // The classic board's corner menu: home, options, skins (the skin carousel for classic,
    // reporting to onSkinChanged) and the caller's retry row, left out when its label is empty.
    void pushClassicMenu(const std::string& label, std::function<void()> onRetry,
                         std::function<void(SkinType)> onSkinChanged);
    // The casual board's: as the classic one with a ranks row (the rank carousel, reporting to
    // onRankChanged) above retry; the carousels are for casual.
    void pushCasualMenu(const std::string& label, std::function<void()> onRetry,
                        std::function<void(SkinType)> onSkinChanged, std::function<void(Rank)> onRankChanged);
    // The tempo board's: home, options, tracks (the track carousel) and the caller's retry row.
    void pushTempoMenu(const std::string& label, std::function<void()> onRetry);

    // --- main-menu pushes ---
    // The menu scene's panel: skins (the skin chooser, whose pick reaches onSkinChanged),
    // options, the orientation on a tablet, and onTutorial. first and third show no row.
    void pushMainMenu(std::function<void()> first, std::function<void()> onTutorial, std::function<void()> third,
                      std::function<void(SkinType)> onSkinChanged);

    // --- developer pushes ---
    // Pushes a pop-up whose init gave `built`; one that failed is released and never shown.
    bool pushIfBuilt(PopUp* popUp, bool built, int tag);
    // One of each announcement with sample values, stacked for a look at their layouts.
    void pushAllPopUps();
    // The results' sample stat lines: each text with its "[x]" markers replaced by a bold value.
    static std::vector<std::string> sampleStatLines();
    // The newer-cloud-save notice; its button opens the two copies side by side.
    void pushNewCloudSaveNotice();
    // The sound-bank panel with its opener's four actions.
    void pushFMODPopUp(std::function<void()> onBank, std::function<void()> onStrings,
                       std::function<void()> onDownload, std::function<void()> onReload);

    // --- announcement pushes ---
    // A new skin with one "great" button that does nothing: the player leaves by the back
    // button or a swipe. onDone runs when it is popped and again when it has slid out. The skin
    // callback and the text are not used. Nothing is pushed when its panel cannot be built.
    void pushSkinUnlocked(SkinType skin, std::function<void(SkinType)> onSkin, std::function<void()> onDone,
                          const std::string& text);
    // The zen suggestion after a finite run of the track, modal. Either button notes it as seen
    // ("seenTempoZen"); try later pops it, play now opens the track's mode chooser on zen above
    // it. Nothing is pushed when its panel cannot be built.
    void pushTryZen(TempoTrackType track);
    // The mode chooser of a track; a choice goes to tempoModeSelectedCallback when it is set.
    void pushTempoModeSelect(TempoTrackType track);
    // The end of a finite or zen run of the track, modal; onGreat is its one button's action and
    // should pop it. Nothing is pushed when its panel cannot be built.
    void pushTrackCompleted(TempoTrackType track, TempoMode mode, std::function<void()> onGreat);

    // --- result pushes ---
    // The results of a run (GameOverPopUp2, in the current skin; its home button runs goHome).
    // The ints are score, rank best, mode best, all-time best, weekly best and one the pop-up
    // does not use; the floats rank progress and one it does not use.
    void pushGameOver(GameMode mode, TempoMode tempoMode, TempoTrackType track, int score, int rankBest,
                      int modeBest, int allTimeBest, int weeklyBest, int extraInt, float rankProgress,
                      float extraFloat, std::function<void()> onPlayAgain, int levelsCleared,
                      std::vector<std::string> statLines, bool celebrate);
    // The result card of a solved puzzle (in the current skin): the moves used against the two
    // limits, next and retry. Nothing is pushed when its card cannot be built.
    void pushPuzzleCompleted(int moves, int twoStarLimit, int threeStarLimit, std::function<void()> onNext,
                             std::function<void()> onRetry);

    // --- venture selection pushes ---
    // The starting-rank carousel on the rank picked last ("casual"."lastRankSelected", 2 when
    // unset). A pick is remembered for the next casual run; with a rank handler it is also
    // written to the slot and handed on; with thenSkins the skin carousel opens above it.
    void pushRankSelect(GameMode mode, bool thenSkins);
    // The selection scene's menus: home, options and a row that opens the mode's chooser again
    // (the skin carousel, the rank carousel leading on to the skins, the track carousel), or,
    // for the explore menu, the level row.
    void pushSkinSelectMenu(GameMode mode);
    void pushRankSelectMenu(GameMode mode);
    void pushTrackSelectMenu(GameMode mode);
    void pushVentureMenu();
    // --- explore and puzzle pushes ---
    // The puzzle mode's menu: retry, the puzzle pack selector, the developer's test puzzle and
    // download, options (openOptions) and home (goHome). Modal keeps it from being dismissed.
    // Nothing is pushed when its panel cannot be built.
    void pushPuzzleMenu(std::function<void()> onRetry, std::function<void()> onDownload,
                        std::function<void()> onTempPuzzle, bool modal);
    // The puzzle menu's pack row: the puzzle pack selector.
    void openPuzzlePackSelect();
    // The pack selector, puzzle packs or explore episodes, on the page the slot remembers
    // ("lastPuzzlePack" or "selectedExplorePack"; the first when absent or no number).
    void pushPackSelect(bool isPuzzle);
    // The card of a won explore level (counting from 1), always modal; a flag other than 0 makes
    // its button read as the way home. onContinue is the button's action and should pop it.
    // Nothing is pushed when its panel cannot be built.
    void pushVentureCompleted(int levelNumber, std::function<void()> onContinue, int flag);
    // The levels of an explore episode, opened on startLevel; onStart hears the level played and
    // its two tile types. Nothing is pushed for an episode without levels.
    void pushVentureSelect(int episode, int startLevel, std::function<void(int, TileType, TileType)> onStart);

    // While set every touch is claimed and swallowed: nothing below the manager sees one.
    void setSwallowTouches(bool swallow);
    void onSwipeMoved(engine::Touch* touch);
    void onSwipeReleased(float dx, float dy);
    // Where the flick rules read the time; empty for the steady clock.
    void setClock(PopUpClock clock) { this->clock = std::move(clock); }

    // Bottom first; the top is the last entry.
    const std::vector<PopUp*>& getPopUps() const { return popUps; }
    // The pop-up on show once the slide under way has ended: the top one not leaving; null
    // when every pop-up is leaving.
    const PopUp* getRestingTop() const;
    // What the stack shows then, in world coordinates: that pop-up where the slide leaves it,
    // and the back button while it is one the button serves.
    std::vector<engine::Rect> getRestingAreas() const;
    PopUp* getTopPopUp() const { return popUps.empty() ? nullptr : popUps.back(); }
    // The tag the entry was pushed with, bottom first as getPopUps; -1 past the top.
    int getPopUpTag(std::size_t index) const;
    engine::Node* getContainer() const { return container; }
    RectangleSprite* getBackdrop() const { return backdrop; }
    RectangleSprite* getPattern() const { return pattern; }
    SimpleButton* getBackButton() const { return backButton; }
    bool isBackButtonShown() const { return backButtonShown; }
    const engine::Size& getSize() const { return size; }
    // Carousels blend the backdrop between page colours themselves while they page.
    void setBackdropFollowsStack(bool follows) { backdropFollowsStack = follows; }
    bool getBackdropFollowsStack() const { return backdropFollowsStack; }

    // Scenes assign these before opening the pop-ups that call them.
    std::function<void()> homeCallback;
    std::function<void()> onAllRemoved;
    std::function<void()> levelSelectCallback;
    // True when a push makes the stack one high, false when the pop of the last one starts.
    std::function<void(bool)> onStackChanged;
    std::function<void(SkinType)> skinSelectedCallback;
    std::function<void(TempoMode, TempoTrackType)> tempoModeSelectedCallback;
    std::function<void(Rank)> rankSelectedCallback;
    // Opens the developer's sound-bank panel; the scene that owns the manager supplies it.
    std::function<void()> devPanelCallback;

private:
    void addEvents();
    void createBackButton();
    bool onTouchBegan(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onKeyDown(int keyCode);
    void startDrag();
    void dragTo(float distance);
    void fadeBackdropOut();
    void showBackButtonFor(const PopUp* top);
    engine::Color3B backdropColorOf(const PopUp* popUp) const;
    void revealAll();
    void revealLeftScreen();
    void removeLeftScreen();
    void removeAt(std::size_t index);
    void runFades(float dt);
    void followStack();
    float worldCentreY(const PopUp* popUp) const;
    bool isOffScreen(float worldY) const;
    void setOnTopByOrder();

    engine::Size size;
    engine::Color3B defaultDimColor = engine::Color3B::BLACK;
    engine::Color3B dimColorTop = engine::Color3B::BLACK;
    engine::Color3B dimColorBelow = engine::Color3B::BLACK;
    engine::Vec2 lastContainerPosition;
    int restLevels = 0;
    bool backdropFollowsStack = true;
    int touchPriority = 0;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    engine::EventListenerController* controllerListener = nullptr;
    std::vector<PopUp*> popUps;
    engine::Vec2 touchStart;
    std::chrono::steady_clock::time_point touchStartTime;
    engine::Node* container = nullptr;
    RectangleSprite* backdrop = nullptr;
    RectangleSprite* pattern = nullptr;
    std::string patternShown;
    float slideFrom = 0.0f;
    float slideTo = 0.0f;
    float slideDelta = 0.0f;
    int dragState = -1;
    float dragSlop = 0.0f;
    bool movedSideways = false;
    PhaseTimer slideTimer;
    Timer shownTimer;
    Timer dimInTimer;
    Timer dimOutTimer;
    float dimFrom = 0.0f;
    float dimDelta = 0.75f;
    float backAlphaFrom = 0.0f;
    Timer backInTimer;
    Timer backOutTimer;
    SimpleButton* backButton = nullptr;
    bool backButtonShown = false;
    engine::Touch* trackedTouch = nullptr;
    bool swallowAll = false;
    float dimMinOpacity = 0.0f;
    float dimMaxOpacity = 0.0f;
    PopUpClock clock;
};
