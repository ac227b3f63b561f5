#pragma once

#include "engine/scene/Node.h"
#include "game/board/TileState.h"
#include "game/visual/SkinType.h"
#include "game/visual/Timer.h"

#include <functional>

class TileSkin;

namespace engine {
class ClippingNode;
class DrawNode;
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
    float getBaseScale() const { return _baseScale; }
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

    // The tile's own animations, advanced by the board once a frame.
    void update(float dt) override;
    void startClear(float duration);
    void startGrow(float duration);
    void startDrop(float duration, float height);
    void startPop(float duration);
    void startScaleIn(float duration);
    // Half 0 is the primary half; the wait before the slide is the given duration.
    void startUnsplitSlide(int layout, int half, float wait);
    void resetAnimations();
    void refreshSkinState();
    // The move timer counts one move down every 5 s while its shade shows.
    void showMoveTimer(bool visible);
    void setMoveTimerElapsed(float seconds);
    bool isMoveTimerShown() const;

    void startPulse();
    void stopPulse();
    void setPulsePhase(float phase);
    bool isPulsing() const { return _pulsing; }
    void setWrapCopies(ArtifactTile* before, ArtifactTile* after);

    void decrementHits();
    int getCoverCount() const { return _state.coverCount; }
    void setCoverCount(int count) { _state.coverCount = count; }
    // The rule only: the look follows when the tile is rebuilt.
    void setSpecialType(int type) { _state.specialType = type; }
    void setVacated(bool vacated) { _vacated = vacated; }
    bool isVacated() const { return _vacated; }
    bool isClearing() const { return _clearing; }
    // A latch the board reads and resets.
    bool isLanded() const { return _landed; }
    void setLanded(bool landed) { _landed = landed; }
    bool isMarked() const { return _state.marked; }
    void setMarked(bool marked) { _state.marked = marked; }
    void setIndicatorReady(bool ready) { _state.indicatorReady = ready; }
    bool canShowLineIndicator() const { return !_clearing && _state.indicatorReady; }
    int getNumber() const { return _state.number; }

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
    void setSkinScale(float scale);
    void startSkinsAppearing();
    void stepUnsplit(float dt);
    void drawUnsplitMask(float progress);
    void stepMoveTimer(float dt);
    void buildMoveTimerShade();
    void finishTimers();
    template <typename Visit> void forEachCopy(Visit visit);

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
    bool _pulsing = false;
    float _pulsePhase = 0.0f;
    ArtifactTile* _copyBefore = nullptr;
    ArtifactTile* _copyAfter = nullptr;
    bool _clearing = false;
    bool _landed = false;
    bool _vacated = false;
    Timer _clearTimer;
    Timer _growTimer;
    Timer _dropTimer;
    Timer _popTimer;
    Timer _scaleInTimer;
    Timer _unsplitWaitTimer;
    Timer _unsplitSlideTimer;
    Timer _moveTimer;
    float _dropHeight = 0.0f;
    int _unsplitLayout = 0;
    int _unsplitHalf = 0;
    engine::ClippingNode* _unsplitClip = nullptr;
    engine::DrawNode* _unsplitMask = nullptr;
    engine::Node* _moveTimerShade = nullptr;
    TouchCallbacks _callbacks;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
    std::function<void(ArtifactTile*)> _onDestroyed;
};
