// Runs scenes through the director's frames on the headless GL device and reads the drawn
// frame back. The device lives for the whole test program: the director's renderer keeps
// what it made on it.
#pragma once

#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "tests/engine/platform/TestGLView.h"
#include "tests/engine/renderer/gl/GLTestFixture.h"

namespace engine::test {

class SceneFrameFixture : public GLTestFixture {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 96;

    static void SetUpTestSuite()
    {
        setenv("LP_NUM_THREADS", "0", 0);
        backend::DeviceGL::install();
    }
    static void TearDownTestSuite() {}

    void SetUp() override
    {
        GLTestFixture::SetUp();
        director = Director::getInstance();
        device->resizeDrawable(kWidth, kHeight);
        view = TestGLView::create(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::STRETCH);
        director->setGLView(view);
    }

    void TearDown() override
    {
        director->restartDirector();
        director->setGLView(nullptr);
        for (EventDispatcher* each : {director->getEventDispatcher(), director->getSecondEventDispatcher()}) {
            each->setEnabled(false);
        }
        GLTestFixture::TearDown();
    }

    void frame(float dt = 1.0f / 60.0f) { director->mainLoopWithDelta(dt); }

    // The scene runs from the next frame on; that frame is drawn and read back.
    Image show(Scene* scene)
    {
        director->runWithScene(scene);
        frame();
        return readDrawable();
    }

    Director* director = nullptr;
    TestGLView* view = nullptr;
};

} // namespace engine::test
