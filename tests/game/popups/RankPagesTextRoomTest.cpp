// Every page of the rank-up pages and of the rank information pager, for every rank, in every
// language the game ships, at a phone's, a tablet's and a wide window: each text's drawn letters
// stay inside the page's panel, clear of its rounded edge, of the page's buttons and of the
// feature's demonstration with its ring's strokes at their full length.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/PoolManager.h"
#include "engine/content/DrawNode.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/Label.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/ui/RichText.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/popups/RankInfoPopUp.h"
#include "game/popups/RankUpSequencePopUp.h"
#include "game/popups/WhatsNewPopUp.h"
#include "game/board/ArtifactTile.h"
#include "game/board/PowerUp.h"
#include "game/ui/BasicPopUp.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/RectangleSprite.h"
#include "tests/game/board/MascotRoom.h"
#include "tests/game/popups/LanguageWindowFixture.h"

namespace tilvan::test {
namespace rank_pages_text_room {

// The ranks a classic run leaves for another (the last of them reaches the first gold rank),
// and every rank the information pager is opened for.
constexpr Rank kRanksLeft[] = {Rank::BronzeI, Rank::BronzeII, Rank::BronzeIII,
                               Rank::SilverI, Rank::SilverII, Rank::SilverIII};
constexpr Rank kRanksShown[] = {Rank::BronzeI, Rank::BronzeII, Rank::BronzeIII, Rank::SilverI, Rank::SilverII,
                                Rank::SilverIII, Rank::GoldI,   Rank::GoldII,    Rank::GoldIII, Rank::Diamond};

// A text and where its letters are drawn in its page's space.
struct DrawnText {
    std::string text;
    engine::Rect drawn;
};

template <int W, int H, engine::DeviceProfile::Idiom Idiom>
class RankPagesOn : public LanguageWindowOn<W, H, Idiom> {
protected:
    static bool shown(const engine::Node* node, const engine::Node* page)
    {
        for (; node != nullptr && node != page; node = node->getParent())
            if (!node->isVisible())
                return false;
        return true;
    }

    // The page's own texts: not the title set above its panel, not the buttons' labels.
    static std::vector<DrawnText> textsOf(BasicPopUp* page)
    {
        std::vector<DrawnText> texts;
        std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
            if (node == page->getTitleLabel() || dynamic_cast<RoundedButton*>(node) != nullptr || !shown(node, page))
                return;
            if (auto* rich = dynamic_cast<engine::ui::RichText*>(node)) {
                rich->formatText();
                std::string text;
                for (const auto& line : rich->getLineLabels()) {
                    text += text.empty() ? "" : " / ";
                    for (const engine::Label* piece : line)
                        text += piece->getString();
                }
                if (!text.empty())
                    texts.push_back({text, engine::transformRect(rich->getDrawnBox(),
                                                                 rich->getAffineTransformToAncestor(page))});
                return;
            }
            if (auto* label = dynamic_cast<engine::Label*>(node); label != nullptr && !label->getString().empty())
                texts.push_back({label->getString(), engine::transformRect(label->getDrawnBox(),
                                                                           label->getAffineTransformToAncestor(page))});
            for (engine::Node* child : node->getChildren())
                walk(child);
        };
        walk(page);
        return texts;
    }

    // What a feature page's demonstration draws, in the page's space: the tiles, icons and
    // bands laid on the panel, and every stroke of its ring over a whole loop, so each at its
    // full length. Empty for any other page.
    static engine::Rect demonstrationOf(BasicPopUp* page)
    {
        auto* feature = dynamic_cast<WhatsNewPopUp*>(page);
        if (feature == nullptr)
            return engine::Rect();
        engine::Rect drawn;
        const auto add = [&drawn](const engine::Rect& part) {
            if (part.size.width > 0.0f || part.size.height > 0.0f)
                drawn = drawn.size.width > 0.0f || drawn.size.height > 0.0f ? drawn.unionWith(part) : part;
        };
        for (engine::Node* child : page->getChildren())
            if (dynamic_cast<ArtifactTile*>(child) != nullptr || dynamic_cast<PowerUp*>(child) != nullptr ||
                dynamic_cast<RectangleSprite*>(child) != nullptr)
                add(child->getBoundingBox());
        if (AttentionLineEffect* ring = feature->getAttentionEffect()) {
            for (int frame = 0; frame < 120; ++frame) {
                feature->update(1.0f / 60.0f);
                add(engine::test::MascotRoom::drawnBox(ring->getDrawNode(), page));
            }
        }
        return drawn;
    }

