/*
 * Draws a tile whose remaining moves show as one to three overlapping figures. init creates the
 * face, the blocked marks and the figure copies once; refreshState then works out from the move
 * count, blocked direction and special type which of them are visible and how they are tinted, and
 * placeCopies spreads the stack. Derived skins swap the palette through paletteSkin and share the
 * rest. Sprites whose frame is missing stay null, so uses of them are guarded.
 */
#include "game/visual/Skin12.h"

#include <algorithm>

#include "engine/content/Sprite.h"
#include "game/visual/ColorMath.h"
#include "game/visual/SkinPalette.h"

using engine::Color3B;
using engine::Sprite;
using engine::Vec2;

namespace {

constexpr Color3B kWhite(255, 255, 255);
constexpr Color3B kBlack(0, 0, 0);

std::uint8_t channel(float value)
{
    // Capping before the cast lets factors above 1 brighten without wrapping: 250 x 1.1 gives 255,
    // not 19. There is no lower cap, so factors must not be negative.
    return static_cast<std::uint8_t>(std::min(value, 255.0f));
}

Color3B scaled(const Color3B& c, float r, float g, float b)
{
    return Color3B(channel(c.r * r), channel(c.g * g), channel(c.b * b));
}

Color3B scaled(const Color3B& c, float f)
{
    return scaled(c, f, f, f);
}

// Frame names for one figure: two layers of a copy, and the glyph that replaces the stack when no
// moves are left.
struct Figure {
    const char* outline;
    const char* fill;
    const char* blocked;
};

// Several kinds share a figure, and the letters do not follow the order of the kinds: circle takes
// d and hexagon c. Null means the kind has no figure, and its stack stays empty.
const Figure* figureOf(TileType kind)
{
    static const Figure a{"a-outline.png", "a-fill.png", "a-blocked.png"};
    static const Figure b{"b-outline.png", "b-fill.png", "b-blocked.png"};
    static const Figure c{"c-outline.png", "c-fill.png", "c-blocked.png"};
    static const Figure d{"d-outline.png", "d-fill.png", "d-blocked.png"};
    static const Figure e{"e-outline.png", "e-fill.png", "e-blocked.png"};
    static const Figure f{"f-outline.png", "f-fill.png", "f-blocked.png"};
    static const Figure g{"g-outline.png", "g-fill.png", "g-blocked.png"};
    switch (kind) {
    case TileType::square: return &a;
    case TileType::triangle: return &b;
    case TileType::circle: return &d;
    case TileType::hexagon: return &c;
    case TileType::star:
    case TileType::silent: return &g;
    case TileType::cross: return &e;
    case TileType::mystery:
    case TileType::mysteryAlt:
    case TileType::silentAlt: return &f;
    default: return nullptr;
    }
}

} // namespace

Skin12::TileShape* Skin12::TileShape::create(const std::string& outlineFrame, const std::string& fillFrame,
                                             const Color3B& color)
{
    auto* shape = new TileShape();
    shape->init();
    shape->autorelease();
    shape->fill = frameSprite(fillFrame);
    shape->outline = frameSprite(outlineFrame);
    // The fill is added before the outline so that the outline draws over it. The white set here
    // is a starting value that refreshState replaces.
    if (shape->fill != nullptr) {
        shape->fill->setColor(scaled(color, 0.9f));
        shape->addChild(shape->fill);
    }
    if (shape->outline != nullptr) {
        shape->outline->setColor(kWhite);
        shape->addChild(shape->outline);
    }
    return shape;
}

Skin12::~Skin12() = default;

Color3B Skin12::getTileColor(TileType kind) const
{
    return getSkinTileColor(paletteSkin(), kind);
}

const char* Skin12::getCollectBoxTexture(PowerUpType power)
{
    return TileSkin::getCollectBoxTexture(power);
}

