#pragma once

#include <string>

namespace engine {
class GLView;
}

// The device calls behind IOSUtilities that talk to the platform directly.
class MyIOSUtilities {
public:
    static std::string getBundleVersion();
    static bool highResolutionOptionEnabled();
    static bool highResolutionEnabled();
    static void setHighResolutionEnabled(bool enabled);
    // One impact on the controller used last; nothing when it cannot rumble.
    static void hapticFeedback(int style);
    // The game's one view (window or headless surface), or null before it exists.
    static engine::GLView* keyWindow();
};
