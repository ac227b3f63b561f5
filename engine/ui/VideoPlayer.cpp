#include "engine/ui/VideoPlayer.h"

#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "engine/renderer/backend/ProgramState.h"
#include "engine/renderer/backend/VertexLayout.h"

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

VideoPlayer::VideoPlayer()
    : _videoView(std::make_unique<UIVideoViewWrapper>(
          [this](EventType event) { onPlayEvent(static_cast<int>(event)); }))
{
}

VideoPlayer::~VideoPlayer()
{
    _videoView->setEventSink(nullptr);
    _videoView.reset();
    if (_programState != nullptr)
        _programState->release();
}

bool VideoPlayer::init()
{
    if (!Widget::init())
        return false;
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
    _videoView->setURL(UIVideoViewWrapper::Source::FILENAME, _videoURL);
}

void VideoPlayer::setURL(const std::string& url)
{
    _videoURL = url;
    _videoSource = Source::URL;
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

void VideoPlayer::addEventListener(const ccVideoPlayerCallback& callback)
{
    _eventCallback = callback;
}

void VideoPlayer::onPlayEvent(int event)
{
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

void VideoPlayer::onExit()
{
    Widget::onExit();
    _videoView->setVisible(false);
}

void VideoPlayer::update(float dt)
{
    _videoView->update(dt);
}

Widget* VideoPlayer::createEmptyClone()
{
    return VideoPlayer::create();
}

void VideoPlayer::copySubclassProperties(Widget* model)
{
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

void VideoPlayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Texture2D* texture = _videoView->getTexture();
    if (renderer == nullptr || texture == nullptr || !_videoView->isShown() ||
        !preparePicture())
        return;
    placePicture();
    _programState->setTexture(
        _programState->getBuiltinUniformLocation(backend::Uniform::TEXTURE), 0,
        texture->getBackendTexture());
    const Mat4& projection =
        Director::getInstance()->getMatrix(Director::MatrixStackType::PROJECTION);
    _programState->setUniform(
        _programState->getBuiltinUniformLocation(backend::Uniform::MVP_MATRIX), projection.m,
        sizeof(projection.m));
    _command.init(_globalZOrder, texture->getBackendTexture(), BlendFunc::ALPHA_NON_PREMULTIPLIED,
                  TrianglesCommand::Triangles{_quad, _indices, 4, 6}, transform, flags);
    renderer->addCommand(&_command);
}

bool VideoPlayer::preparePicture()
{
    if (_programState != nullptr)
        return true;
    backend::Program* program =
        backend::Program::getBuiltinProgram(backend::ProgramType::POSITION_TEXTURE_COLOR);
    if (program == nullptr)
        return false;
    _programState = new backend::ProgramState(program);
    const std::shared_ptr<backend::VertexLayout>& layout = _programState->getVertexLayout();
    using backend::Attribute;
    using backend::VertexFormat;
    layout->setAttribute("a_position", program->getAttributeLocation(Attribute::POSITION),
                         VertexFormat::FLOAT3, 0, false);
    layout->setAttribute("a_color", program->getAttributeLocation(Attribute::COLOR),
                         VertexFormat::UBYTE4, 12, true);
    layout->setAttribute("a_texCoord", program->getAttributeLocation(Attribute::TEXCOORD),
                         VertexFormat::FLOAT2, 16, false);
    layout->setStride(sizeof(V3F_C4B_T2F));
    _command.getPipelineDescriptor().programState = _programState;
    _command.getPipelineDescriptor().blendDescriptor.blendEnabled = true;
    return true;
}

// The corners bottom left, bottom right, top left, top right; the picture's top row is v 0.
void VideoPlayer::placePicture()
{
    Texture2D* texture = _videoView->getTexture();
    const Size picture(float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    const Rect crop = UIVideoViewWrapper::fillCrop(_contentSize, picture);
    const float w = _contentSize.width;
    const float h = _contentSize.height;
    const auto alpha = static_cast<uint8_t>(_videoView->getOpacity() * getOpacity());
    const Color4B colour(255, 255, 255, alpha);
    const float u0 = crop.getMinX(), u1 = crop.getMaxX();
    const float v0 = crop.getMinY(), v1 = crop.getMaxY();
    _quad[0] = {Vec3(0, 0, 0), colour, Tex2F(u0, v1)};
    _quad[1] = {Vec3(w, 0, 0), colour, Tex2F(u1, v1)};
    _quad[2] = {Vec3(0, h, 0), colour, Tex2F(u0, v0)};
    _quad[3] = {Vec3(w, h, 0), colour, Tex2F(u1, v0)};
}

}  // namespace engine::ui
