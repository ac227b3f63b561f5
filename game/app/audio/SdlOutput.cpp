/*
 * Opens SDL's default audio device for stereo float sound and lets SDL pull the mix: its audio
 * thread calls `fill`, which asks the System for each block.
 */
#include "game/app/audio/SdlOutput.h"

#include "game/app/audio/System.h"

#include <SDL.h>

#include <cstdio>

namespace audio {

SdlOutput::~SdlOutput()
{
    close();
}

bool SdlOutput::open(System& system, int sampleRate)
{
    close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    subsystemStarted_ = true;
    // Set before the device opens, as `fill` reads it from SDL's thread.
    system_ = &system;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &SdlOutput::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the card wants, so the mix keeps its rate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        close();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// Can be called repeatedly, and after an `open` that got only partway. The device goes first: SDL
// lets a running callback finish, so `system_` is not cleared under it.
void SdlOutput::close()
{
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (subsystemStarted_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted_ = false;
    system_ = nullptr;
}

void SdlOutput::setPaused(bool paused)
{
    if (device_ != 0)
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlOutput::fill(void* user, std::uint8_t* stream, int length)
{
    auto* self = static_cast<SdlOutput*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    // A frame is two floats, 8 bytes: 4096 bytes are 512 frames.
    const int frames = length / static_cast<int>(2 * sizeof(float));
    if (!self->system_ || !self->system_->advance(frames, out))
        SDL_memset(stream, 0, static_cast<size_t>(length));
}

}  // namespace audio
