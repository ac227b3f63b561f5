#pragma once

namespace engine {

// The hooks through which the platform and the game's scenes reach the game's application
// object. The game's delegate supplies the pure ones.
class ApplicationProtocol {
public:
    enum class Platform { OS_WINDOWS = 0, OS_LINUX = 1, OS_MAC = 2, OS_ANDROID = 3, OS_IPHONE = 4, OS_IPAD = 5 };

    virtual ~ApplicationProtocol();

    // False leaves the application without a main loop.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(float interval) = 0;
    virtual void initGLContextAttrs() {}
    virtual void saveDataUpdated() = 0;
    virtual bool isStatusBarVisible() = 0;
    virtual void setStatusBarVisible(bool visible) = 0;
};

} // namespace engine
