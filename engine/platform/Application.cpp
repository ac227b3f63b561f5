#include "engine/platform/Application.h"

#include <SDL.h>

#include <cstring>
#include <optional>

#include "engine/base/PoolManager.h"
#include "engine/base/Utils.h"
#include "engine/core/Director.h"
#include "engine/core/FrameChanges.h"
#include "engine/platform/Downloader.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/PlatformView.h"
#include "engine/platform/SystemLocale.h"

namespace engine {

Application* Application::s_application = nullptr;

namespace {

std::string& buildVersion()
{
    static std::string version;
    return version;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Anything else (a file, a program, a custom scheme) is not the desktop's to open for a link
// in the game's text.
bool isOpenableLink(const std::string& url)
{
    return startsWith(url, "https://") || startsWith(url, "http://") || startsWith(url, "mailto:");
}

} // namespace

Application::Application()
{
    s_application = this;
}

Application::~Application()
{
    if (s_application == this) {
        s_application = nullptr;
    }
    PoolManager::destroyInstance();
}

Application* Application::getInstance()
{
    return s_application;
}

int Application::run()
{
    if (!applicationDidFinishLaunching()) {
        return 0;
    }
    FramePacer* pacer = FramePacer::getInstance();
    pacer->startMainLoop();
    // A desktop program starts in front of the user.
    if (!pacer->isAppActive()) {
        pacer->appDidBecomeActive();
    }
    while (FramePacer::getInstance()->isRunning()) {
        runOneTick();
    }
    return 0;
}

void Application::runOneTick()
{
    FramePacer* pacer = FramePacer::getInstance();
    pacer->waitAndTick();
    // Finished and failed downloads are told between frames, inactive or not, as the
    // platform's operation queue would; a download that is never told leaks its Downloader.
    network::Downloader::dispatchPendingEvents();
    auto* view = dynamic_cast<GLViewImpl*>(Director::getInstance()->getOpenGLView());
    if (view == nullptr) {
        return;
    }
    // The frame polls the window's events; while inactive there is no frame, and the window
    // still has to be heard to come back or to close.
    if (!pacer->isAppActive()) {
        view->pollEvents();
    }
    handleActivityChange(*view);
    handleCloseRequest(*view);
}

void Application::handleActivityChange(GLViewImpl& view)
{
    const std::optional<bool> active = view.takeActivityChange();
    if (!active.has_value() || _closing || *active == FramePacer::getInstance()->isAppActive()) {
        return;
    }
    if (*active) {
        didBecomeActive();
    } else {
        willResignActive();
    }
}

void Application::handleCloseRequest(GLViewImpl& view)
{
    if (_closing || !view.isCloseRequested()) {
        return;
    }
    _closing = true;
    // The player is done with the window: it goes before anything that may keep the program
    // a while, once the game has taken what it keeps of it.
    applicationWindowWillHide();
    if (PlatformView* window = view.getPlatformView())
        window->hide();
    // Closing is the normal way out on a desktop: the game saves as it would going to the
    // background, and the next tick ends the program. An inactive pacer would ignore that
    // tick, so it is woken; the game already saved when it went inactive.
    FramePacer* pacer = FramePacer::getInstance();
    if (pacer->isAppActive()) {
        applicationDidEnterBackground();
    } else {
        pacer->appDidBecomeActive();
    }
    applicationWillClose();
    Director::getInstance()->end();
}

void Application::didBecomeActive()
{
    applicationWillEnterForeground();
    FramePacer::getInstance()->appDidBecomeActive();
    // Away, the window may have lost its picture; the scene may not change to draw it again.
    FrameChanges::getInstance().requestRedraw();
}

void Application::willResignActive()
{
    FramePacer::getInstance()->appDidBecomeInactive();
    applicationDidEnterBackground();
}

void Application::setAnimationInterval(float interval)
{
    FramePacer::getInstance()->setAnimationInterval(static_cast<double>(interval));
}

EngineLanguage Application::getCurrentLanguage()
{
    const std::string code = SystemLocale::languageCode(SystemLocale::preferredLanguage());
    return utils::languageFromCode(code.c_str());
}

const char* Application::getCurrentLanguageCode()
{
    static char code[3];
    const std::string language = SystemLocale::languageCode(SystemLocale::preferredLanguage());
    std::strncpy(code, language.c_str(), sizeof(code));
    code[2] = '\0';
    return code;
}

Application::Platform Application::getTargetPlatform()
{
    return _targetPlatform;
}

std::string Application::getVersion()
{
    return buildVersion();
}

void Application::setBuildVersion(const std::string& version)
{
    buildVersion() = version;
}

bool Application::openURL(const std::string& url)
{
    if (!isOpenableLink(url)) {
        return false;
    }
    return SDL_OpenURL(url.c_str()) == 0;
}

} // namespace engine
