#pragma once

#include <array>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/popups/SaveSummary.h"
#include "game/ui/BasicPopUp.h"

class ArtifactTile;

// One copy of a save slot previewed for the player choosing between the cloud's copy and the
// device's: a miniature of the saved classic board, the run's score, level, rank and progress,
// the date and the copy's title. A document without a classic run gets a failure text and no
// select button, so that copy cannot be chosen. The document is read, never changed.
class ClassicSavePopUp : public BasicPopUp {
public:
    static constexpr int boardSide = 4;

    bool init(const std::string& title, float unit, float tileSize, const nlohmann::json& save, int index,
              std::function<void(int)> onSelect);
    using BasicPopUp::init;

    int getIndex() const { return index; }
    bool isValid() const { return valid; }
    const SaveSummary& getSummary() const { return summary; }
    // Row 0 is the bottom row; null where a record could not be made into a tile.
    ArtifactTile* getTile(int row, int column) const;

    // A document holds a run the card can preview.
    static bool isPreviewable(const nlohmann::json& save);

private:
    void buildPreview(float unit);
    void addBoard(float unit);
    void addStats(float unit, float& barStartX, float& barY);
    void addFailure();
    void addCopyTitle(const std::string& title, float unit);
    void grow(float height);

    int index = 0;
    std::function<void(int)> onSelect;
    SaveSummary summary;
    bool valid = false;
    std::array<ArtifactTile*, boardSide * boardSide> tiles{};
    float boardTop = 0.0f;
    float boardCentreX = 0.0f;
};
