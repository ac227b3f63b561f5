#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/data/TileSaveRecord.h"
#include "game/visual/SkinType.h"

// What a save card shows of one save document, read apart from drawing it so that a document
// from anywhere (a slot file, a cloud copy) is judged in one place. Every value is guarded: an
// absent key or a value of another type reads as its default.
struct SaveSummary {
    // A slot counts as in use only when its document says the tutorial is done.
    bool inUse = false;
    // Holds a classic run: the classic card previews only such documents.
    bool hasRun = false;
    SkinType skin = static_cast<SkinType>(0);
    std::string saveDate;
    std::int32_t bestTempo = 0;
    std::int32_t bestClassic = 0;
    std::int32_t score = 0;
    std::int32_t rank = 0;
    std::int32_t clearCounter = 0;
    std::int32_t clearsToNextSpecial = 0;
    std::int32_t levelsToClear = 0;
    std::int32_t levelsCleared = 0;
    std::int32_t specialsCompleted = 0;
    std::int32_t startingLevel = 2;
    std::array<TileSaveRecord, 16> grid{};

    static SaveSummary read(const nlohmann::json& document);

    // The save-slot card's bar: levels cleared plus nine tenths of the special in progress, as
    // a share of the level's clears; full at the top of a tier. Not a number (no fill) when
    // the run has nothing to divide by.
    float slotFill() const;
    // The classic card's bar: the share of the special in progress, at most 1.
    float classicFill() const;
    // The level as the player counts it; wide enough for any pair of stored values.
    std::int64_t displayLevel() const
    {
        return static_cast<std::int64_t>(specialsCompleted) - startingLevel + 3;
    }

    // Every "[x]" of the text becomes the value in bold.
    static std::string statLine(const std::string& text, std::int64_t value);
    // The locale's short date and time of a stored timestamp, with plain spaces where the
    // locale puts narrow no-break ones; empty when the timestamp does not parse.
    static std::string formatDate(const std::string& timestamp, const std::string& language);
};
