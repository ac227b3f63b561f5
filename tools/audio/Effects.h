// The game's sound effects, one recipe per sound id: notes played on a General MIDI instrument,
// or a short synthesised sound (swishes, pops, breaths, blasts) where no instrument fits.
#pragma once

#include "MidiRenderer.h"

#include <vector>

namespace audiotool {

struct Song;

struct EffectSound {
    std::vector<float> mono;
    bool loop = false;
};

// Whether the game plays the effect `id` as a loop (the progress fills).
bool effectLoops(int id);

// The sound of `id` (1 to 28, 30 to 46, 56 to 132), not yet levelled. Ids 30 to 46 are tuned to
// `song`'s key; any other song gives the same sound for the other ids.
EffectSound makeEffect(int id, const Song& song, MidiRenderer& renderer);

// Versions of "sequence" (43), not yet levelled: the event plays them in turn, so repeated
// steps vary.
std::vector<std::vector<float>> sequenceVariants(const Song& song, MidiRenderer& renderer);

// Removes any offset (a DC blocker per channel of interleaved samples).
void removeOffset(std::vector<float>& samples, int channels);

}  // namespace audiotool
