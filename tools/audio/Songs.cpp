/*
 * Holds the songs as compact text patterns and expands them into timed notes. Writer does the
 * expansion: its methods read a pattern for one bar, turn scale steps into MIDI keys through
 * scaleKey(), and append through note(), which varies the velocity. arrangeSong() and the layer
 * functions choose which patterns sound in which bars. Chords and melodies both repeat every eight
 * bars, so a tune has to enter on a multiple of eight to stay over its own chords. The notes come
 * out part by part, not in time order; MidiRenderer sorts them.
 */
#include "Songs.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <sstream>

namespace audiotool {

namespace {

// MIDI channels, one per voice. They must differ from each other and from kDrumChannel, since
// program, volume and pan are set per channel.
enum Channel { kLead = 0, kComp = 1, kPad = 2, kBass = 3, kArp = 4, kCounter = 5 };

// Keys on the drum channel, where the General MIDI percussion map gives each key its own
// instrument.
enum Drum { kKick = 36, kSnare = 38, kClap = 39, kClosedHat = 42, kOpenHat = 46, kCrash = 49, kRide = 51,
            kTambourine = 54, kShaker = 70, kLowTom = 45, kMidTom = 47, kHighTom = 50 };

// Semitones above the tonic for the seven scale steps; scaleKey() adds the octaves.
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// Takes at most eight roots, as nothing checks the length. Fewer would leave the remaining bars on
// 0, the tonic chord.
void setProgression(Song& song, std::initializer_list<int> roots)
{
    std::copy(roots.begin(), roots.end(), song.progression);
}

std::vector<Song> makeSongs()
{
    // Sized up front: the references below point into the vector, and growing it later would leave
    // them dangling.
    std::vector<Song> songs(6);
    Song& vesk1 = songs[0];
    vesk1.bank = "Tilvan2Tempo";
    vesk1.tempo = 120;
    vesk1.tonic = 62;  // D major
    setProgression(vesk1, {0, 4, 5, 3, 0, 4, 3, 4});
    // The first bar, with tonic 62, gives keys 69, 66, 62, 66 and 69: steps 4, 2 and 0 are 7, 4
    // and 0 semitones up. The two literals join into one string, so the "|" closing the first is
    // what separates bars four and five.
    vesk1.melodyA = "4 - 2 - 0 - 2 4|6 - 4 - 1 - - .|5 - 7 - 9 - 7 5|7 - - 5 3 - . .|"
                    "4 - 2 - 4 5 7 -|8 - 6 - 4 - 6 8|7 - 5 - 3 5 7 -|8 - - - 6 - - .";
    vesk1.melodyB = "9 - 8 7 - - 4 -|8 - 6 - 4 - - .|7 - 9 - 12 - 9 -|10 - 9 - 7 - . .|"
                    "7 - 9 - 11 - 9 7|8 - - 6 8 - 11 -|10 - 9 - 7 - 5 -|6 - - - 4 - - .";
    vesk1.bass = "R - R 8 R - 5 -";
    vesk1.kick = "x.....x.x.......";
    vesk1.snare = "....x.......x...";
    vesk1.hat = "x.x.x.x.x.x.x.x.";
    vesk1.leadProgram = 80;  // square lead
    vesk1.compProgram = 4;   // electric piano
    vesk1.padProgram = 89;   // warm pad
    vesk1.bassProgram = 33;  // fingered bass
    vesk1.drumKit = 0;
    vesk1.arpProgram = 11;  // vibraphone

    Song& vesk2 = songs[1];
    vesk2.bank = "TilvanTempo";
    vesk2.tempo = 110;
    vesk2.tonic = 65;  // F major
    setProgression(vesk2, {0, 2, 3, 4, 5, 3, 1, 4});
    vesk2.melodyA = "0 2 4 - 7 - 4 -|6 - 4 - 2 - . .|3 5 7 - 5 - 3 -|4 - - - 1 - . .|"
                    "5 7 9 - 7 - 5 -|7 - 5 - 3 - 5 -|3 - 1 - 3 5 - .|4 - - - . . 6 -";
    vesk2.melodyB = "7 - - 9 7 - 4 -|6 - - 4 2 - . .|5 - 7 - 10 - 9 7|8 - - - 6 - . .|"
                    "9 - 7 - 5 - 7 9|10 - 9 - 7 - - .|8 - 7 - 5 - 3 -|4 - 6 - 8 - - .";
    vesk2.bass = "R - - R 5 - R -";
    vesk2.kick = "x.....x...x.....";
    vesk2.snare = "....x.......x...";
    vesk2.hat = "x.x.x.x.x.x.x.x.";
    vesk2.leadProgram = 12;  // marimba
    vesk2.compProgram = 25;  // steel guitar
    vesk2.padProgram = 49;   // slow strings
    vesk2.bassProgram = 35;  // fretless
    vesk2.drumKit = 0;
    vesk2.arpProgram = 13;  // xylophone

    Song& tandril1 = songs[2];
    tandril1.bank = "Tandril1Tempo";
    tandril1.tempo = 96;
    tandril1.tonic = 64;  // E minor
    tandril1.minor = true;
    setProgression(tandril1, {0, 5, 2, 6, 0, 5, 3, 4});
    // Step -1 at the end of the second bar lies below the tonic: 64 - 12 + 10 = 62.
    tandril1.melodyA = "4 - - - 2 - 0 -|2 - - - 0 - -1 -|2 - 4 - 6 - 4 -|3 - - - 1 - . .|"
                       "4 - 7 - 6 - 4 -|5 - - - 4 - 2 -|3 - 5 - 7 - 5 -|4 - - - - - . .";
    tandril1.melodyB = "7 - - 9 - 7 4 -|7 - - - 5 - . .|6 - - 9 - 6 4 -|8 - - - 6 - 5 -|"
                       "7 - 9 - 11 - 9 -|12 - - - 9 - 7 -|10 - 9 - 7 - 5 -|6 - - - 4 - - .";
    tandril1.bass = "R - - - 5 - - -";
    tandril1.kick = "x.......x.......";
    tandril1.snare = "....x.......x...";
    tandril1.hat = "x.x.x.x.x.x.x.x.";
    tandril1.leadProgram = 8;   // celesta
    tandril1.compProgram = 46;  // harp
    tandril1.padProgram = 52;   // choir
    tandril1.bassProgram = 32;  // acoustic bass
    // drums() tests for this number and plays the hat pattern on the ride cymbal instead.
    tandril1.drumKit = 40;      // brushes
    tandril1.arpProgram = 10;   // music box

    Song& tandril2 = songs[3];
    tandril2.bank = "Tandril2Tempo";
    tandril2.tempo = 128;
    tandril2.tonic = 62;  // D minor
    tandril2.minor = true;
    // The repeated 0 holds the tonic chord for two bars, as the cycle moves one entry a bar.
    setProgression(tandril2, {0, 0, 5, 6, 0, 3, 6, 4});
    tandril2.melodyA = "0 . 2 . 4 . 2 .|7 - 6 - 4 - . .|5 . 7 . 9 . 7 .|8 - 6 - 10 - . .|"
                       "4 3 2 1 0 - 2 -|3 - 5 - 7 - 5 -|6 - 8 - 10 - 8 -|4 - - - 1 - . .";
    tandril2.melodyB = "7 - 9 - 11 - 9 -|11 - 10 - 9 - 7 -|12 - 9 - 7 - 5 -|10 - - - 8 - . .|"
                       "9 - 7 - 9 - 11 -|10 - - - 7 - 5 -|8 - 10 - 13 - 10 -|11 - - - 8 - . .";
    tandril2.bass = "R R 8 R R R 8 R";
    tandril2.kick = "x...x...x...x...";
    tandril2.snare = "....x.......x..x";
    // Hits on steps 2, 6, 10 and 14, halfway between the kicks.
    tandril2.hat = "..x...x...x...x.";
    tandril2.leadProgram = 6;   // harpsichord
    tandril2.compProgram = 45;  // pizzicato strings
    tandril2.padProgram = 19;   // church organ
    tandril2.bassProgram = 39;  // synth bass
    tandril2.drumKit = 8;       // room kit
    tandril2.arpProgram = 9;    // glockenspiel

    Song& quillon1 = songs[4];
    quillon1.bank = "Quillon1Tempo";
    quillon1.tempo = 104;
    quillon1.tonic = 67;  // G major
    setProgression(quillon1, {0, 3, 5, 4, 0, 3, 4, 0});
    quillon1.melodyA = "4 - - 2 4 - 7 -|5 - 3 - 0 - . .|5 - 7 - 9 - 7 -|8 - 6 - 4 - . .|"
                       "2 - 4 - 7 - 9 -|10 - 9 - 7 - 5 -|6 - 4 - 6 - 8 -|7 - - - - - . .";
    quillon1.melodyB = "9 - - 7 9 - 11 -|12 - - 10 7 - . .|12 - 11 - 9 - 7 -|8 - - - 11 - . .|"
                       "9 - 7 - 4 - 7 -|10 - 12 - 14 - 12 -|11 - - - 8 - 6 -|7 - - - . . . .";
    quillon1.bass = "R - - 5 8 - 5 -";
    quillon1.kick = "x......xx.......";
    quillon1.snare = "....x.......x...";
    quillon1.hat = "x.x.x.x.x.x.x.x.";
    quillon1.leadProgram = 73;  // flute
    quillon1.compProgram = 24;  // nylon guitar
    quillon1.padProgram = 48;   // strings
    quillon1.bassProgram = 32;  // acoustic bass
    quillon1.drumKit = 0;
    quillon1.arpProgram = 46;  // harp

    Song& vesk3 = songs[5];
    vesk3.bank = "Vesk3Tempo";
    vesk3.tempo = 124;
    vesk3.tonic = 57;  // A minor
    vesk3.minor = true;
    setProgression(vesk3, {0, 6, 5, 6, 0, 3, 5, 4});
    vesk3.melodyA = "4 - 2 - 0 - 2 -|1 - - - 3 - . .|2 - 0 - 5 - 4 -|3 - - - 1 - . .|"
                    "4 - 7 - 9 - 7 -|8 - 7 - 5 - 3 -|5 - 7 - 9 - 7 -|6 - - - 4 - . .";
    vesk3.melodyB = "11 - - 9 7 - 4 -|10 - - 8 6 - . .|9 - - 7 5 - 7 -|8 - - - 10 - . .|"
                    "9 - 11 - 14 - 11 -|12 - - 10 - 7 - .|9 - 12 - 11 - 9 -|8 - - - 6 - - .";
    vesk3.bass = "R - R - 8 R - R";
    vesk3.kick = "x..x..x...x.....";
    vesk3.snare = "....x.......x...";
    // Sixteen hits, where most of the other songs strike the hat on eighths.
    vesk3.hat = "xxxxxxxxxxxxxxxx";
    vesk3.leadProgram = 11;  // vibraphone
    vesk3.compProgram = 4;   // electric piano
    vesk3.padProgram = 94;   // halo pad
    vesk3.bassProgram = 33;  // fingered bass
    vesk3.drumKit = 0;
    vesk3.arpProgram = 5;  // electric piano 2
    return songs;
}

Song makeClassic()
{
    Song song;
    song.bank = "Tilvan";
    song.tempo = 100;
    song.tonic = 60;  // C major
    setProgression(song, {0, 5, 3, 4, 0, 5, 1, 4});
    song.melodyA = "7 - 4 - 2 - 4 -|5 - - - 7 - . .|5 - 3 - 5 - 7 -|8 - - - 6 - . .|"
                   "9 - 7 - 4 - 7 -|9 - - 7 - 5 - .|8 - 7 - 5 - 3 -|4 - - - - - . .";
    song.melodyB = "9 - - 11 9 - 7 -|12 - - - 9 - . .|10 - 9 - 7 - 10 -|11 - - - 8 - . .|"
                   "9 - 11 - 14 - 11 -|12 - - 9 - 7 - .|8 - 10 - 12 - 10 -|11 - - - . . . .";
    song.bass = "R - - R 5 - 8 -";
    song.kick = "x.......x.x.....";
    song.snare = "....x.......x...";
    song.hat = "x.x.x.x.x.x.x.x.";
    song.leadProgram = 11;  // vibraphone
    song.compProgram = 0;   // piano
    song.padProgram = 89;
    song.bassProgram = 33;
    song.drumKit = 0;
    song.arpProgram = 46;
    return song;
}

// A small hash, so velocities breathe a little yet the same on every build.
int humanise(int velocity, int a, int b)
{
    std::uint32_t h = static_cast<std::uint32_t>(a) * 2654435761u ^ static_cast<std::uint32_t>(b) * 40503u;
    h ^= h >> 13;
    // The remainder is 0 to 8, so the velocity moves by -4 to +4. It isn't clamped here;
    // MidiRenderer does that.
    return velocity + static_cast<int>(h % 9) - 4;
}

std::vector<std::string> tokens(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string t; in >> t;)
        out.push_back(t);
    return out;
}

// Splits on "|" and then on white space. Text without a "|" is one bar, and a trailing "|" would
// add an empty bar.
std::vector<std::vector<std::string>> melodyBars(const char* melody)
{
    std::vector<std::vector<std::string>> bars;
    std::string text = melody;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t at = text.find('|', from);
        bars.push_back(tokens(text.substr(from, at == std::string::npos ? std::string::npos : at - from)));
        if (at == std::string::npos)
            break;
        from = at + 1;
    }
    return bars;
}

