#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Color3B.h"
#include "engine/base/RefVector.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/ui/ScrollView.h"

namespace engine {
class Sprite;
}

namespace engine::ui {

// A row (or column) of dots, one per page, centred on the node's position, with a marker
// sprite drawn over the current page's dot. The dots and the marker are protected children so
// the node's ordinary children stay the user's.
class PageViewIndicator : public ProtectedNode {
public:
    using Direction = ScrollView::Direction;
    // Where setIndexNodesTexture finds its image: a local image file or a sprite-frame name.
    enum class TextureType { LOCAL = 0, PLIST = 1 };

    // Small dots a little apart, plain white, with the current page's dot tinted blue and
    // everything fully opaque: visible on most page art without drawing the eye from it.
    static constexpr float kDefaultSpace = 23.0f;
    static constexpr float kDefaultScale = 0.15f;
    static constexpr Color3B kDefaultColor{255, 255, 255};
    static constexpr Color3B kDefaultSelectedColor{100, 100, 255};
    static constexpr uint8_t kDefaultOpacity = 255;

    // Autoreleased, or null when init fails.
    static PageViewIndicator* create();

    bool init() override;

    // Rearranges the dots: a row for HORIZONTAL, a column running downwards otherwise.
    void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    // Adds or removes dots until there are `numberOfPages`; the marker shows when any is left.
    void reset(long numberOfPages);
    void increaseNumberOfPages();
    // Hides the index-th dot under the marker; indices outside the dots change nothing.
    void indicate(long index);

    void setSpaceBetweenIndexNodes(float space);
    float getSpaceBetweenIndexNodes() const { return _spaceBetweenIndexNodes; }
    void setIndexNodesScale(float scale);
    float getIndexNodesScale() const { return _indexNodesScale; }
    void setIndexNodesColor(const Color3B& color);
    const Color3B& getIndexNodesColor() const { return _indexNodesColor; }
    void setIndexNodesOpacity(uint8_t opacity);
    uint8_t getIndexNodesOpacity() const { return _indexNodesOpacity; }
    void setSelectedIndexColor(const Color3B& color);
    const Color3B& getSelectedIndexColor() const { return _selectedIndexColor; }
    void setSelectedIndexOpacity(uint8_t opacity);
    uint8_t getSelectedIndexOpacity() const { return _selectedIndexOpacity; }
    // Remakes the marker and every dot from the image; one that cannot be loaded is reported
    // and the built-in dot shows in its place.
    void setIndexNodesTexture(const std::string& file, TextureType type);
    bool isUsingDefaultTexture() const { return _useDefaultTexture; }
    const std::string& getIndexNodesTextureFile() const { return _indexNodesTextureFile; }
    TextureType getIndexNodesTextureType() const { return _indexNodesTexType; }
    // Spacing, scale, colours, opacities and image of the other indicator; not its dots.
    void copyLookFrom(const PageViewIndicator* other);

    const RefVector<Sprite>& getIndexNodes() const { return _indexNodes; }
    Sprite* getCurrentIndexNode() const { return _currentIndexNode; }
    Sprite* getCurrentOverlappingIndexNode() const { return _currentOverlappingIndexNode; }

protected:
    PageViewIndicator() = default;

private:
    Sprite* makeIndexNode() const;
    void replaceCurrentIndexNode();
    void showOverlappedNodeAgain();
    void removeFirstIndexNode();
    void rearrange();
    void rebuildIndexNodes();

    Direction _direction = Direction::HORIZONTAL;
    RefVector<Sprite> _indexNodes;
    Sprite* _currentIndexNode = nullptr;
    Sprite* _currentOverlappingIndexNode = nullptr;
    float _spaceBetweenIndexNodes = kDefaultSpace;
    float _indexNodesScale = kDefaultScale;
    Color3B _indexNodesColor = kDefaultColor;
    uint8_t _indexNodesOpacity = kDefaultOpacity;
    Color3B _selectedIndexColor = kDefaultSelectedColor;
    uint8_t _selectedIndexOpacity = kDefaultOpacity;
    bool _useDefaultTexture = true;
    std::string _indexNodesTextureFile;
    TextureType _indexNodesTexType = TextureType::LOCAL;
};

} // namespace engine::ui
