// Localised texts as a translator or an edited resource may write them: any bytes through the
// lookup, the tag rewrite and the rich-text build, in a CJK and a Latin language. A text that
// does not parse must still give a block ("loc-error"), and the rewrite must leave none of the
// game's own tags behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Color3B.h"
#include "engine/base/PoolManager.h"
#include "engine/ui/RichText.h"
#include "game/app/LocManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int style = size > 0 ? data[0] % 8 - 1 : 0;
    const engine::Color3B colour(size > 1 ? data[1] : 0, 10, 20);

    std::string rewritten = text;
    LocManager::replaceBoldTags(rewritten, LocManager::fontFileForStyle(style));
    LocManager::replaceColorTags(rewritten, colour);
    LocManager::replaceLineBreaks(rewritten);
    for (const char* tag : {"<b>", "</b>", "<c>", "</c>", "<br>"})
        if (rewritten.find(tag) != std::string::npos)
            std::abort();

    for (const char* language : {"en", "ja"}) {
        if (LocManager::createRichTextForLanguage(language, text, style, style + 1, colour, colour, 12.0f) == nullptr)
            std::abort();
    }
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
