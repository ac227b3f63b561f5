#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ui/UIVideoViewWrapper.h"
#include "engine/ui/Widget.h"

namespace engine {
class Sprite;
}

namespace engine::ui {

// Plays a film file or URL in the widget's rectangle: the picture fills the rectangle keeping
// its proportions, the overflow cut off, drawn at the widget's place in the scene. Playback
// events go to the listener; isPlaying is true between PLAYING and any other event. A film
// that cannot be opened or decoded completes as soon as it is played.
class VideoPlayer : public Widget {
public:
    using EventType = UIVideoViewWrapper::Event;
    enum class StyleType { DEFAULT = 0, NONE = 1 };
    enum class Source { FILENAME = 0, URL = 1 };
    using VideoPlayerCallback = std::function<void(Ref*, EventType)>;

    // Autoreleased, or null when init fails.
    static VideoPlayer* create();

    VideoPlayer();
    ~VideoPlayer() override;

    bool init() override;

    virtual void setFileName(const std::string& path);
    virtual const std::string& getFileName() const { return _videoURL; }
    virtual void setURL(const std::string& url);
    virtual const std::string& getURL() const { return _videoURL; }
    virtual void setLooping(bool looping);
    virtual void setUserInputEnabled(bool enabled);
    virtual void setStyle(StyleType style);
    virtual void play();
    virtual void stop();
    // Fades out over a quarter of a second, then stops.
    virtual void fadeoutAndStop();
    // Whole seconds only.
    virtual void seekTo(float seconds);
    virtual bool isPlaying() const { return _playing; }
    virtual bool isLooping() const { return _looping; }
    virtual bool isUserInputEnabled() const { return _userInputEnabled; }
    virtual void setKeepAspectRatioEnabled(bool enabled);
    virtual bool isKeepAspectRatioEnabled() const { return _keepAspectRatioEnabled; }
    virtual void setFullScreenEnabled(bool enabled);
    virtual bool isFullScreenEnabled() const;
    virtual void addEventListener(const VideoPlayerCallback& callback);
    virtual void onPlayEvent(int event);

    void pause() override;
    void resume() override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Widget::visit;

    StyleType getStyle() const { return _styleType; }
    Source getSource() const { return _videoSource; }
    UIVideoViewWrapper* getVideoView() const { return _videoView.get(); }

protected:
    Widget* createEmptyClone() override;
    void copySubclassProperties(Widget* model) override;

private:
    bool hasSource() const { return !_videoURL.empty(); }
    void placePicture();
    // Tells the decoder how many pixels the rectangle covers on screen.
    void passViewSize();

    bool _playing = false;
    bool _looping = false;
    bool _userInputEnabled = true;
    bool _keepAspectRatioEnabled = false;
    StyleType _styleType = StyleType::DEFAULT;
    std::string _videoURL;
    Source _videoSource = Source::FILENAME;
    VideoPlayerCallback _eventCallback;
    std::unique_ptr<UIVideoViewWrapper> _videoView;
    // Shows the newest picture over the widget's rectangle.
    Sprite* _picture = nullptr;
};

}  // namespace engine::ui
