#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include <tweeny/tweeny.h>

// The tweens the game animates with: tweeny's own, built with tweeny::from(start)
// .to(end).during(milliseconds).via(tweeny::easing::quadraticOut) per segment. Owners seek
// them by a Timer's progress, so the segment lengths only weigh the segments.
using FloatTween = tweeny::tween<float>;
using IntTween = tweeny::tween<int>;
// A point (x, y).
using PointTween = tweeny::tween<float, float>;
// Two points (x1, y1, x2, y2): a segment whose ends move.
using SegmentTween = tweeny::tween<float, float, float, float>;

// The value a tween reads after a seek (a number, or an array of the group's numbers).
template <class Tween>
using TweenValue = std::decay_t<decltype(std::declval<const Tween&>().peek())>;

// Seeks by progress: NaN seeks 0 and anything outside 0..1 is clamped. A tween without
// length (no segment, or only segments of 0 ms) is not sought, since tweeny divides by its
// length and reads past its one point; it reads a zero value.
template <class Tween>
TweenValue<Tween> seekTween(Tween& tween, float progress)
{
    if (tween.duration() == 0)
        return TweenValue<Tween>{};
    if (std::isnan(progress) || progress < 0.0f)
        progress = 0.0f;
    else if (progress > 1.0f)
        progress = 1.0f;
    return tween.seek(progress, true);
}

// Seeks to a whole number of milliseconds from the start, clamped to the tween's length.
template <class Tween>
TweenValue<Tween> seekTweenTime(Tween& tween, int32_t milliseconds)
{
    const uint32_t length = tween.duration();
    if (length == 0)
        return TweenValue<Tween>{};
    return seekTween(tween, static_cast<float>(milliseconds) / static_cast<float>(length));
}
