/*
 * Covers the scene with a picture of itself and clips that picture away from the left. The
 * constructor adds a clipping node holding the hidden picture; the caller then runs capture while
 * the old look is still there, start to show the picture, and update per frame until isDone.
 * During the wipe just the stencil rectangle changes.
 */
#include "game/visual/ScreenWipe.h"

#include "engine/base/Color4F.h"
#include "engine/content/ClippingNode.h"
#include "engine/content/DrawNode.h"
#include "engine/content/RenderTexture.h"
#include "engine/core/Director.h"
#include "game/app/IOSUtilities.h"
#include "game/ui/UISound.h"
#include "game/visual/Easing.h"

ScreenWipe::ScreenWipe(engine::Node* sceneIn, int z) : scene(sceneIn)
{
    engine::Director* director = engine::Director::getInstance();
    size = director->getWinSizeInPixels();
    // Without high resolution the view draws at the frame size the application stored at
    // start-up, and so does the picture.
    const engine::Size textureSize = IOSUtilities::isHighResolutionEnabled() ? size : director->getFrameSize();

    clip = engine::ClippingNode::create();
    // Our own reference keeps the node alive for the destructor even if the scene drops its
    // children first.
    clip->retain();
    scene->addChild(clip, z);
    stencil = engine::DrawNode::create(2.0f);
    clip->setStencil(stencil);
    showFrom(0.0f);

    const int textureWidth = static_cast<int>(textureSize.width);
    const int textureHeight = static_cast<int>(textureSize.height);
    picture = engine::RenderTexture::create(textureWidth, textureHeight);
    if (picture != nullptr) {
        picture->setPosition(size.width * 0.5f, size.height * 0.5f);
        // A texture 667 high in a window 1334 high is drawn at scale 2.
        if (textureHeight > 0)
            picture->setScale(size.height / static_cast<float>(textureHeight));
        picture->setVisible(false);
        clip->addChild(picture);
    }
    wipeTimer.setDuration(kWipeDuration);
    UISound::play(kWipeSound);
}

ScreenWipe::~ScreenWipe()
{
    if (clip->getParent() != nullptr)
        clip->getParent()->removeChild(clip, true);
    clip->release();
}

void ScreenWipe::capture()
{
    if (picture == nullptr)
        return;
    // The picture must not draw itself into itself.
    const bool shown = picture->isVisible();
    picture->setVisible(false);
    picture->beginWithClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    scene->visit();
    picture->end();
    picture->setVisible(shown);
}

void ScreenWipe::start()
{
    if (picture != nullptr)
        picture->setVisible(true);
    wipeTimer.reset();
    active = true;
}

void ScreenWipe::update(float dt)
{
    if (!active)
        return;
    wipeTimer.update(dt);
    // At eased progress 0.5 in a window 1000 wide, the picture remains from x = 500 to the right
    // edge.
    showFrom(easeOutQuadUnit(wipeTimer.getProgress()) * size.width);
}

void ScreenWipe::showFrom(float left)
{
    // Shapes add up in a draw node: without clearing, the first full-width rectangle would keep
    // the whole picture visible.
    stencil->clear();
    stencil->drawSolidRect({left, 0.0f}, {size.width, size.height}, engine::Color4F::WHITE);
}

bool ScreenWipe::isDone() const
{
    // A wipe that has not been started is not done.
    return active && wipeTimer.isDone();
}

bool ScreenWipe::isBeforeReveal() const
{
    // Compares the plain progress, not the eased one, so the reveal comes 0.525 s into the wipe.
    return !active || wipeTimer.getProgress() < kRevealProgress;
}
