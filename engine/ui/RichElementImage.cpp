/*
 * Creates image elements with their file or frame name and link; the size stays -1 until setWidth
 * or setHeight changes it.
 */
#include "engine/ui/RichElementImage.h"

#include <new>

namespace engine::ui {

RichElementImage* RichElementImage::create(int tag, const Color3B& color, uint8_t opacity,
                                           const std::string& filePath, const std::string& url, bool frame)
{
    // A failed allocation gives null here instead of throwing, so callers must expect null.
    auto* element = new (std::nothrow) RichElementImage();
    if (element == nullptr) {
        return nullptr;
    }
    element->init(tag, color, opacity);
    element->_filePath = filePath;
    element->_url = url;
    element->_frame = frame;
    element->autorelease();
    return element;
}

RichElementImage::~RichElementImage() = default;

} // namespace engine::ui
