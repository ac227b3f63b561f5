// Where the mascot hangs and where its words go. The band over the board holds the mascot, its
// words, the goal bar and at the end the logo; next to a phone's band the mascot is tall, so
// what it would hang over moves down under it (words shrink when even that room is short), and
// it never comes down over the bar or the tiles; where a small window leaves no room under it,
// they stand beside it.
#include "game/modes/tutorial/TutorialSceneP.h"

#include "engine/base/AffineTransform.h"
#include "engine/content/Sprite.h"
#include "engine/ui/RichText.h"
#include "game/app/WindowPixels.h"
#include "game/scenes/Snake.h"
#include "game/ui/FillUpBarNode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

engine::Rect grownBy(const engine::Rect& box, float margin)
{
    return engine::Rect(box.origin - engine::Vec2(margin, margin),
        engine::Size(box.size.width + 2 * margin, box.size.height + 2 * margin));
}

// How far the box must come down to clear every keep-out it would overlap on its way: 0 when
// it overlaps none.
float dropUnder(const engine::Rect& box, const std::vector<engine::Rect>& keepOuts)
{
    float drop = 0.0f;
    for (std::size_t pass = 0; pass < keepOuts.size(); ++pass) {
        engine::Rect moved = box;
        moved.origin.y -= drop;
        float top = std::numeric_limits<float>::max();
        for (const engine::Rect& keepOut : keepOuts)
            if (moved.intersectsRect(keepOut))
                top = std::min(top, keepOut.getMinY());
        if (top == std::numeric_limits<float>::max())
            break;
        drop += moved.getMaxY() - top;
    }
    return drop;
}

// The shortest sideways step, keeping the box between `left` and `right`, that clears every
// keep-out; none when no step does. Where a small window's band has no room under the mascot,
// what would drop onto the board moves beside the mascot instead.
std::optional<float> stepAside(const engine::Rect& box, const std::vector<engine::Rect>& keepOuts, float left,
    float right)
{
    // Half a point more than the overlap, so the edges do not touch.
    constexpr float kClear = 0.5f;
    std::vector<float> steps = {0.0f};
    for (const engine::Rect& keepOut : keepOuts) {
        steps.push_back(keepOut.getMinX() - box.getMaxX() - kClear);
        steps.push_back(keepOut.getMaxX() - box.getMinX() + kClear);
    }
    std::sort(steps.begin(), steps.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
    for (const float step : steps) {
        engine::Rect moved = box;
        moved.origin.x += step;
        const bool clear = std::none_of(keepOuts.begin(), keepOuts.end(),
            [&moved](const engine::Rect& keepOut) { return moved.intersectsRect(keepOut); });
        if (clear && moved.getMinX() >= left && moved.getMaxX() <= right)
            return step;
    }
    return std::nullopt;
}

} // namespace

std::optional<float> TutorialSceneP::stepAsideInWindow(const engine::Rect& box,
    const std::vector<engine::Rect>& keepOuts) const
{
    const float width = windowPixels().width;
    return stepAside(box, keepOuts, wordsGap(), width - wordsGap());
}

float TutorialSceneP::wordsGap() const
{
    return 2.0f * _unit;
}

float TutorialSceneP::roomFloor() const
{
    // The bar goes when the finale begins. Words resting on the bar read as crowded: a line
    // whose lowest letters are a hair above the bar looks underlined by it.
    if (progressBar != nullptr && !finaleStarted)
        return progressBar->getTrackBox().getMaxY() + 2.0f * wordsGap();
    return _gridTop + wordsGap();
}

engine::Vec2 TutorialSceneP::wordsHome(const engine::ui::RichText* words) const
{
    if (words != nullptr && words == praiseNode)
        return engine::Vec2(bandCentreX(), bandY(0.5f));
    if (enjoyShown)
        return engine::Vec2(bandCentreX(), bandY(logoFirst ? 0.325f : 0.65f));
    return _promptPosition;
}

