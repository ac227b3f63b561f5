#pragma once

#include "game/visual/SkinSheetHold.h"
#include "game/visual/SkinType.h"
#include "game/visual/TileSkin.h"

// The main tile skin: a coloured face with a shape glyph, outlines, blocked marks and move
// digits, with small animations for count changes and blocking. Its subclasses change the
// colours and, for the seasonal ones, the art.
class SkinTilvan : public TileSkin {
public:
    struct Highlight {
        engine::Color3B color;
        float alpha;
    };
    struct Shadow {
        engine::Color3B color;
        float dotsAlpha;
        float barsAlpha;
    };

    engine::Color3B getTileColor(TileType kind) const override;
    bool init(TileType kind, std::int32_t special, const engine::Size& size, std::int32_t moves,
              std::int32_t blocked, float gap, float scale) override;
    void setOutlineVisible(bool visible) override;
    void applyPrimaryColor() override;
    void applySecondaryColor() override;
    void refreshState() override;
    void startPulse() override;
    void stopPulse() override;
    bool isPulsing() const override;
    void startAppear() override;
    engine::Node* createTearLine(std::int32_t direction) override;
    void update(float dt) override;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) override;

    // Each channel times the factor, limited to 255 and truncated.
    virtual engine::Color3B getScaledTileColor(TileType kind, float factor) const;
    virtual engine::Color3B getBackgroundColor() const;
    virtual engine::Color3B getForegroundColor() const;
    virtual engine::Color3B getSecondForegroundColor() const;
    virtual Highlight getHighlight() const;
    virtual Shadow getShadow() const;
    virtual void createCountDigits();
    virtual void addCountDigits();

    static const char* getCollectBoxTexture(PowerUpType power);

    engine::Sprite* shapeSprite = nullptr;
    engine::Sprite* outlineSprite = nullptr;
    engine::Sprite* dashedOutlineSprite = nullptr;
    engine::Sprite* faceSprite = nullptr;
    // Under the face, in the background colour: it shows at the face's rounded corners.
    engine::Sprite* plateSprite = nullptr;
    // The face's opaque middle as a plain rectangle of its colour, over the face (its child).
    engine::Sprite* faceMiddle = nullptr;
    engine::Sprite* flashSprite = nullptr;
    engine::Sprite* blockedDotsSprite = nullptr;
    engine::Sprite* blockedRowSprite = nullptr;
    engine::Sprite* blockedColumnSprite = nullptr;
    engine::Sprite* shapeBackgroundSprite = nullptr;
    engine::Sprite* breakingSprite = nullptr;
    engine::Sprite* selectionOutlineSprite = nullptr;
    engine::Sprite* crossShadowSprite = nullptr;
    engine::Sprite* blockedFillSprite = nullptr;
    engine::Sprite* coverSprite = nullptr;
    Timer appearTimer;
    engine::Color3B pressedColor;
    Timer pulseTimer;
    // +1 shrinking half, -1 growing half.
    std::int32_t pulseDirection = 1;

protected:
    // Where a kind's layers come from. Null names are layers the kind does not have.
    struct Art {
        const char* shape = nullptr;
        const char* outline = nullptr;
        const char* dashed = nullptr;
        const char* backing = nullptr;
        const char* blockedFill = nullptr;
        bool outlineFromFile = false;
        enum class CrossShadow { none, frameOrFile, fileOnly } crossShadow = CrossShadow::none;
        bool breaking = false;
        bool cover = false;
    };
    virtual Art artFor(TileType kind) const;
    // The catalogue row the colours come from.
    virtual SkinType paletteSkin() const { return SkinType::tilvan1; }
    // The factor getScaledTileColor uses instead of the one passed; 0 keeps the one passed.
    virtual float fixedScaleFactor() const { return 0.0f; }
    // The solid outline's tint and opacity; black at 63 unless a skin darkens it.
    virtual Highlight outlineTint() const;

private:
    void createShapeLayers(const Art& art);
    void createBreakingFace(const Art& art);
    engine::Sprite* createCrossShadow(const Art& art);
    void styleLayers();
    void addLayers();
    void createSelectionOutline();
    void createTimersAndCover(const Art& art);
    void showBlockedState(bool dotsOnly);
    void showGlyph(bool blocked);
    void showDigit();
    void scaleGlyph(float factor);
    void createFaceMiddle();
    void leavePlateUnderFace();

    SkinSheetHold seasonalSheet;
};
