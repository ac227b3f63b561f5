#pragma once

#include <cstdint>
#include <random>
#include <vector>

enum class GameMode : std::int32_t;

// The kinds of new tile a classic or casual run deals out, drawn from a shuffled bag so the mix
// stays even over a stretch of refills. The last element is dealt first.
class ClassicTileBags {
public:
    enum Kind : int { plain = 0, diagonalSplit = 1, connected = 2, mystery = 3, straightSplit = 5 };

    struct Settings {
        int cells = 16;
        GameMode mode{};
        int rank = 0;
        int levelsDone = 0;
    };

    // Refills both bags (both are expected empty) with the board's generator, so a seeded board
    // deals the same tiles; returns the breather size it drew.
    static int refill(std::mt19937& random, const Settings& settings, std::vector<int>& bag,
        std::vector<int>& breather);

    // Shuffles in place with the board's generator: each place swaps with one drawn from it and
    // the places after it.
    static void shuffle(std::mt19937& random, std::vector<int>& items);
};
