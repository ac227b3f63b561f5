#include "game/app/TrackInfo.h"

#include <utility>

#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"

namespace {

// The music is the project's own, made by its own tools; these lines say so on the track card.
// Kept short: the unlock announcement shows its credit on one line across the panel.
const char* const kVeskCredit = "Vesk \u00b7 made for Tilvan";
const char* const kTandrilCredit = "Tandril \u00b7 made for Tilvan";
const char* const kQuillonCredit = "Quillon \u00b7 made for Tilvan";

struct TrackRow {
    TempoTrackType type;
    SkinType skin;
    const char* titleKey;
    const char* fallbackTitle;
    const char* credit;
    const char* bankName;
    const char* key;
    // The cover file is "cover-art-" + this + ".png".
    const char* cover;
};

// resource: tempo-covers/cover-art-constellations.png
// resource: tempo-covers/cover-art-coral.png
// resource: tempo-covers/cover-art-hoarfrost.png
// resource: tempo-covers/cover-art-hallowseve.png
// resource: tempo-covers/cover-art-quillon.png
// resource: tempo-covers/cover-art-autumn.png
// resource: tempo-covers/cover-art-temp.png
const TrackRow kRows[] = {
    {TempoTrackType::vesk1, SkinType::tilvan2, TextKeys::track_vesk1, "", kVeskCredit, "Tilvan2", "vesk1",
     "constellations"},
    {TempoTrackType::vesk2, SkinType::tilvan4, TextKeys::track_vesk2, "", kVeskCredit, "Tilvan", "vesk2",
     "coral"},
    {TempoTrackType::tandril1, SkinType::tilvan6, TextKeys::track_tandril1, "", kTandrilCredit, "Tandril1", "tandril1",
     "hoarfrost"},
    {TempoTrackType::tandril2, SkinType::tilvan7, TextKeys::track_tandril2, "hallows eve", kTandrilCredit, "Tandril2",
     "tandril2", "hallowseve"},
    {TempoTrackType::quillon1, SkinType::tilvan5, TextKeys::track_quillon1, "windward", kQuillonCredit, "Quillon1",
     "quillon1", "quillon"},
    {TempoTrackType::vesk3, SkinType::tilvan8, TextKeys::track_vesk3, "senescence", kVeskCredit, "Vesk3", "vesk3",
     "autumn"},
};

std::string coverFile(const char* cover)
{
    return std::string("cover-art-") + cover + ".png";
}

} // namespace

TrackInfo::TrackInfo(TempoTrackType type, SkinType skin, std::string displayName, std::string credit,
                     std::string extraLine, std::string bankName, std::string key, std::string coverArt)
    : type(type)
    , skin(skin)
    , displayName(std::move(displayName))
    , credit(std::move(credit))
    , extraLine(std::move(extraLine))
    , bankName(std::move(bankName))
    , key(std::move(key))
    , coverArt(std::move(coverArt))
{
}

TrackInfo getTrackInfo(TempoTrackType type)
{
    for (const TrackRow& row : kRows) {
        if (row.type == type) {
            return TrackInfo(type, row.skin, LocManager::getInstance()->getText(row.titleKey, row.fallbackTitle),
                             row.credit, "", row.bankName, row.key, coverFile(row.cover));
        }
    }
    return TrackInfo(type, SkinType::tilvan1, "???", "???", "", "Tilvan2", "unknown", coverFile("temp"));
}