// Measured by their letters, not their line boxes (some faces' line boxes are far taller than
// what they draw), and by all of them: the mascot reveals them as it talks.
engine::Rect TutorialSceneP::wordsBox(engine::ui::RichText* words) const
{
    const bool revealing = !words->isRevealComplete();
    if (revealing)
        words->showAllLetters();
    const engine::Rect letters = words->getDrawnBox();
    if (revealing)
        words->hideAllLetters();
    return engine::transformRect(letters, words->getAffineTransformToAncestor(this));
}

engine::Rect TutorialSceneP::snakeArea(const engine::Vec2& entry, bool flipped) const
{
    const engine::Rect area = snake->getDrawnArea(entry, flipped);
    engine::Rect shadow = area;
    shadow.origin = shadow.origin + kSnakeShadowOffset;
    return area.unionWith(shadow);
}

std::vector<engine::Rect> TutorialSceneP::keepOuts(bool withLogo) const
{
    std::vector<engine::Rect> boxes;
    if (snake != nullptr && snake->getState() != Snake::kHidden)
        boxes.push_back(grownBy(snakeArea(snake->getPosition(), snake->getScaleX() < 0.0f), wordsGap()));
    if (withLogo && finaleStarted && logoSprite != nullptr) {
        engine::Rect logo = logoArea;
        logo.origin = logo.origin + logoSprite->getPosition();
        boxes.push_back(grownBy(logo, wordsGap()));
    }
    return boxes;
}

float TutorialSceneP::snakeEntryHeight(const engine::Vec2& entry, bool flipped, engine::ui::RichText* words) const
{
    const engine::Rect area = snakeArea(entry, flipped);
    float lowest = roomFloor();
    if (words != nullptr) {
        const engine::Rect box = wordsBox(words);
        const bool sameColumn = box.getMinX() < area.getMaxX() && area.getMinX() < box.getMaxX();
        if (sameColumn && box.size.height > 0.0f)
            lowest += box.size.height + wordsGap();
    }
    if (area.getMinY() >= lowest)
        return entry.y;
    const float highest = windowPixels().height - 4 * _unit;
    return std::min(entry.y + (lowest - area.getMinY()), std::max(highest, entry.y));
}

void TutorialSceneP::placeWords(engine::ui::RichText* words)
{
    if (words == nullptr)
        return;
    const engine::Vec2 home = wordsHome(words);
    words->setPosition(home);
    engine::Rect box = wordsBox(words);
    if (box.size.height <= 0.0f)
        return;
    const std::vector<engine::Rect> keptOut = keepOuts(true);
    float drop = dropUnder(box, keptOut);
    if (box.getMinY() - drop < roomFloor())
        if (const std::optional<float> step = stepAsideInWindow(box, keptOut)) {
            words->setPosition(home + engine::Vec2(*step, 0.0f));
            return;
        }
    const float top = box.getMaxY() - drop;
    const float room = top - roomFloor();
    if (box.size.height > room && room > 0.0f) {
        // Shrinking measures the letters shown: all of them, and the reveal starts over unless
        // it was done.
        const bool shown = words->isRevealComplete();
        words->showAllLetters();
        words->shrinkToFitHeight(room);
        if (!shown)
            words->hideAllLetters();
        box = wordsBox(words);
        drop = box.getMaxY() - top;
    }
    words->setPosition(home - engine::Vec2(0.0f, drop));
}

void TutorialSceneP::placeLogo()
{
    if (logoSprite == nullptr)
        return;
    engine::Rect logo = logoArea;
    logo.origin = logo.origin + logoHome();
    const std::vector<engine::Rect> keptOut = keepOuts(false);
    const float drop = dropUnder(logo, keptOut);
    const std::optional<float> step =
        logo.getMinY() - drop < roomFloor() ? stepAsideInWindow(logo, keptOut) : std::nullopt;
    const engine::Vec2 place = logoHome() + (step ? engine::Vec2(*step, 0.0f) : engine::Vec2(0.0f, -drop));
    for (engine::Sprite* sprite : {logoSprite, logoDotSprite})
        if (sprite != nullptr)
            sprite->setPosition(place);
}

void TutorialSceneP::speak(engine::ui::RichText* words, bool slideOutAfter)
{
    if (snake == nullptr)
        return;
    placeWords(words);
    snake->talk(words, slideOutAfter);
}
