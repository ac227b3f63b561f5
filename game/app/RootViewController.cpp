#include "game/app/RootViewController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/egl/EGLHeadlessView.h"
#include "engine/platform/sdl/SDLWindowView.h"
#include "game/app/SettingsStore.h"
#include "game/data/SaveKeys.h"

namespace {

constexpr int kPhoneWidth = 390;
constexpr int kPhoneHeight = 844;
constexpr int kTabletWidth = 820;
constexpr int kTabletHeight = 1180;
// The share of the screen a default window may take, leaving room for the desktop's bars.
constexpr float kScreenShare = 0.9f;
// The window as the player left it: its size in points out of fullscreen and unmaximised, the
// display it was on and whether it was maximised; and whether the player last chose fullscreen.
constexpr const char* kWindowWidthKey = "WindowWidth";
constexpr const char* kWindowHeightKey = "WindowHeight";
constexpr const char* kWindowDisplayKey = "WindowDisplay";
constexpr const char* kWindowMaximizedKey = "WindowMaximized";
constexpr const char* kFullscreenKey = "WindowFullscreen";

int pixels(int points, float scale)
{
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(points) * scale)));
}

bool isPortraitShape(float width, float height)
{
    return height >= width;
}

engine::Application* application()
{
    return engine::Application::getInstance();
}

// A scene that can lay itself out for a new size listens for the change; one that may not do
// it yet (a pop-up open over a run, a refill under way) answers so when asked.
bool sceneLaysOutForNewSizeNow()
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (!dispatcher->hasEventListener(SaveKeys::changedOrientation))
        return false;
    bool now = true;
    dispatcher->dispatchCustomEvent(SaveKeys::mayLayOutNow, &now);
    return now;
}

// The installed desktop entry is named after the application id, so the desktop shows the
// running window under the entry's icon; the window's own icon is the art tool's.
engine::SDLWindowView::Identity windowIdentity()
{
    return {"Tilvan", TILVAN_APP_ID, "tilvan-icon.png"};
}

} // namespace

RootViewController::RootViewController(const LaunchOptions& options) : _options(options) {}

RootViewController::~RootViewController()
{
    for (engine::EventListenerCustom* listener : {_sceneChange, _afterUpdate}) {
        if (listener == nullptr)
            continue;
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        listener->release();
    }
}

void RootViewController::defaultWindowSize(LaunchOptions::DeviceKind device, bool portrait, int& width, int& height)
{
    const bool tablet = device == LaunchOptions::DeviceKind::TABLET;
    int w = tablet ? kTabletWidth : kPhoneWidth;
    int h = tablet ? kTabletHeight : kPhoneHeight;
    if (!portrait)
        std::swap(w, h);
    int screenWidth = 0;
    int screenHeight = 0;
    if (engine::SDLWindowView::getUsableDisplaySize(screenWidth, screenHeight)) {
        const float fit = std::min({1.0f, kScreenShare * static_cast<float>(screenWidth) / static_cast<float>(w),
                                    kScreenShare * static_cast<float>(screenHeight) / static_cast<float>(h)});
        w = std::max(1, static_cast<int>(static_cast<float>(w) * fit));
        h = std::max(1, static_cast<int>(static_cast<float>(h) * fit));
    }
    width = w;
    height = h;
}

bool RootViewController::loadView()
{
    const bool portrait = application() == nullptr || application()->isPortrait();
    int width = _options.width;
    int height = _options.height;
    if (width <= 0 || height <= 0) {
        // A remembered window keeps the shape the player gave it; only a first start's and an
        // asked-for size follow the stored orientation.
        if (!rememberedWindow(width, height))
            defaultWindowSize(_options.device, portrait, width, height);
    } else if (isPortraitShape(static_cast<float>(width), static_cast<float>(height)) != portrait) {
        // The stored orientation decides; the size only gives the window's edges.
        std::swap(width, height);
    }
    _pointWidth = width;
    _pointHeight = height;
    _platformView = makePlatformView(width, height);
    _view = _platformView.get();
    return _platformView != nullptr;
}

