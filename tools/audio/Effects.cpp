/*
 * Turns a sound id into mono samples. makeEffect looks the id up in a constant table, and the
 * recipe's program decides the path: notes parsed from the pattern go through the caller's MIDI
 * renderer and are folded from stereo to mono, while a negative program runs one of the small
 * synthesisers. One-shots are then freed of offset and faded at the end, but loops are left
 * exactly as generated so their seam holds. The synthesisers keep no state between calls and seed
 * their noise with constants, so equal arguments give equal samples.
 */
#include "Effects.h"

#include "Songs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

namespace audiotool {

namespace {

constexpr double kPi = 3.14159265358979323846;

// None marks the rows played on an instrument; synthesise answers it with an empty buffer.
enum class Synth { None, SwishUp, SwishDown, Breath, Hiss, Pop, Blast, BigBlast, Crack, Rewind, Buzz, GlideUp,
                   GlideDown, Shimmer, RankShimmer };

// The table fills this by position, so the field order matters. Synth comes last with a default so
// that instrument rows can leave it out.
struct Recipe {
    int id;
    int program;  // General MIDI; -1 for a synthesised sound
    int key;      // first note; ignored by the key-tuned ids, which start on the song's tonic
    const char* pattern;  // steps: semitones (scale steps for the tuned ids) joined by "+", or "."
    // Distance between the starts of neighbouring tokens, whether or not the earlier note has
    // ended. With a longer noteLength the notes overlap and pile up into a chord.
    double step;
    double noteLength;
    int velocity;
    // Length of the whole buffer, not of the notes, so it has to leave room for ringing out. Id 18
    // starts its fourth token at 0.01 + 3 * 0.2 = 0.61 and holds it for 2.2, to 2.81 of 3.4.
    double seconds;
    Synth synth = Synth::None;
};

// Instruments: 8 celesta, 9 glockenspiel, 10 music box, 11 vibraphone, 12 marimba, 13 xylophone,
// 14 tubular bells, 45 pizzicato, 46 harp, 56 trumpet, 61 brass, 62 synth brass, 75 pan flute,
// 79 ocarina, 98 crystal, 103 sci-fi, 108 kalimba, 115 woodblock, 120 fret noise.
const Recipe kRecipes[] = {
    {1, 12, 84, "0", 0.1, 0.12, 90, 0.35},
    {2, 115, 72, "0", 0.1, 0.08, 95, 0.3},
    {3, 115, 79, "0", 0.1, 0.08, 80, 0.3},
    {4, 12, 84, "7 0", 0.07, 0.1, 90, 0.45},
    {5, 12, 84, "0 7", 0.07, 0.1, 95, 0.45},
    {6, -1, 0, "", 0, 0, 0, 0.35, Synth::SwishUp},
    {7, 46, 60, "0 2 4 7 9 12 14 16 19 21 24", 0.03, 0.4, 90, 1.0},
    {8, -1, 0, "", 0, 0, 0, 1.6, Synth::Breath},
    {9, 75, 67, "-5 0 4 7", 0.09, 0.15, 90, 0.9},
    {10, 108, 96, "0", 0.1, 0.1, 80, 0.25},
    {11, 108, 91, "0 5", 0.05, 0.08, 80, 0.3},
    {12, -1, 0, "", 0, 0, 0, 0.8, Synth::Hiss},
    {13, 120, 60, "0", 0.1, 0.3, 100, 0.45},
    {14, 79, 72, "0 3 -2 5 0 2", 0.08, 0.07, 90, 0.7},
    {15, -1, 0, "", 0, 0, 0, 0.22, Synth::Pop},
    {16, -1, 0, "", 0, 0, 0, 0.5, Synth::GlideUp},
    {17, -1, 0, "", 0, 0, 0, 0.5, Synth::GlideDown},
    {18, 11, 72, "0 4 7 12+7+4", 0.2, 2.2, 100, 3.4},
    {19, 9, 84, "0 7 12", 0.07, 0.2, 95, 0.9},
    {20, 12, 72, "0 7 12", 0.04, 0.1, 85, 0.45},
    {21, 12, 84, "12 7 0", 0.04, 0.1, 80, 0.45},
    {22, 61, 55, "0 -1 -2 -5", 0.24, 0.26, 95, 1.6},
    {23, 14, 60, "0+7", 0.1, 1.5, 100, 1.9},
    {24, 12, 72, "0 4", 0.06, 0.1, 90, 0.45},
    {25, 46, 60, "0 4 7 11 14", 0.05, 0.5, 95, 1.1},
    {26, 8, 79, "0 7 12", 0.06, 0.3, 95, 0.8},
    {27, 13, 84, "0", 0.1, 0.1, 90, 0.3},
    {28, -1, 0, "", 0, 0, 0, 0.4, Synth::SwishDown},
    // Tuned to the track: scale steps from the tonic an octave up.
    {30, 8, 0, "0+2+4", 0.1, 0.5, 100, 0.9},
    {31, 9, 0, "0 2 4 7", 0.06, 0.25, 95, 1.0},
    {32, 12, 0, "-7", 0.1, 0.2, 95, 0.45},
    {33, 108, 0, "4", 0.1, 0.15, 85, 0.35},
    {34, 108, 0, "2", 0.1, 0.12, 75, 0.3},
    {35, 108, 0, "0 2", 0.04, 0.12, 85, 0.35},
    {36, 12, 0, "-7+-3", 0.1, 0.25, 95, 0.55},
    {37, 46, 0, "7 4 2 0", 0.05, 0.4, 90, 0.9},
    {38, 12, 0, "-3 -5", 0.05, 0.12, 90, 0.45},
    {39, 108, 0, "-3", 0.1, 0.12, 80, 0.35},
    {40, 46, 0, "0 2 4 7", 0.05, 0.4, 90, 0.9},
    {41, 11, 0, "0 2 4", 0.06, 0.4, 95, 1.0},
    {42, 62, 0, "0+2 4", 0.12, 0.25, 95, 0.9},
    {43, 10, 0, "0", 0.1, 0.3, 90, 0.6},
    {44, 11, 0, "0+2+4+7", 0.1, 0.9, 100, 1.3},
    {45, 11, 0, "3+5+7+10", 0.1, 0.9, 100, 1.3},
    {46, 11, 0, "4+6+8+11", 0.1, 0.9, 100, 1.3},
    // Board, power-up, level, rank, tempo and puzzle sounds.
    {56, 12, 91, "0", 0.1, 0.08, 75, 0.25},
    {57, 12, 84, "0 0", 0.05, 0.06, 80, 0.3},
    {58, 115, 55, "0 0", 0.07, 0.08, 100, 0.35},
    {59, 12, 79, "0", 0.1, 0.1, 85, 0.25},
    {61, 8, 76, "0+4+7", 0.1, 0.4, 100, 0.8},
    {62, 8, 79, "0 4", 0.05, 0.3, 95, 0.6},
    {63, 9, 79, "0 7 12", 0.05, 0.25, 95, 0.9},
    {64, 11, 72, "0 4 7 11 14", 0.05, 0.4, 100, 1.1},
    {65, 46, 60, "0 4 7 12 16 19 24", 0.04, 0.6, 100, 1.3},
    {66, 13, 72, "0 2 4 5 7 9 11 12", 0.035, 0.1, 95, 0.9},
    {67, 61, 60, "0+4+7", 0.1, 0.6, 100, 1.0},
    {68, 14, 72, "0+7 12", 0.15, 1.2, 100, 1.9},
    {69, -1, 0, "", 0, 0, 0, 0.55, Synth::Rewind},
    {70, 115, 72, "0+5", 0.1, 0.1, 100, 0.3},
    {71, 13, 60, "0 -5", 0.05, 0.1, 90, 0.4},
    {72, 10, 72, "0+4+7", 0.1, 0.6, 95, 0.9},
    {73, 8, 84, "0 4 7 12", 0.05, 0.3, 100, 1.0},
    {74, 12, 55, "0", 0.1, 0.2, 100, 0.35},
    {75, 108, 84, "0 12", 0.05, 0.15, 85, 0.5},
    {76, 108, 79, "0 5", 0.07, 0.12, 85, 0.45},
    {77, 46, 60, "0 2 4 5 7 9 11 12", 0.03, 0.3, 90, 0.8},
    {78, 46, 60, "0+4+7+12", 0.1, 0.8, 95, 1.0},
    {79, 115, 84, "0", 0.1, 0.05, 80, 0.15},
    {80, 11, 72, "7 4 0", 0.06, 0.4, 90, 0.8},
    {81, -1, 0, "", 0, 0, 0, 0.4, Synth::SwishUp},
    {82, 45, 72, "0 4 7 12", 0.05, 0.15, 95, 0.7},
    {83, 45, 60, "0 -1", 0.05, 0.15, 90, 0.4},
    {84, 98, 84, "0", 0.1, 0.6, 95, 1.0},
    {85, 62, 67, "0+7 12", 0.1, 0.3, 95, 0.8},
    {86, 8, 84, "0 3 7", 0.04, 0.25, 90, 0.6},
    {87, 8, 72, "0 3 7 12 15 19 24", 0.035, 0.3, 95, 1.0},
    {88, 12, 72, "0 12", 0.08, 0.15, 95, 0.5},
    {89, 12, 72, "0 4 7 12 16", 0.05, 0.15, 95, 0.8},
    {90, -1, 0, "", 0, 0, 0, 0.8, Synth::Blast},
    {91, -1, 0, "", 0, 0, 0, 1.4, Synth::BigBlast},
    {92, -1, 0, "", 0, 0, 0, 0.4, Synth::GlideDown},
    {93, 13, 79, "0 5 0 5", 0.05, 0.08, 90, 0.5},
    {94, 13, 79, "0 5 9 12", 0.05, 0.08, 95, 0.6},
    {95, 103, 72, "0", 0.1, 0.8, 95, 1.2},
    {96, 98, 79, "0+7", 0.1, 0.6, 95, 1.0},
    {97, 9, 84, "0+4+7 12+16+19", 0.08, 0.4, 100, 1.2},
    {98, -1, 0, "", 0, 0, 0, 0.5, Synth::SwishUp},
    {99, 115, 76, "0", 0.1, 0.06, 85, 0.2},
    {100, -1, 0, "", 0, 0, 0, 0.5, Synth::SwishDown},
    {101, 12, 84, "0 2", 0.03, 0.08, 85, 0.3},
    {102, 11, 72, "0+4+7+12", 0.1, 0.9, 100, 1.2},
    {103, 13, 72, "0 7", 0.05, 0.1, 90, 0.4},
    {104, 46, 72, "12 7 4 0", 0.04, 0.3, 90, 0.6},
    {105, 46, 72, "0 4 7 12", 0.04, 0.3, 90, 0.6},
    {106, 61, 60, "0 4 7", 0.12, 0.3, 100, 1.0},
    {107, 12, 79, "0 4", 0.03, 0.08, 85, 0.3},
    {108, 13, 67, "0 7 12", 0.04, 0.1, 90, 0.5},
    {109, -1, 0, "", 0, 0, 0, 1.0, Synth::Shimmer},
    {110, 11, 72, "0+4+7 12", 0.1, 0.5, 100, 1.0},
    {111, 61, 60, "0 4 7 12", 0.1, 0.3, 100, 1.3},
    {112, -1, 0, "", 0, 0, 0, 1.0, Synth::RankShimmer},
    {113, 9, 79, "0+4+7", 0.1, 0.5, 100, 1.0},
    {114, 46, 67, "0 4 7", 0.04, 0.3, 90, 0.5},
    {115, 11, 79, "0 7", 0.06, 0.3, 95, 0.6},
    {116, 11, 67, "0 -5", 0.06, 0.3, 85, 0.6},
    {117, 12, 79, "0", 0.1, 0.1, 85, 0.25},
    {118, 56, 67, "0 0 0 5", 0.1, 0.09, 105, 1.5},
    {119, -1, 0, "", 0, 0, 0, 0.5, Synth::SwishDown},
    {120, 61, 60, "0+4+7", 0.1, 0.8, 100, 1.2},
    {121, 56, 72, "0+4 7 12", 0.12, 0.3, 100, 1.4},
    {122, 8, 72, "0 2 4 7 9 12", 0.04, 0.2, 90, 0.7},
    {123, 14, 72, "0", 0.1, 1.2, 100, 1.7},
    {124, 10, 79, "0 4 7 11", 0.08, 0.4, 95, 1.2},
    {125, 13, 91, "0", 0.1, 0.08, 85, 0.25},
    {126, -1, 0, "", 0, 0, 0, 0.5, Synth::Buzz},
    {127, 8, 72, "0 7", 0.06, 0.3, 95, 0.6},
    {128, 11, 72, "0 4 7 12", 0.06, 0.4, 100, 1.0},
    {129, 61, 60, "0 4 7 12+7+4", 0.15, 0.4, 100, 1.9},
    {130, 9, 84, "0 12", 0.06, 0.25, 95, 0.6},
    {131, 11, 60, "0 4 7 12 16 19 24", 0.06, 0.6, 100, 1.8},
    {132, -1, 0, "", 0, 0, 0, 0.4, Synth::Crack},
};

// The pointer refers to the constant table, so callers may keep it but must copy the recipe to
// change it. Ids without a row, such as 29, give null.
const Recipe* findRecipe(int id)
{
    for (const Recipe& recipe : kRecipes)
        if (recipe.id == id)
            return &recipe;
    return nullptr;
}

// A small linear congruential generator: the same noise on every machine.
struct Noise {
    // Must stay exactly 32 bits wide: the unsigned wrap-around is the generator's modulus.
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed) {}
    float next()
    {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so they are dropped. The 24 bits left
        // fit a float exactly; divided by 2^23 they span 0 to just under 2, which the subtraction
        // moves to -1 up to just under 1.
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

// Band-limited noise with a moving centre, the sound of air moving past.
std::vector<float> swish(int rate, double seconds, double fromHz, double toHz, std::uint32_t seed)
{
    std::vector<float> out(static_cast<std::size_t>(seconds * rate));
    Noise noise(seed);
    double low = 0, band = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double p = static_cast<double>(i) / static_cast<double>(out.size());
        // The centre moves by equal ratios, not equal steps, so the sweep sounds even. From 400 to
        // 4000 Hz it passes about 1265 Hz halfway, not 2200.
        const double hz = fromHz * std::pow(toHz / fromHz, p);
        // The filter's tuning coefficient. It grows with hz / rate and the filter is stable only
        // while it is small, so centres must stay well below the sample rate.
        const double f = 2 * std::sin(kPi * hz / rate);
        const double input = noise.next();
        // The order of these updates is part of the filter: low uses the previous band, high uses
        // the new low, and band then uses the new high. The 0.5 is the damping; a smaller value
        // gives a narrower, more ringing band.
        low += f * band;
        const double high = input - low - 0.5 * band;
        band += f * high;
        // The half sine starts at zero and falls back to almost zero, so neither end clicks.
        out[i] = static_cast<float>(band * std::sin(kPi * p));
    }
    return out;
}

// A sine with a quieter octave above it, sliding in pitch under a half-sine swell.
std::vector<float> glide(int rate, double seconds, double fromHz, double toHz)
{
    std::vector<float> out(static_cast<std::size_t>(seconds * rate));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double p = static_cast<double>(i) / static_cast<double>(out.size());
        // The phase is summed sample by sample because the frequency changes. Computing it as
        // frequency times time would bend the pitch away from the intended curve.
        phase += 2 * kPi * (fromHz * std::pow(toHz / fromHz, p)) / rate;
        // This scales the level, not the pitch: seven swings a second of 15 percent either way. p
        // * seconds is the time in seconds.
        const double vibrato = 1 + 0.15 * std::sin(2 * kPi * 7 * p * seconds);
        out[i] = static_cast<float>(std::sin(kPi * p) * vibrato * (std::sin(phase) + 0.2 * std::sin(2 * phase)));
    }
    return out;
}

// Shapes one slow swish into two swells. For 1.6 seconds each half lasts 0.8, so the squared sine
// peaks at 0.4 and 1.2 and reaches zero at 0.8. The swish's own half sine still applies and is
// strongest in the middle, which leans both swells towards the pause.
std::vector<float> breath(int rate, double seconds)
{
    std::vector<float> out = swish(rate, seconds, 500, 700, 11);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // In, a pause, out: two soft swells.
        const double envelope = std::pow(std::sin(kPi * std::fmod(t / (seconds / 2), 1.0)), 2);
        out[i] *= static_cast<float>(envelope);
    }
    return out;
}

