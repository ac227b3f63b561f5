/*
 * Reacts to audio interruptions and to the application becoming active or resigning. The order of
 * the two decides what happens: an interruption that begins in front lets the context go at the
 * next resign, and one that ends in the background is finished at the next activation. Two flags
 * carry this waiting work from one notification to another, and a third records whether an
 * interruption is in progress. The flags belong to the process, so they outlast a single handler.
 */
#include "engine/core/AudioEngineSessionHandler.h"

#include "engine/core/Director.h"
#include "engine/platform/AudioSession.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

bool s_interrupted = false;
bool s_resumeOnBecomingActive = false;
bool s_pauseOnResignActive = false;
void* s_audioContext = nullptr;

}  // namespace

AudioEngineSessionHandler::AudioEngineSessionHandler(AudioSession& session) : _session(session)
{
    // The lambda keeps a bare pointer to this handler, so the destructor has to remove the
    // observer before the handler is gone.
    _session.setObserver([this](const AudioSessionNotification& notification) { handleInterruption(notification); });
    // A failure here is only logged; the handler goes on following the session.
    if (!_session.setCategoryAmbient()) {
        printLog("E/AudioEngine-inl (118): Fail to set audio session.");
    }
}

AudioEngineSessionHandler::~AudioEngineSessionHandler()
{
    _session.setObserver(nullptr);
}

bool AudioEngineSessionHandler::isInterrupted()
{
    return s_interrupted;
}

bool AudioEngineSessionHandler::willResumeOnBecomingActive()
{
    return s_resumeOnBecomingActive;
}

bool AudioEngineSessionHandler::willPauseOnResignActive()
{
    return s_pauseOnResignActive;
}

void* AudioEngineSessionHandler::getAudioContext()
{
    return s_audioContext;
}

void AudioEngineSessionHandler::handleInterruption(const AudioSessionNotification& notification)
{
    switch (notification.name) {
    case AudioSessionNotification::Name::Interruption:
        if (notification.interruptionType == AudioSessionNotification::INTERRUPTION_BEGAN) {
            interruptionBegan();
        } else if (notification.interruptionType == AudioSessionNotification::INTERRUPTION_ENDED) {
            interruptionEnded();
        }
        break;
    case AudioSessionNotification::Name::ApplicationWillResignActive:
        willResignActive();
        break;
    case AudioSessionNotification::Name::ApplicationDidBecomeActive:
        didBecomeActive();
        break;
    case AudioSessionNotification::Name::Other:
        break;
    }
}

void AudioEngineSessionHandler::interruptionBegan()
{
    // Recorded before the active check, because didBecomeActive relies on it whichever branch is
    // taken.
    s_interrupted = true;
    // While the application is in front it is about to resign; the context goes then.
    if (_session.isApplicationActive()) {
        printLog("D/AudioEngine-inl (143): AVAudioSessionInterruptionTypeBegan, application == "
                 "UIApplicationStateActive, pauseOnResignActive = true");
        s_pauseOnResignActive = true;
        return;
    }
    printLog("D/AudioEngine-inl (138): AVAudioSessionInterruptionTypeBegan, application != "
             "UIApplicationStateActive, alcMakeContextCurrent(nullptr)");
    _session.makeContextCurrent(nullptr);
}

void AudioEngineSessionHandler::interruptionEnded()
{
    s_interrupted = false;
    // In the background the session cannot be taken back yet: that waits for becoming active.
    if (!_session.isApplicationActive()) {
        printLog("D/AudioEngine-inl (171): AVAudioSessionInterruptionTypeEnded, application != "
                 "UIApplicationStateActive, resumeOnBecomingActive = true");
        // Taken up by didBecomeActive, which then activates the session and restores the context
        // in place of this method.
        s_resumeOnBecomingActive = true;
        return;
    }
    printLog("D/AudioEngine-inl (154): AVAudioSessionInterruptionTypeEnded, application == "
             "UIApplicationStateActive, alcMakeContextCurrent(s_ALContext)");
    // The context is made current only after the session is active; on an error both the context
    // and the director stay as they are.
    const int error = _session.setActive();
    if (error != 0) {
        printLog("E/AudioEngine-inl (158): AVAudioSessionInterruptionTypeEnded, AVAudioSession setActive fail, %d",
                 error);
        return;
    }
    _session.makeContextCurrent(s_audioContext);
    Director* director = Director::getInstance();
    // didBecomeActive pauses the director when the application comes forward in the middle of an
    // interruption; the end of the interruption lifts that pause here.
    if (director->isPaused()) {
        printLog("D/AudioEngine-inl (165): AVAudioSessionInterruptionTypeEnded, director was paused, try to "
                 "resume it.");
        director->resume();
    }
}

void AudioEngineSessionHandler::willResignActive()
{
    printLog("D/AudioEngine-inl (178): UIApplicationWillResignActiveNotification");
    if (s_pauseOnResignActive) {
        // Cleared on use, so one interruption drops the context at one resign and later resigns
        // leave it alone.
        s_pauseOnResignActive = false;
        printLog("D/AudioEngine-inl (182): UIApplicationWillResignActiveNotification, "
                 "alcMakeContextCurrent(nullptr)");
        _session.makeContextCurrent(nullptr);
    }
}

void AudioEngineSessionHandler::didBecomeActive()
{
    printLog("D/AudioEngine-inl (188): UIApplicationDidBecomeActiveNotification");
    if (s_resumeOnBecomingActive) {
        // Used up before the attempt, so a failure below is not tried again at the next activation
        // unless another interruption has ended in the background by then.
        s_resumeOnBecomingActive = false;
        printLog("D/AudioEngine-inl (192): UIApplicationDidBecomeActiveNotification, "
                 "alcMakeContextCurrent(s_ALContext)");
        // The steps build on each other: category, then activation, then context. A failure at one
        // leaves out those after it.
        if (!_session.setCategoryAmbient()) {
            printLog("E/AudioEngine-inl (196): Fail to set audio session.");
            return;
        }
        const int error = _session.setActive();
        if (error != 0) {
            printLog("E/AudioEngine-inl (201): UIApplicationDidBecomeActiveNotification, AVAudioSession "
                     "setActive fail, %d",
                     error);
        } else {
            _session.makeContextCurrent(s_audioContext);
        }
    } else if (s_interrupted) {
        // No resume is waiting and the interruption goes on, as when it began in front, the
        // application resigned and then came back before the end. The director waits until
        // interruptionEnded resumes it.
        printLog("D/AudioEngine-inl (208): Audio session is still interrupted, pause director!");
        Director::getInstance()->pause();
    }
}

}  // namespace engine
