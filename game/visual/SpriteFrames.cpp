#include "game/visual/SpriteFrames.h"

#include <cstdio>

#include "engine/content/SpriteFrame.h"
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
        std::snprintf(name, sizeof name, pattern, first + i);
#pragma GCC diagnostic pop
        engine::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        if (frame == nullptr) {
            if (missing++ == 0)
                std::snprintf(firstMissing, sizeof firstMissing, "%s", name);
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
    std::vector<engine::SpriteFrame*>().swap(frames);
}
