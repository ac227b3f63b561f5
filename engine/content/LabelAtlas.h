#pragma once

#include <string>

#include "engine/content/AtlasNode.h"
#include "engine/content/LabelProtocol.h"

namespace engine {

// One line of text over a char-map texture: each byte shows the cell (byte - first
// character), cells numbered row by row from the top left.
class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // Autoreleased and not yet initialised: the caller initialises it.
    static LabelAtlas* create();
    // Autoreleased, or null when initialisation fails.
    static LabelAtlas* create(const std::string& text, Texture2D* charMap, int itemWidth,
                              int itemHeight, int startCharMap);

    virtual bool initWithString(const std::string& text, Texture2D* texture, int itemWidth,
                                int itemHeight, int startCharMap);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return _string; }

    void updateAtlasValues() override;
    void onColorChanged() override;
    std::string getDescription() const override;

protected:
    LabelAtlas() = default;

private:
    std::string _string;
    unsigned char _mapStartChar = 0;
};

}  // namespace engine
