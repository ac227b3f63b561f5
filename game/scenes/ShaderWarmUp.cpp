#include "game/scenes/ShaderWarmUp.h"

#include <algorithm>
#include <array>
#include <new>

#include "engine/base/Color4F.h"
#include "engine/content/ClippingNode.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Image.h"
#include "engine/content/Label.h"
#include "engine/content/RenderTexture.h"
#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "engine/scene/LayerColor.h"
#include "game/ui/ClipSprite.h"
#include "game/visual/BlurSprite.h"
#include "game/visual/RectangleSprite.h"

namespace {

// Small: the examples are there to be drawn once, not seen.
constexpr float kExampleSide = 16.0f;
constexpr int kExampleTargetSide = 32;
const engine::Color3B kExampleTint(200, 120, 40);
constexpr uint8_t kExampleFaded = 128;

// The formats the game's art comes in: grey with alpha (most of it), colour without alpha
// (covers, plain rectangles) and colour with alpha.
// resource: menuIcon.png
constexpr const char* kExampleGreyArt = "menuIcon.png";
// resource: tutArrowLine.png
constexpr const char* kExampleOpaqueArt = "tutArrowLine.png";
// resource: tilvan-icon.png
constexpr const char* kExampleColourArt = "tilvan-icon.png";
// Grey art whose sides are not powers of two, which the driver samples with code of its own.
// resource: row-col-lock.png
constexpr const char* kExampleOddGreyArt = "row-col-lock.png";
// Art tiled with repeating coordinates, as the cards' backdrop is.
// resource: textures/pattern.png
constexpr const char* kExampleTiledArt = "textures/pattern.png";
// A picture of the screen is colour with alpha whose sides are not powers of two.
constexpr int kExamplePictureWidth = 24;
constexpr int kExamplePictureHeight = 40;
constexpr const char* kExampleFont = "Ubuntu-Bold.ttf";

template <typename NodeType>
NodeType* sized(NodeType* node)
{
    if (node == nullptr)
        return nullptr;
    const engine::Size size = node->getContentSize();
    if (size.width > 0.0f && size.height > 0.0f)
        node->setScale(kExampleSide / std::max(size.width, size.height));
    return node;
}

// Untinted and opaque, tinted, and faded: the sprite program, the texture-only program, each
// blended and (for opaque art) not.
engine::Sprite* spriteOf(const char* file, const engine::Color3B& colour, uint8_t opacity)
{
    engine::Sprite* sprite = sized(engine::Sprite::createWithFile(file));
    if (sprite != nullptr) {
        sprite->setColor(colour);
        sprite->setOpacity(opacity);
    }
    return sprite;
}

// A picture opaque all over, in colour with alpha as the tempo covers are, shown untinted: the
// texture-only program without blending. Made here because the game's own opaque art that is
// small enough to show is plain white, which is drawn as a rectangle without its texture.
engine::Sprite* opaquePicture()
{
    constexpr int kSide = 4;
    std::array<unsigned char, kSide * kSide * 4> pixels{};
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 4 == 3 ? 255 : static_cast<unsigned char>(40 + i * 7);
    auto* image = new (std::nothrow) engine::Image();
    auto* texture = new (std::nothrow) engine::Texture2D();
    engine::Sprite* sprite = nullptr;
    if (image != nullptr && texture != nullptr &&
        image->initWithRawData(pixels.data(), static_cast<int64_t>(pixels.size()), kSide, kSide, 8, true) &&
        texture->initWithImage(image))
        sprite = sized(engine::Sprite::createWithTexture(texture));
    if (image != nullptr)
        image->release();
    if (texture != nullptr)
        texture->release();
    return sprite;
}

engine::Node* rectangleOf(const engine::Color3B& colour, uint8_t opacity)
{
    RectangleSprite* rectangle = RectangleSprite::create(engine::Size(kExampleSide, kExampleSide));
    if (rectangle != nullptr) {
        rectangle->setColor(colour);
        rectangle->setOpacity(opacity);
    }
    return sized(rectangle);
}

engine::Node* layerOf(uint8_t opacity)
{
    engine::LayerColor* layer =
        engine::LayerColor::createWithColor(engine::Color4B(kExampleTint.r, kExampleTint.g, kExampleTint.b, opacity));
    if (layer != nullptr)
        layer->setContentSize(engine::Size(kExampleSide, kExampleSide));
    return layer;
}

engine::DrawNode* shapes()
{
    engine::DrawNode* node = engine::DrawNode::create(2.0f);
    if (node == nullptr)
        return nullptr;
    node->drawSolidRect(engine::Vec2(0.0f, 0.0f), engine::Vec2(kExampleSide, kExampleSide), engine::Color4F(1, 1, 1, 1));
    node->drawLine(engine::Vec2(0.0f, 0.0f), engine::Vec2(kExampleSide, kExampleSide), engine::Color4F(0, 0, 0, 0.5f));
    const engine::Vec2 corners[4] = {{0.0f, 0.0f}, {kExampleSide, 0.0f}, {kExampleSide, kExampleSide}, {0.0f, kExampleSide}};
    node->drawPolygon(corners, 4, engine::Color4F(1, 1, 1, 0.5f), 1.0f, engine::Color4F(0, 0, 0, 1));
    return node;
}

engine::Node* tiledOf(const engine::Color3B& colour, uint8_t opacity)
{
    RectangleSprite* tiled =
        RectangleSprite::createWithFile(kExampleTiledArt, engine::Size(kExampleSide, kExampleSide), 1.0f);
    if (tiled != nullptr) {
        tiled->setColor(colour);
        tiled->setOpacity(opacity);
    }
    return tiled;
}

// A stencil of shapes, kept inside or cut out, over what is clipped.
engine::Node* clipped(bool inverted, engine::Node* content)
{
    engine::ClippingNode* clip = engine::ClippingNode::create(shapes());
    if (clip == nullptr || content == nullptr)
        return clip;
    clip->setInverted(inverted);
    clip->addChild(content);
    return clip;
}

// A picture drawn into a texture and shown, as the screen wipe shows the board.
engine::Node* pictureOf(const engine::Color3B& colour, uint8_t opacity)
{
    engine::RenderTexture* picture = engine::RenderTexture::create(kExamplePictureWidth, kExamplePictureHeight);
    if (picture != nullptr && picture->getSprite() != nullptr) {
        picture->getSprite()->setColor(colour);
        picture->getSprite()->setOpacity(opacity);
    }
    return picture;
}

engine::Node* labelOf(const engine::Color3B& colour)
{
    engine::Label* label = engine::Label::createWithTTF("Tilvan 0123", kExampleFont, kExampleSide / 2.0f);
    if (label != nullptr)
        label->setColor(colour);
    return label;
}

} // namespace

