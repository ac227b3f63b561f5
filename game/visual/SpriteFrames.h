#pragma once

#include <functional>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"

namespace engine {
class Action;
class SpriteFrame;
}

// Frames of an animation named by a printf pattern with one integer field, numbered from first:
// each is looked up in the sprite-frame cache and retained. A name the cache lacks is skipped
// with a log line, so the list may be shorter than count (empty when the sheet is not loaded).
std::vector<engine::SpriteFrame*> buildSpriteFrames(const char* pattern, int first, int count);

// Releases every frame of the list and empties it.
void releaseSpriteFrames(std::vector<engine::SpriteFrame*>& frames);

// The frames shown delay seconds apart, played once or forever inside a speed (autoreleased).
// The frame callback gets each shown frame's index within the list.
engine::Action* createFrameAnimation(const std::vector<engine::SpriteFrame*>& frames, float delay, bool forever,
    float speed, std::function<void(int)> onFrame);

// Where the frame's pixels fall in a sprite showing it at the scale, measured from the sprite's
// anchor point (a fraction of the frame's untrimmed size): sheets trim the clear edges away, so
// this is what the frame covers.
engine::Rect frameCover(const engine::SpriteFrame* frame, const engine::Vec2& anchor, float scale);
