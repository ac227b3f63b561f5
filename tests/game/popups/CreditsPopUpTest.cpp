/*
 * Opens the credits on a pop-up manager and checks the timed scroll, the lines in view at its
 * start and end, the close button and the size limits of the lines. Time passes in frames stepped
 * by run, so forty seconds of scrolling need no real waiting. Progress is read from the scroll
 * container, whose y starts below zero and rises to 0 at the bottom; the lines in view are worked
 * out from the same offset. Touches land on world positions, so a slide has to end before a button
 * is aimed at.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "game/app/LocManager.h"
#include "game/popups/CreditsPopUp.h"
#include "game/ui/RoundedButton.h"
#include "tests/support/PopUpFixture.h"

namespace tilvan::test {
namespace {

class CreditsPopUpTest : public PopUpFixture {
protected:
    void TearDown() override
    {
        // A skipped test has no language to put back; the base class is torn down either way,
        // after the reset.
        if (!::testing::Test::IsSkipped())
            LocManager::getInstance()->setLanguage("en");
        PopUpFixture::TearDown();
    }

    CreditsPopUp* openCredits()
    {
        manager->pushCredits();
        auto* credits = dynamic_cast<CreditsPopUp*>(manager->getTopPopUp());
        // An EXPECT, because an ASSERT needs a function returning void; on failure the caller gets
        // null.
        EXPECT_NE(credits, nullptr);
        return credits;
    }

    // The scene's own frames drive the credits' update; the manager's drive the slide.
    void run(CreditsPopUp* credits, float duration)
    {
        // The added half rounds to the nearest frame, so a product just under a whole number loses
        // none: 0.05 s gives 3.5, hence 3 frames.
        const int count = static_cast<int>(duration * 60.0f + 0.5f);
        for (int i = 0; i < count; ++i) {
            now += std::chrono::microseconds(16667);
            manager->update(kFrame);
            credits->update(kFrame);
            credits->getScrollView()->update(kFrame);
        }
    }

    // Labels of the scroll content whose centres are inside the view, top first.
    static std::vector<std::string> visibleLines(CreditsPopUp* credits)
    {
        engine::ui::ScrollView* view = credits->getScrollView();
        const float offset = view->getInnerContainerPosition().y;
        const float height = view->getContentSize().height;
        std::vector<std::pair<float, std::string>> lines;
        for (engine::Node* child : view->getInnerContainer()->getChildren()) {
            auto* label = dynamic_cast<engine::Label*>(child);
            if (label == nullptr)
                continue;
            // Container coordinates plus the container's offset give view coordinates: a label at
            // 900 with the container at -700 lies at 200, and is visible in a view 400 high.
            const float y = label->getPositionY() + offset;
            if (y >= 0.0f && y <= height)
                lines.emplace_back(y, label->getString());
        }
        std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::string> out;
        for (const auto& line : lines)
            out.push_back(line.second);
        return out;
    }

    float innerY(CreditsPopUp* credits) const { return credits->getScrollView()->getInnerContainerPosition().y; }
};

TEST_F(CreditsPopUpTest, TheTopWaitsTwoSecondsThenGlidesToTheBottomInForty)
{
    CreditsPopUp* credits = openCredits();
    run(credits, 0.5f);  // the pop-in slide
    std::vector<std::string> top = visibleLines(credits);
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(top[0], "thanks for playing");
    EXPECT_EQ(top[1], "tilvan.");

    const float start = innerY(credits);
    run(credits, 1.9f);
    EXPECT_FLOAT_EQ(innerY(credits), start) << "still for two seconds after the slide";
    // By the end of this call 0.5 + 1.9 + 20.5 = 22.9 s have passed, two of them the wait.
    // Depending on when the slide ended, 20.4 to 20.9 s of the forty are done, which is within 3
    // percent of the middle.
    run(credits, 20.5f);
    engine::ui::ScrollView* view = credits->getScrollView();
    const float bottom = 0.0f;
    const float halfway = innerY(credits);
    EXPECT_NEAR(halfway, start + (bottom - start) * 0.5f, std::abs(start) * 0.03f) << "linear";
    run(credits, 21.0f);
    EXPECT_NEAR(innerY(credits), bottom, 1.0f);
    EXPECT_FALSE(view->isAutoScrolling());
    const std::vector<std::string> end = visibleLines(credits);
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end.back(), "ada brennholm") << "the thanked names at the bottom";
    run(credits, 5.0f);
    EXPECT_NEAR(innerY(credits), bottom, 1.0f) << "it neither returns nor repeats";
}

TEST_F(CreditsPopUpTest, ADragDuringTheWaitDoesNotStopTheScroll)
{
    CreditsPopUp* credits = openCredits();
    run(credits, 0.5f);
    engine::ui::ScrollView* view = credits->getScrollView();
    const engine::Vec2 centre = view->getParent()->localToWorld(view->getPosition());
    finger(Code::BEGAN, centre.x, centre.y);
    for (int i = 1; i <= 5; ++i) {
        finger(Code::MOVED, centre.x, centre.y - 4.0f * static_cast<float>(i));
        run(credits, 0.05f);
    }
    finger(Code::ENDED, centre.x, centre.y - 20.0f);
    // A drag of the whole pop-up reports it shown again, which restarts the wait.
    run(credits, 2.5f);
    // The wait starts again with the drag, so 2.5 s is enough to be past it; the 41 s that follow
    // cover the forty of the glide.
    EXPECT_TRUE(view->isAutoScrolling());
    run(credits, 41.0f);
    EXPECT_NEAR(innerY(credits), 0.0f, 1.0f);
}

TEST_F(CreditsPopUpTest, CloseReadsTheSameInEveryLanguageAndPopsTheCredits)
{
    for (const char* code : {"en", "de", "ja", "ar", "zh-Hant"}) {
        LocManager::getInstance()->setLanguage(code);
        CreditsPopUp* credits = openCredits();
        ASSERT_EQ(credits->getButtons().size(), 1u);
        EXPECT_EQ(credits->getButtons()[0]->getLabel()->getString(), "close") << code;
        EXPECT_EQ(credits->getTitleLabel()->getString(), LocManager::getInstance()->getText("menu_credits")) << code;
        // The slide must end first, since the touch point is taken from where the button stands.
        run(credits, 1.0f);
        RoundedButton* close = credits->getButtons()[0];
        const engine::Vec2 at = close->getParent()->localToWorld(close->getPosition());
        finger(Code::BEGAN, at.x, at.y);
        finger(Code::ENDED, at.x, at.y);
        run(credits, 1.0f);
        EXPECT_FALSE(manager->hasPopUps()) << code;
    }
}

TEST_F(CreditsPopUpTest, EveryLineFitsItsHeightLimit)
{
    LocManager::getInstance()->setLanguage("ja");
    CreditsPopUp* credits = openCredits();
    const float f = credits->getFontSize();
    int lines = 0;
    for (engine::Node* child : credits->getScrollView()->getInnerContainer()->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(child);
        if (label == nullptr)
            continue;
        ++lines;
        EXPECT_LE(label->getContentSize().height, 5.0f * f + 1.0f) << label->getString();
        EXPECT_LE(label->getContentSize().width, credits->getContentSize().width) << label->getString();
    }
    // 54 labels in all, each of the ten pairs giving two; the count also proves that the loop
    // above measured something.
    EXPECT_EQ(lines, 26 + 1 + 2 + 5 + 2 * 10) << "names, the company, music, headings, pairs";
}

}  // namespace
}  // namespace tilvan::test
