#pragma once

#include <string>

#include "engine/ui/RichElement.h"

namespace engine::ui {

// An image in a rich text: an image file, or a sprite-frame name when frame is set. A width
// or height of -1 keeps the image's own extent on that axis.
class RichElementImage : public RichElement {
public:
    // Autoreleased, with width and height -1.
    static RichElementImage* create(int tag, const Color3B& color, uint8_t opacity, const std::string& filePath,
                                    const std::string& url = "", bool frame = false);

    ~RichElementImage() override;

    const std::string& getFilePath() const { return _filePath; }
    bool isFrame() const { return _frame; }
    int getWidth() const { return _width; }
    void setWidth(int width) { _width = width; }
    int getHeight() const { return _height; }
    void setHeight(int height) { _height = height; }
    const std::string& getUrl() const { return _url; }
    void setUrl(const std::string& url) { _url = url; }

protected:
    RichElementImage() : RichElement(Type::IMAGE) {}

    std::string _filePath;
    int _width = -1;
    int _height = -1;
    bool _frame = false;
    std::string _url;
};

} // namespace engine::ui