bool Skin12::init(TileType kind, std::int32_t special, const engine::Size& size, std::int32_t moves,
                  std::int32_t blocked, float gap, float scale)
{
    if (!TileSkin::init(kind, special, size, moves, blocked, gap, scale))
        return false;
    // Set before the parts are made, because the face and the figures derive their tints from it.
    color = getTileColor(kind);
    addExtra(kind);
    faceSprite = frameSprite("S-Generic-Background.png");
    styleSprite(faceSprite, scale, color, true, 255);
    if (faceSprite != nullptr)
        addChild(faceSprite, 0);
    if (kind == TileType::cross) {
        shadows = {fileSprite("skin12/e-shadow1-1.png"), fileSprite("skin12/e-shadow2.png"),
                   fileSprite("skin12/e-shadow3.png")};
        for (Sprite* shadow : shadows) {
            styleSprite(shadow, scale, kBlack, false, 63);
            if (shadow != nullptr)
                addChild(shadow, 0);
        }
    }
    addMarks();
    addFigures(kind);
    // Comes last: the parts are all created visible, and this hides those that do not fit the
    // current state.
    refreshState();
    return true;
}

void Skin12::addExtra(TileType kind)
{
    const char* name = nullptr;
    if (kind == TileType::mystery || kind == TileType::mysteryAlt)
        name = "breakable-top.png";
    else if (kind == TileType::silent)
        name = "bomb-horizontal.png";
    if (name == nullptr)
        return;
    Sprite* extra = frameSprite(name);
    styleSprite(extra, baseScale, kWhite, true, 255);
    // Depth 1 puts the extra picture above the face and marks at 0 and below the figure copies at
    // 10.
    if (extra != nullptr)
        addChild(extra, 1);
}

void Skin12::addMarks()
{
    // The column mark uses the "horizontal" frame and the row mark the "vertical" one;
    // refreshState chooses by member, so keep this pairing.
    blockedColumnSprite = frameSprite("blocked-horizontal-3.png");
    blockedRowSprite = frameSprite("blocked-vertical-3.png");
    blockedDotsSprite = frameSprite("background-blocked-dots.png");
    styleSprite(blockedColumnSprite, baseScale, kBlack, false, 191);
    styleSprite(blockedRowSprite, baseScale, kBlack, false, 191);
    styleSprite(blockedDotsSprite, baseScale, kBlack, false, 255);
    for (Sprite* mark : {blockedColumnSprite, blockedRowSprite, blockedDotsSprite})
        if (mark != nullptr)
            addChild(mark, 0);
}

void Skin12::addFigures(TileType kind)
{
    const Figure* figure = figureOf(kind);
    if (figure == nullptr)
        return;
    for (int i = 0; i < 3; ++i) {
        // Later copies are darker and lose more green and blue than red: the factors run (1, 0.95,
        // 0.9), (0.9, 0.85, 0.8), (0.8, 0.75, 0.7). TileShape takes another 0.9 off the fill, so
        // the third copy's red ends at 0.72.
        const float f = 1.0f - 0.1f * static_cast<float>(i);
        TileShape* copy = TileShape::create(figure->outline, figure->fill, scaled(color, f, f - 0.05f, f - 0.1f));
        copy->setScale(baseScale);
        copy->setPosition(Vec2(0.0f, 0.0f));
        copy->setAnchorPoint(Vec2(0.5f, 0.5f));
        // All copies share one depth, so the order of adding decides and the last one lies on top.
        addChild(copy, 10);
        shapes.push_back(copy);
    }
    blockedGlyph = frameSprite(figure->blocked);
    const bool bomb = kind == TileType::silent;
    styleSprite(blockedGlyph, baseScale, bomb ? kWhite : scaled(color, 0.75f), false, bomb ? 31 : 255);
    if (blockedGlyph != nullptr)
        addChild(blockedGlyph);
}

// Draws no outline: the face is brightened by a tenth instead, so a channel of 200 becomes 220.
void Skin12::setOutlineVisible(bool visible)
{
    if (faceSprite != nullptr)
        faceSprite->setColor(visible ? scaled(color, 1.1f) : color);
}

