#pragma once

#include <functional>
#include <string>

#include "engine/base/Color3B.h"
#include "game/ui/HorizontalSelectPopUp.h"
#include "game/visual/SkinType.h"

class SkinPopUp;
enum class GameMode : std::int32_t;
enum class Rank : std::int32_t;

// The skin chooser: one card per skin in a fixed ring, locked cards saying which rank opens
// them. It opens on the skin in use, or once on a skin just unlocked; the first time ever one
// page further on, sliding slowly back. It reports the skin of the card in front when that
// card's apply button is released, and stays open: the owner applies and saves the skin.
class SkinSelectPopUp : public HorizontalSelectPopUp {
public:
    // No page's skin: the carousel has not reported a page yet.
    static constexpr SkinType noSkin = static_cast<SkinType>(10);
    static constexpr int pageCount = 9;

    SkinSelectPopUp() = default;

    // The two sizes are the grid unit and the tile size of a four-column grid. The mode is
    // the one the screen that opens the carousel plays; nothing depends on it. Always true.
    bool init(SkinType current, std::function<void(SkinType)> onSelect, GameMode mode, float unit, float tileWidth);
    using HorizontalSelectPopUp::init;

    SkinPopUp* createSkinPopup(SkinType skin, bool unlocked, std::string lockText);
    // The lock text that names the rank opening a skin, the rank's title bold and highlighted.
    static std::string getLockText(Rank rank);
    // The card's backdrop colour; black for anything that is no skin card.
    engine::Color3B getPageColor(engine::Node* page) const;
    // Every card's apply button ends here: the skin reported is the one in front.
    void onCardSelected();

    void onPageChanged(engine::Node* page) override;
    void releasePage(engine::Node* page) override;
    void onShown() override;

    SkinType getCurrentSkin() const { return currentSkin; }
    GameMode getGameMode() const { return gameMode; }
    bool isShowingHint() const { return showHint; }
    // The skin of each page, in page order.
    static SkinType pageSkin(int page);

private:
    std::function<void(SkinType)> onSelect;
    GameMode gameMode{};
    SkinType currentSkin = noSkin;
    bool showHint = false;
};