ShaderWarmUp* ShaderWarmUp::create()
{
    auto* node = new (std::nothrow) ShaderWarmUp();
    if (node == nullptr)
        return nullptr;
    return engine::autoreleaseIfInitialised(node, node->init());
}

ShaderWarmUp::ShaderWarmUp() = default;

ShaderWarmUp::~ShaderWarmUp()
{
    if (target != nullptr)
        target->release();
}

bool ShaderWarmUp::init()
{
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    setPosition(window.width / 2.0f, window.height / 2.0f);
    target = engine::RenderTexture::create(kExampleTargetSide, kExampleTargetSide);
    if (target != nullptr)
        target->retain();
    addExamples();
    return true;
}

void ShaderWarmUp::addExamples()
{
    const engine::Color3B white = engine::Color3B::WHITE;
    for (const char* file : {kExampleGreyArt, kExampleOpaqueArt, kExampleColourArt}) {
        examples.push_back([file, white] { return spriteOf(file, white, 255); });
        examples.push_back([file] { return spriteOf(file, kExampleTint, 255); });
        examples.push_back([file, white] { return spriteOf(file, white, kExampleFaded); });
    }
    examples.push_back([] { return opaquePicture(); });
    examples.push_back([white] { return rectangleOf(white, 255); });
    examples.push_back([] { return rectangleOf(kExampleTint, 255); });
    examples.push_back([] { return rectangleOf(kExampleTint, kExampleFaded); });
    examples.push_back([] { return layerOf(255); });
    examples.push_back([] { return layerOf(kExampleFaded); });
    examples.push_back([] { return shapes(); });
    examples.push_back([white] { return tiledOf(white, 255); });
    examples.push_back([] { return tiledOf(engine::Color3B::BLACK, kExampleFaded); });
    for (bool inverted : {false, true})
        examples.push_back([inverted] { return clipped(inverted, spriteOf(kExampleGreyArt, kExampleTint, 255)); });
    // Inside a clip every kind of draw is built again with the stencil test on.
    examples.push_back([white] { return clipped(false, rectangleOf(white, 255)); });
    examples.push_back([] { return clipped(false, rectangleOf(kExampleTint, 255)); });
    examples.push_back([] { return clipped(false, rectangleOf(kExampleTint, kExampleFaded)); });
    examples.push_back([] { return clipped(false, spriteOf(kExampleOddGreyArt, kExampleTint, 255)); });
    examples.push_back([] { return clipped(false, spriteOf(kExampleColourArt, kExampleTint, kExampleFaded)); });
    examples.push_back([white] { return pictureOf(white, 255); });
    examples.push_back([] { return pictureOf(kExampleTint, kExampleFaded); });
    examples.push_back([white] { return labelOf(white); });
    examples.push_back([] { return labelOf(kExampleTint); });
    // resource: shaders/clip.fsh
    examples.push_back([] { return sized(ClipSprite::create(kExampleGreyArt)); });
    // resource: shaders/example_Blur.fsh
    examples.push_back([] { return sized(BlurSprite::create(kExampleGreyArt)); });
}

void ShaderWarmUp::onEnter()
{
    engine::Node::onEnter();
    scheduleUpdate();
}

void ShaderWarmUp::update(float)
{
    if (shown != nullptr) {
        removeChild(shown, true);
        shown = nullptr;
    }
    if (next >= examples.size()) {
        unscheduleUpdate();
        removeFromParent();
        return;
    }
    shown = examples[next++]();
    if (shown == nullptr)
        return;
    addChild(shown);
    drawIntoTexture(*shown);
}

// Passes into textures (the screen wipe's picture of the board) draw with state of their own.
void ShaderWarmUp::drawIntoTexture(engine::Node& example)
{
    if (target == nullptr)
        return;
    target->beginWithClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    example.visit();
    target->end();
}