// Writes one song's notes into a list it doesn't own: both references must outlive the writer.
// Bars count from 0, and the times follow from the song's tempo.
struct Writer {
    const Song& song;
    std::vector<MidiNote>& notes;
    double offset = 0;  // seconds of bar 1

    double eighth() const { return beatSeconds(song) / 2; }
    double sixteenth() const { return beatSeconds(song) / 4; }
    double barStart(int bar) const { return offset + bar * barSeconds(song); }
    // The eight-bar cycle repeats, so bar 9 has the chord of bar 1.
    int chordRoot(int bar) const { return song.progression[bar % 8]; }

    void note(double start, double length, int channel, int key, int velocity)
    {
        // The key and the start in milliseconds seed the variation, so the notes of one chord can
        // differ in velocity, and changing the tempo changes the pattern.
        notes.push_back({start, length, channel, key, humanise(velocity, key, static_cast<int>(start * 1000))});
    }

    // One bar of a melody line (eighths), from `bar`, an octave `octave` above the tonic.
    void melodyBar(const std::vector<std::string>& slots, int bar, int channel, int octave, int velocity)
    {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const std::string& t = slots[i];
            if (t == "-" || t == ".")
                continue;
            // Counts the "-" slots after the step. A hold ends with the bar, so a "-" opening the
            // next bar adds nothing. In "7 - - 5 3 - . ." the 7 lasts three eighths, 0.75 s at
            // tempo 120, and sounds for 0.92 of that.
            std::size_t held = 1;
            while (i + held < slots.size() && slots[i + held] == "-")
                ++held;
            // Octave 0 puts step 0 on the song's tonic itself. Any other token must be a number,
            // as std::stoi throws on the rest.
            const int key = scaleKey(song, song.tonic + 12 * octave, std::stoi(t));
            // Slots 0 and 4, beats one and three, are struck 8 harder.
            note(barStart(bar) + static_cast<double>(i) * eighth(), static_cast<double>(held) * eighth() * 0.92,
                 channel, key, velocity + (i % 4 == 0 ? 8 : 0));
        }
    }

    // Needs a text of at least eight bars when `bars` is eight or more, as the lookup is by bar
    // modulo 8. Sixteen bars play the tune twice.
    void melody(const char* text, int firstBar, int bars, int channel, int octave, int velocity)
    {
        const auto lines = melodyBars(text);
        for (int b = 0; b < bars; ++b)
            melodyBar(lines[static_cast<std::size_t>(b % 8)], firstBar + b, channel, octave, velocity);
    }

    // A triad built by taking every second scale step, so the key decides whether it is major or
    // minor. Root 4 over base 62 in a major key gives steps 4, 6 and 8: keys 69, 73 and 76.
    std::vector<int> chordKeys(int bar, int base) const
    {
        const int root = chordRoot(bar);
        return {scaleKey(song, base, root), scaleKey(song, base, root + 2), scaleKey(song, base, root + 4)};
    }

    void pad(int bar, int velocity)
    {
        // The octave down here and the octave up below cancel, so pads sound in the same octave as
        // comp(). The slight shortening lets a key go before the next bar strikes it again.
        for (int key : chordKeys(bar, song.tonic - 12))
            note(barStart(bar), barSeconds(song) * 0.98, kPad, key + 12, velocity);
    }

    // Chords on the off-beats, the comping of a rhythm section.
    void comp(int bar, int velocity)
    {
        for (int beat = 0; beat < 4; ++beat)
            for (int key : chordKeys(bar, song.tonic))
                note(barStart(bar) + (beat + 0.5) * beatSeconds(song), eighth() * 0.8, kComp, key, velocity);
    }

    // The bass sits two octaves below the tonic. With tonic 62 and chord root 0, "R" is 38, "5" is
    // 45 and "8" is 50. The fifth is counted in scale steps, so it stays in the key on every
    // chord. Rests and holds start no note.
    void bassBar(int bar, const std::string& pattern, int velocity)
    {
        const std::vector<std::string> slots = tokens(pattern);
        const int root = scaleKey(song, song.tonic - 24, chordRoot(bar));
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const std::string& t = slots[i];
            int key = 0;
            if (t == "R")
                key = root;
            else if (t == "5")
                key = scaleKey(song, song.tonic - 24, chordRoot(bar) + 4);
            else if (t == "8")
                key = root + 12;
            else
                continue;
            std::size_t held = 1;
            while (i + held < slots.size() && slots[i + held] == "-")
                ++held;
            note(barStart(bar) + static_cast<double>(i) * eighth(), static_cast<double>(held) * eighth() * 0.9, kBass,
                 key, velocity);
        }
    }

    void drumLine(int bar, const char* pattern, int key, int velocity)
    {
        // Stops at the end of the pattern or after sixteen steps, so a longer pattern can't run
        // into the next bar.
        for (int step = 0; pattern[step] != '\0' && step < 16; ++step)
            if (pattern[step] == 'x')
                note(barStart(bar) + step * sixteenth(), sixteenth(), kDrumChannel, key, velocity);
    }

    // Without `full` only the hat line plays, and softer. A fill keeps the kick and the first
    // backbeat, then gives the second half of the bar to the toms.
    void drums(int bar, bool full, bool fill)
    {
        drumLine(bar, song.hat, song.drumKit == 40 ? kRide : kClosedHat, full ? 70 : 55);
        if (!full)
            return;
        drumLine(bar, song.kick, kKick, 105);
        if (!fill) {
            drumLine(bar, song.snare, kSnare, 95);
            return;
        }
        drumLine(bar, "....x...........", kSnare, 95);
        const int toms[] = {kHighTom, kHighTom, kMidTom, kMidTom, kLowTom, kLowTom, kSnare, kSnare};
        // Steps 8 to 15 run down the toms to the snare while the velocity climbs from 80 to 108.
        for (int i = 0; i < 8; ++i)
            note(barStart(bar) + (8 + i) * sixteenth(), sixteenth(), kDrumChannel, toms[i], 80 + i * 4);
    }

    void crash(int bar) { note(barStart(bar), beatSeconds(song) * 2, kDrumChannel, kCrash, 100); }
};

}  // namespace

