#pragma once

#include <functional>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {
class RenderTexture;
}

// Draws, one kind a frame, a small example of every kind of draw the game makes (each program
// in each blending, texture format, sampling and stencil state the scenes use), in the window
// and into a texture, so that the GL driver builds its code for them before the first
// playable screen rather than in the frame that first needs it. A software driver spends tens
// of milliseconds on each on a first start after an install or a driver update.
//
// The examples are drawn under whatever the parent draws over them: the splash keeps it below
// its own opaque background, so not a pixel of the splash changes. It removes itself once
// every kind has been drawn.
class ShaderWarmUp : public engine::Node {
public:
    // Autoreleased; placed at the window's centre, where nothing culls its examples.
    static ShaderWarmUp* create();
    ~ShaderWarmUp() override;

    void update(float dt) override;
    void onEnter() override;

    bool isDone() const { return next >= examples.size() && shown == nullptr; }
    // How many kinds it draws, for the developer's eye and the tests.
    std::size_t kinds() const { return examples.size(); }

protected:
    ShaderWarmUp();
    bool init() override;

private:
    using Example = std::function<engine::Node*()>;
    void addExamples();
    void drawIntoTexture(engine::Node& example);

    std::vector<Example> examples;
    std::size_t next = 0;
    engine::Node* shown = nullptr;
    engine::RenderTexture* target = nullptr;  // retained
};
