// The rank progress card and the rank information pages in Arabic beside the languages set in
// Latin and Cyrillic letters, at a phone's and at a tablet's window: the words fitted into the
// same room come out at the size the others get, and their lines stand as far apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/ui/RichText.h"
#include "game/app/LocManager.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/popups/RankInfoPopUp.h"
#include "tests/game/popups/LanguageWindowFixture.h"

namespace tilvan::test {
namespace rank_text_sizes {

// One rich text on a page as it was fitted: its font size and the height of its lines.
struct SetText {
    std::string text;
    float fontSize = 0.0f;
    std::vector<float> lineHeights;
};

template <int W, int H, engine::DeviceProfile::Idiom Idiom>
class RankTextSizesOn : public LanguageWindowOn<W, H, Idiom> {
protected:
    static constexpr const char* kOthers[] = {"en", "de", "fr", "ru"};

    static std::vector<SetText> richTextsOf(engine::Node* page)
    {
        std::vector<SetText> texts;
        std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
            if (auto* rich = dynamic_cast<engine::ui::RichText*>(node)) {
                rich->formatText();
                SetText set;
                set.fontSize = rich->getDefaults().at(engine::ui::RichText::KEY_FONT_SIZE).asFloat();
                for (const auto& line : rich->getLineLabels()) {
                    float height = 0.0f;
                    for (const engine::Label* piece : line) {
                        set.text += piece->getString();
                        height = std::max(height, piece->getContentSize().height);
                    }
                    set.lineHeights.push_back(height);
                }
                texts.push_back(set);
                return;
            }
            for (engine::Node* child : node->getChildren())
                walk(child);
        };
        walk(page);
        return texts;
    }

    // The rich texts of every page of the rank's information pager in the language, page by page.
    static std::vector<std::vector<SetText>> pagesIn(const std::string& language, Rank rank)
    {
        LocManager::getInstance()->setLanguage(language);
        RankData::getInstance()->setRank(rank);
        auto* pager = new RankInfoPopUp();
        pager->init(GameMode::classic, rank, false, 2, 3, 3, 0.5f, nullptr);
        std::vector<std::vector<SetText>> pages;
        for (engine::Node* page : pager->getPages())
            pages.push_back(richTextsOf(page));
        pager->release();
        return pages;
    }

    // Page by page, each Arabic rich text is set at no smaller a size than the same text gets
    // in all of the other languages, and its lines stand at most a little further apart for
    // their size than the English ones (Arabic letters reach a little lower).
    static void checkArabicAgainstTheOthers(Rank rank)
    {
        const auto arabic = pagesIn("ar", rank);
        const auto english = pagesIn("en", rank);
        std::vector<std::vector<float>> smallestElsewhere(arabic.size());
        for (const char* language : kOthers) {
            const auto pages = pagesIn(language, rank);
            ASSERT_EQ(pages.size(), arabic.size()) << language;
            for (size_t p = 0; p < pages.size(); ++p) {
                ASSERT_EQ(pages[p].size(), arabic[p].size()) << language << " page " << p;
                smallestElsewhere[p].resize(pages[p].size(), 1000.0f);
                for (size_t t = 0; t < pages[p].size(); ++t)
                    smallestElsewhere[p][t] = std::min(smallestElsewhere[p][t], pages[p][t].fontSize);
            }
        }
        for (size_t p = 0; p < arabic.size(); ++p) {
            for (size_t t = 0; t < arabic[p].size(); ++t) {
                const SetText& set = arabic[p][t];
                const SetText& latin = english[p][t];
                SCOPED_TRACE("page " + std::to_string(p) + " \"" + set.text + "\"");
                EXPECT_GE(set.fontSize, smallestElsewhere[p][t] - 0.01f);
                ASSERT_FALSE(latin.lineHeights.empty());
                const float latinPitch = latin.lineHeights.front() / latin.fontSize;
                for (float height : set.lineHeights)
                    EXPECT_LE(height / set.fontSize, 1.3f * latinPitch)
                        << "a line " << height << " high at size " << set.fontSize << "; English: "
                        << latin.lineHeights.front() << " at " << latin.fontSize;
            }
        }
    }

    void checkRanks()
    {
        // Nine levels to clear, the longest levels line, and every feature page; then five.
        for (Rank rank : {Rank::SilverIII, Rank::SilverI}) {
            SCOPED_TRACE(getRankName(rank));
            checkArabicAgainstTheOthers(rank);
        }
    }
};

using PhoneRankTexts = RankTextSizesOn<390, 844, engine::DeviceProfile::Idiom::PHONE>;
using TabletRankTexts = RankTextSizesOn<768, 1024, engine::DeviceProfile::Idiom::PAD>;

TEST_F(PhoneRankTexts, ArabicIsSetAsLargeAndAsCloseAsTheOtherLanguages)
{
    checkRanks();
}

TEST_F(TabletRankTexts, ArabicIsSetAsLargeAndAsCloseAsTheOtherLanguages)
{
    checkRanks();
}

} // namespace rank_text_sizes
} // namespace tilvan::test
