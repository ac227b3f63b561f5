#include "game/ui/ClipSprite.h"

#include <new>

#include "game/visual/FragmentStage.h"

ClipSprite* ClipSprite::create(const std::string& file)
{
    auto* sprite = new (std::nothrow) ClipSprite();
    if (sprite == nullptr)
        return nullptr;
    return engine::autoreleaseIfInitialised(sprite, sprite->initWithFile(file));
}

ClipSprite::~ClipSprite() = default;

bool ClipSprite::initWithTextureRect(engine::Texture2D* texture, const engine::Rect& rect)
{
    clipPct = 1.0f;
    if (!engine::Sprite::initWithTextureRect(texture, rect))
        return false;
    if (!useFragmentStageFromFile(*this, "shaders/clip.fsh"))
        return true;
    setSpriteUniform(*this, "clipPct", clipPct);
    setSpriteUniform(*this, "texCoordRange", texCoordRange);
    setSpriteProjectionUniform(*this);
    return true;
}

// The fills are set every frame, mostly to what they hold: looking the uniform up by its name
// each time showed in a profile at rest.
void ClipSprite::setClipPct(float pct)
{
    if (pct == clipPct)
        return;
    clipPct = pct;
    setSpriteUniform(*this, "clipPct", pct);
}

void ClipSprite::setTexCoordRange(float range)
{
    if (range == texCoordRange)
        return;
    texCoordRange = range;
    setSpriteUniform(*this, "texCoordRange", range);
}
