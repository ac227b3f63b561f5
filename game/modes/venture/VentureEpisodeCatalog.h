#pragma once

#include <string>
#include <vector>

// The puzzle packs: for each pack the skin it is shown and played in and its puzzle files, in
// puzzle order. Two packs are built in; a save that names a newer puzzle version and more
// packs asks for filler packs of empty boards. The catalogue is built once, on first use, and
// never changes after that, so every chooser and the puzzle scene agree on it for the whole
// process.
class VentureEpisodeCatalog {
public:
    struct VentureEpisode {
        int tag = 0;  // a SkinType
        std::vector<std::string> files;
    };

    // Built from the active slot on the first call.
    static const VentureEpisodeCatalog* getInstance();

    // The catalogue a slot with these two values makes (values below 1 and unreadable ones are 0).
    VentureEpisodeCatalog(int lastPuzzleVersion, int downloadedPuzzlePackCount);

    int getEpisodeCount() const { return static_cast<int>(episodes.size()); }
    // The version of the built-in packs: a slot naming a newer one prefers downloaded files.
    static int getVersion() { return 0; }
    // Out-of-range packs answer tag 0, no files and nine puzzles; they never fail.
    int getEpisodeTag(int episode) const;
    std::vector<std::string> getPuzzleFiles(int episode) const;
    int getPuzzleCount(int episode) const;

    // Lets GameDataManager's download of every puzzle walk these packs.
    void installDownloads() const;

private:
    const VentureEpisode* episodeAt(int episode) const;

    std::vector<VentureEpisode> episodes;
};
