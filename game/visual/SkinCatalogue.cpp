/*
 * Turns skin values into their ids, families and display names, and ids back into values. The id
 * table is the source for both directions: getSkinInfo builds the text key from it, and
 * skinTypeFromId tries getSkinInfo on one value after another.
 */
#include "game/visual/SkinCatalogue.h"

#include <cstdint>
#include <iterator>

namespace {

SkinTextLookup& textLookup()
{
    // Created on first use, so it does not depend on the order of static initialisation. It starts
    // without a target, which getSkinInfo tests before calling it.
    static SkinTextLookup lookup;
    return lookup;
}

// Ids by value; 10 has none.
const char* idOf(std::int32_t value)
{
    static const char* const ids[] = {"tilvan1", "tilvan2", "tilvan3", "tilvan4", "tilvan5", "figura1", "figura2",
                                      "figura3", "figura4", "tilvan6", nullptr,   "tilvan7", "tilvan8"};
    return value >= 0 && value < static_cast<std::int32_t>(std::size(ids)) ? ids[value] : nullptr;
}

} // namespace

void setSkinTextLookup(SkinTextLookup lookup)
{
    textLookup() = std::move(lookup);
}

SkinInfo getSkinInfo(SkinType type)
{
    const char* id = idOf(static_cast<std::int32_t>(type));
    if (id == nullptr)
        return SkinInfo(type, "???", "tilvan", "unknown");
    const std::string key = std::string("skin_") + id;
    const std::string fallback = type == SkinType::tilvan8 ? "autumn" : "";
    const std::string name = textLookup() ? textLookup()(key, fallback) : fallback;
    return SkinInfo(type, name, "Tilvan", id);
}

SkinType skinTypeFromId(const std::string& id)
{
    // The bound is the last index of the table in idOf; a skin added there is not found until this
    // grows too.
    for (std::int32_t value = 0; value <= 12; ++value) {
        const SkinInfo info = getSkinInfo(static_cast<SkinType>(value));
        if (info.id == id)
            return info.type;
    }
    return SkinType::tilvan1;
}
