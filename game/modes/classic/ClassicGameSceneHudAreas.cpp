// Where the HUD's parts rest over the grid, for the lesson's words to keep clear of: the level
// line's label, the rank badge with its level circles or level label, the score, the second
// phase's rects and their count.
#include "game/modes/classic/ClassicGameScene.h"

#include "engine/content/Label.h"
#include "game/ui/FillToggle.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/FillRect.h"

namespace {

// A box in a node's own coordinates, carried into its parent's as the node stands at the scale
// it rests at: the HUD pops its parts in and out through larger and smaller scales.
engine::Rect restingInParent(const engine::Node* node, const engine::Rect& box, float scale)
{
    const engine::Vec2 at = node->getPosition() + (box.origin - node->getAnchorInPoints()) * scale;
    return engine::Rect(at, engine::Size(box.size.width * scale, box.size.height * scale));
}

// What a label draws, where it rests.
engine::Rect restingLetters(const engine::Label* label, float scale)
{
    return restingInParent(label, label->getDrawnBox(), scale);
}

// A box the size of the node's content, centred on where the node stands.
engine::Rect centredOn(const engine::Vec2& centre, const engine::Size& size)
{
    return engine::Rect(centre - engine::Vec2(size.width / 2, size.height / 2), size);
}

} // namespace

std::vector<engine::Rect> ClassicGameScene::getHudAreas() const
{
    std::vector<engine::Rect> areas;
    // A full line hides its label for a moment; the next level brings it back to the same place.
    if (levelText != nullptr && (levelText->isVisible() || levelTextBelongs()))
        areas.push_back(restingLetters(levelText, 1.0f));
    if (!scoreAsideForLesson) {
        for (const engine::Label* label : {scoreLabel, scorePlusLabel})
            if (label != nullptr && label->isVisible())
                areas.push_back(restingLetters(label, label == scoreLabel ? scoreLabelScale : label->getScale()));
    }
    if (!rankHudAsideForLesson)
        addRankDisplayAreas(areas);
    addSecondPhaseAreas(areas);
    return areas;
}

void ClassicGameScene::addRankDisplayAreas(std::vector<engine::Rect>& areas) const
{
    if (rankButton != nullptr && rankButton->isVisible())
        areas.push_back(restingInParent(rankButton, engine::Rect(engine::Vec2(), rankButton->getContentSize()), 1.0f));
    if (levelLabel != nullptr && !_runEnded)
        areas.push_back(restingLetters(levelLabel, 1.0f));
    if (levelCirclesNode != nullptr && levelCirclesNode->isVisible())
        for (const FillToggle* circle : levelCircles)
            areas.push_back(centredOn(toSceneSpace(levelCirclesNode, circle->getPosition()), circle->size));
}

void ClassicGameScene::addSecondPhaseAreas(std::vector<engine::Rect>& areas) const
{
    if (fillRectsShown)
        for (const FillRect* rect : fillRects)
            areas.push_back(centredOn(rect->getPosition(), rect->getScaledSize()));
    for (const engine::Label* marker : specialMarkers)
        if (marker != nullptr && marker->isVisible())
            areas.push_back(restingLetters(marker, 1.0f));
}
