// Tilvan's entry point: reads the launch options, makes the one application object and hands
// over to the application controller, which opens the window and runs the game.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>

#include "engine/core/FrameChanges.h"
#include "engine/core/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FrameHeap.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/Renderer.h"
#include "engine/ui/UIVideoViewWrapper.h"
#include "game/app/AppController.h"
#include "game/app/AppDelegate.h"
#include "game/app/CloudSyncManager.h"
#include "game/app/FrameTimeLog.h"
#include "game/app/OverdrawLog.h"
#include "game/app/InputScript.h"
#include "game/app/LaunchOptions.h"
#include "game/app/LocManager.h"
#include "game/app/ResourceLocator.h"
#include "game/app/SQLiteGameCenter.h"
#include "game/app/SaveFolderLock.h"
#include "engine/base/AddressSanitizer.h"
#include "game/app/ScriptedRun.h"
#include "game/app/SettingsStore.h"
#include "game/app/TerminationSignals.h"
#include "game/data/GameDataManager.h"
#include "game/data/RankData.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/SkinCatalogue.h"

#if defined(TILVAN_ADDRESS_SANITIZER)
// In a sanitizer build the leak checker must not follow the dynamic thread-local blocks of the
// libraries the GL driver loads: this runtime reads their extent from a header glibc no longer
// writes, and a garbage extent crashes its stop-the-world at exit ("Tracer caught signal 11")
// as soon as the heap happens to be laid out so. The test programs start with the same setting.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace {

constexpr int kBadOptions = 2;
constexpr int kNoResources = 3;
constexpr int kAlreadyRunning = 4;

// Saves, settings and the databases of this copy go into the directory, made if needed.
bool useDataDirectory(const std::string& directory)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(directory, error);
    if (!error)
        std::filesystem::create_directories(path, error);
    if (error || !std::filesystem::is_directory(path)) {
        std::fprintf(stderr, "tilvan: --data-dir %s: %s\n", directory.c_str(),
                     error ? error.message().c_str() : "not a directory");
        return false;
    }
    SettingsStore::getInstance().setFilePath((path / "settings.json").string());
    engine::FileUtils::getInstance()->setWritablePath(path.string() + "/");
    return true;
}

// Leaving for the background saves and counts the session's play time; coming back starts a
// new session. Saving does nothing until the first scene has loaded the save slot.
void installSaveSteps(AppDelegate& application)
{
    AppDelegate::LifecycleSteps steps = application.getLifecycleSteps();
    steps.save = [] { GameDataManager::getInstance()->save(); };
    steps.addSessionTime = [] { GameDataManager::getInstance()->addSessionTime(); };
    steps.resetSessionClock = [] { GameDataManager::getInstance()->resetSessionClock(); };
    application.setLifecycleSteps(std::move(steps));
}

// A loaded slot's language replaces the system's, which start-up chose before any slot; state
// built from the slot document goes with it, to be rebuilt from the next one.
void installSlotObservers()
{
    GameDataManager::SlotObservers observers;
    observers.languageLoaded = [](const std::string& language) { LocManager::getInstance()->setLanguage(language); };
    observers.slotReplaced = [] { RankData::destroyInstance(); };
    GameDataManager::getInstance()->setSlotObservers(std::move(observers));
}

// The home rows of the board's menus lead back to the main menu.
void installHomeScene()
{
    PopUpManager::setHomeSceneFactory([] { return SceneRoutes::menu(false, false); });
}

// Skin names are texts of the chosen language; the catalogue asks through this lookup.
void installTextLookups()
{
    setSkinTextLookup([](const std::string& key, const std::string& fallback) {
        return LocManager::getInstance()->getText(key, fallback);
    });
}

// Relative resource names are looked up in the folder found; none found, or one without its label
// faces, ends the run before anything opens, with a message that says where the game looked.
bool findResources(const std::string& requested)
{
    const ResourceLocator::Result found = ResourceLocator::locate(requested, ResourceLocator::runningProgram());
    if (found.directory.empty()) {
        std::fprintf(stderr, "tilvan: %s", ResourceLocator::notFoundMessage(found, !requested.empty()).c_str());
        return false;
    }
    const std::string unreadable = ResourceLocator::firstUnreadable(found.directory);
    if (!unreadable.empty()) {
        std::fprintf(stderr, "tilvan: %s", ResourceLocator::unreadableMessage(unreadable).c_str());
        return false;
    }
    engine::FileUtils::setDefaultResourceRootPath(found.directory);
    return true;
}

// One game at a time plays on a folder of saves and settings: a second start asks the running
// one to come to the front and ends, having written nothing. Static: the lock lasts as long as
// the process.
bool ownSaveFolders()
{
    static SaveFolderLock lock;
    // Listening first: a second copy may ask as soon as the lock is seen.
    SaveFolderLock::listenForFrontRequests(&engine::GLViewImpl::requestBringToFront);
    const std::string settingsFolder = std::filesystem::path(SettingsStore::getInstance().getFilePath()).parent_path();
    switch (lock.acquire({settingsFolder, engine::FileUtils::getInstance()->getWritablePath()})) {
    case SaveFolderLock::Outcome::LOCKED:
        return true;
    case SaveFolderLock::Outcome::UNAVAILABLE:
        std::fprintf(stderr, "tilvan: cannot lock %s; a second copy started on these saves would not be stopped\n",
                     lock.why().c_str());
        return true;
    case SaveFolderLock::Outcome::HELD:
        break;
    }
    const bool asked = lock.askHolderToComeToFront();
    std::fprintf(stderr, "tilvan: the game is already running on the saves in %s (process %d)%s\n",
                 lock.heldFolder().c_str(), static_cast<int>(lock.holder()),
                 asked ? "; its window is brought to the front" : "");
    return false;
}

