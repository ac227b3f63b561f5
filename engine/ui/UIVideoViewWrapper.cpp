/*
 * Plays one film at a time and turns the decoder's progress into events, pictures and a fade.
 * Setting a film cleans up the last one, then makes and opens a new decoder; the playback calls
 * change the state and tell the sink. update() advances the decoder, uploads its frame, handles
 * the film's end and then moves the fade. A listener may call back in from a report, so code after
 * one cannot count on the same decoder or fade.
 */
#include "engine/ui/UIVideoViewWrapper.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/content/Texture2D.h"
#include "engine/platform/VideoDecoder.h"
#include "engine/platform/ffmpeg/FFmpegVideoDecoder.h"
#include "engine/ui/RgbaTextureUpload.h"
#include "engine/ui/WeakAnimationDelegate.h"

namespace engine::ui {

namespace {

UIVideoViewWrapper::DecoderFactory& decoderFactory()
{
    static UIVideoViewWrapper::DecoderFactory factory;
    return factory;
}

bool& lockstep()
{
    static bool lockstep = false;
    return lockstep;
}

// Lockstep is read as the decoder is made, so a later change leaves an open film alone. Null, when
// a factory returns it, counts as a broken film in setURL.
std::unique_ptr<VideoDecoder> makeDecoder()
{
    std::unique_ptr<VideoDecoder> decoder =
        decoderFactory() ? decoderFactory()() : std::make_unique<FFmpegVideoDecoder>();
    if (decoder != nullptr)
        decoder->setLockstep(lockstep());
    return decoder;
}

}  // namespace

void UIVideoViewWrapper::setDecoderFactory(DecoderFactory factory)
{
    decoderFactory() = std::move(factory);
}

void UIVideoViewWrapper::setLockstep(bool on)
{
    lockstep() = on;
}

UIVideoViewWrapper::UIVideoViewWrapper(EventSink sink) : _sink(std::move(sink)) {}

UIVideoViewWrapper::~UIVideoViewWrapper()
{
    // With the sink gone first, the stop() inside clean() cannot report STOPPED to an owner being
    // destroyed.
    _sink = nullptr;
    clean();
    if (_texture != nullptr)
        _texture->release();
}

void UIVideoViewWrapper::clean()
{
    forgetFadeDelegate();
    stop();
    _fade.reset();
    _attached = false;
}

// _fade shares the delegate, so dropping _fadeDelegate alone would not free it; its link to this
// wrapper is cut first.
void UIVideoViewWrapper::forgetFadeDelegate()
{
    if (_fadeDelegate != nullptr)
        _fadeDelegate->setDelegate(nullptr);
    _fadeDelegate.reset();
}

void UIVideoViewWrapper::setURL(Source source, const std::string& location)
{
    clean();
    _decoder = makeDecoder();
    if (_decoder != nullptr)
        _decoder->setViewSize(_viewWidth, _viewHeight);
    const auto kind = source == Source::URL ? VideoDecoder::Source::URL
                                            : VideoDecoder::Source::FILE;
    // A film that fails to open leaves no decoder, just _broken, which play() turns into one
    // COMPLETED.
    _broken = _decoder == nullptr || !_decoder->open(kind, location);
    if (_broken)
        _decoder.reset();
    _attached = true;
}

void UIVideoViewWrapper::setViewSize(int width, int height)
{
    if (width == _viewWidth && height == _viewHeight)
        return;
    _viewWidth = width;
    _viewHeight = height;
    if (_decoder != nullptr)
        _decoder->setViewSize(width, height);
}

void UIVideoViewWrapper::report(Event event)
{
    if (_sink)
        _sink(event);
}

void UIVideoViewWrapper::play()
{
    if (_broken) {
        // A film that cannot be shown ends as soon as it is asked to play, once.
        _broken = false;
        report(Event::COMPLETED);
        _state = State::COMPLETED;
        return;
    }
    if (_decoder == nullptr || _state == State::PLAYING)
        return;
    _decoder->play();
    _state = State::PLAYING;
    report(Event::PLAYING);
}

void UIVideoViewWrapper::pause()
{
    if (_decoder == nullptr || _state != State::PLAYING)
        return;
    _decoder->pause();
    _state = State::PAUSED;
    report(Event::PAUSED);
}

void UIVideoViewWrapper::resume()
{
    if (_decoder != nullptr && _state == State::PAUSED)
        play();
}

void UIVideoViewWrapper::stop()
{
    if (_decoder == nullptr || _state == State::STOPPED)
        return;
    seekTo(0.0f);
    _decoder->pause();
    _state = State::STOPPED;
    report(Event::STOPPED);
}

void UIVideoViewWrapper::seekTo(float seconds)
{
    if (_decoder == nullptr || std::isnan(seconds))
        return;
    // 7.9 becomes 7 and -3 becomes 0. As a float, INT_MAX would round up to 2^31 and overflow the
    // cast; half of it rounds to 2^30, which fits.
    const float whole = std::clamp(std::trunc(seconds), 0.0f, static_cast<float>(INT_MAX / 2));
    _decoder->seek(static_cast<int>(whole));
}

void UIVideoViewWrapper::fadeoutAndStop()
{
    forgetFadeDelegate();
    _fadeDelegate = std::make_shared<WeakAnimationDelegate>(this);
    // Replacing the running fade, as a new animation under the same key does: it starts from
    // where the old one had got to.
    auto fade = std::make_unique<Fade>();
    // Read while the old fade is in place: one that began at 1 and ran 0.125 of its 0.25 seconds
    // gives 0.5.
    fade->from = getOpacity();
    fade->running = true;
    fade->delegate = _fadeDelegate;
    _fade = std::move(fade);
}

void UIVideoViewWrapper::animationDidStop(bool finished)
{
    setVisible(false);
    stop();
    _fadeDelegate.reset();
}

float UIVideoViewWrapper::getOpacity() const
{
    if (_fade == nullptr)
        return 1.0f;
    const float progress = std::min(_fade->elapsed / kFadeSeconds, 1.0f);
    return _fade->from * (1.0f - progress);
}

void UIVideoViewWrapper::update(float seconds)
{
    if (_decoder != nullptr) {
        const VideoDecoder::Event event = _decoder->advance(seconds);
        // Uploaded before the end is handled, so a last picture is in the texture when COMPLETED
        // is reported.
        upload();
        if (event != VideoDecoder::Event::NONE)
            videoFinished(event == VideoDecoder::Event::FAILED);
    }
    advanceFade(seconds);
}

// When repeating, each round reports COMPLETED, then PLAYING. The state must leave PLAYING first,
// or play() would return at once. The decoder is tested after the report because the listener may
// have set a film that failed to open.
void UIVideoViewWrapper::videoFinished(bool broken)
{
    if (!_sink)
        return;
    report(Event::COMPLETED);
    _state = State::COMPLETED;
    // A film that broke down would only break down again.
    if (_repeatEnabled && !broken && _decoder != nullptr) {
        seekTo(0.0f);
        play();
    }
}

void UIVideoViewWrapper::advanceFade(float seconds)
{
    if (_fade == nullptr || !_fade->running)
        return;
    _fade->elapsed += std::max(seconds, 0.0f);
    if (_fade->elapsed < kFadeSeconds)
        return;
    // The picture stays transparent after the fade, until a new film replaces it.
    _fade->running = false;
    // The copy keeps the delegate alive through its own call: animationDidStop() drops
    // _fadeDelegate, and a listener told of STOPPED may set a new film, which drops _fade.
    const std::shared_ptr<WeakAnimationDelegate> delegate = _fade->delegate;
    delegate->animationDidStop(true);
}

void UIVideoViewWrapper::upload()
{
    VideoDecoder::Frame frame;
    if (!_decoder->takeFrame(frame) || frame.width <= 0 || frame.height <= 0)
        return;
    _texture = uploadRgbaPicture(_texture, frame.pixels.data(), frame.width, frame.height);
    ++_shownFrames;
}

// A 200x100 picture in a 100x100 view gives scale max(0.5, 1) = 1, width 100 / 1 / 200 = 0.5 and
// height 1, so the crop is (0.25, 0, 0.5, 1).
Rect UIVideoViewWrapper::fillCrop(const Size& viewSize, const Size& pictureSize)
{
    if (viewSize.width <= 0 || viewSize.height <= 0 || pictureSize.width <= 0 ||
        pictureSize.height <= 0)
        return Rect(0, 0, 1, 1);
    const float scale = std::max(viewSize.width / pictureSize.width,
                                 viewSize.height / pictureSize.height);
    const float width = viewSize.width / scale / pictureSize.width;
    const float height = viewSize.height / scale / pictureSize.height;
    return Rect((1.0f - width) * 0.5f, (1.0f - height) * 0.5f, width, height);
}

}  // namespace engine::ui
