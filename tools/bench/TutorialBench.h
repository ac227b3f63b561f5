// What the tutorial's benchmark programs share: the headless window, the skins' sheets, the
// scene at a step, and one frame as the game draws it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/modes/tutorial/TutorialSceneP.h"
#include "tests/support/HeadlessDirectorFrame.h"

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

// A 750 x 1334 headless window over the resources folder; false (with a message naming the
// program) without an EGL context.
inline bool openHeadlessWindow(const char* program, const std::string& resources)
{
    if (engine::test::installHeadlessDirectorView(750, 1334) == nullptr) {
        std::fprintf(stderr, "%s: no surfaceless EGL context\n", program);
        return false;
    }
    engine::Director::getInstance()->setContentScaleFactor(1.0f);
    engine::FileUtils::setDefaultResourceRootPath(resources);
    return true;
}

// The tutorial at the step, retained in *scene and entered; null (with a message) when it did
// not initialise.
inline TutorialSceneP* enterTutorial(const char* program, int step, engine::Scene** scene)
{
    for (const char* sheet :
         {"tilvan-sheet.plist", "skin12-sheet.plist", "ResourcesX/hallowseve-skin.plist", "ResourcesX/autumn-skin.plist"})
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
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