const std::vector<Song>& tempoSongs()
{
    // Built on the first call and kept for the rest of the program, so callers may hold the
    // reference.
    static const std::vector<Song> songs = makeSongs();
    return songs;
}

const Song& classicSong()
{
    static const Song song = makeClassic();
    return song;
}

// The tempo is in beats a minute and must not be 0. At 120 a beat is 0.5 s and a bar 2 s.
double beatSeconds(const Song& song)
{
    return 60.0 / song.tempo;
}

double barSeconds(const Song& song)
{
    return 4 * beatSeconds(song);
}

int scaleKey(const Song& song, int tonic, int step)
{
    const int* scale = song.minor ? kMinor : kMajor;
    // Rounds down for negative steps too, where plain division would round towards zero and index
    // before the scale. Step -1 gives octave -1 and index 6; step -7 gives octave -1 and index 0;
    // step 9 gives octave 1 and index 2.
    const int octave = step >= 0 ? step / 7 : -((-step + 6) / 7);
    return tonic + 12 * octave + scale[step - octave * 7];
}

// Each row is channel, program, volume, pan and reverb. Pan 64 is the centre: bass, pads and drums
// stay there, lead and arpeggio lean left, comp and counter right. The counter voice shares the
// pad's program but has its own channel, so its level and place are separate.
std::vector<ChannelSetup> songChannels(const Song& song)
{
    return {
        {kLead, song.leadProgram, 100, 58, 50},   {kComp, song.compProgram, 72, 80, 45},
        {kPad, song.padProgram, 62, 64, 70},      {kBass, song.bassProgram, 100, 64, 15},
        {kArp, song.arpProgram, 70, 40, 55},      {kCounter, song.padProgram, 60, 88, 70},
        {kDrumChannel, song.drumKit, 96, 64, 25},
    };
}

