#pragma once

namespace engine {

class AudioSession;
struct AudioSessionNotification;

// Follows the audio session's interruptions and the application's active state: drops the
// audio context while the output is taken away, takes it back once the application is in
// front again, and pauses or resumes the director around an interruption.
class AudioEngineSessionHandler {
public:
    // Starts following the session and sets its category to ambient.
    explicit AudioEngineSessionHandler(AudioSession& session);
    // Stops following it.
    ~AudioEngineSessionHandler();

    AudioEngineSessionHandler(const AudioEngineSessionHandler&) = delete;
    AudioEngineSessionHandler& operator=(const AudioEngineSessionHandler&) = delete;

    void handleInterruption(const AudioSessionNotification& notification);

    // The process-wide state every handler shares.
    static bool isInterrupted();
    static bool willResumeOnBecomingActive();
    static bool willPauseOnResignActive();
    // Nothing sets an audio context in this program; it stays null.
    static void* getAudioContext();

private:
    void interruptionBegan();
    void interruptionEnded();
    void willResignActive();
    void didBecomeActive();

    AudioSession& _session;
};

}  // namespace engine
