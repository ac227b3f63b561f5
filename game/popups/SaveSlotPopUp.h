#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "game/popups/SaveSummary.h"
#include "game/ui/BasicPopUp.h"

// One page of the save-slot carousel: a slot summarised from its file on disk as it is when
// the card is built, with what can be done with it. A slot in use offers loading (unless it is
// the active one) and a delete behind two questions; any other slot offers a new save. The card
// only reads the file: the carousel's callbacks do the loading, starting and deleting.
class SaveSlotPopUp : public BasicPopUp {
public:
    using SlotAction = std::function<void(int)>;

    bool init(int slot, SlotAction onLoad, SlotAction onDelete, SlotAction onNewSave);
    using BasicPopUp::init;

    // The two questions before onDelete; nothing when the card has no manager.
    void confirmDelete();

    int getSlot() const { return slot; }
    const SaveSummary& getSummary() const { return summary; }
    // The file was there but held no readable document.
    bool isDamaged() const { return damaged; }

private:
    void buildInUse(bool active);
    void buildNotInUse();
    void placeNote(engine::Label* label);
    void addDateLine(bool rightToLeft);
    void addStatLine(const std::string& key, std::int64_t value, bool rightToLeft, const std::string& name);
    void addRankAndProgress(bool rightToLeft);
    void addHeading(bool active);
    void addActiveMarker(float headingY);
    void grow(float height);

    // The most a new-save note's letters may take, in button heights, before they shrink.
    static constexpr float kMostNoteHeight = 2.0f;

    int slot = 0;
    SlotAction onLoad;
    SlotAction onDelete;
    SlotAction onNewSave;
    SaveSummary summary;
    bool damaged = false;
};
