/*
 * Lays out a page of levels and plays back the status changes stored since the last showing. init
 * reads a Cell for each grid position and numbers the changes, and addBoxes turns the cells into
 * boxes, connectors and numbers. onShown starts the reveals, commits them and may arm one of two
 * timers, which update runs down to move the selector on or to congratulate. A released box goes
 * straight to a puzzle scene, or through the level carousel to onLevelChosen and startLevel. The
 * vectors buttons and cells run in parallel, in screen order rather than level order.
 */
#include "game/popups/VenturePackPopUp.h"

#include <algorithm>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/BaseGameScene.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/SaveKeys.h"
#include "game/modes/venture/VentureEpisodeCatalog.h"
#include "game/modes/venture/VentureEpisodeTable.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/HorizontalSelectPopUp.h"
#include "game/ui/InfoPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/PuzzleSelectButton.h"
#include "game/ui/RibbonPanel.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr int kColumns = 3;
constexpr int kBoxPriority = 10;
constexpr int kGuidedGameType = 1;
constexpr std::uint8_t kNumberOpacity = 165;
// The explore episode drawn in a skin of its own; every other one wears the first skin.
constexpr int kAutumnEpisode = 1;

// The tile types whose skin colours a row uses: three for the lines and one for the box itself.
struct RowColours {
    TileType line1;
    TileType line2;
    TileType line3;
    TileType box;
};

// Rows 1 and 2 have their own sets; row 0 and every row from 3 on share the last one.
RowColours rowColours(int row)
{
    if (row == 1)
        return {TileType::hexagon, TileType::circle, TileType::square, TileType::triangle};
    if (row == 2)
        return {TileType::circle, TileType::square, TileType::triangle, TileType::hexagon};
    return {TileType::circle, TileType::triangle, TileType::hexagon, TileType::square};
}

}  // namespace

VenturePackPopUp::~VenturePackPopUp() = default;

bool VenturePackPopUp::init(int packIn, int, std::function<void()>, std::function<void()>, bool puzzleModeIn,
                            float unit, float tileSize)
{
    if (!PopUp::init())
        return false;
    GameDataManager* data = GameDataManager::getInstance();
    lastPuzzlePack = jsonMemberInt(data->slotSave, SaveKeys::lastPuzzlePack);
    lastPuzzleIndex = jsonMemberInt(data->slotSave, SaveKeys::lastPuzzleIndex);
    puzzleMode = puzzleModeIn;
    pack = packIn;
    const VentureEpisodeCatalog* catalogue = VentureEpisodeCatalog::getInstance();
    levelCount = puzzleMode ? catalogue->getPuzzleCount(pack)
                            : VentureEpisodeTable::getLevelCount(VentureEpisodeTable::getInstance(), pack);
    // A negative count becomes 0, which gives no rows and so no boxes. The division rounds up: 9
    // levels give 11 / 3 = 3 rows, and 10 give 12 / 3 = 4.
    levelCount = std::max(levelCount, 0);
    const int rows = (levelCount + kColumns - 1) / kColumns;
    // A puzzle pack's tag in the catalogue is used directly as its skin number, so the tags have
    // to be valid SkinType values.
    skin = puzzleMode ? static_cast<SkinType>(catalogue->getEpisodeTag(pack))
                      : (pack == kAutumnEpisode ? SkinType::figura1 : SkinType::tilvan1);

    const float u = unit;
    // Four bands and two units make up three tiles. With t = 100 and u = 4 a band is 292 / 4 = 73,
    // the ribbon 36.5 and a box 65; the page is 340 wide and, with three rows, 16 + 109.5 + 303 =
    // 428.5 high.
    const float band = (3.0f * tileSize - 2.0f * u) / 4.0f;
    const float ribbonHeight = band / 2.0f;
    const float boxSize = band - 2.0f * u;
    const engine::Size size(3.0f * tileSize + 10.0f * u,
                            4.0f * u + 1.5f * band + static_cast<float>(rows) * (band + 7.0f * u));

    const engine::Color3B background = getSkinBackgroundColor(skin);
    const engine::Color3B accent = mostContrastingTileColor(skin, background);
    // Kept without the backdrop flag: the selector tints its pips with it itself.
    backdropColor = secondMostContrastingTileColor(skin, accent);
    RibbonPanel::build(this, size, background, u, ribbonHeight, accent);
    addTitle(size, u, ribbonHeight);

    // A change to show is counted up to each cell, so each box waits its turn; the pack counts
    // as just completed when its last level is the last change and became completed.
    std::vector<Cell> read;
    for (int i = 0; i < kColumns * rows; ++i) {
        Cell cell = readCell(i);
        // The flag is overwritten at each change, so only the last one decides it. With changes at
        // cells 2 and 5, changesUpTo is 0 for cells 0 and 1, 1 for cells 2 to 4, and 2 from cell 5
        // on.
        if (cell.status != cell.prevStatus) {
            ++changeCount;
            packJustCompleted = cell.status == PuzzleSelectButton::kCompleted && i + 1 == levelCount;
        }
        cell.changesUpTo = changeCount;
        read.push_back(cell);
    }

    addBoxes(RibbonPanel::titlePosition(size, u, ribbonHeight).y, u, boxSize, rows, read);
    // Both timers advance only in update, so without this neither the move to the next pack nor
    // the congratulations would come.
    scheduleUpdate();
    return true;
}

