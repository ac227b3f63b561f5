/*
 * Collects animation frames from the sprite-frame cache, turns them into an action, and works out
 * the area a trimmed frame covers. Lists from buildSpriteFrames() hold one reference per frame and
 * must go back through releaseSpriteFrames().
 */
#include "game/visual/SpriteFrames.h"

#include <cstdio>

#include "engine/base/RefVector.h"
#include "engine/content/SpriteFrame.h"
#include "engine/core/Animate.h"
#include "engine/core/Animation.h"
#include "engine/core/Repeat.h"
#include "engine/core/RepeatForever.h"
#include "engine/core/Speed.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/platform/Log.h"

std::vector<engine::SpriteFrame*> buildSpriteFrames(const char* pattern, int first, int count)
{
    std::vector<engine::SpriteFrame*> frames;
    if (pattern == nullptr || count <= 0)
        return frames;
    frames.reserve(static_cast<std::size_t>(count));
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    char name[100];
    char firstMissing[100] = "";
    int missing = 0;
    for (int i = 0; i < count; ++i) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // The compiler's format check is off here, so the pattern itself must take exactly one
        // int. Names over 99 characters are cut short.
        std::snprintf(name, sizeof name, pattern, first + i);
#pragma GCC diagnostic pop
        engine::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        if (frame == nullptr) {
            if (missing++ == 0)
                std::snprintf(firstMissing, sizeof firstMissing, "%s", name);
            // Later frames move up: if 2 of 1..3 is missing, the list holds 1 and 3 at indices 0
            // and 1.
            continue;
        }
        frame->retain();
        frames.push_back(frame);
    }
    if (missing > 0)
        engine::printLog("%d of %d animation frames are not loaded (the first is \"%s\"); they are skipped",
            missing, count, firstMissing);
    return frames;
}

void releaseSpriteFrames(std::vector<engine::SpriteFrame*>& frames)
{
    for (engine::SpriteFrame* frame : frames)
        frame->release();
    // The swap also gives back the list's storage, which clear() would keep.
    std::vector<engine::SpriteFrame*>().swap(frames);
}

engine::Action* createFrameAnimation(const std::vector<engine::SpriteFrame*>& frames, float delay, bool forever,
    float speed, std::function<void(int)> onFrame)
{
    engine::RefVector<engine::SpriteFrame> list;
    for (engine::SpriteFrame* frame : frames)
        list.pushBack(frame);
    engine::Animate* animate = engine::Animate::create(engine::Animation::createWithSpriteFrames(list, delay, 1));
    if (onFrame)
        animate->setFrameCallback(std::move(onFrame));
    engine::ActionInterval* played = forever ? static_cast<engine::ActionInterval*>(engine::RepeatForever::create(animate))
                                             : engine::Repeat::create(animate, 1);
    // The speed divides the frame time: a delay of 0.1 at speed 2 shows each frame for 0.05
    // seconds.
    return engine::Speed::create(played, speed);
}

engine::Rect frameCover(const engine::SpriteFrame* frame, const engine::Vec2& anchor, float scale)
{
    const engine::Size whole = frame->getOriginalSize();
    const engine::Size part = frame->getRect().size;
    const engine::Vec2 offset = frame->getOffset();
    // The offset runs between the centres of the whole and the trimmed frame. With a whole width
    // of 100, a part of 60, an offset of 5 and an anchor of 0.5, left is 5 + 20 - 50 = -25, or -50
    // at scale 2.
    const float left = offset.x + (whole.width - part.width) / 2.0f - anchor.x * whole.width;
    const float bottom = offset.y + (whole.height - part.height) / 2.0f - anchor.y * whole.height;
    return engine::Rect(left * scale, bottom * scale, part.width * scale, part.height * scale);
}
