// Feeds arbitrary bytes to the .fnt parser (text and binary) and checks that what it keeps is
// consistent: every defined character is in the character set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/content/BMFontConfiguration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* configuration = new engine::BMFontConfiguration();
    const std::string contents(reinterpret_cast<const char*>(data), size);
    if (configuration->initWithContents(contents, "fonts/fuzz.fnt")) {
        for (const auto& [id, character] : configuration->getFontDefinitions()) {
            if (configuration->getCharacterSet().count(id) == 0) std::abort();
        }
        int count = 0;
        auto kernings = configuration->getKerningsForText(U"AVA", count);
        if (count != 3 || !kernings || kernings[0] != 0) std::abort();
    }
    configuration->release();
    return 0;
}