std::vector<float> decayingNoise(int rate, double seconds, double decay, double smooth, std::uint32_t seed)
{
    std::vector<float> out(static_cast<std::size_t>(seconds * rate));
    Noise noise(seed);
    double value = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // A one-pole low-pass: each sample moves the value by the share `smooth` towards the
        // noise. Near 1 the noise stays bright, as in Crack's 0.7; the blasts' 0.2 makes it
        // duller.
        value += smooth * (noise.next() - value);
        // The last factor ramps in over half a millisecond, so the noise does not start with a
        // jump.
        out[i] = static_cast<float>(value * std::exp(-t * decay) * std::min(1.0, t * 2000));
    }
    return out;
}

// A decaying sine whose pitch drops quickly and then settles, like a struck drum.
std::vector<float> thump(int rate, double seconds, double fromHz, double toHz, double decay)
{
    std::vector<float> out(static_cast<std::size_t>(seconds * rate));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The gap to toHz shrinks to about 37 percent every 40 ms. Falling from 160 to 45 Hz, the
        // pitch is near 87 Hz after 40 ms. As in glide, the phase is accumulated so the sweep
        // stays smooth.
        phase += 2 * kPi * (toHz + (fromHz - toHz) * std::exp(-t * 25)) / rate;
        out[i] = static_cast<float>(std::sin(phase) * std::exp(-t * decay) * std::min(1.0, t * 1000));
    }
    return out;
}