bool RootViewController::rememberedWindow(int& width, int& height)
{
    if (_options.headless || (_options.width > 0 && _options.height > 0))
        return false;
    const SettingsStore& settings = SettingsStore::getInstance();
    const float storedWidth = settings.getFloat(kWindowWidthKey, 0.0f);
    const float storedHeight = settings.getFloat(kWindowHeightKey, 0.0f);
    // A hand-edited file may hold anything: what is not a size in points is no size.
    if (!(storedWidth >= 1.0f && storedWidth <= 16384.0f && storedHeight >= 1.0f && storedHeight <= 16384.0f))
        return false;
    width = static_cast<int>(std::lround(storedWidth));
    height = static_cast<int>(std::lround(storedHeight));
    const float storedDisplay = settings.getFloat(kWindowDisplayKey, 0.0f);
    _display = storedDisplay >= 0.0f && storedDisplay < 64.0f ? static_cast<int>(storedDisplay) : 0;
    int screenWidth = 0;
    int screenHeight = 0;
    if (!engine::SDLWindowView::getUsableDisplaySize(_display, screenWidth, screenHeight)) {
        // Gone since (a screen unplugged): the first display takes the window.
        _display = 0;
        engine::SDLWindowView::getUsableDisplaySize(_display, screenWidth, screenHeight);
    }
    if (screenWidth > 0 && screenHeight > 0) {
        width = std::min(width, screenWidth);
        height = std::min(height, screenHeight);
    }
    _maximized = settings.getBool(kWindowMaximizedKey, false);
    return true;
}

bool RootViewController::startsFullscreen() const
{
    switch (_options.screen) {
    case LaunchOptions::Screen::FULLSCREEN:
        return true;
    case LaunchOptions::Screen::WINDOW:
        return false;
    case LaunchOptions::Screen::REMEMBERED:
        break;
    }
    const bool sizeAsked = _options.width > 0 && _options.height > 0;
    return !sizeAsked && SettingsStore::getInstance().getBool(kFullscreenKey, false);
}

void RootViewController::rememberWindow() const
{
    const auto* window = dynamic_cast<const engine::SDLWindowView*>(_view);
    int width = 0;
    int height = 0;
    if (window == nullptr || !window->getRestoredSize(width, height))
        return;
    SettingsStore& settings = SettingsStore::getInstance();
    settings.setFloat(kWindowWidthKey, static_cast<float>(width));
    settings.setFloat(kWindowHeightKey, static_cast<float>(height));
    settings.setFloat(kWindowDisplayKey, static_cast<float>(window->getDisplayIndex()));
    settings.setBool(kWindowMaximizedKey, window->isMaximized());
}

std::unique_ptr<engine::PlatformView> RootViewController::makePlatformView(int width, int height)
{
    if (_options.headless) {
        _screenScale = _options.scale > 0.0f ? _options.scale : 1.0f;
        auto view = engine::EGLHeadlessView::create(pixels(width, _screenScale), pixels(height, _screenScale));
        if (view != nullptr)
            view->setContentScaleFactor(_screenScale);
        return view;
    }
    engine::SDLWindowView::Placement placement;
    placement.display = _display;
    placement.maximized = _maximized;
    placement.fullscreen = startsFullscreen();
    auto view = engine::SDLWindowView::create(windowIdentity(), width, height, placement);
    if (view == nullptr)
        return nullptr;
    _screenScale = _options.scale > 0.0f ? _options.scale : view->getDisplayScale();
    if (_options.scale > 0.0f)
        view->setRenderScale(_options.scale);
    return view;
}

float RootViewController::getContentScaleFactor() const
{
    return _view != nullptr ? _view->getContentScaleFactor() : 1.0f;
}

void RootViewController::setContentScaleFactor(float scale)
{
    if (auto* window = dynamic_cast<engine::SDLWindowView*>(_view)) {
        window->setRenderScale(scale);
    } else if (auto* headless = dynamic_cast<engine::EGLHeadlessView*>(_view)) {
        headless->setContentScaleFactor(scale);
        headless->setDrawableSize(pixels(_pointWidth, scale), pixels(_pointHeight, scale));
    }
}

std::unique_ptr<engine::PlatformView> RootViewController::takeView()
{
    return std::move(_platformView);
}

void RootViewController::setGLView(engine::GLViewImpl* view)
{
    _glView = view;
    if (view == nullptr)
        return;
    view->setScreenScale(_screenScale);
    view->setResizeHandler([this](int width, int height) { viewWillTransitionToSize(width, height); });
    // The player's choice holds for the next start, as soon as it is made.
    view->setFullscreenHandler([](bool fullscreen) { SettingsStore::getInstance().setBool(kFullscreenKey, fullscreen); });
    if (_sceneChange == nullptr) {
        // A held picture is let go for the next scene, or as soon as the running one may be laid
        // out again: checked after every update, so the same frame draws the new layout.
        engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        _sceneChange = dispatcher->addCustomEventListener(engine::Director::EVENT_DIRECTOR_AFTER_SET_NEXT_SCENE,
                                                          [this](engine::EventCustom*) { letGoWhenSceneLaysOut(); });
        _sceneChange->retain();
        _afterUpdate = dispatcher->addCustomEventListener(engine::Director::EVENT_DIRECTOR_AFTER_UPDATE,
                                                          [this](engine::EventCustom*) { letGoWhenSceneLaysOut(); });
        _afterUpdate->retain();
    }
}

