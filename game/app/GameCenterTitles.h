#pragma once

#include <string>

// The titles of the leaderboards and achievements in the player's language, for the banner and
// the overview. The configuration file holds English titles only; the English one stands in for
// an identifier the game has no text for, or a text the loaded table lacks.
class GameCenterTitles {
public:
    // `identifier` is the full one (prefix and name), as the service reports it.
    static std::string localised(const std::string& identifier, const std::string& englishTitle);
};