void Skin12::refreshState()
{
    // Kinds without a figure stop here, which lets the code below and placeCopies index the three
    // copies without further tests.
    if (shapes.size() < 3)
        return;
    const bool bomb = tileType == TileType::silent;
    for (int i = 0; i < 3; ++i) {
        shapes[i]->setVisible(number > i);
        // A copy with another visible one above it gets a tinted outline, the topmost a white one.
        // With three moves, copies 0 and 1 use 0.75 (0.5 for silent tiles) and copy 2 uses 1.
        const float t = number > i + 1 ? (bomb ? 0.5f : 0.75f) : 1.0f;
        if (shapes[i]->outline != nullptr)
            shapes[i]->outline->setColor(lerpColor(color, kWhite, t));
    }
    for (Sprite* mark : {blockedDotsSprite, blockedRowSprite, blockedColumnSprite})
        if (mark != nullptr)
            mark->setVisible(false);
    if (blockedGlyph != nullptr)
        blockedGlyph->setVisible(number < 1);
    // A blocked tile shows at most one mark: dots for a negative count or direction -1, otherwise
    // the row mark for 0 and the column mark for 1.
    if (number < 1) {
        Sprite* mark = nullptr;
        if (number != 0 || blockedDirection == -1)
            mark = blockedDotsSprite;
        else if (blockedDirection == 0)
            mark = blockedRowSprite;
        else if (blockedDirection == 1)
            mark = blockedColumnSprite;
        if (mark != nullptr)
            mark->setVisible(true);
    }
    // Must follow the outline loop above, because it darkens the outline of a single copy, which
    // the loop would turn white again.
    placeCopies();
    // This special type shows its first figure even with no moves left, and never the dots.
    if (specialType == 1) {
        shapes[0]->setVisible(true);
        if (blockedDotsSprite != nullptr)
            blockedDotsSprite->setVisible(false);
    }
    // Overrides the tints set so far: a dark outline, and the fill in the full colour instead of
    // 0.9 of it.
    if (tileType == TileType::silentAlt)
        for (TileShape* copy : shapes) {
            if (copy->outline != nullptr)
                copy->outline->setColor(Color3B(45, 41, 42));
            if (copy->fill != nullptr)
                copy->fill->setColor(color);
        }
    if (tileType == TileType::cross) {
        for (Sprite* shadow : shadows)
            if (shadow != nullptr)
                shadow->setVisible(false);
        // Counts up to 1 take shadow 0, 2 takes 1, 3 takes 2; above 3 no shadow is shown.
        const int index = number <= 1 ? 0 : number <= 3 ? number - 1 : -1;
        if (index >= 0 && shadows[index] != nullptr)
            shadows[index]->setVisible(true);
    }
}

void Skin12::placeCopies()
{
    const TileShape* first = shapes[0];
    const float outlineHeight = first->outline != nullptr ? first->outline->getContentSize().height : 0.0f;
    // Diagonal step between neighbouring copies. An outline 64 high at scale 0.5 gives 64 x 0.5625
    // x 0.5 / 2 = 9: three copies stand at (-9, 9), (0, 0) and (9, -9), two at (-4.5, 4.5) and
    // (4.5, -4.5), so the spacing stays the same.
    const float u = outlineHeight * 0.5625f * first->getScale() / 2.0f;
    if (number == 3) {
        shapes[0]->setPosition(Vec2(-u, u));
        shapes[1]->setPosition(Vec2(u, -u));
        shapes[2]->setPosition(Vec2(0.0f, 0.0f));
    } else if (number == 2) {
        shapes[0]->setPosition(Vec2(-u / 2, u / 2));
        shapes[1]->setPosition(Vec2(u / 2, -u / 2));
    } else if (number == 1) {
        shapes[0]->setPosition(Vec2(0.0f, 0.0f));
        if (tileType != TileType::silentAlt && shapes[0]->outline != nullptr)
            shapes[0]->outline->setColor(scaled(color, 0.3f));
    }
}