    // What is wrong with the places of the page's texts; empty when nothing is. The letters keep
    // the panel's gap between two rows from a button and from the rounded top and bottom
    // edges. Sideways they stay on the panel, a grid unit in: keeping each line within the
    // width a text is given is the text layout's own work.
    static std::string crowding(BasicPopUp* page)
    {
        const float gap = page->getMargin() / 2.0f;
        const float side = LayoutMetrics::getInstance()->gridUnit;
        const engine::Size panel = page->getContentSize();
        const engine::Rect picture = demonstrationOf(page);
        std::ostringstream why;
        for (const DrawnText& text : textsOf(page)) {
            const engine::Rect& box = text.drawn;
            if (box.size.width <= 0.0f || box.size.height <= 0.0f)
                continue;
            std::ostringstream wrong;
            if (box.getMinX() < side - 0.5f || box.getMaxX() > panel.width - side + 0.5f)
                wrong << "letters from x " << box.getMinX() << " to " << box.getMaxX() << " on a panel "
                      << panel.width << " wide; ";
            if (box.getMinY() < gap - 0.5f || box.getMaxY() > panel.height - gap + 0.5f)
                wrong << "letters from y " << box.getMinY() << " to " << box.getMaxY() << " on a panel "
                      << panel.height << " tall; ";
            for (const RoundedButton* button : page->getButtons()) {
                const engine::Rect face = button->getBoundingBox();
                const engine::Rect clear(face.origin.x - gap, face.origin.y - gap, face.size.width + 2.0f * gap,
                                         face.size.height + 2.0f * gap);
                if (clear.getMaxY() > box.getMinY() + 0.5f && box.getMaxY() > clear.getMinY() + 0.5f &&
                    clear.getMaxX() > box.getMinX() + 0.5f && box.getMaxX() > clear.getMinX() + 0.5f)
                    wrong << "letters from y " << box.getMinY() << " to " << box.getMaxY() << " within " << gap
                          << " of the button from " << face.getMinY() << " to " << face.getMaxY() << "; ";
            }
            if (picture.size.width > 0.0f && picture.intersectsRect(box))
                wrong << "letters from y " << box.getMinY() << " to " << box.getMaxY()
                      << " on the demonstration drawn from y " << picture.getMinY() << " to " << picture.getMaxY()
                      << "; ";
            if (!wrong.str().empty())
                why << "\"" << text.text << "\": " << wrong.str() << "\n";
        }
        return why.str();
    }

    static void checkPages(const std::string& what, const std::vector<engine::Node*>& pages, int& checked)
    {
        std::set<std::string> seen;
        for (engine::Node* node : pages) {
            auto* page = dynamic_cast<BasicPopUp*>(node);
            if (page == nullptr) {
                ADD_FAILURE() << what << ": a page that is no panel";
                continue;
            }
            ++checked;
            const std::string why = crowding(page);
            // A pager short of pages holds each twice: one report for both.
            if (!why.empty() && seen.insert(why).second)
                ADD_FAILURE() << what << ", page titled \""
                              << (page->getTitleLabel() != nullptr ? page->getTitleLabel()->getString() : "") << "\":\n"
                              << why;
        }
    }

    // The pages a classic run shows when it leaves each rank for the next, with a new best score.
    static void checkRankUpPages(int& checked)
    {
        const LayoutMetrics* layout = LayoutMetrics::getInstance();
        for (Rank left : kRanksLeft) {
            RankData::getInstance()->rank = left;
            auto* sequence = new RankUpSequencePopUp();
            sequence->init(layout->gridUnit, layout->getTileSize(4), 12345, nullptr, nullptr, nullptr);
            checkPages("ranking up from " + getRankName(left), sequence->getPages(), checked);
            sequence->release();
        }
    }

    // The information pager of every rank from a classic and from a casual run's badge: the
    // rank's progress, or its card of levels, and then its features (the casual rank cards show
    // the same feature pages without the first).
    static void checkInformationPages(int& checked)
    {
        for (Rank rank : kRanksShown) {
            for (GameMode mode : {GameMode::classic, GameMode::casual}) {
                auto* pager = new RankInfoPopUp();
                pager->init(mode, rank, false, 2, 3, 3, 0.5f, nullptr);
                checkPages("the information on " + getRankName(rank), pager->getPages(), checked);
                pager->release();
            }
        }
    }

    void checkEveryLanguage()
    {
        this->inEveryLanguage([](const std::string&) {
            int checked = 0;
            checkRankUpPages(checked);
            checkInformationPages(checked);
            EXPECT_GT(checked, 150) << "the pages were built";
        });
    }

};

using PhoneRankPages = RankPagesOn<390, 844, engine::DeviceProfile::Idiom::PHONE>;
using TabletRankPages = RankPagesOn<768, 1024, engine::DeviceProfile::Idiom::PAD>;
using WideRankPages = RankPagesOn<1280, 720, engine::DeviceProfile::Idiom::PHONE>;

TEST_F(PhoneRankPages, EveryTextStaysInsideItsPanelAndOffTheButtons)
{
    checkEveryLanguage();
}

TEST_F(TabletRankPages, EveryTextStaysInsideItsPanelAndOffTheButtons)
{
    checkEveryLanguage();
}

TEST_F(WideRankPages, EveryTextStaysInsideItsPanelAndOffTheButtons)
{
    checkEveryLanguage();
}

} // namespace rank_pages_text_room
} // namespace tilvan::test
