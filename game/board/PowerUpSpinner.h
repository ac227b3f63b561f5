#pragma once

#include "engine/scene/Node.h"
#include "game/board/PowerUpType.h"
#include "game/visual/SkinSheetHold.h"
#include "game/visual/Timer.h"

#include <cstdint>
#include <vector>

class BlurSprite;
class GradientRect;

namespace engine {
class ClippingRectangleNode;
class Sprite;
} // namespace engine

// The slot-machine reel that reveals an earned power-up: the kinds roll past behind a box
// frame, slow down on the target and the frame lands with a bounce.
class PowerUpSpinner : public engine::Node {
public:
    // The reel holds `kinds` in a fixed shuffled order; a target missing from them (or an
    // empty list) is put on the reel so the spin always has somewhere to stop.
    static PowerUpSpinner* create(PowerUpType target, std::vector<PowerUpType> kinds);
    // The order a list comes out in: the same on every machine and standard library.
    static void shuffle(std::vector<PowerUpType>& kinds);

    PowerUpSpinner();
    ~PowerUpSpinner() override;

    using engine::Node::init;
    bool init(PowerUpType target, std::vector<PowerUpType> kinds);
    void startSpin();
    // Advanced by the owner's frame (not the node's scheduled update, whose answer would be
    // lost); true only on the frame the landing ends, so the owner removes the spinner then.
    bool updateSpin(float dt);

    const std::vector<PowerUpType>& getKinds() const { return _kinds; }
    int getTargetIndex() const { return _targetIndex; }
    float getItemHeight() const { return _itemHeight; }
    float getTotalLength() const { return _totalLength; }
    float getDistance() const { return _distance; }
    bool isSpinning() const { return _spinning; }
    const Timer& getSpinTimer() const { return _spinTimer; }
    const Timer& getLandingTimer() const { return _landingTimer; }
    engine::Node* getReel() const { return _reel; }
    engine::Node* getWindow() const;
    engine::Sprite* getFrontBox() const { return _frontBox; }
    const std::vector<BlurSprite*>& getIcons() const { return _icons; }
    const std::vector<GradientRect*>& getTrails() const { return _trails; }

private:
    void buildReel();
    void stepBlur();
    void stepReel();
    float wrapOnReel(float y) const;

    // Shuffled, with the first kind repeated at the end so the reel wraps seamlessly.
    std::vector<PowerUpType> _kinds;
    int _targetIndex = 0;
    float _itemHeight = 0.0f;
    float _totalLength = 0.0f;
    float _distance = 0.0f;
    bool _spinning = false;
    int _lastIndex = 0;
    std::vector<BlurSprite*> _backgrounds;
    std::vector<BlurSprite*> _icons;
    std::vector<GradientRect*> _trails;
    engine::Node* _reel = nullptr;
    engine::ClippingRectangleNode* _window = nullptr;
    engine::Sprite* _frontBox = nullptr;
    float _baseScale = 1.0f;
    Timer _spinTimer;
    Timer _landingTimer;
    SkinSheetHold _skinSheet;
};
