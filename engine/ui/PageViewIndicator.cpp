#include "engine/ui/PageViewIndicator.h"

#include <new>

#include "engine/base/Utils.h"
#include "engine/content/Sprite.h"
#include "engine/platform/Log.h"

namespace engine::ui {

namespace {

// 32 x 32, 8-bit grey with alpha: a white disc of radius 15 about the centre whose edge alpha
// is the disc's coverage of each pixel, sampled 4 x 4, so the scaled-down dot stays round.
constexpr const char* kDefaultIndexNodeImage =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAQAAADZc7J/AAAAmklEQVR42t2V0Q3AIAhEHcHRGMkNHMFRHIkRribG2DZaFfjq8WU"
    "ILxHxcHC6mCUIERlNuZxoF+ARwBiJS8avADQp7hD6AiTsKM0Ae+UvhKT8geh3PxXdAX7RunE7fQcESBQ6gEUAbgCCVFQBUQyIFZ"
    "DFgFwBGv0FoG6i+hnVg6QeZYPPpP7OakMxsDQDUzWwdYPFYrDaDJbrYVzsZrwXM/PuswAAAABJRU5ErkJggg==";

// The marker sits over the dots it hides.
constexpr int kIndexNodeZ = 0;
constexpr int kCurrentIndexNodeZ = 1;

} // namespace

PageViewIndicator* PageViewIndicator::create()
{
    auto* indicator = new (std::nothrow) PageViewIndicator();
    return autoreleaseIfInitialised(indicator, indicator != nullptr && indicator->init());
}

bool PageViewIndicator::init()
{
    if (!ProtectedNode::init()) {
        return false;
    }
    replaceCurrentIndexNode();
    _currentIndexNode->setVisible(false);
    return true;
}

// Never null, so the dot count always matches the pages: an image that cannot be loaded gives
// way to the built-in dot, and that (should it ever fail to decode) to an empty sprite.
Sprite* PageViewIndicator::makeIndexNode() const
{
    Sprite* node = nullptr;
    if (!_useDefaultTexture) {
        node = _indexNodesTexType == TextureType::PLIST ? Sprite::createWithSpriteFrameName(_indexNodesTextureFile)
                                                        : Sprite::createWithFile(_indexNodesTextureFile);
        if (node == nullptr) {
            printLog("PageViewIndicator: cannot load the dot image '%s'; the built-in dot is shown",
                     _indexNodesTextureFile.c_str());
        }
    }
    if (node == nullptr) {
        node = utils::makeSpriteFromBase64(kDefaultIndexNodeImage);
    }
    return node != nullptr ? node : Sprite::create();
}

void PageViewIndicator::replaceCurrentIndexNode()
{
    Sprite* marker = makeIndexNode();
    marker->setColor(_selectedIndexColor);
    marker->setOpacity(_selectedIndexOpacity);
    marker->setScale(_indexNodesScale);
    if (_currentIndexNode != nullptr) {
        marker->setVisible(_currentIndexNode->isVisible());
        marker->setPosition(_currentIndexNode->getPosition());
        removeProtectedChild(_currentIndexNode, true);
    }
    addProtectedChild(marker, kCurrentIndexNodeZ);
    _currentIndexNode = marker;
}

void PageViewIndicator::setDirection(Direction direction)
{
    _direction = direction;
    rearrange();
}

void PageViewIndicator::showOverlappedNodeAgain()
{
    if (_currentOverlappingIndexNode != nullptr) {
        _currentOverlappingIndexNode->setVisible(true);
        _currentOverlappingIndexNode = nullptr;
    }
}

void PageViewIndicator::removeFirstIndexNode()
{
    Sprite* first = _indexNodes.front();
    removeProtectedChild(first, true);
    _indexNodes.erase(_indexNodes.begin());
}

void PageViewIndicator::reset(long numberOfPages)
{
    while (static_cast<long>(_indexNodes.size()) < numberOfPages) {
        increaseNumberOfPages();
    }
    while (static_cast<long>(_indexNodes.size()) > numberOfPages && !_indexNodes.empty()) {
        showOverlappedNodeAgain();
        removeFirstIndexNode();
    }
    rearrange();
    _currentIndexNode->setVisible(!_indexNodes.empty());
}

void PageViewIndicator::increaseNumberOfPages()
{
    showOverlappedNodeAgain();
    Sprite* node = makeIndexNode();
    node->setColor(_indexNodesColor);
    node->setScale(_indexNodesScale);
    node->setOpacity(_indexNodesOpacity);
    addProtectedChild(node, kIndexNodeZ);
    _indexNodes.pushBack(node);
}

void PageViewIndicator::indicate(long index)
{
    if (index < 0 || index >= static_cast<long>(_indexNodes.size())) {
        return;
    }
    Sprite* node = _indexNodes.at(static_cast<size_t>(index));
    if (node == _currentOverlappingIndexNode) {
        return;
    }
    showOverlappedNodeAgain();
    node->setVisible(false);
    _currentOverlappingIndexNode = node;
    _currentIndexNode->setPosition(node->getPosition());
}

// Dot k is b + s further along than dot k - 1, the first placed so the whole run is centred on
// the node's origin; across the run each dot's centre sits half its size off the axis.
void PageViewIndicator::rearrange()
{
    if (_indexNodes.empty()) {
        return;
    }
    const bool horizontal = _direction == Direction::HORIZONTAL;
    const Size first = _indexNodes.front()->getContentSize();
    const float b = horizontal ? first.width : first.height;
    const float s = _spaceBetweenIndexNodes;
    const auto n = static_cast<float>(_indexNodes.size());
    const float start = b / 2.0f - (b * n + s * (n - 1.0f)) / 2.0f;
    float along = start;
    for (Sprite* node : _indexNodes) {
        const Size size = node->getContentSize();
        node->setPosition(horizontal ? Vec2(along, size.height / 2.0f) : Vec2(size.width / 2.0f, -along));
        along += b + s;
    }
    // The marker stays over the dot it hides wherever the dots move to.
    if (_currentOverlappingIndexNode != nullptr) {
        _currentIndexNode->setPosition(_currentOverlappingIndexNode->getPosition());
    }
}

void PageViewIndicator::setSpaceBetweenIndexNodes(float space)
{
    _spaceBetweenIndexNodes = space;
    rearrange();
}

void PageViewIndicator::setIndexNodesScale(float scale)
{
    _indexNodesScale = scale;
    for (Sprite* node : _indexNodes) {
        node->setScale(scale);
    }
    _currentIndexNode->setScale(scale);
}

void PageViewIndicator::setIndexNodesColor(const Color3B& color)
{
    _indexNodesColor = color;
    for (Sprite* node : _indexNodes) {
        node->setColor(color);
    }
}

void PageViewIndicator::setIndexNodesOpacity(uint8_t opacity)
{
    _indexNodesOpacity = opacity;
    for (Sprite* node : _indexNodes) {
        node->setOpacity(opacity);
    }
}

void PageViewIndicator::setSelectedIndexColor(const Color3B& color)
{
    _selectedIndexColor = color;
    _currentIndexNode->setColor(color);
}

void PageViewIndicator::setSelectedIndexOpacity(uint8_t opacity)
{
    _selectedIndexOpacity = opacity;
    _currentIndexNode->setOpacity(opacity);
}

void PageViewIndicator::setIndexNodesTexture(const std::string& file, TextureType type)
{
    _useDefaultTexture = false;
    _indexNodesTextureFile = file;
    _indexNodesTexType = type;
    rebuildIndexNodes();
}

// Every dot made afresh from the current image, the same one hidden under the marker.
void PageViewIndicator::rebuildIndexNodes()
{
    replaceCurrentIndexNode();
    const long count = static_cast<long>(_indexNodes.size());
    const long hidden = _currentOverlappingIndexNode != nullptr
                            ? static_cast<long>(_indexNodes.getIndex(_currentOverlappingIndexNode))
                            : -1;
    reset(0);
    reset(count);
    indicate(hidden);
}

void PageViewIndicator::copyLookFrom(const PageViewIndicator* other)
{
    _spaceBetweenIndexNodes = other->_spaceBetweenIndexNodes;
    setIndexNodesScale(other->_indexNodesScale);
    setIndexNodesColor(other->_indexNodesColor);
    setIndexNodesOpacity(other->_indexNodesOpacity);
    setSelectedIndexColor(other->_selectedIndexColor);
    setSelectedIndexOpacity(other->_selectedIndexOpacity);
    _useDefaultTexture = other->_useDefaultTexture;
    _indexNodesTextureFile = other->_indexNodesTextureFile;
    _indexNodesTexType = other->_indexNodesTexType;
    rebuildIndexNodes();
}

} // namespace engine::ui
