#pragma once

#include <string>

#include "game/app/TempoTrackType.h"
#include "game/visual/SkinType.h"

// One row of the track table, copied to whoever asks: the menus, the tempo scene, the audio
// and the saves all read the same row.
class TrackInfo {
public:
    TrackInfo(TempoTrackType type, SkinType skin, std::string displayName, std::string credit,
              std::string extraLine, std::string bankName, std::string key, std::string coverArt);

    TempoTrackType type;
    SkinType skin;
    // In the player's language; may be empty when the language has no title for the track.
    std::string displayName;
    std::string credit;
    std::string extraLine;
    // The audio loads bankName + "Tempo".
    std::string bankName;
    // Names the track in the save, the tempo files and the achievements: never change one.
    std::string key;
    // A file under "tempo-covers/".
    std::string coverArt;
};

// The row of the track; numbers that name no track get the "???" row. Never fails.
TrackInfo getTrackInfo(TempoTrackType type);