void setUpPacing(const LaunchOptions& options)
{
    engine::FramePacer* pacer = engine::FramePacer::getInstance();
    // Headless frames come one after another at a fixed step: a run is the same at any speed.
    pacer->setMode(options.headless ? engine::FramePacer::Mode::FIXED_STEP : engine::FramePacer::Mode::VSYNC);
    pacer->setFixedStep(options.dt);
    // On a fixed step a film keeps to it too, waiting for a picture that decodes late, or a film's
    // end would fall on a frame that depends on the machine's load; so do Game Center's answers.
    const bool fixedStep = pacer->getMode() == engine::FramePacer::Mode::FIXED_STEP || pacer->getFixedStep() > 0.0;
    engine::ui::UIVideoViewWrapper::setLockstep(fixedStep);
    SQLiteGameCenter::setLockstep(fixedStep);
}

} // namespace

int main(int argc, char** argv)
{
    engine::FrameHeap::keepFrameMemory();
    engine::Application::setBuildVersion(TILVAN_VERSION);

    const LaunchOptions::ParseResult parsed = LaunchOptions::parse(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tilvan: %s (see --help)\n", parsed.error.c_str());
        return kBadOptions;
    }
    if (parsed.helpAsked) {
        std::fputs(LaunchOptions::helpText().c_str(), stdout);
        return 0;
    }
    if (parsed.versionAsked) {
        std::fputs(LaunchOptions::versionText().c_str(), stdout);
        return 0;
    }
    const LaunchOptions& options = parsed.options;
    if (!findResources(options.resourcesDir))
        return kNoResources;
    InputScript script;
    std::string scriptError;
    if (!options.scriptPath.empty() && !script.load(options.scriptPath, scriptError)) {
        std::fprintf(stderr, "tilvan: --script %s\n", scriptError.c_str());
        return kBadOptions;
    }
    LaunchOptions::setCurrent(options);
    // The process generator deals the game's random choices: repeatable with a seed, the
    // system's random source otherwise.
    std::srand(options.hasSeed ? options.seed : std::random_device{}());
    if (!options.dataDir.empty() && !useDataDirectory(options.dataDir))
        return kBadOptions;
    if (!ownSaveFolders())
        return kAlreadyRunning;
    TerminationSignals::listen(&engine::GLViewImpl::requestCloseFromSignal);

    if (!options.frameTimesPath.empty()) {
        std::string error;
        // Static: the program ends inside the main loop, where the last lines are still written.
        static std::unique_ptr<FrameTimeLog> frameTimes = FrameTimeLog::open(options.frameTimesPath, error,
                                                                                  options.frameChecksums);
        if (!frameTimes) {
            std::fprintf(stderr, "tilvan: --frame-times %s\n", error.c_str());
            return kBadOptions;
        }
        frameTimes->install(*engine::FramePacer::getInstance());
    }
    engine::DeviceProfile profile;
    profile.idiom = options.device == LaunchOptions::DeviceKind::TABLET ? engine::DeviceProfile::Idiom::PAD
                                                                        : engine::DeviceProfile::Idiom::PHONE;
    engine::DeviceProfile::setCurrent(profile);

    // Made here, not before main: its settings come from the store the options chose. Static,
    // so that it lives until the program ends, which happens inside the main loop.
    static AppDelegate application;
    installSaveSteps(application);
    installSlotObservers();
    installTextLookups();
    installHomeScene();
    CloudSyncManager::instance().connectApplication(application);
    static AppController controller(options);
    setUpPacing(options);
    if (!controller.didFinishLaunching()) {
        std::fprintf(stderr, "tilvan: could not start (no window or GL ES 3 context); --headless runs without a window\n");
        return 1;
    }
    engine::FrameChanges::getInstance().setSkipsUnchangedFrames(!options.drawEveryFrame);
    engine::FrameChanges::getInstance().setChecksUndrawnFrames(options.frameChecksums && options.headless);
    engine::Director::getInstance()->getRenderer()->setOpaqueDrawsUnblended(!options.blendAll);
    if (!options.overdrawPath.empty()) {
        std::string error;
        // Static, as the frame-time log: the last lines are written inside the main loop.
        static std::unique_ptr<OverdrawLog> overdraw = OverdrawLog::open(options.overdrawPath, error);
        if (!overdraw) {
            std::fprintf(stderr, "tilvan: --overdraw %s\n", error.c_str());
            return kBadOptions;
        }
    }
    if (options.frames > 0 || !options.scriptPath.empty() || !options.screenshotPath.empty()) {
        // Lives as long as the process: the program ends inside the main loop, and nothing of
        // the run may be torn down while the director goes.
        static ScriptedRun* scriptedRun = new ScriptedRun(options, std::move(script));
        scriptedRun->install(controller.getWindow());
    }
    return controller.run();
}
