/*
 * Builds the scene for a destination and hands it to the Director. A route first looks in one
 * shared table of substitutes: an entry there is called in place of the real scene class, and
 * without one the class's createScene runs. A Substitution object lays its entries over that table
 * for its own lifetime, then puts the earlier table back. Building and switching are separate
 * steps: a route only returns a scene, which may be null, and replaceWith makes the switch.
 */
#include "game/scenes/SceneRoutes.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "game/modes/classic/ClassicGameScene.h"
#include "game/modes/classic/ClassicGameSceneTutorial.h"
#include "game/modes/tempo/TimeAttackGameScene.h"
#include "game/modes/tutorial/TutorialSceneP.h"
#include "game/modes/venture/PuzzleGameScene.h"
#include "game/modes/venture/ScoreLimitGameScene.h"
#include "game/modes/venture/VentureSelectScene.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/MenuScene.h"

namespace {

// A function-local static is built on the first call, so the table is ready even for a
// Substitution made during static initialisation.
SceneRoutes::Table& substitutes()
{
    static SceneRoutes::Table table;
    return table;
}

// The scenes still being written answer null; the line tells a player's log (and a developer
// wondering why a button did nothing) which destination is missing.
engine::Scene* missing(const char* destination)
{
    engine::printLog("SceneRoutes: the %s scene is not in this build yet; staying on the current scene",
                     destination);
    return nullptr;
}

// Logs only for a substitute that returns null; the results of the real createScene calls do not
// pass through here.
engine::Scene* checked(engine::Scene* scene, const char* destination)
{
    return scene != nullptr ? scene : missing(destination);
}

} // namespace

// The table is copied before it is changed, so _previous holds what was in force outside. An empty
// entry in the argument keeps the outer substitute and cannot switch it off: with menu replaced
// outside and intro inside, both apply until the inner object ends, then only menu.
SceneRoutes::Substitution::Substitution(Table table)
    : _previous(substitutes())
{
    Table& current = substitutes();
    if (table.menu)
        current.menu = std::move(table.menu);
    if (table.ventureSelect)
        current.ventureSelect = std::move(table.ventureSelect);
    if (table.classicGame)
        current.classicGame = std::move(table.classicGame);
    if (table.tutorial)
        current.tutorial = std::move(table.tutorial);
    if (table.intro)
        current.intro = std::move(table.intro);
    if (table.tempoGame)
        current.tempoGame = std::move(table.tempoGame);
    if (table.scoreLimitGame)
        current.scoreLimitGame = std::move(table.scoreLimitGame);
    if (table.puzzleGame)
        current.puzzleGame = std::move(table.puzzleGame);
    if (table.classicTutorialLevel)
        current.classicTutorialLevel = std::move(table.classicTutorialLevel);
    if (table.puzzlePacks)
        current.puzzlePacks = std::move(table.puzzlePacks);
}

// Restores the whole table, so nested objects must end in reverse order of creation; ending the
// outer one first would drop the inner entries early.
SceneRoutes::Substitution::~Substitution()
{
    substitutes() = std::move(_previous);
}

engine::Scene* SceneRoutes::menu(bool fromLaunch, bool showLogos)
{
    if (substitutes().menu)
        return checked(substitutes().menu(fromLaunch, showLogos), "menu");
    return MenuScene::createScene(fromLaunch, showLogos);
}

engine::Scene* SceneRoutes::ventureSelect(int episode, int pack, GameMode mode)
{
    if (substitutes().ventureSelect)
        return checked(substitutes().ventureSelect(episode, pack, mode), "mode selection");
    return VentureSelectScene::createScene(episode, pack, mode);
}

engine::Scene* SceneRoutes::classicGame(GameMode mode, const nlohmann::json& settings)
{
    if (substitutes().classicGame)
        return checked(substitutes().classicGame(mode, settings), "classic board");
    return ClassicGameScene::createScene(mode, settings);
}

engine::Scene* SceneRoutes::tutorial(int stage, bool fromMenu)
{
    if (substitutes().tutorial)
        return checked(substitutes().tutorial(stage, fromMenu), "tutorial");
    return TutorialSceneP::createScene(stage, fromMenu);
}

engine::Scene* SceneRoutes::intro(bool showLogos, bool secondFlag)
{
    if (substitutes().intro)
        return checked(substitutes().intro(showLogos, secondFlag), "intro");
    return IntroScene::createScene(showLogos, secondFlag);
}

engine::Scene* SceneRoutes::tempoGame(TempoMode mode, TempoTrackType track)
{
    if (substitutes().tempoGame)
        return checked(substitutes().tempoGame(mode, track), "tempo board");
    return TimeAttackGameScene::createScene(mode, track);
}

engine::Scene* SceneRoutes::scoreLimitGame(int episode, int level, const nlohmann::json& levelObject)
{
    if (substitutes().scoreLimitGame)
        return checked(substitutes().scoreLimitGame(episode, level, levelObject), "explore board");
    return ScoreLimitGameScene::createScene(episode, level, levelObject);
}

engine::Scene* SceneRoutes::puzzleGame(int pack, int puzzle)
{
    if (substitutes().puzzleGame)
        return checked(substitutes().puzzleGame(pack, puzzle), "puzzle board");
    return PuzzleGameScene::createScene(pack, puzzle, false, false, false, false);
}

engine::Scene* SceneRoutes::classicTutorialLevel(int pack, int level)
{
    if (substitutes().classicTutorialLevel)
        return checked(substitutes().classicTutorialLevel(pack, level), "guided explore level");
    return ClassicGameSceneTutorial::createScene(pack, level);
}

engine::Scene* SceneRoutes::puzzlePacks()
{
    if (substitutes().puzzlePacks)
        return checked(substitutes().puzzlePacks(), "puzzle packs");
    // Shares its scene class with puzzleGame; the third argument, true here and false there, tells
    // the two apart even for pack 0, puzzle 0.
    return PuzzleGameScene::createScene(0, 0, true, false, false, false);
}

// Null is an accepted input: the running scene stays and the result is false, so a route's result
// can be passed in unchecked. True means the Director has been given the scene.
bool SceneRoutes::replaceWith(engine::Scene* next)
{
    if (next == nullptr)
        return false;
    engine::Director::getInstance()->replaceScene(next);
    return true;
}
