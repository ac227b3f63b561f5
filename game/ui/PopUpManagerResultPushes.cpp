// The manager's push of a run's results.
#include "game/ui/PopUpManager.h"

#include <utility>

#include "game/app/LayoutMetrics.h"
#include "game/popups/GameOverPopUp2.h"
#include "game/popups/PuzzleCompletedPopUp.h"

// The caller supplies what playing again does, but not the way home: that is bound to goHome here,
// so leaving the results follows the same path as the menus' home.
void PopUpManager::pushGameOver(GameMode mode, TempoMode tempoMode, TempoTrackType track, int score, int rankBest,
                                int modeBest, int allTimeBest, int weeklyBest, int extraInt, float rankProgress,
                                float extraFloat, std::function<void()> onPlayAgain, int levelsCleared,
                                std::vector<std::string> statLines, bool celebrate)
{
    constexpr int kRunPopUpTag = 12;
    std::function<void()> home = [this] { goHome(); };
    auto* results = new GameOverPopUp2();
    // The order differs from this method's own parameters: both callbacks come before the scores.
    // Six plain ints follow one another from score to extraInt, and levelsCleared sits next to a
    // float, so a swapped pair would still compile; check against init when changing either list.
    const bool built = results->init(LayoutMetrics::getInstance()->getCurrentSkin(), mode, tempoMode, track,
                                     std::move(home), std::move(onPlayAgain), score, rankBest, modeBest, allTimeBest,
                                     weeklyBest, extraInt, rankProgress, extraFloat, levelsCleared,
                                     std::move(statLines), celebrate);
    pushIfBuilt(results, built, kRunPopUpTag);
}

// The move count and both star limits go to the card as they are, so no star rating is worked out
// here.
void PopUpManager::pushPuzzleCompleted(int moves, int twoStarLimit, int threeStarLimit, std::function<void()> onNext,
                                       std::function<void()> onRetry)
{
    constexpr int kPuzzleCompletedTag = 5;
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* card = new PuzzleCompletedPopUp();
    const bool built = card->init(layout->getCurrentSkin(), moves, twoStarLimit, threeStarLimit, std::move(onNext),
                                  std::move(onRetry), layout->gridUnit, layout->getTileSize(4));
    pushIfBuilt(card, built, kPuzzleCompletedTag);
}
