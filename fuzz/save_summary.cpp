// Bytes as a save document shown on a save card (a slot file or a cloud copy): read into the
// card's summary and its progress shares. Nothing may crash, and every share the cards draw is
// either not a number (no fill) or at most 1.
#include "game/popups/ClassicSavePopUp.h"
#include "game/popups/SaveSummary.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded())
        return 0;
    const SaveSummary summary = SaveSummary::read(document);
    const float slot = summary.slotFill();
    const float classic = summary.classicFill();
    if ((!std::isnan(slot) && slot > 1.0f) || (!std::isnan(classic) && classic > 1.0f))
        std::abort();
    if (summary.hasRun && !ClassicSavePopUp::isPreviewable(document))
        std::abort();
    (void)summary.displayLevel();
    (void)SaveSummary::statLine("[x] [x]", summary.score);
    return 0;
}
