/*
 * Checks the lookup from skin types to their ids, families and names, and from ids back to types.
 */
#include <gtest/gtest.h>

#include "game/visual/SkinCatalogue.h"

namespace {

TEST(SkinCatalogueTest, KnownSkinsAndTheUnknownOnes)
{
    const SkinInfo figura = getSkinInfo(SkinType::figura1);
    EXPECT_EQ(figura.id, "figura1");
    EXPECT_EQ(figura.family, "Tilvan");
    EXPECT_EQ(figura.type, SkinType::figura1);
    // A value that is no skin keeps its number in type but shares the id "unknown".
    for (int value : {10, 13, -1}) {
        const SkinInfo info = getSkinInfo(static_cast<SkinType>(value));
        EXPECT_EQ(static_cast<int>(info.type), value);
        EXPECT_EQ(info.displayName, "???");
        EXPECT_EQ(info.family, "tilvan");
        EXPECT_EQ(info.id, "unknown");
    }
}

TEST(SkinCatalogueTest, NamesComeFromTheTextsWithTheirFallbacks)
{
    EXPECT_EQ(getSkinInfo(SkinType::tilvan8).displayName, "autumn");
    EXPECT_EQ(getSkinInfo(SkinType::tilvan2).displayName, "");
    // The lookup is global, so it is reset at the end; left in place, it would change the names
    // later tests read.
    setSkinTextLookup([](const std::string& key, const std::string& fallback) {
        return key == "skin_tilvan2" ? std::string("Dusk") : fallback;
    });
    EXPECT_EQ(getSkinInfo(SkinType::tilvan2).displayName, "Dusk");
    EXPECT_EQ(getSkinInfo(SkinType::tilvan8).displayName, "autumn");
    setSkinTextLookup(nullptr);
}

TEST(SkinCatalogueTest, IdsMapBackToTheirSkins)
{
    EXPECT_EQ(skinTypeFromId("figura3"), SkinType::figura3);
    EXPECT_EQ(skinTypeFromId("tilvan8"), SkinType::tilvan8);
    // "unknown" maps to 10 alone, so 13 and -1 do not survive the round trip.
    EXPECT_EQ(static_cast<int>(skinTypeFromId("unknown")), 10);
    // Matching is exact: another case or a trailing space falls back to tilvan1.
    for (const char* id : {"", "nothing", "Figura3", "figura3 "})
        EXPECT_EQ(skinTypeFromId(id), SkinType::tilvan1) << id;
}

} // namespace
