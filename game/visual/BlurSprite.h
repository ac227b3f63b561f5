#pragma once

#include "engine/content/Sprite.h"

// A sprite drawn through the blur stage "shaders/example_Blur.fsh", whose strength can change
// every frame (the power-up reel's motion blur). Only a sprite made from an image file gets
// the blur; one made from a sheet frame is a plain sprite.
class BlurSprite : public engine::Sprite {
public:
    // The image file of that name, else the frame of a loaded sheet; neither there, it is a
    // missing picture (drawn as nothing).
    static BlurSprite* create(const char* name);

    ~BlurSprite() override;

    bool initWithTextureRect(engine::Texture2D* texture, const engine::Rect& rect) override;
    // Reach of the blur in texels; 0 draws the picture as it is.
    void setBlurRadius(float radius);
    // Texels averaged (7 until set).
    void setSampleNum(float samples);

    float blurRadius = 0.0f;
    float sampleNum = 0.0f;

protected:
    BlurSprite() = default;
};
