/*
 * Derives the layout's sizes from the window and keeps the current skin, in one shared instance.
 * measure stores the window size and the spacing unit, and the getters combine these with the
 * window as it is at the call. After a size change remeasure has to run, or the stored and the
 * live values disagree.
 */
#include "game/app/LayoutMetrics.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "game/app/WindowPixels.h"
#include "game/visual/SkinCatalogue.h"

namespace {

LayoutMetrics* sharedLayoutMetrics = nullptr;

LayoutMetrics::SkinSaver& skinSaver()
{
    static LayoutMetrics::SkinSaver saver;
    return saver;
}

} // namespace

LayoutMetrics* LayoutMetrics::getInstance()
{
    if (sharedLayoutMetrics == nullptr)
        sharedLayoutMetrics = new LayoutMetrics();
    return sharedLayoutMetrics;
}

// The next getInstance builds a new instance, with a fresh measurement and the default skin.
void LayoutMetrics::destroyInstance()
{
    delete sharedLayoutMetrics;
    sharedLayoutMetrics = nullptr;
}

void LayoutMetrics::remeasure()
{
    // Without an instance there is nothing to refresh, as the constructor measures for itself.
    if (sharedLayoutMetrics != nullptr)
        sharedLayoutMetrics->measure();
}

void LayoutMetrics::setSkinSaver(SkinSaver saver)
{
    skinSaver() = std::move(saver);
}

LayoutMetrics::LayoutMetrics()
{
    measure();
}

void LayoutMetrics::measure()
{
    // Must come first, because playableWidth reads screenSize.
    screenSize = windowPixels();
    gridUnit = playableWidth() * 0.25f * 0.025f;
}

float LayoutMetrics::playableWidth() const
{
    if (screenSize.width <= 0.0f || screenSize.height <= 0.0f)
        return 0.0f;
    const engine::Size window = windowPixels();
    // A 1200 x 1300 window has an aspect of about 1.08, below 13/6, so the column is 1300 / (13/6)
    // = 600 wide. A 1000 x 2600 one, at 2.6, keeps its full 1000.
    return screenSize.height / screenSize.width < maxAspect ? window.height / maxAspect : window.width;
}

engine::Size LayoutMetrics::getPlayableSize() const
{
    return engine::Size(playableWidth(), windowPixels().height);
}

float LayoutMetrics::getTileSize(int columns) const
{
    if (columns <= 0 || playableWidth() <= 0.0f)
        return 0.0f;
    const float u = gridUnit;
    // With a playable width of 1600 the unit is 10, so four columns give (1600 - 140) / 4 - 20 =
    // 345, and getGridWidth gives 345 * 4 + 20 = 1400.
    return ((playableWidth() + u * -14.0f) / static_cast<float>(columns)) + u * -2.0f;
}

float LayoutMetrics::getGridWidth(int columns) const
{
    if (columns <= 0 || playableWidth() <= 0.0f)
        return 0.0f;
    return getTileSize(columns) * static_cast<float>(columns) + 2.0f * gridUnit;
}

float LayoutMetrics::getGridScale(int columns) const
{
    const float share = screenSize.width > 0.0f ? getGridWidth(columns) / screenSize.width : 0.0f;
    // Stops a zero share from being divided by itself below, which would give NaN.
    if (!std::isfinite(share) || share == 0.0f)
        return 0.0f;
    return share / (getGridWidth(columns) / screenSize.width);
}

float LayoutMetrics::getUiUnit() const
{
    return playableWidth() * 0.025f;
}

float LayoutMetrics::getFrameAspect() const
{
    return screenSize.width > 0.0f ? screenSize.height / screenSize.width : 0.0f;
}

// The node must not be null and needs a content width other than 0, as it is the divisor.
float LayoutMetrics::scaleToWidth(const engine::Node* node, float width) const
{
    return width / node->getContentSize().width;
}

void LayoutMetrics::setCurrentSkin(SkinType skin, bool save)
{
    // Runs before currentSkin is assigned, since the comparison needs the old skin. With no saver
    // installed the skin still changes, but nothing is passed on for saving.
    if (save && skinSaver())
        skinSaver()(getSkinInfo(skin).id, skin != currentSkin);
    currentSkin = skin;
}
