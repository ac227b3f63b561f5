#pragma once

#include <functional>

#include "engine/base/Color3B.h"
#include "game/ui/HorizontalSelectPopUp.h"

class CloudSyncManager;
class SaveSlotPopUp;

// Where the player manages the three save slots: one card per slot, opening on the active one.
// The cards offer; this carousel does what they offer. Every action leaves each slot's file
// whole: the active slot is saved before another slot is loaded, started or deleted, and the
// game then restarts from its intro on whatever slot is active.
class SaveSlotSelectPopUp : public HorizontalSelectPopUp {
public:
    static constexpr int slotCount = 3;

    SaveSlotSelectPopUp() = default;

    bool init(int startPage, float unit, float tileSize);
    using HorizontalSelectPopUp::init;

    SaveSlotPopUp* createSaveSlotPopup(int slot);
    // Tile colour 2 of the card's skin; black for anything that is no card.
    engine::Color3B getPageColor(engine::Node* page) const;


    void loadSlot(int slot);
    void deleteSlot(int slot);
    void startNewSave(int slot);

    // Replaces the running scene with the intro scene. The intro scene installs it; until then
    // a restart only reloads the active slot, so nothing stale is saved over the files.
    static void setRestart(std::function<void()> restart);
    // Where fresh copies of the slot files are asked for; null for the application's sync.
    static void setCloudSync(CloudSyncManager* sync);

private:
    static void restartGame();
};
