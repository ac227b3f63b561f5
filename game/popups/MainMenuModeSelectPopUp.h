#pragma once

#include <functional>
#include <string>

#include "engine/base/Color3B.h"
#include "game/board/GameMode.h"
#include "game/ui/HorizontalSelectPopUp.h"

class GameModePopUp;

// The main menu's mode chooser: an endless ring of classic, tempo and casual cards (each twice,
// so the front card always has neighbours), opening on the card the save data asks for, tempo
// locked below Bronze III. It holds the controller focus until the player moves up to the
// menu's buttons. The menu scene places it as a plain child; it is never on a pop-up stack.
class MainMenuModeSelectPopUp : public HorizontalSelectPopUp {
public:
    // Which card opens, whether it then steps one page back, and what it consumes.
    struct Opening {
        int firstPage = 0;
        bool stepBack = false;
        bool clearTempoFlag = false;
        bool clearCasualFlag = false;
        bool countVisit = false;
        bool operator==(const Opening&) const = default;
    };

    MainMenuModeSelectPopUp();
    ~MainMenuModeSelectPopUp() override;

    // unit is the layout grid unit, tileWidth a four-column grid's tile; lastMode the slot's
    // "lastModeSelected". Always true.
    bool init(float unit, float tileWidth, GameMode lastMode, std::function<void(GameMode)> onModeSelected,
              std::function<void(bool)> onFocusChanged);
    using HorizontalSelectPopUp::init;

    GameModePopUp* createGameModePopup(GameMode mode, bool locked, const std::string& lockText);

    void setOnTop(bool onTop) override;
    // The opening's step back waits for the scene to be on show, so the player sees it.
    void onTransitionInFinished() override;
    void onPageChanged(engine::Node* page) override;
    engine::Color3B getPageColor(engine::Node* page) const;

    static Opening chooseOpening(bool showTempoMode, bool showCasualMode, int seenMainMenuSelect, GameMode lastMode);
    // Neighbours sit a window apart, or half a window once the window is more than twice as
    // wide as the playable column.
    static float pageSpacing(float windowWidth, float playableWidth);
    // The unlock message for a saved rank: empty from Bronze III up.
    static std::string lockTextForRank(int savedRank);

    bool hasFocus() const { return isFocused; }
    GameModePopUp* getCurrentCard() const { return currentCard; }

private:
    void installControllerHooks(std::function<void(bool)> onFocusChanged);
    void setShadowsVisible(bool visible);
    void decodeTrackCoversAheadFor(const GameModePopUp* card);

    std::function<void(GameMode)> onModeSelected;
    bool isFocused = true;
    bool passingToFirstCard = false;
    bool stepBackPending = false;
    GameModePopUp* currentCard = nullptr;
    float unit = 0.0f;
    float tileWidth = 0.0f;
};
