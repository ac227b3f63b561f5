/*
 * Shows the result of a solved puzzle: the move count, one to three stars and the buttons for next
 * and retry. init derives every measure from the tile size and the grid unit, then builds upwards:
 * next, retry, the count with its word, and the stars on top of the word. addStars depends on the
 * word placed by addMoves. Each star starts at scale 0 and is brought in by its own task, which
 * animateInNode sets up.
 */
#include "game/popups/PuzzleCompletedPopUp.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/TileType.h"
#include "game/ui/RibbonPanel.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/Timer.h"
#include "game/visual/Tweens.h"

namespace {

constexpr float popSeconds = 0.35f;

} // namespace

PuzzleCompletedPopUp::~PuzzleCompletedPopUp() = default;

int PuzzleCompletedPopUp::starCount(int moves, int twoStarLimit, int threeStarLimit)
{
    // Both limits are inclusive and the first star is certain. With limits of 12 and 8, 8 moves
    // give three stars, 10 give two and 13 give one.
    return 1 + (moves <= twoStarLimit ? 1 : 0) + (moves <= threeStarLimit ? 1 : 0);
}

bool PuzzleCompletedPopUp::init(SkinType skin, int moves, int twoStarLimit, int threeStarLimit,
    std::function<void()> next, std::function<void()> retry, float g, float tileSize)
{
    if (!PopUp::init())
        return false;
    const float width = 3.0f * tileSize + 10.0f * g;
    // With tiles of 100 and a grid unit of 2, the panel is 320 wide, a row is (300 - 4) / 4 = 74
    // and the height is 333 + 50 = 383.
    const float row = (3.0f * tileSize - 2.0f * g) / 4.0f;
    const float height = 4.5f * row + 25.0f * g;

    const engine::Color3B accentA = getSkinTileColor(skin, TileType::circle);
    const engine::Color3B accentB = getSkinTileColor(skin, TileType::triangle);
    setBackdropColor(accentB);

    const engine::Size size(width, height);
    RibbonPanel::build(this, size, getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()), g, row / 2,
        accentA);
    addTitle(RibbonPanel::titlePosition(size, g, row / 2), row);
    // Buttons are two grid units lower than a row but stand a full row apart, which leaves that
    // much space between them. In the same example they are 70 high with centres at 49 and 123, so
    // the gap is 4.
    const engine::Size buttonSize(width - 14.0f * g, row - 2.0f * g);
    const float nextY = 6.0f * g + row / 2;
    RoundedButton* nextButton = RibbonPanel::addButton(this,
        {LocManager::getInstance()->getText(TextKeys::button_next, ""), "ui_icon_next", accentA, false, std::move(next)}, skin,
        buttonSize, engine::Vec2(width / 2, nextY), g);
    const float retryY = nextY + row;
    RoundedButton* retryButton = RibbonPanel::addButton(this,
        {LocManager::getInstance()->getText(TextKeys::menu_retry, ""), "ui_icon_retry", accentB, true, std::move(retry)}, skin,
        buttonSize, engine::Vec2(width / 2, retryY), g);
    addMoves(moves, accentB, retryY, row, g);
    addStars(starCount(moves, twoStarLimit, threeStarLimit), accentB, row);
    // The word steps aside for the stars' first place; the stars stay where they are.
    if (movesWord != nullptr)
        movesWord->setPositionX(movesWord->getPositionX() + 0.35f * 7.0f * g);
    // Null buttons are left out, so setOnTop hands on only buttons that exist.
    if (retryButton != nullptr)
        buttons.push_back(retryButton);
    if (nextButton != nullptr)
        buttons.push_back(nextButton);
    scheduleUpdate();
    return true;
}

void PuzzleCompletedPopUp::addTitle(const engine::Vec2& at, float row)
{
    engine::Label* title = LocManager::getInstance()->createLabel(TextKeys::menu_completed, 0, 0.4f * row);
    if (title == nullptr)
        return;
    addChild(title, 1);
    title->setColor(engine::Color3B::WHITE);
    title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    title->setPosition(at);
}

