/*
 * Answers small questions about the device and passes requests on to the engine's singletons and
 * the settings store. It keeps no state of its own, so each call sees the current controller, view
 * and settings.
 */
#include "game/app/MyIOSUtilities.h"

#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/platform/Application.h"
#include "game/app/SettingsStore.h"

namespace {

// Motor strengths and lengths that feel like the phone's five impact styles.
struct Impact {
    float low;
    float high;
    unsigned milliseconds;
};

// The row number is the style number: reordering rows changes what callers feel, and a new row
// needs the range check in hapticFeedback widened.
constexpr Impact kImpacts[] = {
    {0.15f, 0.35f, 40}, // light
    {0.35f, 0.6f, 60},  // medium
    {0.8f, 1.0f, 80},   // heavy
    {0.4f, 0.2f, 90},   // soft
    {0.6f, 1.0f, 30},   // rigid
};

} // namespace

std::string MyIOSUtilities::getBundleVersion()
{
    // The build's own version, even before (or without) an application object.
    engine::Application* application = engine::Application::getInstance();
    // An application that reports an empty version is treated like a missing one; both give the
    // version compiled in.
    const std::string version = application != nullptr ? application->getVersion() : std::string();
    return version.empty() ? std::string(TILVAN_VERSION) : version;
}

bool MyIOSUtilities::highResolutionOptionEnabled()
{
    return SettingsStore::getInstance().getBool("HighResolutionOptionEnabled");
}

bool MyIOSUtilities::highResolutionEnabled()
{
    return SettingsStore::getInstance().getBool("HighResolutionEnabled");
}

void MyIOSUtilities::setHighResolutionEnabled(bool enabled)
{
    SettingsStore::getInstance().setBool("HighResolutionEnabled", enabled);
}

void MyIOSUtilities::hapticFeedback(int style)
{
    engine::Controller* controller = engine::Controller::getLastUsed();
    // Checked before the table is indexed: it has rows 0 to 4, and a style of 5 would read past
    // its end.
    if (controller == nullptr || style < 0 || style > 4)
        return;
    const Impact& impact = kImpacts[style];
    controller->rumble(impact.low, impact.high, impact.milliseconds);
}

engine::GLView* MyIOSUtilities::keyWindow()
{
    return engine::Director::getInstance()->getOpenGLView();
}
