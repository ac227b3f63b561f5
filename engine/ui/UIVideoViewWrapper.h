#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Rect.h"

namespace engine {
class Texture2D;
class VideoDecoder;
}  // namespace engine

namespace engine::ui {

class WeakAnimationDelegate;

// The playing side of a video player: owns the decoder of the current film, keeps the
// playback state, reports PLAYING, PAUSED, STOPPED and COMPLETED, puts each new picture into
// a texture and runs the fade-out. Nothing happens between frames: update() moves the film,
// the fade and the end of the film on. Main thread only.
class UIVideoViewWrapper {
public:
    enum class Event { PLAYING = 0, PAUSED = 1, STOPPED = 2, COMPLETED = 3 };
    enum class State { UNKNOWN = 0, PAUSED = 1, STOPPED = 2, PLAYING = 3, COMPLETED = 4 };
    enum class Source { FILENAME = 0, URL = 1 };
    using EventSink = std::function<void(Event)>;
    using DecoderFactory = std::function<std::unique_ptr<VideoDecoder>()>;

    static constexpr float kFadeSeconds = 0.25f;

    // Every film from now on is decoded by what the factory makes; an empty factory brings
    // back the ffmpeg decoder.
    static void setDecoderFactory(DecoderFactory factory);
    // Films set from now on keep in lockstep with the frames (VideoDecoder::setLockstep): on
    // for a run on a fixed step, so that it repeats exactly on any machine.
    static void setLockstep(bool lockstep);

    explicit UIVideoViewWrapper(EventSink sink);
    ~UIVideoViewWrapper();
    UIVideoViewWrapper(const UIVideoViewWrapper&) = delete;
    UIVideoViewWrapper& operator=(const UIVideoViewWrapper&) = delete;

    // An empty sink: nothing is reported any more, and a film's end is not acted on.
    void setEventSink(EventSink sink) { _sink = std::move(sink); }

    void setURL(Source source, const std::string& location);
    void showPlaybackControls(bool show) { _showPlaybackControls = show; }
    void setRepeatEnabled(bool repeat) { _repeatEnabled = repeat; }
    void setUserInteractionEnabled(bool enabled) { _userInteractionEnabled = enabled; }
    void setKeepRatioEnabled(bool keep) { _keepRatioEnabled = keep; }
    void setVisible(bool visible) { _hidden = !visible; }
    // The view's size in pixels: the decoder hands pictures over no larger than it takes to
    // fill it, for this film and the next.
    void setViewSize(int width, int height);
    void setFullScreenEnabled(bool) {}
    bool isFullScreenEnabled() const { return false; }

    void play();
    void pause();
    void resume();
    void stop();
    // Whole seconds only: the time is cut towards zero.
    void seekTo(float seconds);
    // Fades to transparent over kFadeSeconds, then hides and stops. A newer fade takes over
    // from one still running.
    void fadeoutAndStop();
    void animationDidStop(bool finished);

    void update(float seconds);

    State getState() const { return _state; }
    bool hasPlayer() const { return _decoder != nullptr; }
    // Shown: a film is set and nobody hid it.
    bool isShown() const { return _attached && !_hidden; }
    float getOpacity() const;
    bool isRepeatEnabled() const { return _repeatEnabled; }
    bool isShowingPlaybackControls() const { return _showPlaybackControls; }
    bool isUserInteractionEnabled() const { return _userInteractionEnabled; }
    // The newest picture; null before the first.
    Texture2D* getTexture() const { return _texture; }
    // Pictures put on screen since this wrapper was made: a count that stops moving while the
    // state says playing means the film has stalled.
    long getShownFrameCount() const { return _shownFrames; }

    // The part of the picture (in texture coordinates, 0 to 1) that fills a view of
    // `viewSize` keeping the picture's proportions: the overflow is cut off evenly.
    static Rect fillCrop(const Size& viewSize, const Size& pictureSize);

private:
    struct Fade {
        float from = 1.0f;
        float elapsed = 0.0f;
        bool running = false;
        std::shared_ptr<WeakAnimationDelegate> delegate;
    };

    void clean();
    void report(Event event);
    void videoFinished(bool broken);
    void advanceFade(float seconds);
    void upload();
    void forgetFadeDelegate();

    EventSink _sink;
    std::unique_ptr<VideoDecoder> _decoder;
    Texture2D* _texture = nullptr;
    State _state = State::UNKNOWN;
    std::shared_ptr<WeakAnimationDelegate> _fadeDelegate;
    std::unique_ptr<Fade> _fade;
    long _shownFrames = 0;
    bool _broken = false;
    bool _attached = false;
    bool _hidden = false;
    bool _repeatEnabled = false;
    bool _showPlaybackControls = true;
    bool _userInteractionEnabled = true;
    bool _keepRatioEnabled = false;
    int _viewWidth = 0;
    int _viewHeight = 0;
};

}  // namespace engine::ui