void PuzzleCompletedPopUp::addMoves(int moves, const engine::Color3B& colour, float retryY, float row, float g)
{
    movesLabel = engine::Label::createWithTTF(std::to_string(moves), "Ubuntu-Bold.ttf", 1.6f * row,
        engine::Size::ZERO, engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    // Stays 0 when the number's label cannot be made, and the word then starts near the left
    // margin.
    float countWidth = 0.0f;
    if (movesLabel != nullptr) {
        addChild(movesLabel);
        movesLabel->setColor(colour);
        movesLabel->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        movesLabel->setPosition(engine::Vec2(7.0f * g, retryY + row / 2));
        movesLabel->setVerticalAlignment(engine::TextVAlignment::BOTTOM);
        countWidth = movesLabel->getContentSize().width;
    }
    LocManager* loc = LocManager::getInstance();
    // The count picks the plural form of the word.
    movesWord = loc->createLabelWithText(loc->getPluralText(TextKeys::puzzle_moves, moves), 0, 0.4f * row);
    if (movesWord == nullptr)
        return;
    addChild(movesWord);
    movesWord->setColor(colour);
    movesWord->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    const float wordHeight = movesWord->getContentSize().height;
    // The gap after the number is a quarter of the word's height. With a grid unit of 2, a number
    // 50 wide and a word 24 high, x is 14 + 50 + 6 = 70.
    movesWord->setPosition(engine::Vec2(7.0f * g + countWidth + wordHeight / 4, retryY + row / 2 + wordHeight / 2));
    movesWord->setVerticalAlignment(engine::TextVAlignment::BOTTOM);
}

// The stars stand on the moves word, from its left edge, filled up to the count.
void PuzzleCompletedPopUp::addStars(int count, const engine::Color3B& colour, float row)
{
    // The stars take their place from the word, so without it none are made and filledStars is not
    // set here.
    if (movesWord == nullptr)
        return;
    const engine::Vec2 word = movesWord->getPosition();
    const float wordHeight = movesWord->getContentSize().height;
    filledStars = count;
    for (int i = 0; i < 3; ++i) {
        // resource: puzzleStarFill.png
        // resource: puzzleStarOutline.png
        engine::Sprite* star = engine::Sprite::createWithFile(i < count ? "puzzleStarFill.png" : "puzzleStarOutline.png");
        if (star == nullptr)
            continue;
        const engine::Size image = star->getContentSize();
        // Scales the picture to half a row high: with a row of 74 and a picture 100 high, k is
        // 0.37.
        const float k = (row / 2) / image.height;
        const float w = k * image.width;
        // Star centres lie half a width in and then one width apart, so with w = 30 they are 15,
        // 45 and 75 from the word's left edge.
        star->setPosition(engine::Vec2(word.x + w * (static_cast<float>(i) + 0.5f), word.y + wordHeight + w / 2));
        star->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        star->setColor(colour);
        addChild(star);
        // Invisible until its pop begins. The delays are 0.5, 0.75 and 1 second, so with pops of
        // 0.35 seconds each star starts just before the previous one has settled.
        star->setScale(0.0f);
        animateInNode(star, k, 0.5f + 0.25f * static_cast<float>(i));
        stars.push_back(star);
    }
}

// Makes the node overshoot to one and a half times its scale, dip to 0.85 and settle at the full
// value, once the delay has passed. The node must survive until the task ends, so it is retained
// here and released on each path that returns true.
void PuzzleCompletedPopUp::animateInNode(engine::Node* node, float scale, float delay)
{
    node->retain();
    // The tween is sought by the pop's progress, so its durations act as shares of popSeconds: the
    // first leg, 250 of 1000, takes about 0.09 seconds.
    auto tween = std::make_shared<FloatTween>(tweeny::from(0.75f * scale)
                                                  .to(1.5f * scale)
                                                  .during(250)
                                                  .via(tweeny::easing::quadraticOut)
                                                  .to(0.85f * scale)
                                                  .during(400)
                                                  .via(tweeny::easing::quadraticIn)
                                                  .to(scale)
                                                  .during(350)
                                                  .via(tweeny::easing::quarticOut));
    Timer wait;
    wait.restart(delay);
    Timer pop;
    pop.restart(popSeconds);
    // The timers are copied into the task and advance there, which is why the lambda is mutable.
    // Returning false keeps the task going; true ends it.
    addTask([node, tween, wait, pop](float dt, bool finish) mutable {
        wait.update(dt);
        if (!wait.isDone()) {
            if (!finish)
                return false;
            node->release();
            return true;
        }
        pop.update(dt);
        node->setScale(seekTween(*tween, std::clamp(pop.getProgress(), 0.0f, 1.0f)));
        if (!finish && !pop.isDone())
            return false;
        node->release();
        return true;
    });
}

void PuzzleCompletedPopUp::setOnTop(bool onTop)
{
    // A press begun before another pop-up covers this one is dropped, so it cannot complete
    // underneath.
    if (!onTop)
        RibbonPanel::cancelPresses(buttons);
}