// The two getters take the statuses in opposite order: current before previous for a puzzle,
// previous before current for an explore level. Swapping them would turn the reveal round. Moves
// and seconds are read only to satisfy the call, and an explore cell keeps 0 stars.
VenturePackPopUp::Cell VenturePackPopUp::readCell(int index) const
{
    GameDataManager* data = GameDataManager::getInstance();
    Cell cell;
    if (puzzleMode) {
        int moves = 0;
        int seconds = 0;
        data->getPuzzleResult(pack, index, cell.status, cell.prevStatus, moves, seconds, cell.stars);
    } else {
        data->getVentureStatus(pack, index, cell.prevStatus, cell.status);
    }
    return cell;
}

void VenturePackPopUp::addTitle(const engine::Size& size, float u, float ribbonHeight)
{
    // Packs are counted from 0 in code and from 1 on screen, so pack 0 is titled with the number
    // 1.
    const std::string word = LocManager::getInstance()->getText(puzzleMode ? TextKeys::menu_pack : TextKeys::menu_world, "");
    titleLabel = RibbonPanel::addTitle(
        this, LocManager::getInstance()->createLabelWithText(word + " " + std::to_string(pack + 1), 0, 0.8f * ribbonHeight),
        getSkinBackgroundColor(skin), size, u, ribbonHeight);
}

