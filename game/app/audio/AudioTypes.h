// Plain enumerations and records shared by the audio layer's public classes.
#pragma once

#include <cstdint>

namespace audio {

class EventInstance;

enum class PlaybackState { Playing, Stopping, Stopped };

enum class StopMode { AllowFadeOut, Immediate };

enum class LoadResult { Loaded, AlreadyLoaded, Failed };

enum class SpeakerMode { Default, Mono, Stereo, Surround51 };

enum class OutputMode {
    Device,  // the sound card, or the null output when none can be opened
    Null,    // a background thread that consumes the mix in real time
    Offline  // nothing mixes until System::advance is called
};

// Bits of the mask given to EventInstance::setCallback.
enum CallbackType : std::uint32_t {
    CallbackTimelineMarker = 1u << 0,
    CallbackTimelineBeat = 1u << 1,
};

struct TimelineMarkerInfo {
    const char* name;  // valid only during the callback
    int positionMs;
};

struct TimelineBeatInfo {
    int bar;   // from 1
    int beat;  // from 1 within the bar
    int positionMs;
    float tempo;
    int timeSignatureUpper;
    int timeSignatureLower;
};

// Called on the mixing thread, in the order the positions sound, with no lock of the layer held;
// `info` points to a TimelineMarkerInfo or a TimelineBeatInfo depending on `type`. Keep it short
// (the device waits for the mix): queue the record and return.
using EventCallback = void (*)(CallbackType type, EventInstance instance, const void* info);

}  // namespace audio
