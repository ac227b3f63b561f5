/*
 * Stores the three power-up slots and the charging state as flat members of a JSON record and
 * restores them. Both directions look up the key names by slot index, so the rows of the table
 * must stay in slot order. Kinds are saved as plain integers, which ties existing records to the
 * numbering of PowerUpType.
 */
#include "game/board/PowerUpRecord.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"
#include "game/data/SaveKeys.h"

namespace {

// Holds references, so the key strings must live as long as the static table built from them.
struct SlotKeys {
    const std::string& type;
    const std::string& charged;
    const std::string& super;
};

// Left, middle, right.
const std::array<SlotKeys, PowerUpSlots::kCount>& slotKeys()
{
    static const std::array<SlotKeys, PowerUpSlots::kCount> keys = {{
        {SaveKeys::powerUpLeftType, SaveKeys::powerUpLeftEnabled, SaveKeys::powerUpLeftSecond},
        {SaveKeys::powerUpMiddleType, SaveKeys::powerUpMiddleEnabled, SaveKeys::powerUpMiddleSecond},
        {SaveKeys::powerUpRightType, SaveKeys::powerUpRightEnabled, SaveKeys::powerUpRightSecond},
    }};
    return keys;
}

// Far beyond any real charge, low enough that the fill arithmetic never overflows.
constexpr int kMaxProgress = 1000000000;

PowerUpType kindMember(const nlohmann::json& record, const std::string& key)
{
    const int value = jsonMemberInt(record, key, static_cast<int>(PowerUpType::none));
    // The ranges have gaps: a stored 9, 13 or 104 comes back as none.
    const bool known = (value >= 0 && value <= 8) || (value >= 10 && value <= 12) || (value >= 100 && value <= 103);
    return known ? static_cast<PowerUpType>(value) : PowerUpType::none;
}

} // namespace

void PowerUpRecord::write(nlohmann::json& record) const
{
    for (int i = 0; i < PowerUpSlots::kCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // Members that the record already holds for this slot stay as they are.
        if (!built[index])
            continue;
        const SlotKeys& keys = slotKeys()[index];
        record[keys.type] = static_cast<int>(slots[index].type);
        record[keys.charged] = slots[index].charged;
        record[keys.super] = slots[index].super;
    }
    record[SaveKeys::powerUpSelected] = selected;
    record[SaveKeys::powerUpToClear] = progress;
    record[SaveKeys::powerUpToClearTotal] = goal;
}

PowerUpRecord PowerUpRecord::read(const nlohmann::json& record)
{
    PowerUpRecord saved;
    for (int i = 0; i < PowerUpSlots::kCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const SlotKeys& keys = slotKeys()[index];
        // The type key alone marks the slot as built, even when its value is then rejected and
        // read as none.
        saved.built[index] = record.is_object() && record.contains(keys.type);
        saved.slots[index].type = kindMember(record, keys.type);
        saved.slots[index].charged = jsonMemberBool(record, keys.charged, false);
        saved.slots[index].super = jsonMemberBool(record, keys.super, false);
    }
    saved.selected = jsonMemberInt(record, SaveKeys::powerUpSelected, -1);
    // The goal is read first because the progress depends on it. A stored goal of -3 becomes 0 and
    // forces the progress to 0; with a goal of 5, a progress of -2 is raised to 0.
    saved.goal = std::max(0, jsonMemberInt(record, SaveKeys::powerUpToClearTotal, 0));
    saved.progress =
        saved.goal > 0 ? std::clamp(jsonMemberInt(record, SaveKeys::powerUpToClear, 0), 0, kMaxProgress) : 0;
    return saved;
}
