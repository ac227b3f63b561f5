#pragma once

#include <chrono>
#include <thread>
#include <vector>

#include "engine/base/Mat4.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/renderer/SceneChanges.h"

namespace engine {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class EventListener;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// The process-wide conductor: owns the scheduler, the action manager, the two event
// dispatchers and the renderer, holds the scene stack, and runs one frame per tick of the
// frame pacer. Every phase of the frame is announced on the first dispatcher.
class Director : public Ref {
public:
    enum class MatrixStackType { MODELVIEW = 0, PROJECTION = 1, TEXTURE = 2 };
    enum class Projection { _2D = 0, _3D = 1, CUSTOM = 2 };
    // Who asked for an interval change; passed along, never acted on.
    enum class SetIntervalReason { BY_GAME = 0, BY_ENGINE = 1, BY_SYSTEM = 2, BY_SCENE_CHANGE = 3, BY_DIRECTOR_PAUSE = 4 };

    static const char* EVENT_DIRECTOR_PROJECTION_CHANGED;
    static const char* EVENT_DIRECTOR_BEFORE_DRAW;
    static const char* EVENT_DIRECTOR_AFTER_DRAW;
    static const char* EVENT_DIRECTOR_AFTER_VISIT;
    static const char* EVENT_DIRECTOR_BEFORE_UPDATE;
    static const char* EVENT_DIRECTOR_AFTER_UPDATE;
    static const char* EVENT_DIRECTOR_RESET;
    static const char* EVENT_DIRECTOR_BEFORE_SET_NEXT_SCENE;
    static const char* EVENT_DIRECTOR_AFTER_SET_NEXT_SCENE;

    // Made on first use; only the purge destroys it, and that ends the process.
    static Director* getInstance();
    // The director if one exists, never making one: for code that runs while tearing down.
    static Director* getInstanceIfMade() { return s_instance; }

