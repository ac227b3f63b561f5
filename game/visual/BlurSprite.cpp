/*
 * Loads a picture from a file or a sheet frame and attaches the blur stage while its texture is
 * being set. The setters keep the value in a field and pass it to the stage as a uniform, so a
 * change needs no new sprite.
 */
#include "game/visual/BlurSprite.h"

#include <new>
#include <string>

#include "engine/content/SpriteFrameCache.h"
#include "engine/content/Texture2D.h"
#include "engine/platform/FileUtils.h"
#include "game/visual/FragmentStage.h"

// Asks for what is there: trying a file that is not there would report it missing.
BlurSprite* BlurSprite::create(const char* name)
{
    auto* sprite = new (std::nothrow) BlurSprite();
    if (sprite == nullptr)
        return nullptr;
    // Building a std::string from a null pointer is undefined, so a null name becomes an empty
    // one.
    const std::string picture = name != nullptr ? name : "";
    // A file wins over a frame of the same name. With neither, this is false and the file route is
    // taken.
    const bool isFrame = !engine::FileUtils::getInstance()->isFileExist(picture) &&
                         engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(picture) != nullptr;
    return engine::autoreleaseIfInitialised(
        sprite, isFrame ? sprite->initWithSpriteFrameName(picture) : sprite->initWithFile(picture));
}

BlurSprite::~BlurSprite() = default;

bool BlurSprite::initWithTextureRect(engine::Texture2D* texture, const engine::Rect& rect)
{
    blurRadius = 0.0f;
    if (!engine::Sprite::initWithTextureRect(texture, rect))
        return false;
    // Without the stage the sprite still counts as initialised and draws unblurred.
    if (!useFragmentStageFromFile(*this, "shaders/example_Blur.fsh"))
        return true;
    // The size of the whole texture in pixels, not of the rectangle shown.
    const engine::Size& pixels = texture->getContentSizeInPixels();
    const float resolution[2] = {pixels.width, pixels.height};
    setSpriteUniform(*this, "resolution", resolution, sizeof resolution);
    setSpriteUniform(*this, "blurRadius", blurRadius);
    setSpriteUniform(*this, "sampleNum", 7.0f);
    setSpriteProjectionUniform(*this);
    return true;
}

void BlurSprite::setBlurRadius(float radius)
{
    blurRadius = radius;
    setSpriteUniform(*this, "blurRadius", radius);
}

void BlurSprite::setSampleNum(float samples)
{
    sampleNum = samples;
    setSpriteUniform(*this, "sampleNum", samples);
}
