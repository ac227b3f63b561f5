/*
 * Describes the casual mode card as a set of text keys and sizes and leaves the assembly to build
 * in the base class. The picture is a callback that takes a centre and adds three rank badges
 * around it. It reads the card's colours when it runs, not when it is created, so they must be set
 * by then.
 */
#include "game/popups/CasualModeInfoPopUp.h"

#include <utility>

#include "game/app/LayoutMetrics.h"
#include "game/app/TextKeys.h"
#include "game/data/Rank.h"
#include "game/visual/RankBadge.h"

bool CasualModeInfoPopUp::init(SkinType skin, std::function<void()> onContinue)
{
    const float tile = LayoutMetrics::getInstance()->getTileSize(4);
    const ModeInfoContent content{.buttonKey = TextKeys::menu_continue,
                                  .buttonIcon = "ui_icon_next",
                                  .firstKey = TextKeys::casual_modeInfo,
                                  .secondKey = TextKeys::casual_modeInfo2,
                                  .titleKey = TextKeys::mode_casual,
                                  .pictureHeight = 1.25f * tile,
                                  .pictureRoom = tile};
    // Bronze III in the middle, between the ranks either side of it.
    auto placeBadges = [this, tile](const engine::Vec2& centre) {
        // With a tile of 100 the middle badge spans -50 to 50, and the side ones, 75 wide at 90
        // out, begin at 52.5, which leaves a gap of 2.5.
        const struct {
            Rank rank;
            float size;
            float dx;
        } badges[] = {{Rank::BronzeIII, tile, 0.0f},
                      {Rank::BronzeII, 0.75f * tile, -0.9f * tile},
                      {Rank::SilverI, 0.75f * tile, 0.9f * tile}};
        for (const auto& badge : badges)
            addChild(createRankBadge(badge.rank, backgroundColor, 255, 255, true, tileColor0, tileColor1, badge.size,
                                     centre + engine::Vec2(badge.dx, 0.0f)),
                     1);
    };
    return build(skin, content, std::move(onContinue), placeBadges);
}

// Both opacities are narrowed to eight bits, so they must lie in 0 to 255; 256 would wrap to 0.
// The background colour fills two fields of the look, each with its own opacity.
engine::Node* CasualModeInfoPopUp::createRankBadge(Rank rank, engine::Color3B background, int backgroundOpacity,
                                                   int rankOpacity, bool withFills, engine::Color3B fillA,
                                                   engine::Color3B fillB, float size, engine::Vec2 position)
{
    const RankBadgeLook look{background,
                             static_cast<std::uint8_t>(backgroundOpacity),
                             background,
                             static_cast<std::uint8_t>(rankOpacity),
                             withFills,
                             fillA,
                             fillB};
    // The leading :: is needed: inside the class the plain name finds this nine-parameter member
    // and hides the free function.
    engine::Node* badge = ::createRankBadge(rank, look, size);
    badge->setPosition(position);
    // The three badges of a card share this name, so a lookup by name cannot tell them apart.
    badge->setName("rankNode");
    return badge;
}
