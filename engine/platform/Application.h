#pragma once

#include <string>

#include "engine/base/EngineLanguage.h"
#include "engine/platform/ApplicationProtocol.h"

namespace engine {

// The engine's application object. The game's delegate derives from it and is made once,
// before the main loop; it launches the game, runs the frame pacer and answers questions
// about the device.
class GLViewImpl;

class Application : public ApplicationProtocol {
public:
    Application();
    // Also ends the autorelease pools.
    ~Application() override;

    // The one application, or null.
    static Application* getInstance();

    // Launches the game; when that succeeds, runs the frame pacer until it stops or the
    // director ends the process. Always 0.
    int run();

    void setAnimationInterval(float interval) override;
    EngineLanguage getCurrentLanguage();
    // At most two letters, in a buffer shared by every call.
    const char* getCurrentLanguageCode();
    Platform getTargetPlatform();
    // The platform's device profile decides; a phone until it says otherwise.
    void setTargetPlatform(Platform platform) { _targetPlatform = platform; }
    // The version the program was built as; empty until the launcher sets it.
    std::string getVersion();
    static void setBuildVersion(const std::string& version);
    // Only web and mail links are handed to the desktop; the answer says whether that
    // happened.
    bool openURL(const std::string& url);

    // Called as the window is restored or minimised: the pacer ignores its ticks while
    // inactive, and the game saves on the way out.
    void didBecomeActive();
    void willResignActive();

    virtual void applicationScreenSizeChanged(int width, int height) {}
    virtual bool isPortrait() { return true; }
    virtual void setPortrait(bool portrait) {}
    virtual void setPortraitPrimary(bool primary) {}
    virtual void setLandscapePrimary(bool primary) {}
    virtual bool isPortraitPrimary() { return true; }
    virtual bool isLandscapePrimary() { return true; }
    // The player closed the window, which is still as they left it and goes right after.
    virtual void applicationWindowWillHide() {}
    // The window is closing, gone from the screen, after the background sequence: the last
    // chance to let work that is still under way (an upload) finish before the process ends.
    virtual void applicationWillClose() {}

private:
    // One pacer tick, then what the window asked for during it.
    void runOneTick();
    void handleActivityChange(GLViewImpl& view);
    void handleCloseRequest(GLViewImpl& view);

    Platform _targetPlatform = Platform::OS_IPHONE;
    bool _closing = false;

    static Application* s_application;
};

} // namespace engine
