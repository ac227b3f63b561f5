/*
 * Puts a film into the scene as a widget: the wrapper decodes and keeps the playback state, while
 * a protected child sprite draws its texture. Playback calls go to the wrapper once there is a
 * source, and its events come back through onPlayEvent() to the listener. update() moves the film
 * on each frame; visit() then passes the size on screen to the wrapper and fits the sprite to the
 * widget. Visibility is kept twice, in the widget and in the wrapper, so that leaving the scene
 * can hide the film without losing the widget's own setting.
 */
#include "engine/ui/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/SceneChanges.h"

namespace engine::ui {

VideoPlayer* VideoPlayer::create()
{
    auto* player = new VideoPlayer();
    if (!player->init()) {
        delete player;
        return nullptr;
    }
    player->autorelease();
    return player;
}

// The wrapper exists from construction on, so the methods here use it without a null check.
VideoPlayer::VideoPlayer()
    : _videoView(std::make_unique<UIVideoViewWrapper>(
          [this](EventType event) { onPlayEvent(static_cast<int>(event)); }))
{
}

VideoPlayer::~VideoPlayer()
{
    // The sink captures this player as a plain pointer, so it is cleared before the wrapper stops
    // its film.
    _videoView->setEventSink(nullptr);
    _videoView.reset();
}

bool VideoPlayer::init()
{
    if (!Widget::init())
        return false;
    _picture = Sprite::create();
    if (_picture == nullptr)
        return false;
    // Hidden until placePicture() finds a texture to show.
    _picture->setVisible(false);
    addProtectedChild(_picture);
    // The film moves on with the frames while the player is in the running scene.
    scheduleUpdate();
    return true;
}

void VideoPlayer::setFileName(const std::string& path)
{
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    // A name that is not found is kept as given: playing it then completes at once, where an
    // empty name would leave the player silent for good.
    _videoURL = full.empty() ? path : full;
    _videoSource = Source::FILENAME;
    // The size goes first, because the wrapper hands it to the new decoder before opening the
    // film.
    passViewSize();
    _videoView->setURL(UIVideoViewWrapper::Source::FILENAME, _videoURL);
}

void VideoPlayer::setURL(const std::string& url)
{
    _videoURL = url;
    _videoSource = Source::URL;
    passViewSize();
    _videoView->setURL(UIVideoViewWrapper::Source::URL, _videoURL);
}

void VideoPlayer::setLooping(bool looping)
{
    _looping = looping;
    _videoView->setRepeatEnabled(looping);
}

void VideoPlayer::setUserInputEnabled(bool enabled)
{
    _userInputEnabled = enabled;
    _videoView->setUserInteractionEnabled(enabled);
}

void VideoPlayer::setStyle(StyleType style)
{
    _styleType = style;
    // A style other than these two is stored but leaves the controls as they were.
    if (style == StyleType::DEFAULT)
        _videoView->showPlaybackControls(true);
    else if (style == StyleType::NONE)
        _videoView->showPlaybackControls(false);
}

void VideoPlayer::play()
{
    if (hasSource())
        _videoView->play();
}

void VideoPlayer::stop()
{
    if (hasSource())
        _videoView->stop();
}

void VideoPlayer::fadeoutAndStop()
{
    if (hasSource())
        _videoView->fadeoutAndStop();
}

void VideoPlayer::seekTo(float seconds)
{
    if (hasSource())
        _videoView->seekTo(seconds);
}

void VideoPlayer::setKeepAspectRatioEnabled(bool enabled)
{
    if (enabled == _keepAspectRatioEnabled)
        return;
    _keepAspectRatioEnabled = enabled;
    _videoView->setKeepRatioEnabled(enabled);
}

void VideoPlayer::setFullScreenEnabled(bool enabled)
{
    _videoView->setFullScreenEnabled(enabled);
}

bool VideoPlayer::isFullScreenEnabled() const
{
    return _videoView->isFullScreenEnabled();
}

void VideoPlayer::addEventListener(const VideoPlayerCallback& callback)
{
    _eventCallback = callback;
}

void VideoPlayer::onPlayEvent(int event)
{
    // Updated before the callback, so a listener that asks the player sees the new value. Anything
    // but PLAYING clears it.
    _playing = event == static_cast<int>(EventType::PLAYING);
    if (_eventCallback)
        _eventCallback(this, static_cast<EventType>(event));
}

void VideoPlayer::pause()
{
    Widget::pause();
    if (hasSource())
        _videoView->pause();
}

// The wrapper continues a film only from PAUSED, so one that was stopped or has ended does not
// start again here.
void VideoPlayer::resume()
{
    Widget::resume();
    if (hasSource())
        _videoView->resume();
}

void VideoPlayer::setVisible(bool visible)
{
    Widget::setVisible(visible);
    // A player outside the running scene stays hidden until it enters.
    if (!visible || isRunning())
        _videoView->setVisible(visible);
}

void VideoPlayer::onEnter()
{
    Widget::onEnter();
    if (isVisible())
        _videoView->setVisible(true);
}

// Hides the film in the wrapper alone; the widget's own flag is untouched, and onEnter() reads it
// to decide whether to show the film again.
void VideoPlayer::onExit()
{
    Widget::onExit();
    _videoView->setVisible(false);
}

void VideoPlayer::update(float dt)
{
    // The film moves before the visit, so a picture uploaded now is the one placed. After hiding,
    // the sprite is still visible for one more update: that notes a change, the next visit hides
    // the sprite, and later updates note nothing.
    _videoView->update(dt);
    // The picture is placed as the film stands at each visit: a film shown, or one that has
    // just stopped showing, is visited.
    if (_videoView->isShown() || _picture->isVisible())
        SceneChanges::note();
}

Widget* VideoPlayer::createEmptyClone()
{
    return VideoPlayer::create();
}

void VideoPlayer::copySubclassProperties(Widget* model)
{
    // A model of another type has none of these fields, so nothing is copied.
    auto* player = dynamic_cast<VideoPlayer*>(model);
    if (player == nullptr)
        return;
    _playing = player->_playing;
    _looping = player->_looping;
    _userInputEnabled = player->_userInputEnabled;
    _styleType = player->_styleType;
    _videoURL = player->_videoURL;
    _keepAspectRatioEnabled = player->_keepAspectRatioEnabled;
    _videoSource = player->_videoSource;
    _eventCallback = player->_eventCallback;
}

void VideoPlayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    passViewSize();
    placePicture();
    Widget::visit(renderer, parentTransform, parentFlags);
}