void VenturePackPopUp::addBoxes(float titleY, float u, float boxSize, int rows, const std::vector<Cell>& read)
{
    const engine::Color3B background = getSkinBackgroundColor(skin);
    const engine::Color3B ink = getSkinForegroundColor(skin);
    // boxSize + 2u is the band again and half of it the ribbon's height, so the numbers get half
    // the title's font size: for a band of 73, 14.6 against 29.2.
    const float numberSize = 0.5f * 0.8f * (boxSize + 2.0f * u) / 2.0f;
    const float G = boxSize;
    for (int r = 0; r < rows; ++r) {
        const bool even = r % 2 == 0;
        const RowColours colours = rowColours(r);
        for (int step = 0; step < kColumns; ++step) {
            // Here k is the place within the row's run of levels, i the level index and v the
            // screen column, which always equals step. On odd rows k runs backwards: row 1 makes
            // levels 5, 4, 3 at columns 0, 1, 2, which puts level 3 right under level 2.
            const int k = even ? step : kColumns - 1 - step;
            const int i = kColumns * r + k;
            const int v = even ? k : kColumns - 1 - k;
            const Cell& cell = read[static_cast<std::size_t>(i)];
            const bool selected = lastPuzzlePack == pack && lastPuzzleIndex == i;

            auto* box = new PuzzleSelectButton();
            box->init(engine::Size(G, G), engine::Size(G, G), cell.prevStatus, cell.status,
                      cell.changesUpTo, i + 1 == kColumns * rows,
                      getSkinTileColor(skin, colours.box), kStepSeconds, getSkinTileColor(skin, colours.line1),
                      getSkinTileColor(skin, colours.line2), getSkinTileColor(skin, colours.line3), background,
                      kBoxPriority, false, [this](SimpleButton* released) { onButtonReleased(released); }, i,
                      cell.stars, selected);
            box->autorelease();
            box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            const float h = box->getContentSize().height;
            // Boxes stand 1.5 G apart from a left edge of 14u, so three of them and their gaps
            // span 4G. With u = 4 and G = 65 they reach from 56 to 316 on a page 340 wide, and the
            // wider left side leaves room for the numbers.
            const engine::Vec2 at(14.0f * u + G / 2.0f + 1.5f * static_cast<float>(v) * G,
                                  titleY - G - 2.0f * u - 1.5f * static_cast<float>(r) * h);
            box->setPosition(at);
            // Locked boxes register no touch point, and so cannot take the focus even when they
            // were the last one played.
            if (cell.status != PuzzleSelectButton::kLocked) {
                touchManager->addTouchPoint(0, at.x, at.y);
                if (selected)
                    touchManager->setFocusPosition(at.x, at.y);
            }

            // Each box draws the strip towards the next level. The factor 1.25 centres it in the
            // gap to the right on even rows, -0.25 in the gap to the left on odd ones. The last
            // level of a row drops a vertical strip instead, except on the bottom row, so three
            // rows get 6 + 2 = 8 strips.
            if (k < kColumns - 1) {
                const float f = even ? 1.25f : -0.25f;
                addConnector(engine::Vec2(14.0f * u + f * G + 1.5f * static_cast<float>(v) * G, at.y), G / 2.0f,
                             u, false);
            } else if (r < rows - 1) {
                addConnector(engine::Vec2(at.x, at.y - 0.75f * G), G / 2.0f, u, true);
            }
            addChild(box, 1);
            // Pushed together with the cell, because onShown pairs the two vectors by position.
            buttons.push_back(box);
            cells.push_back(cell);

            engine::Label* number = LocManager::getInstance()->createLabelWithText(std::to_string(i + 1), 0,
                                                                                   numberSize);
            if (number != nullptr) {
                const engine::Size numberBox = number->getContentSize();
                // Stands to the left of the box with its top level with the box's top edge; the
                // offset follows the number's own width, so two digits move further out.
                number->setPosition(at.x - G / 2.0f - 2.0f * numberBox.width,
                                    at.y + h / 2.0f - numberBox.height / 2.0f);
                number->setColor(ink);
                number->setOpacity(kNumberOpacity);
                addChild(number, 1);
            }
        }
    }
}

void VenturePackPopUp::addConnector(const engine::Vec2& at, float length, float u, bool vertical)
{
    RectangleSprite* strip = RectangleSprite::create(engine::Size(length, 2.0f * u));
    if (strip == nullptr)
        return;
    // The middle anchor lets a vertical strip turn about its own centre, so the same point and
    // length serve both directions.
    strip->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    strip->setColor(getSkinForegroundColor(skin));
    strip->setPosition(at);
    if (vertical)
        strip->setRotation(90.0f);
    addChild(strip, 1);
    connectors.push_back(strip);
}

// Plays and commits each change once: setting prevStatus to status makes a second showing skip the
// cell, and clearing packJustCompleted keeps the timers from being armed again.
void VenturePackPopUp::onShown()
{
    PopUp::onShown();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        Cell& cell = cells[i];
        if (cell.status == cell.prevStatus)
            continue;
        buttons[i]->startReveal();
        // Commits by the box's own level index, since the loop position differs from it on odd
        // rows.
        commitCell(buttons[i]->getIndex());
        cell.prevStatus = cell.status;
    }
    if (!packJustCompleted)
        return;
    packJustCompleted = false;
    // The wait for the next pack grows with the number of reveals: 4 changes give 0.25 * (4 + 2) =
    // 1.5 seconds. The congratulations wait a fixed 0.75 seconds. The last explore episode takes
    // the pager's way too.
    if (puzzleMode && pack + 1 >= VentureEpisodeCatalog::getInstance()->getEpisodeCount())
        congratulationsTimer.restart(3.0f * kStepSeconds);
    else
        advanceTimer.restart(kStepSeconds * static_cast<float>(changeCount + 2));
}