int RootViewController::supportedInterfaceOrientations() const
{
    return application() == nullptr || application()->isPortrait() ? MASK_PORTRAIT : MASK_LANDSCAPE;
}

bool RootViewController::prefersStatusBarHidden() const
{
    return application() == nullptr || !application()->isStatusBarVisible();
}

bool RootViewController::prefersHomeIndicatorAutoHidden() const
{
    return prefersStatusBarHidden();
}

void RootViewController::viewWillTransitionToSize(int width, int height)
{
    if (_glView == nullptr || width <= 0 || height <= 0)
        return;
    // Every new size is laid out afresh, whether or not the shape turned. A scene that cannot
    // be laid out again (a film, a lesson, a tempo or puzzle board under way), or not yet,
    // keeps its picture whole instead, until it can or a scene that can comes.
    if (!sceneLaysOutForNewSizeNow()) {
        holdPicture(width, height);
        return;
    }
    _holding = false;
    screenRotated();
}

void RootViewController::holdPicture(int width, int height)
{
    const engine::Size size(static_cast<float>(width), static_cast<float>(height));
    if (_glView->getFrameSize().equals(size))
        return;
    if (!_holding)
        _heldFrame = _glView->getFrameSize();
    _holding = true;
    const engine::Size design = _glView->getDesignResolutionSize();
    _glView->setFrameSize(size.width, size.height);
    _glView->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::CONTAIN);
    engine::Director::getInstance()->setFrameSize(size);
    engine::GLViewImpl::resizeDrawable(width, height);
}

void RootViewController::letGoWhenSceneLaysOut()
{
    if (!_holding || _glView == nullptr || !sceneLaysOutForNewSizeNow())
        return;
    _holding = false;
    // The shell lays out only a size it has not seen: it is told of the one the held picture
    // was made for, then of the window's.
    _glView->setFrameSize(_heldFrame.width, _heldFrame.height);
    screenRotated();
}

void RootViewController::screenRotated()
{
    engine::Application* app = application();
    if (app == nullptr || _view == nullptr)
        return;
    // A desktop window has no upside-down orientations: every turn lands on a primary one.
    const int orientation = isPortraitShape(static_cast<float>(_view->getWidth()), static_cast<float>(_view->getHeight()))
                                ? ORIENTATION_PORTRAIT
                                : ORIENTATION_LANDSCAPE;
    if (orientation == ORIENTATION_PORTRAIT)
        app->setPortraitPrimary(true);
    else
        app->setLandscapePrimary(true);
    if (engine::Director::getInstance()->getOpenGLView() != nullptr)
        app->applicationScreenSizeChanged(_view->getWidth(), _view->getHeight());
}

void RootViewController::updateSupportedInterfaceOrientations()
{
    if (_view == nullptr)
        return;
    const bool wantPortrait = supportedInterfaceOrientations() == MASK_PORTRAIT;
    const float scale = _view->getContentScaleFactor() > 0.0f ? _view->getContentScaleFactor() : 1.0f;
    const int width = static_cast<int>(std::lround(static_cast<float>(_view->getWidth()) / scale));
    const int height = static_cast<int>(std::lround(static_cast<float>(_view->getHeight()) / scale));
    if (isPortraitShape(static_cast<float>(width), static_cast<float>(height)) == wantPortrait)
        return;
    _pointWidth = height;
    _pointHeight = width;
    _view->requestWindowSize(height, width);
}

engine::GLViewImpl* RootViewController::createFallbackView()
{
    int width = 0;
    int height = 0;
    defaultWindowSize(LaunchOptions::DeviceKind::PHONE, true, width, height);
    std::unique_ptr<engine::PlatformView> view = engine::SDLWindowView::create(windowIdentity(), width, height);
    if (view == nullptr)
        view = engine::EGLHeadlessView::create(width, height);
    return engine::GLViewImpl::createWithPlatformView(std::move(view));
}
