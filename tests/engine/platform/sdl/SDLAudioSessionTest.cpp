/*
 * Feeds hand-made SDL events to an audio session and reads back what its observer hears, then
 * checks the state the session keeps for its callers. No window or sound device is opened here:
 * the two helpers fill in only the event fields that tell the cases apart.
 */
#include "engine/platform/sdl/SDLAudioSession.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

namespace engine {
namespace {

using Name = AudioSessionNotification::Name;

SDL_Event audioDevice(Uint32 type, bool capture)
{
    SDL_Event event{};
    event.type = type;
    event.adevice.iscapture = capture ? 1 : 0;
    return event;
}

SDL_Event window(Uint8 what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

TEST(SDLAudioSessionTest, DeviceAndWindowEventsBecomeNotifications)
{
    SDLAudioSession session;
    std::vector<AudioSessionNotification> seen;
    session.setObserver([&seen](const AudioSessionNotification& n) { seen.push_back(n); });

    // The devices SDL lists as its audio starts end no interruption; microphones never count.
    session.onEvent(audioDevice(SDL_AUDIODEVICEADDED, false));
    session.onEvent(audioDevice(SDL_AUDIODEVICEREMOVED, true));
    EXPECT_TRUE(seen.empty());

    // Losing an output device opens the interruption that a later added one can close; the same
    // event for a microphone was passed over above.
    session.onEvent(audioDevice(SDL_AUDIODEVICEREMOVED, false));
    session.onEvent(window(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_FALSE(session.isApplicationActive());
    session.onEvent(window(SDL_WINDOWEVENT_RESTORED));
    session.onEvent(audioDevice(SDL_AUDIODEVICEADDED, false));
    // The interruption has ended by now, so this second device adds nothing: removal, minimize,
    // restore and the first added device make four.
    session.onEvent(audioDevice(SDL_AUDIODEVICEADDED, false));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].name, Name::Interruption);
    EXPECT_EQ(seen[0].interruptionType, AudioSessionNotification::INTERRUPTION_BEGAN);
    EXPECT_EQ(seen[1].name, Name::ApplicationWillResignActive);
    EXPECT_EQ(seen[2].name, Name::ApplicationDidBecomeActive);
    EXPECT_EQ(seen[3].name, Name::Interruption);
    EXPECT_EQ(seen[3].interruptionType, AudioSessionNotification::INTERRUPTION_ENDED);
    EXPECT_TRUE(session.isApplicationActive());

    session.setObserver(nullptr);
    session.onEvent(audioDevice(SDL_AUDIODEVICEREMOVED, false));
    EXPECT_EQ(seen.size(), 4u);
}

TEST(SDLAudioSessionTest, CategoryIsRecordedAndActivationNeedsSDLAudio)
{
    SDLAudioSession session;
    EXPECT_TRUE(session.setCategoryAmbient());
    EXPECT_TRUE(session.isCategoryAmbient());
    // Something else in the same process may have started SDL's audio, and then this error is not
    // to be expected.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        EXPECT_EQ(session.setActive(), SDLAudioSession::ERROR_NO_AUDIO);
    }
    int context = 0;
    session.makeContextCurrent(&context);
    EXPECT_EQ(session.getCurrentContext(), &context);
}

}  // namespace
}  // namespace engine