std::vector<MidiNote> arrangeSong(const Song& song, int bars)
{
    std::vector<MidiNote> notes;
    Writer w{song, notes};
    // Sections in bars from 0: intro 0-7, verse 8-23, chorus 24-39, verse 40-55, break 56-63,
    // chorus 64-79, finale 80-95; shorter pieces keep the first sections.
    for (int bar = 0; bar < bars; ++bar) {
        // Only pieces of 16 bars or more get a closing bar; shorter ones run on to their end like
        // any other bar.
        const bool last = bar == bars - 1 && bars >= 16;
        const bool intro = bar < 8;
        const bool pause = bar >= 56 && bar < 64;
        const bool phraseEnd = bar % 8 == 7;
        w.pad(bar, intro || pause ? 70 : 58);
        // The closing bar replaces the usual bass, comping and drums with held notes and one kick
        // and crash. Bass and lead take the tonic itself, not the bar's chord root.
        if (last) {
            for (int key : w.chordKeys(bar, song.tonic))
                w.note(w.barStart(bar), barSeconds(song), kComp, key, 90);
            w.note(w.barStart(bar), barSeconds(song), kBass, scaleKey(song, song.tonic - 24, 0), 100);
            w.note(w.barStart(bar), barSeconds(song), kLead, song.tonic + 12, 100);
            w.note(w.barStart(bar), 0.2, kDrumChannel, 36, 110);
            w.crash(bar);
            continue;
        }
        if (intro || pause) {
            w.bassBar(bar, "R - - - - - - -", 85);
            w.drums(bar, false, false);
            // The last bars of the intro and the break bring in the full kit with a fill, leading
            // into the verse and the chorus.
            if (bar == 7 || bar == 63)
                w.drums(bar, true, true);
        } else {
            w.bassBar(bar, song.bass, 95);
            w.comp(bar, 62);
            w.drums(bar, true, phraseEnd);
        }
        // Marks the start of each eight-bar phrase outside the intro and the break.
        if (bar % 8 == 0 && !intro && !pause)
            w.crash(bar);
    }
    // Leaves out a section that starts beyond the piece and cuts one that runs over. With 32 bars
    // the chorus from bar 24 gets 8 of its 16 bars.
    auto melodyAt = [&](const char* melody, int from, int length, int octave, int velocity) {
        if (from < bars)
            w.melody(melody, from, std::min(length, bars - from), kLead, octave, velocity);
    };
    melodyAt(song.melodyA, 8, 16, 0, 92);
    melodyAt(song.melodyB, 24, 16, 0, 96);
    melodyAt(song.melodyA, 40, 16, 0, 92);
    melodyAt(song.melodyA, 56, 8, -1, 70);  // the break: quieter and lower
    melodyAt(song.melodyB, 64, 16, 0, 100);
    melodyAt(song.melodyA, 80, 8, 0, 96);
    // Seven bars, not eight: in a 96-bar piece this leaves bar 95 to the closing tonic.
    melodyAt(song.melodyB, 88, 7, 0, 100);
    // The second chorus doubles the tune an octave up on the counter voice.
    if (bars > 64)
        w.melody(song.melodyB, 64, std::min(16, bars - 64), kCounter, 1, 55);
    return notes;
}

