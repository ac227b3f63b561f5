// What a controller player sees and presses on the board: the strips beside a lifted band of
// lines and the back button.
#include "game/board/BaseGameScene.h"

#include "engine/content/Sprite.h"
#include "game/board/ZOrder.h"
#include "game/ui/GCGridTouchManager.h"

#include <algorithm>

namespace {

constexpr const char* bandShadowImage = "ResourcesX/tile-row-col-shadow-1px-2x.png";
// The z request key the highlights raise a band's tiles with.
constexpr int guideLiftKey = 2;

} // namespace

void BaseGameScene::createOrUpdateControllerRowColShadow(MoveDirection direction, int line, bool side)
{
    const bool row = direction != MoveDirection::column;
    engine::Sprite*& strip =
        row ? (side ? _rowBandShadowAbove : _rowBandShadowBelow) : (side ? _columnBandShadowRight : _columnBandShadowLeft);
    if (strip == nullptr) {
        strip = engine::Sprite::createWithFile(bandShadowImage);
        if (strip == nullptr)
            return;
        strip->setColor(engine::Color3B(0, 0, 0));
        strip->setOpacity(191);
        addChild(strip, zOrder::tileRowColDropShadow);
    }

    // The band is the line and every line its tiles' links tie to it, whatever is selected.
    int edge = line;
    for (int linked : getLinkedLines(direction, line))
        edge = side ? std::max(edge, linked) : std::min(edge, linked);

    const ArtifactTile* reference = row ? getTile(edge, 0) : getTile(0, edge);
    const ArtifactTile* first = getTile(0, 0);
    if (reference == nullptr || first == nullptr)
        return;
    const engine::Vec2 at = reference->getPosition();
    const float t = _tileSize, u = _unit;
    const float X = _gridRect.origin.x, Y = _gridRect.origin.y;
    const float W = _gridRect.size.width, H = _gridRect.size.height;
    engine::Vec2 position, anchor;
    float rotation = 0;
    if (row) {
        position = engine::Vec2(X - u + W / 2, side ? at.y + t + u : at.y - t + u);
        anchor = side ? engine::Vec2(0, 0.5f) : engine::Vec2(1, 0.5f);
        rotation = side ? 270 : 90;
    } else {
        position = engine::Vec2(side ? at.x + t + u : at.x - t + u, Y - u + H / 2);
        anchor = side ? engine::Vec2(0, 0.5f) : engine::Vec2(1, 0.5f);
        rotation = side ? 0 : 180;
    }
    strip->setScaleX(first->getBaseScale());
    strip->setScaleY(H);
    strip->setPosition(position);
    strip->setAnchorPoint(anchor);
    strip->setRotation(rotation);
    strip->setVisible(true);
}

// A controller grab lifts both lines through the tile, showing the two ways it may slide.
void BaseGameScene::showLineGuides()
{
    _lineGuidesShown = true;
    int row = -1, column = -1;
    if (_selectedTile == nullptr || !findTile(_selectedTile, row, column))
        return;
    highlightRow(row, -1);
    highlightColumn(column, -1);
    // The grabbed tile itself stays down among the lifted bands.
    _selectedTile->clearZOrderRequest(guideLiftKey);
}

void BaseGameScene::hideLineGuides()
{
    _lineGuidesShown = false;
    hideLineHighlights();
    if (_selectedTile != nullptr && _selectedTile->isSelected())
        liftSelectedTile(_selectedTile, _controllerActive);
}

// Undoing a power-up's selection on the back button comes with the power-up slots.
void BaseGameScene::onControllerBack()
{
    if (isBusy())
        return;
    if (isUndoAvailable()) {
        _gridTouchManager->cancelFakeTouch(false, true);
        undoBySlide();
        return;
    }
    if (_dragAxis == -1)
        cornerPressed();
    else
        _gridTouchManager->cancelFakeTouch(true, true);
}
