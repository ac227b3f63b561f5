/*
 * Drives two-answer questions through simulated touches, a controller key and time, and checks
 * their layout, their callbacks and how they leave the manager's stack. Tests build a question
 * with a shared helper, let it settle, find a row's centre in window points and touch it there,
 * then read counters or the stack. The cloud save prompt is reached through the manager instead,
 * which builds it and its follow-up notice. Settling after each push or pop matters, because
 * positions and stack contents are read straight afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/core/Controller.h"
#include "game/app/LocManager.h"
#include "game/popups/ABPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RoundedRectangleSprite.h"
#include "tests/support/PopUpFixture.h"

namespace tilvan::test {
namespace {

class ABPopUpTest : public PopUpFixture {
protected:
    // The language lives in a singleton that outlives the test, so it goes back to English here
    // even when a test stopped early at a failed assertion.
    void TearDown() override
    {
        LocManager::getInstance()->setLanguage("en");
        PopUpFixture::TearDown();
    }

    // Puts a question on top of the stack and returns it without an extra reference, so the
    // pointer is good only while the pop-up is still held elsewhere. An empty callback is accepted
    // for either answer.
    ABPopUp* ask(const std::string& text, std::function<void()> onA, std::function<void()> onB)
    {
        auto* question = new ABPopUp();
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // a pointer; EXPECT records the failure and carries on.
        EXPECT_TRUE(question->init(SkinType::tilvan3, "ui_icon_okay", "ui_icon_cancel", "Question", text, "Yes",
                                   std::move(onA), "No", std::move(onB)));
        question->autorelease();
        manager->pushPopUp(question, 0);
        return question;
    }

    void settle() { seconds(1.5f); }

    // The centre of a row in window points.
    static engine::Vec2 centreOf(engine::Node* row) { return row->getParent()->localToWorld(row->getPosition()); }
};

TEST_F(ABPopUpTest, ReadsFromTheBottomAnswerAAnswerBMessageTitle)
{
    const std::string message =
        "A long question that has to wrap over several lines of the panel, since no panel is as wide as this.";
    ABPopUp* question = ask(message, nullptr, nullptr);
    const std::vector<RoundedButton*>& rows = question->getButtons();
    ASSERT_EQ(rows.size(), 2u);
    // A resting button's face shows its accent.
    auto accent = [](RoundedButton* row) { return row->getInnerPanel()->getHorizontalBody()->getColor(); };
    // Answer A is row 0, the lowest, and takes tile colour 0; answer B sits above it and takes
    // colour 2, not 1.
    EXPECT_EQ(accent(rows[0]), question->getTileColor(0));
    EXPECT_EQ(accent(rows[1]), question->getTileColor(2));
    engine::Label* label = question->getMessageLabel();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(question->getTitleLabel(), nullptr);

    const float width = question->getContentSize().width;
    const float margin = question->getMargin();
    const float u = question->getButtonSize().height;
    const float h = label->getContentSize().height;
    // Taller than two font sizes means more than one line, so the position checks below really run
    // against a wrapped message.
    EXPECT_GT(h, 2.0f * question->getFontSize()) << "the message wraps";
    EXPECT_LE(label->getContentSize().width, width - 2.0f * margin + 0.5f);
    EXPECT_LT(rows[0]->getPositionY(), rows[1]->getPositionY());
    // Label positions are centres, so half the height is taken off to reach the lower edge. One
    // row step is the button height plus half a margin: with a height of 60 and a margin of 24,
    // the edge lies 72 above B's centre.
    EXPECT_NEAR(label->getPositionY() - h / 2.0f, rows[1]->getPositionY() + u + margin / 2.0f, 1e-3f)
        << "the message's lower edge on the centre line of the row above B";
    EXPECT_LT(label->getPositionY() + h / 2.0f, question->getTitleLabel()->getPositionY());
    // Two rows make the panel 10u + 2 (h + 3u) tall; the message adds its height and one row height.
    const float grid = margin / 6.0f;
    // In the sentence above, u is the grid step and h the button height, while in the code u is
    // the button height and h the message's. With a margin of 24, buttons of 60 and a message of
    // 90, the grid is 4 and the panel 40 + 144 + 90 + 60 = 334 tall.
    EXPECT_NEAR(question->getContentSize().height, 10.0f * grid + 2.0f * (u + 3.0f * grid) + h + u, 1e-3f);
    // The title's centre is one button height above the panel's top edge, outside its content
    // size.
    EXPECT_NEAR(question->getTitleLabel()->getPositionY(), question->getContentSize().height + u, 1e-3f);
}

TEST_F(ABPopUpTest, OnlyAReleaseInsideAButtonAnswersAndDismissalAnswersNothing)
{
    // The counters run through the whole test, so after the one real tap they must stay at 1 and
    // 0.
    int a = 0;
    int b = 0;
    ABPopUp* question = ask("Sure?", [&] { ++a; }, [&] { ++b; });
    settle();
    const engine::Vec2 rowA = centreOf(question->getButtons()[0]);
    tap(rowA.x, rowA.y);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);

    touch(Code::BEGAN, rowA.x, rowA.y);
    // The finger leaves the button before lifting, so the press that began inside it must not
    // count.
    touch(Code::MOVED, rowA.x, rowA.y + 200.0f);
    touch(Code::ENDED, rowA.x, rowA.y + 200.0f);
    EXPECT_EQ(a, 1) << "dragged off before the release";

    // The manager's three ways out answer nothing: back button, controller back key, flick up.
    const std::vector<std::function<void(ABPopUp*)>> dismissals = {
        [&](ABPopUp*) { manager->onBackButton(); },
        [&](ABPopUp*) { padKey(engine::Controller::BUTTON_B); },
        [&](ABPopUp*) { drag(0.0f, 0.3f, 0.5f); },
    };
    for (std::size_t way = 0; way < dismissals.size(); ++way) {
        // The first way out uses the question still open from the taps above; each later one needs
        // a new question, since the one before was dismissed.
        if (way > 0) {
            question = ask("Sure?", [&] { ++a; }, [&] { ++b; });
            settle();
        }
        dismissals[way](question);
        settle();
        EXPECT_FALSE(manager->hasPopUps()) << way;
        EXPECT_EQ(a, 1) << way;
        EXPECT_EQ(b, 0) << way;
    }
}

TEST_F(ABPopUpTest, AQuestionAskedFromAnAnswerClosesWithItsAskerInOnePopOfTwo)
{
    // Stays null until A's callback runs, so the check after the tap also proves that the answer
    // arrived.
    ABPopUp* second = nullptr;
    // Answering does not close a question by itself, so the asker is still under the second one
    // and B has to pop both.
    ABPopUp* first = ask("Delete?", [&] { second = ask("Really?", nullptr, [&] { manager->popPopUps(2); }); }, nullptr);
    settle();
    const engine::Vec2 rowA = centreOf(first->getButtons()[0]);
    tap(rowA.x, rowA.y);
    ASSERT_NE(second, nullptr);
    settle();
    ASSERT_EQ(manager->getPopUps().size(), 2u);
    EXPECT_EQ(manager->getTopPopUp(), second);
    const engine::Vec2 rowB = centreOf(second->getButtons()[1]);
    tap(rowB.x, rowB.y);
    settle();
    EXPECT_FALSE(manager->hasPopUps());
}

TEST_F(ABPopUpTest, TheCloudWaitGoesOfflineThroughANoticeWhoseOkayClosesBoth)
{
    for (bool slow : {false, true}) {
        manager->pushCloudSavePrompt(slow);
        settle();
        auto* prompt = dynamic_cast<ABPopUp*>(manager->getTopPopUp());
        ASSERT_NE(prompt, nullptr);
        EXPECT_TRUE(prompt->isModalPopUp());
        EXPECT_EQ(prompt->getTitleLabel()->getString(), LocManager::getInstance()->getText("menu_cloudSaves"));
        EXPECT_EQ(prompt->getMessageLabel()->getString(),
                  LocManager::getInstance()->getText(slow ? "info_iCloudSlow" : "info_iCloud"));
        EXPECT_EQ(prompt->getButtons()[1]->getLabel()->getString(),
                  LocManager::getInstance()->getText(slow ? "button_keepTrying" : "button_tryAgain"));

        // Continue: the notice; its back answer closes only the notice.
        const engine::Vec2 carryOn = centreOf(prompt->getButtons()[0]);
        // The same point serves for the second tap further down, because the prompt is back on top
        // by then.
        tap(carryOn.x, carryOn.y);
        settle();
        ASSERT_EQ(manager->getPopUps().size(), 2u);
        auto* notice = dynamic_cast<ABPopUp*>(manager->getTopPopUp());
        ASSERT_NE(notice, nullptr);
        EXPECT_FALSE(notice->isModalPopUp());
        const engine::Vec2 back = centreOf(notice->getButtons()[0]);
        tap(back.x, back.y);
        settle();
        // The notice's lower button pops one level and uncovers the very same prompt object.
        ASSERT_EQ(manager->getTopPopUp(), prompt);

        tap(carryOn.x, carryOn.y);
        settle();
        // The first notice has been popped, so the old pointer must not be used again; the second
        // tap put a new one on top.
        notice = dynamic_cast<ABPopUp*>(manager->getTopPopUp());
        const engine::Vec2 okay = centreOf(notice->getButtons()[1]);
        tap(okay.x, okay.y);
        settle();
        EXPECT_FALSE(manager->hasPopUps()) << "okay closes the notice and the prompt under it";
    }
    // Trying again pops the prompt.
    manager->pushCloudSavePrompt(false);
    settle();
    const engine::Vec2 retry = centreOf(static_cast<ABPopUp*>(manager->getTopPopUp())->getButtons()[1]);
    tap(retry.x, retry.y);
    settle();
    EXPECT_FALSE(manager->hasPopUps());
}

// The cloud question is titled for the game's own cloud saves in the player's language, on one
// line in the title band between its rules, in every language.
TEST_F(ABPopUpTest, TheCloudQuestionsTitleComesFromTheLanguageOnOneLine)
{
    // A set keeps equal titles once, so its size counts the distinct wordings.
    std::set<std::string> titles;
    for (const char* language : {"en", "en-GB", "de", "es", "fr", "fr-CA", "it", "ja", "ko", "nl", "pl", "pt-BR", "ru",
                                 "tr", "zh-Hans", "zh-Hant", "ar"}) {
        SCOPED_TRACE(language);
        // The language has to change before the push, so that the prompt is built with that
        // language's words.
        LocManager::getInstance()->setLanguage(language);
        manager->pushCloudSavePrompt(false);
        settle();
        auto* prompt = dynamic_cast<ABPopUp*>(manager->getTopPopUp());
        ASSERT_NE(prompt, nullptr);
        engine::Label* title = prompt->getTitleLabel();
        ASSERT_NE(title, nullptr);
        const std::string text = LocManager::getInstance()->getText("menu_cloudSaves");
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(title->getString(), text);
        // The same words with no width to keep to stand on one line.
        engine::Label* oneLine = LocManager::getInstance()->createLabelWithText(text, 0, prompt->getFontSize());
        ASSERT_NE(oneLine, nullptr);
        // Both labels use the pop-up's font size, so a title taller than the unbounded label must
        // have broken into more lines. The half point allows for rounding.
        EXPECT_LE(title->getContentSize().height, oneLine->getContentSize().height + 0.5f) << "the title wraps";
        EXPECT_LE(oneLine->getContentSize().width, prompt->getContentSize().width - 4.0f * prompt->getMargin());
        titles.insert(text);
        // Empties the stack so that the next language's prompt is the one found on top.
        manager->popAllPopUps();
        settle();
    }
    // Of the 17 languages listed, at most two may repeat another's title, as a regional variant
    // might.
    EXPECT_GE(titles.size(), 15u) << "the languages have their own words";
}

} // namespace
} // namespace tilvan::test
