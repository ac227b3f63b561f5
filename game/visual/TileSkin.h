#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/board/PowerUpType.h"
#include "game/board/TileType.h"
#include "game/visual/PhaseTimer.h"
#include "game/visual/Timer.h"

namespace engine {
class Label;
class Sprite;
} // namespace engine

// Draws one face of a board tile in one skin. The tile feeds it the kind, the move count and
// the blocked direction, forwards frame updates and touches, and asks it for connectors; the
// families turn that into sprites, colours and small animations.
class TileSkin : public engine::Node {
public:
    TileSkin();
    ~TileSkin() override;

    virtual engine::Color3B getTileColor(TileType kind) const;
    using engine::Node::init;
    // Builds nothing here: subclasses build their sprites only when this returned true.
    virtual bool init(TileType kind, std::int32_t special, const engine::Size& size, std::int32_t moves,
                      std::int32_t blocked, float gap, float scale);
    virtual void setOutlineVisible(bool visible);
    virtual void applyPrimaryColor();
    virtual void applySecondaryColor();
    virtual void refreshState();
    virtual void startPulse();
    virtual void stopPulse();
    virtual bool isPulsing() const;
    virtual void startAppear();
    // Fills the gap towards the joined neighbour on side 1 (left) to 4 (bottom); an empty node
    // for any other side.
    virtual engine::Node* createTearLine(std::int32_t direction);

    void update(float dt) override;
    const engine::Color3B& getColor() const override { return color; }

    // Takes effect at the next refreshState. A tile whose moves are not counted keeps 2.
    void setCountState(std::int32_t blocked, std::int32_t moves, std::int32_t change, bool animate);
    void setClearing(bool value) { clearing = value; }

    static const char* getCollectBoxTexture(PowerUpType power);

    TileType tileType = TileType::square;
    // 1 marks a tile whose moves are not counted.
    std::int32_t specialType = 0;
    engine::Size tileSize;
    float baseScale = 1.0f;
    float inset = 0.0f;
    // 2 or more normal, 1 last move, 0 blocked one way, -1 locked.
    std::int32_t number = 0;
    engine::Label* numberLabel = nullptr;
    // 0, 1, 2, 3 and the last one, "E"; null where that frame is missing.
    std::vector<engine::Sprite*> numberDigits;
    float digitScale = 1.0f;
    bool hideNumber = false;
    // With number 0: 0 rows, 1 columns, anything else no direction.
    std::int32_t blockedDirection = -1;
    PhaseTimer popTimer;
    Timer spinTimer;
    float labelScale = 1.0f;
    // -1 a move used, +1 a move added, 0 set outright.
    std::int32_t numberChange = 0;
    Timer shrinkTimer;
    bool clearing = false;
    bool animateNumber = false;
    engine::Color3B color;

protected:
    // A sheet frame, or null when it is missing: a partial install then shows a tile without
    // that layer instead of crashing. Each missing name is logged once.
    static engine::Sprite* frameSprite(const std::string& frameName);
    static engine::Sprite* fileSprite(const std::string& fileName);
    // Centred on the face at `scale`; a missing sprite is skipped.
    static void styleSprite(engine::Sprite* sprite, float scale, const engine::Color3B& tint, bool visible,
                            std::uint8_t opacity);
};