// Measures the widget between two opposite corners in world space, then converts to pixels:
// 320x180 at a view scale of 2 gives 640x360. fabs() covers a mirrored widget. It runs on each
// visit, so scaling the widget reaches the decoder; the wrapper ignores an unchanged size.
void VideoPlayer::passViewSize()
{
    const Vec2 lowerLeft = localToWorld(Vec2::ZERO);
    const Vec2 upperRight = localToWorld(Vec2(_contentSize.width, _contentSize.height));
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (const GLView* view = Director::getInstance()->getOpenGLView()) {
        scaleX = view->getScaleX();
        scaleY = view->getScaleY();
    }
    const float width = std::fabs(upperRight.x - lowerLeft.x) * scaleX;
    const float height = std::fabs(upperRight.y - lowerLeft.y) * scaleY;
    // A degenerate transform can give infinity or NaN, which cannot be rounded to an int; the last
    // good size stays.
    if (!std::isfinite(width) || !std::isfinite(height))
        return;
    // Capped before rounding, so a huge scale still fits an int.
    _videoView->setViewSize(static_cast<int>(std::lround(std::min(width, 65536.0f))),
                            static_cast<int>(std::lround(std::min(height, 65536.0f))));
}

// The picture fills the rectangle keeping its proportions; what overflows is cut off.
void VideoPlayer::placePicture()
{
    Texture2D* texture = _videoView->getTexture();
    const bool shown = texture != nullptr && _videoView->isShown() &&
                       _contentSize.width > 0 && _contentSize.height > 0;
    _picture->setVisible(shown);
    if (!shown)
        return;
    if (_picture->getTexture() != texture)
        _picture->setTexture(texture);
    const Size pixels(float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    const Rect crop = UIVideoViewWrapper::fillCrop(_contentSize, pixels);
    // From fractions to texture pixels: a 1920x1080 film in a square widget has a crop of
    // (0.21875, 0, 0.5625, 1), which gives (420, 0, 1080, 1080).
    const Rect rect(crop.origin.x * pixels.width, crop.origin.y * pixels.height,
                    crop.size.width * pixels.width, crop.size.height * pixels.height);
    _picture->setTextureRect(rect);
    _picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    _picture->setPosition(Vec2(_contentSize.width * 0.5f, _contentSize.height * 0.5f));
    // Read after setTextureRect(), which changes the sprite's content size; the scale then
    // stretches the cropped part to exactly the widget's size.
    const Size shownSize = _picture->getContentSize();
    if (shownSize.width > 0 && shownSize.height > 0)
        _picture->setScale(_contentSize.width / shownSize.width,
                           _contentSize.height / shownSize.height);
    // The fade runs from 1 to 0 and the widget's opacity to 255: half faded at 200 gives 100. The
    // clamp keeps the cast in range.
    const float opacity = _videoView->getOpacity() * float(getOpacity());
    _picture->setOpacity(static_cast<uint8_t>(std::clamp(opacity, 0.0f, 255.0f)));
}

}  // namespace engine::ui
