#include "engine/core/AudioEngineSessionHandler.h"
#include "engine/core/NSTimerWrapper.h"
#include "engine/platform/AudioSession.h"

#include "DirectorFixture.h"

#include <string>
#include <vector>

namespace engine::test {
namespace {

using Name = AudioSessionNotification::Name;

// Records what the handler asks of the session; the test plays the platform's part.
class FakeAudioSession : public AudioSession {
public:
    bool applicationActive = true;
    bool categoryFails = false;
    int activationError = 0;
    Log calls;

    void setObserver(Observer observer) override
    {
        _observer = std::move(observer);
        calls.push_back(_observer ? "observe" : "stop observing");
    }
    bool isApplicationActive() const override { return applicationActive; }
    bool setCategoryAmbient() override
    {
        calls.push_back("ambient");
        return !categoryFails;
    }
    int setActive() override
    {
        calls.push_back("set active");
        return activationError;
    }
    void makeContextCurrent(void* context) override { calls.push_back(context == nullptr ? "no context" : "context"); }

    void post(Name name, int interruptionType = AudioSessionNotification::INTERRUPTION_ENDED)
    {
        ASSERT_TRUE(_observer);
        _observer(AudioSessionNotification{name, interruptionType});
    }
    void interruption(int type) { post(Name::Interruption, type); }

    Log take()
    {
        Log taken;
        taken.swap(calls);
        return taken;
    }

private:
    Observer _observer;
};

constexpr int kBegan = AudioSessionNotification::INTERRUPTION_BEGAN;
constexpr int kEnded = AudioSessionNotification::INTERRUPTION_ENDED;

class AudioEngineRemnantsTest : public DirectorFixture {
protected:
    void TearDown() override
    {
        // The handler's state is process-wide: an ended interruption in front, a resign and
        // a return clear every flag for the next test.
        FakeAudioSession session;
        {
            AudioEngineSessionHandler handler(session);
            session.interruption(kEnded);
            session.post(Name::ApplicationWillResignActive);
            session.post(Name::ApplicationDidBecomeActive);
        }
        DirectorFixture::TearDown();
    }
};

TEST_F(AudioEngineRemnantsTest, TimerWrapperRunsItsCallbackOnceAfterTheDelay)
{
    frame();  // the first frame after a start has no time step
    int calls = 0;
    NSTimerWrapper* timer = NSTimerWrapper::create(0.05, [&calls] { ++calls; });
    timer->retain();
    NSTimerWrapper::create(0.05, nullptr);  // fires and does nothing

    // The timer starts counting on the frame after it was made.
    frame(0.03f);
    frame(0.03f);
    EXPECT_EQ(calls, 0);
    for (int i = 0; i < 6; ++i) {
        frame(0.03f);
    }
    timer->onTimeoutCallback(0.0f);
    EXPECT_EQ(calls, 1);
    // The pending timer let go of the wrapper once it fired.
    EXPECT_EQ(timer->getReferenceCount(), 1u);
    timer->release();
}

TEST_F(AudioEngineRemnantsTest, HandlerFollowsTheSessionWhileItLives)
{
    FakeAudioSession session;
    {
        AudioEngineSessionHandler handler(session);
        EXPECT_EQ(session.take(), (Log{"observe", "ambient"}));
    }
    EXPECT_EQ(session.take(), (Log{"stop observing"}));

    session.categoryFails = true;
    testing::internal::CaptureStdout();
    { AudioEngineSessionHandler handler(session); }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "E/AudioEngine-inl (118): Fail to set audio session.\n");
}

TEST_F(AudioEngineRemnantsTest, InterruptionInFrontDropsTheContextOnlyWhenResigning)
{
    FakeAudioSession session;
    AudioEngineSessionHandler handler(session);
    session.take();

    session.interruption(kBegan);
    EXPECT_TRUE(AudioEngineSessionHandler::isInterrupted());
    EXPECT_TRUE(AudioEngineSessionHandler::willPauseOnResignActive());
    EXPECT_EQ(session.take(), Log{});

    session.applicationActive = false;
    session.post(Name::ApplicationWillResignActive);
    EXPECT_FALSE(AudioEngineSessionHandler::willPauseOnResignActive());
    EXPECT_EQ(session.take(), Log{"no context"});

    // In the background a new interruption drops it at once.
    session.interruption(kBegan);
    EXPECT_EQ(session.take(), Log{"no context"});
}

TEST_F(AudioEngineRemnantsTest, InterruptionEndedInTheBackgroundCompletesOnReturn)
{
    FakeAudioSession session;
    AudioEngineSessionHandler handler(session);
    session.applicationActive = false;
    session.interruption(kBegan);
    session.take();

    session.interruption(kEnded);
    EXPECT_FALSE(AudioEngineSessionHandler::isInterrupted());
    EXPECT_TRUE(AudioEngineSessionHandler::willResumeOnBecomingActive());
    EXPECT_EQ(session.take(), Log{});

    session.applicationActive = true;
    session.post(Name::ApplicationDidBecomeActive);
    EXPECT_FALSE(AudioEngineSessionHandler::willResumeOnBecomingActive());
    EXPECT_EQ(session.take(), (Log{"ambient", "set active", "no context"}));
    EXPECT_EQ(AudioEngineSessionHandler::getAudioContext(), nullptr);
}

TEST_F(AudioEngineRemnantsTest, DirectorIsPausedWhileInterruptedAndResumedWhenItEnds)
{
    FakeAudioSession session;
    AudioEngineSessionHandler handler(session);
    session.interruption(kBegan);
    session.take();

    // Back in front with the output still taken: the director waits.
    testing::internal::CaptureStdout();
    session.post(Name::ApplicationDidBecomeActive);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "D/AudioEngine-inl (188): UIApplicationDidBecomeActiveNotification\n"
              "D/AudioEngine-inl (208): Audio session is still interrupted, pause director!\n");
    EXPECT_TRUE(director->isPaused());

    // A session that cannot be activated keeps it waiting.
    session.activationError = 7;
    testing::internal::CaptureStdout();
    session.interruption(kEnded);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("AVAudioSession setActive fail, 7"), std::string::npos);
    EXPECT_EQ(session.take(), Log{"set active"});
    EXPECT_TRUE(director->isPaused());

    session.activationError = 0;
    session.interruption(kBegan);
    session.interruption(kEnded);
    EXPECT_EQ(session.take(), (Log{"set active", "no context"}));
    EXPECT_FALSE(director->isPaused());
}

}  // namespace
}  // namespace engine::test