void VenturePackPopUp::commitCell(int index)
{
    GameDataManager* data = GameDataManager::getInstance();
    if (puzzleMode)
        data->commitPuzzlePrevStatus(pack, index);
    else
        data->commitVenturePrevStatus(pack, index);
}

void VenturePackPopUp::update(float dt)
{
    // A timer that is already done is skipped, so its action runs once, in the frame that finishes
    // it.
    if (!advanceTimer.isDone()) {
        advanceTimer.update(dt);
        if (advanceTimer.isDone())
            advancePager();
    }
    if (!congratulationsTimer.isDone()) {
        congratulationsTimer.update(dt);
        if (congratulationsTimer.isDone())
            congratulate();
    }
}

void VenturePackPopUp::advancePager()
{
    // The page sits in the selector's page holder; a page the player has swiped away stays put.
    engine::Node* holder = getParent();
    // Without a holder, or under a grandparent of another type, the pager is null and nothing
    // moves.
    auto* pager = holder != nullptr ? dynamic_cast<HorizontalSelectPopUp*>(holder->getParent()) : nullptr;
    if (pager != nullptr && pager->getCurrentPage() == this)
        pager->showNextPage();
}

void VenturePackPopUp::congratulate()
{
    // The notice needs the page's manager to be pushed, so without one nothing is built. It wears
    // the current skin, not the pack's, and its button replaces the scene with the menu.
    if (manager == nullptr)
        return;
    const LocManager* loc = LocManager::getInstance();
    auto* notice = new InfoPopUp();
    const bool built = notice->init(LayoutMetrics::getInstance()->getCurrentSkin(), loc->getText(TextKeys::title_congrats, ""),
                                    loc->getText(TextKeys::prompt_completedAllPuzzles, ""), loc->getText(TextKeys::button_great, ""),
                                    [] { SceneRoutes::replaceWith(SceneRoutes::menu(false, false)); });
    manager->pushIfBuilt(notice, built, 0);
}

void VenturePackPopUp::onButtonReleased(SimpleButton* button)
{
    // Looking the pointer up among the page's own boxes gives back the PuzzleSelectButton type
    // without a cast and ignores any other button.
    const auto found = std::find(buttons.begin(), buttons.end(), button);
    if (found == buttons.end())
        return;
    const int index = (*found)->getIndex();
    if (puzzleMode) {
        // The pack's skin becomes the current one before the puzzle scene is made.
        LayoutMetrics::getInstance()->setCurrentSkin(skin, false);
        SceneRoutes::replaceWith(SceneRoutes::puzzleGame(pack, index));
        return;
    }
    // The carousel goes over the selector on the board that shows it; nothing opens without one.
    BaseGameScene* board = BaseGameScene::getRunningGameScene();
    if (board != nullptr && board->getPopUpManager() != nullptr)
        board->getPopUpManager()->pushVentureSelect(pack, index, [this](int level, TileType a, TileType b) {
            onLevelChosen(level, a, b);
        });
}

void VenturePackPopUp::onLevelChosen(int level, TileType, TileType)
{
    // The sound banks are switched to the page's skin family before the level's scene replaces
    // this one.
    AudioManager* audio = AudioManager::getInstance();
    audio->setTempoMode(false);
    audio->reloadBanks(getSkinInfo(skin).family);
    startLevel(pack, level, VentureEpisodeTable::getLevel(VentureEpisodeTable::getInstance(), pack, level));
}

// The level object reaches only the score-limit scene; the guided one is given just the episode
// and level numbers.
bool VenturePackPopUp::startLevel(int episode, int level, const nlohmann::json& levelObject)
{
    if (jsonMemberInt(levelObject, "gameType") == kGuidedGameType)
        return SceneRoutes::replaceWith(SceneRoutes::classicTutorialLevel(episode, level));
    return SceneRoutes::replaceWith(SceneRoutes::scoreLimitGame(episode, level, levelObject));
}

void VenturePackPopUp::setOnTop(bool onTop)
{
    // The lock is asked of the box at the moment of the call rather than taken from cells, so the
    // answer follows what the box shows.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setEnabled(onTop && buttons[i]->getShownStatus() != PuzzleSelectButton::kLocked);
}

void VenturePackPopUp::releaseButtons()
{
    for (PuzzleSelectButton* box : buttons)
        box->cancelPress();
}
