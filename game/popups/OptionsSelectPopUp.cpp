/*
 * Builds the four pages of the options carousel and passes them to the base class with one shared
 * tint. Pages of the same kind are separate objects, since a node can have only one parent.
 */
#include "game/popups/OptionsSelectPopUp.h"

#include "game/app/LayoutMetrics.h"
#include "game/popups/GameplayOptionsPopUp.h"
#include "game/popups/OptionsPopUp.h"
#include "game/visual/SkinPalette.h"

namespace {

template <typename Page>
Page* finishPage(Page* page)
{
    page->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Hands over the reference from new, so the carousel has to take its own.
    page->autorelease();
    return page;
}

} // namespace

bool OptionsSelectPopUp::init(SkinType skin, std::function<void()> onSfxToggle, std::function<void()> onCredits,
                              std::function<void()> onSaveData, std::function<void()> onLanguage)
{
    setSkinType(skin);
    const auto makeOptions = [&] {
        auto* page = new OptionsPopUp();
        // The callbacks are copied, not moved, because this lambda runs twice and the second page
        // needs them too.
        page->init(skin, onCredits, onSaveData, onLanguage);
        return finishPage(page);
    };
    const auto makeGameplay = [&] {
        auto* page = new GameplayOptionsPopUp();
        page->init(skin, onSfxToggle);
        return finishPage(page);
    };
    const std::vector<engine::Node*> pages{makeOptions(), makeGameplay(), makeOptions(), makeGameplay()};
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    const engine::Color3B tint = getSkinTileColor(skin, TileType::hexagon);
    // The tint is captured by value, since the function can be called after init has returned.
    HorizontalSelectPopUp::init(layout->gridUnit, layout->getTileSize(4), nullptr, nullptr,
                                [tint](engine::Node*) { return tint; }, pages, 0, 2, layout->screenSize.width);
    return true;
}

