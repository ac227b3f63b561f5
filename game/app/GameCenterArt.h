#pragma once

#include <string>

namespace engine {
class Node;
class Sprite;
struct Color3B;
struct Rect;
struct Size;
} // namespace engine

// The Game Center nodes' shared pieces: their white masks, tinted and sized, and their
// colours. The masks come from one sheet, loaded on first use.
class GameCenterArt {
public:
    static const engine::Color3B kPanel;
    static const engine::Color3B kRow;
    static const engine::Color3B kText;
    static const engine::Color3B kAccent;

    // A mask of the sheet stretched to `size`, centred on its position; an empty sprite of
    // that size when the frame is missing, so a layout never depends on the art being there.
    static engine::Sprite* mask(const std::string& frameName, const engine::Color3B& tint, const engine::Size& size);
    // The node's rectangle in world coordinates.
    static engine::Rect worldRect(const engine::Node* node);
    // The shorter side of the visible screen: every size of these nodes is a share of it.
    static float screenUnit();
};
