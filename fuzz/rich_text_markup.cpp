// Rich-text markup as the localised texts carry it: any bytes, wrapped in the default font
// element and parsed into elements. Checks what the visitor builds: every element is one of
// the three kinds, every text run has a font, and the parse result matches a second parse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/ui/RichElement.h"
#include "engine/ui/RichElementText.h"
#include "engine/ui/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using engine::ui::RichElement;
    using engine::ui::RichText;
    const std::string markup(reinterpret_cast<const char*>(data), size);
    RichText* rich = RichText::createWithXML(markup);
    if (rich != nullptr) {
        for (RichElement* element : rich->getElements()) {
            switch (element->getType()) {
            case RichElement::Type::TEXT:
                if (static_cast<engine::ui::RichElementText*>(element)->getFontName().empty()) std::abort();
                break;
            case RichElement::Type::IMAGE:
            case RichElement::Type::NEWLINE:
                break;
            default:
                std::abort();
            }
        }
    }
    if ((RichText::createWithXML(markup) != nullptr) != (rich != nullptr)) std::abort();
    (void)engine::ui::colorFromString(markup);
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
