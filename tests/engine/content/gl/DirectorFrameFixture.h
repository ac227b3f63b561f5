// Frames drawn through the director's renderer, the built-in programs and the GL backend
// into a headless drawable of W x H pixels, then read back. The device, the view and the
// director live to the end of the program (the renderer keeps GL objects of this device for
// good); each suite resizes the drawable to its own size. The projection maps design units
// to pixels, origin bottom left.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Mat4.h"
#include "engine/base/PoolManager.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "engine/scene/Node.h"
#include "tests/support/HeadlessDirectorFrame.h"

namespace engine::test {

// Opaque colours as they read back.
inline const Pixel kRed{255, 0, 0, 255};
inline const Pixel kGreen{0, 255, 0, 255};
inline const Pixel kBlue{0, 0, 255, 255};
inline const Pixel kWhite{255, 255, 255, 255};
inline const Pixel kBlack{0, 0, 0, 255};

// The RGBA bytes of solid colours side by side, each `side` pixels square, top row first.
inline std::vector<uint8_t> sideBySideBytes(const std::vector<Pixel>& colours, int side)
{
    const int width = side * static_cast<int>(colours.size());
    std::vector<uint8_t> bytes;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < width; ++x)
            for (int channel : colours[static_cast<std::size_t>(x / side)])
                bytes.push_back(static_cast<uint8_t>(channel));
    return bytes;
}

// Solid colours side by side, each `side` pixels square.
inline Texture2D* solidTexture(const std::vector<Pixel>& colours, int side)
{
    const int width = side * static_cast<int>(colours.size());
    const std::vector<uint8_t> bytes = sideBySideBytes(colours, side);
    auto* texture = new Texture2D();
    texture->initWithData(bytes.data(), bytes.size(), backend::PixelFormat::RGBA8888,
                          backend::PixelFormat::RGBA8888, width, side,
                          Size(static_cast<float>(width), static_cast<float>(side)), false);
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

class DirectorFrameBase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (view != nullptr)
            return;
        view = installHeadlessDirectorView(64, 32);
    }

    void useFrameSize(int width, int height)
    {
        if (view == nullptr)
            GTEST_SKIP() << "no surfaceless EGL context";
        _width = width;
        _height = height;
        const Size& frame = view->getFrameSize();
        if (static_cast<int>(frame.width) != width || static_cast<int>(frame.height) != height)
            view->onDrawableResized(width, height);
        Director* director = Director::getInstance();
        director->setContentScaleFactor(1.0f);
        director->getRenderer()->setScissorTest(false);
        // Also sets the viewport over the whole drawable.
        director->setProjection(Director::Projection::_2D);
    }

    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        SpriteFrameCache::destroyInstance();
    }

    // One frame: cleared to `clear`, `queue` run (it visits nodes or queues commands),
    // captured and rendered.
    Frame drawFrame(const std::function<void(Renderer*)>& queue,
                    const Color4F& clear = Color4F(0, 0, 1, 1)) const
    {
        return drawDirectorFrame(view, clear, queue);
    }

    Frame draw(const std::vector<Node*>& nodes) const
    {
        return drawFrame([&nodes](Renderer* renderer) {
            for (Node* node : nodes)
                node->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        });
    }

    // Rows of the frame counted from the bottom, as design coordinates are.
    int rowFromBottom(int y) const { return _height - 1 - y; }

    static inline GLViewImpl* view = nullptr;
    int _width = 0;
    int _height = 0;
};

template <int W, int H>
class DirectorFrameTest : public DirectorFrameBase {
protected:
    static constexpr int kWidth = W;
    static constexpr int kHeight = H;

    void SetUp() override { useFrameSize(W, H); }
};

}  // namespace engine::test
