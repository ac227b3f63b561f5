#pragma once

#include <functional>
#include <string>

#include "engine/base/Size.h"
#include "game/visual/SkinType.h"

namespace engine {
class Node;
}

// The layout numbers every scene, pop-up and widget is built from: a portrait column never
// wider than 6/13 of the screen's height, tiles and grids that fit it, a spacing unit, and the
// skin the current scene wears. Built on first use from the window as it is then; the shell
// measures it again on every effective screen-size change. The skin is the player's choice,
// not a measure of the screen, so a new window size keeps it.
class LayoutMetrics {
public:
    static LayoutMetrics* getInstance();
    static void destroyInstance();
    // The window as it is now, for a window that changed size; the skin worn stays.
    static void remeasure();

    // The playable area in pixels.
    engine::Size getPlayableSize() const;
    // A tile's edge and a whole grid's width for a grid of that many columns; 0 for no
    // columns or no window.
    float getTileSize(int columns) const;
    float getGridWidth(int columns) const;
    // What the board's prompt text is scaled by: 1 on any real screen, 0 without a window.
    float getGridScale(int columns) const;
    float getUiUnit() const;
    float getFrameAspect() const;
    float scaleToWidth(const engine::Node* node, float width) const;

    SkinType getCurrentSkin() const { return currentSkin; }
    // With save, the choice goes into the active slot (written with its next save).
    void setCurrentSkin(SkinType skin, bool save);

    // How a chosen skin reaches the slot document: its id every time, and whether it changed
    // (which stamps the slot's save date). Installed by the save code.
    using SkinSaver = std::function<void(const std::string& skinId, bool changed)>;
    static void setSkinSaver(SkinSaver saver);

    // 13/6: the most elongated screen the column takes the full width of.
    const float maxAspect = 2.1666667f;
    // The window in pixels when this instance was built.
    engine::Size screenSize;
    // The grid spacing unit, fixed at construction.
    float gridUnit = 0.0f;
    SkinType currentSkin = SkinType::tilvan1;

private:
    LayoutMetrics();
    void measure();
    // Follows the window as it is now; the branch is chosen by the stored screen.
    float playableWidth() const;
};
