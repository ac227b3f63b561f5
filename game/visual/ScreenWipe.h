// Hides a change of the whole board's look behind a picture of how it looked before: the scene
// is rendered once into a texture shown over everything, which then wipes away from left to
// right in 0.75 s and uncovers the live scene. Plain object, made with new and deleted by the
// scene that steps it.
#pragma once

#include "engine/base/Size.h"
#include "game/visual/Timer.h"

namespace engine {
class ClippingNode;
class DrawNode;
class Node;
class RenderTexture;
}  // namespace engine

class ScreenWipe {
public:
    static constexpr int kWipeSound = 7;
    static constexpr float kWipeDuration = 0.75f;
    // The busy test of the board lets moves in once this much of the wipe has run.
    static constexpr float kRevealProgress = 0.7f;

    // Adds the (still hidden) picture to the scene at z.
    ScreenWipe(engine::Node* scene, int z);
    ~ScreenWipe();
    ScreenWipe(const ScreenWipe&) = delete;
    ScreenWipe& operator=(const ScreenWipe&) = delete;

    // Renders the whole scene into the picture, within the current frame.
    void capture();
    // Shows the picture over the scene and starts wiping it away.
    void start();
    void update(float dt);
    bool isDone() const;
    bool isBeforeReveal() const;

    engine::RenderTexture* getPicture() const { return picture; }
    engine::DrawNode* getStencil() const { return stencil; }

private:
    // The part of the screen where the picture still shows: right of `left`.
    void showFrom(float left);

    engine::Node* scene = nullptr;
    engine::Size size;
    engine::DrawNode* stencil = nullptr;
    engine::ClippingNode* clip = nullptr;
    engine::RenderTexture* picture = nullptr;
    Timer wipeTimer;
    bool active = false;
};
