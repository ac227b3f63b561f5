// What a controller player sees and presses on the board: the strips beside a lifted band of
// lines and the back button.
#include "game/board/BaseGameScene.h"

#include "engine/content/Sprite.h"
#include "game/board/ZOrder.h"
#include "game/ui/GCGridTouchManager.h"

#include <algorithm>

namespace {

constexpr const char* bandShadowImage = "ResourcesX/tile-row-col-shadow-1px-2x.png";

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

    // The band is the line and, when the line belongs to them, the lines linked to the selection.
    const std::vector<int>& linked = row ? _linkedRows : _linkedColumns;
    int edge = line;
    if (std::find(linked.begin(), linked.end(), line) != linked.end())
        edge = side ? *std::max_element(linked.begin(), linked.end()) : *std::min_element(linked.begin(), linked.end());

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
    if (_selectedPowerUp != nullptr) {
        onControllerBackWithPowerUp();
        return;
    }
    if (_dragAxis == -1)
        cornerPressed();
    else
        _gridTouchManager->cancelFakeTouch(true, true);
}