    Scheduler* getScheduler() const { return _scheduler; }
    // The debug console: made with the director, deleted with it.
    Console* getConsole() const { return _console; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    EventDispatcher* getSecondEventDispatcher() const { return _secondEventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    // The one texture cache, made with the director.
    TextureCache* getTextureCache() const { return _textureCache; }

    // The same listener at the same fixed priority on the first, then the second dispatcher.
    void addListenerToBothDispatchers(EventListener* listener, int fixedPriority);
    void removeListenerFromBothDispatchers(EventListener* listener);

    // --- scenes ---
    Scene* getRunningScene() const { return _runningScene; }
    // The scene that becomes the running one at the next frame's switch, or null.
    Scene* getNextScene() const { return _nextScene; }
    // Makes the scene the running one at once, without entry or exit calls and without
    // touching the stack; for code that needs a scene to sort and deliver events against
    // without running frames.
    void setRunningScene(Scene* scene);
    // The scene becomes the running one at the next frame.
    void runWithScene(Scene* scene);
    // The outgoing scene keeps drawing until the next frame's switch, where it exits and is
    // cleaned up before the incoming one enters.
    void replaceScene(Scene* scene);
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    // The node drawn over the scene every frame, or null.
    Node* getNotificationNode() const { return _notificationNode; }
    void setNotificationNode(Node* node);

    // --- animation ---
    void startAnimation();
    virtual void startAnimationWithReason(SetIntervalReason reason);
    // Frames stop being drawn; the pacer keeps ticking.
    void stopAnimation();
    bool isInvalid() const { return _invalid; }
    void setAnimationInterval(float interval);
    virtual void setAnimationIntervalWithReason(float interval, SetIntervalReason reason);
    float getAnimationInterval() const { return _animationInterval; }
    // Paused: frames at four per second, the scheduler not run.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    // The next main-loop pass resets the engine, ends the view and ends the process.
    void end();

    // --- the frame ---
    // The pacer's entry: the time step is the caller's from now on.
    void mainLoopWithDelta(float dt);
    void mainLoop();
    void drawScene();
    float getDeltaTime() const { return _deltaTime; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    float getFrameRate() const { return _frameRate; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }

    // --- reset, restart, shutdown ---
    // Back to an empty engine: no scene, no listeners, nothing scheduled, the singletons
    // destroyed (each is made again on its next use). A second reset changes nothing more.
    void reset();
    void restartDirector();
    // Reset, end the view, destroy the director; the process then exits with status 0.
    void purgeDirector();
    void setRestartRequested() { _restartDirectorInNextLoop = true; }

    // --- the view ---
    // Holds one reference to the view. A new view takes over the design size, the depth
    // state and the current projection, initialises the renderer and enables both
    // dispatchers.
    void setGLView(GLView* view);
    GLView* getOpenGLView() const { return _glView; }

    // The design size in points, zero until a view is attached.
    const Size& getWinSize() const { return _winSizeInPoints; }
    // The view writes its design size here whenever it changes; the projection is applied
    // again and the statistics are laid out anew.
    void setWinSizeInPoints(const Size& size);
    Size getWinSizeInPixels() const;
    // The view's frame size as the application last reported it.
    Size getFrameSize() const { return _frameSize; }
    void setFrameSize(const Size& size) { _frameSize = size; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Pixels per point; textures and sprite frames convert between the two with it.
    float getContentScaleFactor() const { return _contentScaleFactor; }
    void setContentScaleFactor(float scaleFactor)
    {
        if (scaleFactor != _contentScaleFactor)
            SceneChanges::note();
        _contentScaleFactor = scaleFactor;
    }
    // The eye's distance from the design plane at which the plane fills a 60-degree view.
    float getZEye() const;
    // Puts the viewport back over the whole design area.
    void setViewport();

    // --- projection and matrix stacks ---
    // A zero design size leaves everything as it is and announces nothing.
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }

    // Each stack always keeps at least the identity it starts with; popping the last entry
    // is ignored so drawing code never reads an empty stack.
    void initMatrixStack();
    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    void multiplyMatrix(MatrixStackType type, const Mat4& mat);
    void loadIdentityMatrix(MatrixStackType type);
    // An unknown type reads the model-view stack.
    const Mat4& getMatrix(MatrixStackType type) const;
    // Projection top times model-view top.
    Mat4 getClipTransform() const;

    // A view point (origin top left, y down) in engine coordinates (origin bottom left,
    // y up), through the current clip transform, and back. With no design size there is
    // nothing to map by and the point comes back as given.
    Vec2 convertToGL(const Vec2& point) const;
    Vec2 convertToUI(const Vec2& point) const;

    // --- statistics ---
    bool isDisplayStats() const { return _displayStats; }
    void setDisplayStats(bool displayStats)
    {
        if (displayStats != _displayStats)
            SceneChanges::note();
        _displayStats = displayStats;
    }
    bool isStatsDisplayDirty() const { return _statsDisplayDirty; }

protected:
    Director() = default;
    ~Director() override;

private:
    bool init();
    void setDefaultValues();
    void createEvents();
    void dispatch(EventCustom* event);
    void calculateDeltaTime();
    void runUpdatePhase();
    void renderRunningScene();
    void visitScenes();
    bool renderVisitedFrame();
    void setNextScene();
    void releaseSceneStack();
    void purgeFontCaches();
    void destroySingletons();
    // Stops its loader thread first.
    void releaseTextureCache();
    void showStats();
    void calculateMPF();
    void createStatsLabel();
    void releaseStatsLabels();
    std::vector<Mat4>* stackFor(MatrixStackType type);
    const Size& designSize() const;

    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;
    std::vector<Mat4> _modelViewStack;
    std::vector<Mat4> _textureStack;
    std::vector<Mat4> _projectionStack;
    Console* _console = nullptr;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventDispatcher* _secondEventDispatcher = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventBeforeDraw = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventBeforeUpdate = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;
    EventCustom* _eventResetDirector = nullptr;
    EventCustom* _beforeSetNextScene = nullptr;
    EventCustom* _afterSetNextScene = nullptr;
    float _deltaTime = 0.0f;
    bool _deltaTimePassedByCaller = false;
    GLView* _glView = nullptr;
    float _animationInterval = 1.0f / 60.0f;
    float _oldAnimationInterval = 1.0f / 60.0f;
    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    bool _paused = false;
    unsigned int _totalFrames = 0;
    unsigned int _frames = 0;
    float _secondsPerFrame = 1.0f;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    std::vector<Scene*> _scenesStack;
    std::chrono::steady_clock::time_point _lastUpdate;
    bool _nextDeltaTimeZero = false;
    Projection _projection = Projection::_3D;
    Size _winSizeInPoints;
    Size _frameSize;
    float _contentScaleFactor = 1.0f;
    Node* _notificationNode = nullptr;
    Renderer* _renderer = nullptr;
    TextureCache* _textureCache = nullptr;
    bool _statsDisplayDirty = true;
    LabelAtlas* _fpsLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;
    // The figures the labels show, so a label is set again only when its figure changes.
    unsigned long _shownBatches = 0;
    unsigned long _shownVertices = 0;
    std::thread::id _mainThreadId;
    bool _invalid = false;

    static Director* s_instance;
};

} // namespace engine
