#pragma once

#include <cstdint>
#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "game/board/GameMode.h"

namespace engine {
class Scene;
}
enum class TempoMode : std::int32_t;
enum class TempoTrackType : std::int32_t;

// The one place that knows how to make each destination scene. Scenes that lead to one another
// (the menu, the selection scenes, the boards, the tutorial, the start-up road) go through here
// instead of including each other, so their sources never form an include ring. A route whose
// scene is not part of the build yet answers null after logging one line; its caller stays
// where it is.
class SceneRoutes {
public:
    // The scene factories a test puts in place of the real ones; a route left empty keeps the
    // real factory.
    struct Table {
        std::function<engine::Scene*(bool fromLaunch, bool showLogos)> menu;
        std::function<engine::Scene*(int episode, int pack, GameMode mode)> ventureSelect;
        std::function<engine::Scene*(GameMode mode, const nlohmann::json& settings)> classicGame;
        std::function<engine::Scene*(int stage, bool fromMenu)> tutorial;
        std::function<engine::Scene*(bool showLogos, bool secondFlag)> intro;
        std::function<engine::Scene*(TempoMode mode, TempoTrackType track)> tempoGame;
        std::function<engine::Scene*(int episode, int level, const nlohmann::json& levelObject)> scoreLimitGame;
        std::function<engine::Scene*(int pack, int puzzle)> puzzleGame;
        std::function<engine::Scene*(int pack, int level)> classicTutorialLevel;
        std::function<engine::Scene*()> puzzlePacks;
    };

    // Puts the table's routes in place until the guard goes, then restores the previous ones.
    class Substitution {
    public:
        explicit Substitution(Table table);
        ~Substitution();
        Substitution(const Substitution&) = delete;
        Substitution& operator=(const Substitution&) = delete;

    private:
        Table _previous;
    };

    static engine::Scene* menu(bool fromLaunch, bool showLogos);
    static engine::Scene* ventureSelect(int episode, int pack, GameMode mode);
    static engine::Scene* classicGame(GameMode mode, const nlohmann::json& settings);
    static engine::Scene* tutorial(int stage, bool fromMenu);
    static engine::Scene* intro(bool showLogos, bool secondFlag);
    static engine::Scene* tempoGame(TempoMode mode, TempoTrackType track);
    // An explore level of any "gameType" but 1.
    static engine::Scene* scoreLimitGame(int episode, int level, const nlohmann::json& levelObject);
    static engine::Scene* puzzleGame(int pack, int puzzle);
    // The guided explore level ("gameType" 1).
    static engine::Scene* classicTutorialLevel(int pack, int level);
    // The puzzle packs' chooser: the puzzle scene in its pack-choosing form, the pack pager over
    // the puzzle menu.
    static engine::Scene* puzzlePacks();

    // Replaces the running scene with `next`, without a transition; a null `next` keeps the
    // running scene. Returns whether the scene was replaced.
    static bool replaceWith(engine::Scene* next);
};