// Adds the sound from the first sample on; the gain applies to it alone. Sums are not limited and
// may pass 1.
void mixInto(std::vector<float>& into, const std::vector<float>& sound, float gain)
{
    // Growing fills with zeros, so a longer sound keeps its tail; a shorter one leaves the rest of
    // `into` as it was.
    into.resize(std::max(into.size(), sound.size()));
    for (std::size_t i = 0; i < sound.size(); ++i)
        into[i] += sound[i] * gain;
}

// A chord that repeats exactly every `seconds`: each partial makes whole cycles in the loop, and
// a tremolo of whole cycles moves it, so the loop never clicks.
std::vector<float> shimmerLoop(int rate, double seconds, const std::vector<double>& hz)
{
    const auto n = static_cast<std::size_t>(seconds * rate);
    std::vector<float> out(n);
    for (double f : hz) {
        // Rounding shifts each partial slightly to make it fit: key 72 is 523.25 Hz, which becomes
        // 523 whole cycles in a one-second loop.
        const double cycles = std::round(f * seconds);
        for (std::size_t i = 0; i < n; ++i) {
            // Divided by n, not n - 1, so that the sample after the last one would equal the
            // first. Otherwise the loop would play that value twice.
            const double p = static_cast<double>(i) / static_cast<double>(n);
            out[i] += static_cast<float>(std::sin(2 * kPi * cycles * p) + 0.25 * std::sin(4 * kPi * cycles * p));
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double p = static_cast<double>(i) / static_cast<double>(n);
        // Eight swings per loop, between 0.2 and 1.0 of the level. The count must stay whole for
        // the seam to hold.
        out[i] *= static_cast<float>(0.6 + 0.4 * std::sin(2 * kPi * 8 * p));
    }
    return out;
}

// Equal temperament with key 69 at 440 Hz; twelve keys up doubles the frequency, so key 81 gives
// 880.
double hz(int key)
{
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

std::vector<float> synthesise(Synth kind, int rate, double seconds)
{
    switch (kind) {
    case Synth::SwishUp: return swish(rate, seconds, 400, 4000, 3);
    case Synth::SwishDown: return swish(rate, seconds, 4000, 400, 5);
    case Synth::Breath: return breath(rate, seconds);
    case Synth::Hiss: {
        std::vector<float> out = swish(rate, seconds, 5000, 7000, 7);
        return out;
    }
    case Synth::Pop: return thump(rate, seconds, 900, 300, 25);
    case Synth::Blast:
    // The decay rates go with the lengths in the table: 7 over 0.8 s and 4 over 1.4 s both bring
    // the noise down to about 0.4 percent by the end. Lengthen one and its decay should drop to
    // match.
    case Synth::BigBlast: {
        std::vector<float> out = thump(rate, seconds, 160, 45, kind == Synth::Blast ? 6 : 3.5);
        mixInto(out, decayingNoise(rate, seconds, kind == Synth::Blast ? 7 : 4, 0.2, 13), 0.9f);
        return out;
    }
    case Synth::Crack: {
        std::vector<float> out = decayingNoise(rate, seconds, 14, 0.7, 17);
        // The thump has a fixed 0.15 seconds and only gives weight to the onset; the noise alone
        // carries the rest.
        mixInto(out, thump(rate, 0.15, 400, 120, 30), 0.6f);
        return out;
    }
    case Synth::Rewind: return glide(rate, seconds, 1200, 300);
    case Synth::Buzz: {
        std::vector<float> out(static_cast<std::size_t>(seconds * rate));
        double phase = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            // Falls in a straight line from 110 Hz to 70 Hz over the sound.
            phase += 2 * kPi * (110 - 40 * t / seconds) / rate;
            // Driving the sine hard into tanh flattens its tops into a square with rounded edges,
            // which has softer high harmonics than a true square.
            const double square = std::tanh(4 * std::sin(phase));
            out[i] = static_cast<float>(square * std::exp(-t * 6) * std::min(1.0, t * 500));
        }
        mixInto(out, thump(rate, seconds, 200, 60, 9), 0.8f);
        return out;
    }
    case Synth::GlideUp: return glide(rate, seconds, 300, 900);
    case Synth::GlideDown: return glide(rate, seconds, 700, 220);
    case Synth::Shimmer: return shimmerLoop(rate, seconds, {hz(72), hz(76), hz(79), hz(84)});
    case Synth::RankShimmer: return shimmerLoop(rate, seconds, {hz(67), hz(74), hz(79), hz(83)});
    case Synth::None: break;
    }
    return {};
}

// With a scale, pattern values are scale steps and scaleKey finds the key; with null they are
// semitones added to baseKey. "0+4+7 12+16+19" from key 84 with step 0.08 gives 84, 88 and 91 at
// 0.01, then 96, 100 and 103 at 0.09.
std::vector<MidiNote> patternNotes(const Recipe& recipe, int baseKey, const Song* scale)
{
    std::vector<MidiNote> notes;
    std::istringstream in(recipe.pattern);
    int index = 0;
    // The index counts tokens, not notes, and also advances past a "." so that a rest takes up its
    // step.
    for (std::string token; in >> token; ++index) {
        if (token == ".")
            continue;
        std::istringstream parts(token);
        // Splitting on "+" alone leaves minus signs with their numbers: "-7+-3" yields -7 and -3.
        for (std::string part; std::getline(parts, part, '+');) {
            // Throws on a part that does not start with a number, so a doubled "+" or a stray word
            // in the table stops the render.
            const int value = std::stoi(part);
            const int key = scale ? scaleKey(*scale, baseKey, value) : baseKey + value;
            notes.push_back({0.01 + index * recipe.step, recipe.noteLength, 0, key, recipe.velocity});
        }
    }
    return notes;
}

std::vector<float> renderRecipe(const Recipe& recipe, const Song& song, MidiRenderer& renderer)
{
    if (recipe.program < 0)
        return synthesise(recipe.synth, renderer.rate(), recipe.seconds);
    // Tuning goes by id, not by a flag in the recipe. The rows in this range have key 0, and a
    // tuned row added outside it would be played as semitones from its own key.
    const bool tuned = recipe.id >= 30 && recipe.id <= 46;
    const int base = tuned ? song.tonic + 12 : recipe.key;
    const std::vector<float> stereo =
        renderer.render({{0, recipe.program, 110, 64, 30}}, patternNotes(recipe, base, tuned ? &song : nullptr),
                        recipe.seconds);
    // The renderer's samples are interleaved left and right. Averaging the pair, not summing it,
    // keeps the mono peak within the stereo one.
    std::vector<float> mono(stereo.size() / 2);
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (stereo[i * 2] + stereo[i * 2 + 1]);
    return mono;
}

}  // namespace

