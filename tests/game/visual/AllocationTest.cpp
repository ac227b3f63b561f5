// Timers and tweens are stepped by many nodes every frame: stepping and reading them must not
// touch the heap. This program's allocation functions count while a test watches.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/content/DrawNode.h"
#include "game/ui/LineTracer.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/PathTraceEffect.h"
#include "game/visual/PhaseTimer.h"
#include "game/visual/Timer.h"
#include "game/visual/Tweens.h"
#include "tests/engine/content/gl/DirectorFrameFixture.h"

namespace {

// Switched on only around the code under test, so that setup and the test framework's own
// allocations are not counted.
std::atomic<bool> watching{false};
// Atomic because operator new may run on any thread. Relaxed order is enough, as only the total
// matters.
std::atomic<int> allocations{0};

// Common path of all the operator new forms below. An alignment of 0 asks for the default one, and
// failure comes back as null, which the nothrow forms pass on as it is.
void* allocate(std::size_t size, std::size_t alignment)
{
    if (watching.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, while operator new has to give a
    // real pointer even for size 0.
    if (size == 0)
        size = 1;
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 40
    // bytes at alignment 32 become (40 + 31) / 32 * 32 = 64.
    void* p = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                                                     : std::malloc(size);
    return p;
}

void* allocateOrThrow(std::size_t size, std::size_t alignment)
{
    void* p = allocate(size, alignment);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

}  // namespace

// These replace the global forms for the whole program, so they stand outside the unnamed
// namespace. They are replaced as a set because the deletes below give every pointer to free(),
// which accepts only memory from malloc and its relatives.
void* operator new(std::size_t size) { return allocateOrThrow(size, 0); }
void* operator new[](std::size_t size) { return allocateOrThrow(size, 0); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
// Chosen by the language for types aligned more strictly than the default; without these forms
// such allocations would go uncounted.
void* operator new(std::size_t size, std::align_val_t a) { return allocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(a));
}
// free() takes memory from malloc and aligned_alloc alike and ignores null, so size and alignment
// can be dropped in all the forms.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(AllocationTest, SteppingAndReadingTimersAndTweensAllocatesNothing)
{
    int calls = 0;
    Timer timer(0.5f, [&calls] { ++calls; });
    timer.reset();
    PhaseTimer pop;
    pop.setPopIn(0.4f, 0.25f);
    pop.reset();
    PhaseTimer slide;
    slide.setFourPhases(0.3f, 0.125f, 0.125f, 0.125f, 0.0f, 1.05f, 0.975f, 1.0125f, 1.0f);
    slide.reset();
    FloatTween scale = tweeny::from(1.0f)
                           .to(1.25f).during(600).via(tweeny::easing::quadraticOut)
                           .to(1.0f).during(400).via(tweeny::easing::quarticIn);
    IntTween fade = tweeny::from(0).to(255).during(1000).via(tweeny::easing::quadraticOut);
    PointTween path = tweeny::from(0.0f, 0.0f).to(10.0f, 20.0f).during(250);

    // Collects every value read, so that the reads have a use and cannot be optimised away; the
    // last check uses it.
    float sink = 0.0f;
    // Cleared before watching starts, since the count is shared by all tests of the program.
    allocations = 0;
    watching = true;
    for (int frame = 0; frame < 120; ++frame) {
        const float dt = 1.0f / 60.0f;
        timer.update(dt);
        // A second step in the same frame, so the timer moves twice as fast as the phase timers.
        sink += timer.updateAndCheck(dt) ? 1.0f : 0.0f;
        pop.update(dt);
        slide.update(dt);
        sink += pop.getValue() + pop.getValueInOut() + slide.getValueFourPhases() + timer.getProgress();
        sink += seekTween(scale, timer.getProgress());
        // The float divisor matters: the fraction runs from 0 to exactly 1 in the last frame,
        // where integer division would stay at 0 until then.
        sink += static_cast<float>(seekTween(fade, frame / 119.0f));
        // Takes a time instead of a fraction: the tween lasts 250 and the frames reach 119, a
        // little under half way. Index 1 is the y value.
        sink += seekTweenTime(path, frame)[1];
    }
    timer.finish();
    pop.finish();
    // Ends before the checks, which may allocate themselves.
    watching = false;
    EXPECT_EQ(allocations.load(), 0);
    // The timer is fed 240 steps, 4 s in all, for a length of 0.5 s. Two calls, finish() included,
    // show that it does not start over by itself.
    EXPECT_EQ(calls, 2);
    EXPECT_GT(sink, 0.0f);
}

// Rings, tracers and path traces redraw every stroke every frame: after the first loop has
// sized the draw node, a frame allocates nothing, whatever shape each stroke is in.
// On the frame fixture, although nothing is drawn: the renderer's programs must be made for
// the device the frame tests of this program draw with.
class DrawingAllocationTest : public engine::test::DirectorFrameTest<64, 32> {};

TEST_F(DrawingAllocationTest, RingsAndTracersRedrawWithoutAllocating)
{
    auto* ring = new AttentionLineEffect(8, 0, engine::Vec2(100, 100), 40, 100, 3, 0.5f,
                                         engine::Color4F(1, 1, 0, 1), 0.0f);
    // In this form the loop limit follows the two sizes instead of the stroke count.
    auto* box = new AttentionLineEffect(4, engine::Size(100, 50), engine::Size(200, 100), 0,
                                        engine::Vec2(100, 100), 3, 0.5f, engine::Color4F(1, 0, 0, 1));
    engine::DrawNode* own = engine::DrawNode::create(2);
    LineTracer point(own, engine::Vec2(5, 5), engine::Vec2(5, 5), 2, engine::Color4F(1, 1, 1, 1), 0.5f, 0.1f);
    PathTraceEffect route(own, {{0, 0}, {40, 0}, {40, 40}, {0, 40}}, 3, engine::Color4F(0, 1, 0, 1), 0.6f, 0.1f,
                          0.0f);
    const auto frame = [&](float dt) {
        ring->update(dt);
        box->update(dt);
        // The tracer and the route both add to this node. Without clearing, shapes would pile up
        // and its storage would have to grow.
        own->clear();
        point.update(dt);
        route.update(dt);
    };
    // One second of warm-up, two loops of the rings, in which the storage reaches its full size.
    for (int i = 0; i < 60; ++i)
        frame(1.0f / 60.0f);

    allocations = 0;
    watching = true;
    for (int i = 0; i < 120; ++i)
        frame(1.0f / 60.0f);
    watching = false;
    EXPECT_EQ(allocations.load(), 0);
    // The warm-up holds at most two loops, so a higher count proves that a restart fell within the
    // watched frames.
    EXPECT_GT(ring->getLoopCount(), 2);
    EXPECT_GT(route.loopCount, 2);
    // Made with new and never autoreleased, so the test gives up its reference itself.
    ring->release();
    box->release();
}

}  // namespace
