// What the tutorial's benchmark programs share: the headless window, the skins' sheets, the
// scene at a step, and one frame as the game draws it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/modes/tutorial/TutorialSceneP.h"
#include "tools/bench/HeadlessBench.h"

namespace bench {

inline double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The scheduler's step, the visit that queues the frame's drawing and its render.
inline void drawTutorialFrame(engine::Scene* scene, float dt)
{
    using namespace engine;
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->beginFrame();
    Director::getInstance()->getScheduler()->update(dt);
    scene->visit(renderer, Mat4::IDENTITY, 0);
    renderer->render();
    renderer->endFrame();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// The tutorial at the step, retained in *scene and entered; null (with a message) when it did
// not initialise.
inline TutorialSceneP* enterTutorial(const char* program, int step, engine::Scene** scene)
{
    loadSkinSheets();
    *scene = TutorialSceneP::createScene(step, false);
    (*scene)->retain();
    TutorialSceneP* tutorial = nullptr;
    for (engine::Node* child : (*scene)->getChildren())
        if (auto* layer = dynamic_cast<TutorialSceneP*>(child))
            tutorial = layer;
    if (tutorial == nullptr) {
        std::fprintf(stderr, "%s: the tutorial did not initialise\n", program);
        return nullptr;
    }
    (*scene)->onEnter();
    return tutorial;
}

} // namespace bench
