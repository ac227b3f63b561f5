#pragma once

#include "engine/scene/Node.h"
#include "game/board/TileState.h"
#include "game/visual/SkinType.h"

#include <functional>

class TileSkin;

namespace engine {
class ClippingNode;
class EventListenerTouchOneByOne;
class Touch;
} // namespace engine

// One tile of the board: its rules live in TileState; this node draws it through one skin, or
// two clipped to their halves when the tile is split, and keeps the skins told of its moves.
class ArtifactTile : public engine::Node {
public:
    using TouchCallback = std::function<void(ArtifactTile*, engine::Touch*)>;
    // The board's handlers for touches the tile claims.
    struct TouchCallbacks {
        TouchCallback began, moved, ended, cancelled;
    };

    static ArtifactTile* create(SkinType skin, TileType type, TileType splitType, int splitLayout, int specialType,
        const engine::Size& size, int number, MoveDirection firstBlockedDirection, float inset, int z,
        TouchCallbacks callbacks = {});
    static ArtifactTile* createWhole(SkinType skin, TileType type, int specialType, const engine::Size& size,
        int number, MoveDirection firstBlockedDirection, float inset, int z, TouchCallbacks callbacks = {});

    ~ArtifactTile() override;
    bool init() override;
    // Run with the tile as it is destroyed, so a board holding it can forget it.
    void setDestructionCallback(std::function<void(ArtifactTile*)> callback) { _onDestroyed = std::move(callback); }
    engine::EventListenerTouchOneByOne* getTouchListener() const { return _touchListener; }

    virtual TileType getTypeOnSide(int side) const;
    virtual bool hasTypeOnSide(TileType type, int side) const;
    virtual bool matchesOnSides(const ArtifactTile& other, int side, int otherSide) const;
    virtual void applySkin(SkinType skin);

    const engine::Color3B& getColor() const override;

    const TileState& getState() const { return _state; }
    TileType getType() const { return _state.type; }
    TileType getSplitType() const { return _state.splitType; }
    bool isPrimaryOnSide(int side) const { return _state.isPrimaryOnSide(side); }
    bool canMoveInDirection(MoveDirection direction) const { return _state.canMoveInDirection(direction); }
    MoveDirection getBlockedDirection() const { return _state.getBlockedDirection(); }
    TileSkin* getSkin(int index) const { return _skins[index == 0 ? 0 : 1]; }
    engine::Node* getBody() const { return _body; }

    void useMove(MoveDirection direction, bool refresh, bool animate);
    void addMove(int cap, bool refresh, bool animate);
    void setMoveNumber(int number, bool refresh, bool animate);
    void setPendingNumber(int number) { _state.pendingNumber = number; }

    void setZOrderRequest(int key, int z);
    void clearZOrderRequest(int key);

    void connectTo(ArtifactTile* partner, int direction);
    void disconnect();
    void setConnectedTile(ArtifactTile* partner) { _partner = partner; }
    ArtifactTile* getPartner() const { return _partner; }

    // Raises the tile over its neighbours: the drop shadow (the end cap towards a partner)
    // and the backing square; propagate lifts the partner with it.
    void setLifted(bool visible, bool propagate);
    void setBackingVisible(bool visible);
    bool isLifted() const { return _lifted; }

    void setSelected(bool selected);
    bool isSelected() const { return _selected; }

protected:
    ArtifactTile() = default;

private:
    void tellSkinsCount(int change, bool refresh, bool animate);
    TileSkin* makeSkin(TileType type) const;
    engine::ClippingNode* clipHalf(TileSkin* skin, bool primary) const;
    void rebuildConnector();
    void addEvents();
    void showPressed(bool pressed);
    void addShadows(const engine::Vec2& centre);
    void showBacking(bool visible);

    TileState _state;
    SkinType _skinType = SkinType::tilvan1;
    engine::Size _size;
    float _inset = 0.0f;
    float _baseScale = 1.0f;
    engine::Node* _body = nullptr;
    engine::Node* _backing = nullptr;
    engine::Node* _connector = nullptr;
    engine::Node* _dropShadow = nullptr;
    engine::Node* _endCapShadow = nullptr;
    bool _lifted = false;
    bool _backingWanted = false;
    TileSkin* _skins[2] = {nullptr, nullptr};
    ArtifactTile* _partner = nullptr;
    bool _selected = false;
    TouchCallbacks _callbacks;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
    std::function<void(ArtifactTile*)> _onDestroyed;
};
