#pragma once

#include <functional>

namespace engine {

// What the platform tells the audio session's followers.
struct AudioSessionNotification {
    enum class Name { Interruption, ApplicationDidBecomeActive, ApplicationWillResignActive, Other };
    // The interruption types as the session reports them.
    static constexpr int INTERRUPTION_ENDED = 0;
    static constexpr int INTERRUPTION_BEGAN = 1;

    Name name = Name::Other;
    // Read only for an interruption.
    int interruptionType = INTERRUPTION_ENDED;
};

// The process's audio session: interruptions of the audio output, the application's active
// state, the session's category and activation, and the current audio context.
class AudioSession {
public:
    using Observer = std::function<void(const AudioSessionNotification&)>;

    virtual ~AudioSession() = default;

    // One observer at a time, called on the main thread; an empty one stops the reports.
    virtual void setObserver(Observer observer) = 0;
    virtual bool isApplicationActive() const = 0;
    // False when the category cannot be set.
    virtual bool setCategoryAmbient() = 0;
    // 0 when the session is active, otherwise the platform's error code.
    virtual int setActive() = 0;
    // Null makes no context current.
    virtual void makeContextCurrent(void* context) = 0;
};

}  // namespace engine
