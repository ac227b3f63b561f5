// The game's music as notes: six tempo tracks and the classic boards' loop, each with its key,
// tempo, an eight-bar chord cycle, two melodies, bass and drum patterns, and the arrangement that
// turns them into a whole piece. Written here by hand; MidiRenderer makes them sound.
#pragma once

#include "MidiRenderer.h"

#include <string>
#include <vector>

namespace audiotool {

struct Song {
    std::string bank;  // the bank it belongs to
    double tempo = 120;
    int tonic = 60;  // MIDI key of the tonic in the chords' octave
    bool minor = false;
    int progression[8] = {};  // chord roots as scale degrees, one chord a bar
    // Eight bars of eighth notes each, bars split by "|": a scale step from the tonic an octave
    // up, "-" to hold, "." for a rest.
    const char* melodyA = "";
    const char* melodyB = "";
    const char* bass = "";  // one bar of eighths: R root, 5 fifth, 8 octave, "-" hold, "." rest
    // Sixteen steps a bar, "x" a hit.
    const char* kick = "";
    const char* snare = "";
    const char* hat = "";
    int leadProgram = 0;
    int compProgram = 0;
    int padProgram = 0;
    int bassProgram = 0;
    int drumKit = 0;
    int arpProgram = 0;
};

const std::vector<Song>& tempoSongs();
const Song& classicSong();

double beatSeconds(const Song& song);
double barSeconds(const Song& song);

std::vector<ChannelSetup> songChannels(const Song& song);
// The whole arrangement over `bars` bars (96 for a tempo track: intro, two verses, two choruses,
// a break and the finale, closing on the tonic), without the layers "Level" adds.
std::vector<MidiNote> arrangeSong(const Song& song, int bars);
// Eight-bar layers over the chord cycle, which play in step with the music from bar 1 on: the
// arpeggio of level 2 and the percussion and counter-line of level 3.
std::vector<MidiNote> arpeggioLayer(const Song& song);
std::vector<MidiNote> percussionLayer(const Song& song);
// A two-bar groove of drums and bass for the loop that plays while tiles drop.
std::vector<MidiNote> dropGroove(const Song& song);

// The MIDI key of a scale step from `tonic` in the song's mode (steps may be negative).
int scaleKey(const Song& song, int tonic, int step);

}  // namespace audiotool