void removeOffset(std::vector<float>& samples, int channels)
{
    // A DC blocker per channel.
    for (int c = 0; c < channels; ++c) {
        // The filter's memory starts afresh for each channel, so one channel's offset does not
        // leak into the next.
        double previousIn = 0, previousOut = 0;
        for (std::size_t i = static_cast<std::size_t>(c); i < samples.size(); i += static_cast<std::size_t>(channels)) {
            // A steady level cancels in the difference, and what remains shrinks by 0.05 percent a
            // sample: a constant 0.1 comes out as 0.1, 0.09995 and so on towards zero. Audible
            // frequencies pass almost unchanged.
            const double out = samples[i] - previousIn + 0.9995 * previousOut;
            // The input has to be saved before the sample is overwritten below, as the next step
            // needs the unfiltered value.
            previousIn = samples[i];
            previousOut = out;
            samples[i] = static_cast<float>(out);
        }
    }
}

// These are the ids whose recipes use shimmerLoop, which builds a seamless cycle. Another id added
// here would need a sound that joins its own start.
bool effectLoops(int id)
{
    return id == 109 || id == 112;
}

// An unknown id gives an empty sound that does not loop. The caller's renderer is used only for
// instrument recipes, apart from its rate.
EffectSound makeEffect(int id, const Song& song, MidiRenderer& renderer)
{
    // Id 60 has no row of its own and shares the recipe of 59.
    const Recipe* recipe = findRecipe(id == 60 ? 59 : id);
    if (!recipe)
        return {};
    EffectSound sound;
    sound.loop = effectLoops(id);
    sound.mono = renderRecipe(*recipe, song, renderer);
    // Not on loops: the blocker's start-up would click at the loop point.
    if (!sound.loop) {
        // Done before the fade, because the filter's slow tail would otherwise lift the faded end
        // off zero again.
        removeOffset(sound.mono, 1);
        // A fade of 20 ms, 882 samples at 44100 Hz, or the whole sound if that is shorter.
        // Counting back from the end, the last sample is multiplied by 0. An empty sound gives a
        // fade of 0, so the loop and its division are skipped.
        const std::size_t fade = std::min<std::size_t>(sound.mono.size(), static_cast<std::size_t>(renderer.rate() / 50));
        for (std::size_t i = 0; i < fade; ++i)
            sound.mono[sound.mono.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    return sound;
}

std::vector<std::vector<float>> sequenceVariants(const Song& song, MidiRenderer& renderer)
{
    // Steps climb the chord and come back, so a run of steps sounds like a figure, not a stutter.
    const char* patterns[] = {"0", "2", "4", "7", "4", "2"};  // the first is the event's own
    std::vector<std::vector<float>> variants;
    for (const char* pattern : patterns) {
        // A copy, so the table keeps its own pattern. It also keeps id 43, which makes
        // renderRecipe read the new patterns as scale steps of the song. The row must exist, since
        // the result is dereferenced directly.
        Recipe recipe = *findRecipe(43);
        recipe.pattern = pattern;
        std::vector<float> mono = renderRecipe(recipe, song, renderer);
        removeOffset(mono, 1);
        variants.push_back(std::move(mono));
    }
    return variants;
}

}  // namespace audiotool