std::vector<MidiNote> arpeggioLayer(const Song& song)
{
    std::vector<MidiNote> notes;
    Writer w{song, notes};
    // Up and down over four keys, twice a bar. The fourth key is the root an octave up, so with
    // tonic 62 in a major key and chord root 0 the keys are 74, 78, 81 and 86.
    const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
    for (int bar = 0; bar < 8; ++bar) {
        std::vector<int> keys = w.chordKeys(bar, song.tonic + 12);
        keys.push_back(keys[0] + 12);
        for (int step = 0; step < 16; ++step)
            w.note(w.barStart(bar) + step * w.sixteenth(), w.sixteenth() * 0.9, kArp,
                   keys[static_cast<std::size_t>(order[step % 8])], step % 4 == 0 ? 78 : 62);
    }
    return notes;
}

std::vector<MidiNote> percussionLayer(const Song& song)
{
    std::vector<MidiNote> notes;
    Writer w{song, notes};
    // One pass over the chord cycle, so repeating the layer every eight bars keeps it on the right
    // chords.
    for (int bar = 0; bar < 8; ++bar) {
        w.drumLine(bar, "xxxxxxxxxxxxxxxx", kShaker, 58);
        w.drumLine(bar, "....x.......x...", kTambourine, 70);
        w.drumLine(bar, "....x.......x...", kClap, 60);
        // A long counter-line on the chord's third, an octave above the pads.
        w.note(w.barStart(bar), barSeconds(song) * 0.95, kCounter, w.chordKeys(bar, song.tonic + 12)[1], 58);
    }
    return notes;
}

std::vector<MidiNote> dropGroove(const Song& song)
{
    std::vector<MidiNote> notes;
    Writer w{song, notes};
    for (int bar = 0; bar < 2; ++bar) {
        w.drumLine(bar, "x.....x...x.....", kKick, 100);
        w.drumLine(bar, "....x.......x...", kSnare, 80);
        w.drumLine(bar, "x.x.x.x.x.x.x.x.", kClosedHat, 60);
        // The rests between the steps keep each bass note to a single eighth. The two bars use the
        // first two chords of the cycle.
        w.bassBar(bar, "R . R . 5 . 8 .", 90);
    }
    return notes;
}

}  // namespace audiotool
