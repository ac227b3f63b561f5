/*
 * Drives an edit box through a keyboard held in memory and compares what its delegate hears with
 * exact logs. FakeKeyboard is installed as the text input service, so opening the box hands it a
 * sink, and type(), compose() and paste() send bytes to whichever sink holds it at that moment.
 * Recorder turns the delegate calls into strings, so one comparison covers their order, text and
 * end action. The tests on the plain fixture open and close the keyboard by calls; the touch tests
 * put a box in a scene and do it by taps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/platform/TextInputService.h"
#include "engine/platform/TextInputSink.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/EditBoxDelegate.h"
#include "engine/ui/EditBoxImpl.h"
#include "engine/ui/UIEditBoxImpl.h"
#include "tests/engine/ui/WidgetTestSupport.h"

using engine::TextInputService;
using engine::TextInputSink;
using engine::ui::EditBox;
using engine::ui::EditBoxDelegate;
using EndAction = EditBoxDelegate::EditBoxEndAction;

namespace {

// Stands for the keyboard: the test types into whatever sink holds it.
class FakeKeyboard : public TextInputService {
public:
    // The new sink becomes the holder before the previous one is told the keyboard is gone. If the
    // previous sink answers by calling close(), it no longer matches the holder and cannot take
    // the keyboard from the new one.
    void open(TextInputSink* sink) override
    {
        TextInputSink* previous = holder;
        holder = sink;
        ++opens;
        if (previous != nullptr && previous != sink)
            previous->keyboardDidHide();
    }
    void close(TextInputSink* sink) override
    {
        // A late close from a sink that has already lost the keyboard is ignored.
        if (sink == holder)
            holder = nullptr;
    }
    TextInputSink* getHolder() const override { return holder; }

    // These three go straight through the holder, so a box must be editing when they are called.
    void type(const std::string& text) { holder->insertText(text.data(), text.size()); }
    void compose(const std::string& text) { holder->setMarkedText(text.data(), text.size()); }
    void paste(const std::string& text) { holder->pasteText(text.data(), text.size()); }

    TextInputSink* holder = nullptr;
    int opens = 0;
};

class Recorder : public EditBoxDelegate {
public:
    void onEditingBegan(EditBox*) override { log.push_back("began"); }
    void onTextChanged(EditBox*, const std::string& text) override
    {
        log.push_back("changed " + text);
    }
    void onReturn(EditBox*) override { log.push_back("return"); }
    void onEditingEnded(EditBox*, EndAction action) override
    {
        // The action is logged as its number, which EndActions compares with the numbers in its
        // table.
        log.push_back("ended " + std::to_string(static_cast<int>(action)));
    }
    std::vector<std::string> log;
};

class EditBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TextInputService::setInstance(&keyboard);
        box = EditBox::create(engine::Size(200, 40));
        // The fixture's own reference keeps the box alive when a test clears the pool; TearDown
        // gives it back.
        box->retain();
        box->setDelegate(&recorder);
    }
    void TearDown() override
    {
        // The box and whatever else sits in the pool go while the fake is still the service, so
        // anything they ask of the keyboard on the way out reaches a live object.
        box->release();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        TextInputService::setInstance(nullptr);
    }
    std::vector<std::string>& log() { return recorder.log; }

    FakeKeyboard keyboard;
    Recorder recorder;
    EditBox* box = nullptr;
};

}  // namespace

TEST_F(EditBoxTest, MaximumLengthRefusesTypingAndCutsPastes)
{
    box->setMaxLength(5);
    box->openKeyboard();
    // The limit counts characters: the first five strings make six bytes and still fit, and "f"
    // would be the sixth character.
    for (const char* c : {"a", "b", "c", "d", "\xC3\xA9", "f"})
        keyboard.type(c);
    EXPECT_EQ(box->getText(), "abcd\xC3\xA9") << "five characters, one of them two bytes";
    EXPECT_EQ(log().size(), 6u) << "began and five changes: the refused sixth says nothing";

    log().clear();
    // The first deletion takes both bytes of the accented character and the second takes "d". That
    // leaves three of five places, so the six pasted characters are cut to "xy", while typing over
    // the limit is refused whole.
    keyboard.holder->deleteBackward();
    keyboard.holder->deleteBackward();
    keyboard.paste("xyz123");
    EXPECT_EQ(box->getText(), "abcxy");
    EXPECT_EQ(log(), (std::vector<std::string>{"changed abcd", "changed abc", "changed abcxy"}));
}

TEST_F(EditBoxTest, NothingIsReportedWhileComposing)
{
    box->setMaxLength(3);
    box->openKeyboard();
    keyboard.type("a");
    log().clear();
    // Each call replaces the marked text instead of adding to it, so the box ends up showing "a"
    // plus "nihon". Those six characters may stand over a limit of three because they are not part
    // of the text yet.
    keyboard.compose("n");
    keyboard.compose("ni");
    keyboard.compose("nihon");
    // A deletion during composition belongs to the composition: the stored text and the display
    // both stay as they were.
    keyboard.holder->deleteBackward();
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(box->getText(), "a") << "composed text is not cut or stored yet";
    EXPECT_EQ(box->getDisplayText(), "anihon");
    // Inserting text ends the composition and takes the place of the marked text. Two characters
    // of three bytes each join "a", which just meets the limit of three, and only now is a change
    // reported.
    keyboard.type("\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(log(), (std::vector<std::string>{"changed a\xE6\x97\xA5\xE6\x9C\xAC"}));
    EXPECT_EQ(box->getDisplayText(), box->getText());
}

TEST_F(EditBoxTest, EndActions)
{
    // One row gives the return type, the way editing ends, and the action expected. The return
    // type matters only when the return key ends the editing: type 5 gives action 1 by the key but
    // 0 by a tap elsewhere.
    struct Case {
        const char* name;
        int returnType;
        bool byReturnKey;
        int action;
    };
    const Case cases[] = {
        {"next key", 5, true, 1},   {"go key", 4, true, 3},    {"send key", 2, true, 3},
        {"search key", 3, true, 3}, {"done key", 1, true, 0},  {"default key", 0, true, 0},
        {"tap elsewhere", 5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Mode 6 gives a one-line box, where a typed line break ends editing instead of entering
        // the text.
        box->setInputMode(6);
        box->setReturnType(c.returnType);
        box->openKeyboard();
        keyboard.type("x");
        // Opening and typing have logged "began" and a change by now; clearing leaves only what
        // the ending reports.
        log().clear();
        if (c.byReturnKey)
            keyboard.type("\n");
        else
            box->closeKeyboard();
        // The end is reported before the return, also when no return key was pressed.
        EXPECT_EQ(log(), (std::vector<std::string>{"ended " + std::to_string(c.action),
                                                   "return"}));
        EXPECT_FALSE(box->isEditing());
        EXPECT_EQ(keyboard.holder, nullptr);
    }
}

TEST_F(EditBoxTest, MultiLineTakesReturnAsALineBreak)
{
    // No input mode is set, so this is the form a box has when created. A return here neither ends
    // editing nor is lost.
    box->openKeyboard();
    EXPECT_TRUE(box->getImpl()->getField()->isMultiline()) << "made multi-line";
    keyboard.type("a");
    keyboard.type("\n");
    keyboard.paste("b\nc");
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(box->getText(), "a\nb\nc");

    // The one-line form keeps what the multi-line one had, and pastes on one line.
    box->setPlaceHolder("enter name...");
    // The mode changes while the box is still editing. The paste below goes to whatever sink holds
    // the keyboard after the switch, so it also shows that input still reaches this box.
    box->setInputMode(1);
    EXPECT_FALSE(box->getImpl()->getField()->isMultiline());
    EXPECT_EQ(box->getImpl()->getField()->getKeyboardType(), engine::ui::UIEditBoxImpl::KEYBOARD_EMAIL);
    EXPECT_EQ(box->getPlaceHolder(), "enter name...");
    // The line break in the pasted text becomes a space, while the breaks already stored stay: "c"
    // is followed by "d e".
    keyboard.paste("d\ne");
    EXPECT_EQ(box->getText(), "a\nb\ncd e");
}

TEST_F(EditBoxTest, DisplayAndReportsWithoutADelegate)
{
    box->setPlaceHolder("enter name...");
    EXPECT_EQ(box->getDisplayText(), "enter name...");
    // Flag 0 hides the text: each character is shown as one dot of three bytes, and getText()
    // still gives the real one.
    box->setInputFlag(0);
    box->setText("pw");
    EXPECT_EQ(box->getDisplayText(), "\xE2\x97\x8F\xE2\x97\x8F");
    box->setDelegate(nullptr);
    box->openKeyboard();
    keyboard.type("x");
    keyboard.type("\xFF");
    box->closeKeyboard();
    EXPECT_EQ(box->getText(), "pwx") << "bytes that are not UTF-8 are not taken";
    EXPECT_TRUE(log().empty());
    // The measure gives ten per byte, so 30 comes from the three bytes of "pwx". Measuring the
    // three dots, nine bytes, would give 90.
    box->setTextMeasure([](const std::string& text) { return 10.0f * text.size(); });
    EXPECT_EQ(box->queryImpl().at(0), 30.0f);
}

TEST_F(EditBoxTest, OpeningAnotherBoxEndsTheFirst)
{
    EditBox* other = EditBox::create(engine::Size(10, 10));
    Recorder otherRecorder;
    other->setDelegate(&otherRecorder);
    box->openKeyboard();
    keyboard.type("a");
    // The fake makes the second box's sink the holder and then tells the first that its keyboard
    // is gone. The first box ends with action 0, as if the user had tapped elsewhere, and later
    // typing reaches the second box only.
    other->openKeyboard();
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(other->isEditing());
    EXPECT_EQ(log(), (std::vector<std::string>{"began", "changed a", "ended 0", "return"}));
    keyboard.type("b");
    EXPECT_EQ(box->getText(), "a");
    EXPECT_EQ(other->getText(), "b");
    other->closeKeyboard();
    EXPECT_EQ(otherRecorder.log,
              (std::vector<std::string>{"began", "changed b", "ended 0", "return"}));
}

TEST_F(EditBoxTest, DelegateMayDropTheBoxWhenEditingEnds)
{
    // Gives up its reference from inside the last callback of an ending. Setting owned to null
    // keeps a second call from releasing twice and shows the test that the callback ran.
    class Dropper : public EditBoxDelegate {
    public:
        void onReturn(EditBox* editBox) override
        {
            if (owned != nullptr) {
                owned->release();
                owned = nullptr;
            }
        }
        EditBox* owned = nullptr;
    };
    Dropper dropper;
    EditBox* other = EditBox::create(engine::Size(10, 10));
    other->retain();
    // Clearing the pool drops the reference left from create(), so the one taken by retain() is
    // the last. The release in onReturn then destroys the box while its own ending is still
    // running.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    dropper.owned = other;
    other->setDelegate(&dropper);
    other->setInputMode(6);
    other->openKeyboard();
    keyboard.type("\n");
    EXPECT_EQ(dropper.owned, nullptr);
    // The keyboard is let go even though the box did not outlive the ending.
    EXPECT_EQ(keyboard.holder, nullptr);
}

namespace {

class EditBoxTouchTest : public engine::test::UiSceneFixture {
protected:
    void SetUp() override
    {
        UiSceneFixture::SetUp();
        TextInputService::setInstance(&keyboard);
        box = EditBox::create(engine::Size(100, 30));
        // With its anchor at the lower left, the box covers x 50 to 150 and y 50 to 80. Taps at
        // (60, 60) and (70, 60) hit it; (300, 200) misses.
        box->setPosition(engine::Vec2(50, 50));
        box->setAnchorPoint(engine::Vec2(0, 0));
        box->setDelegate(&recorder);
        scene->addChild(box);
    }
    void TearDown() override
    {
        // The box leaves the scene while the fake keyboard is still installed, so an editing
        // session left open can end properly.
        scene->removeAllChildren();
        TextInputService::setInstance(nullptr);
        UiSceneFixture::TearDown();
    }
    void tap(float x, float y)
    {
        engine::Touch* touch = touchAt(x, y);
        withCamera([&] {
            send(touch, engine::EventTouch::EventCode::BEGAN);
            send(touch, engine::EventTouch::EventCode::ENDED);
            return 0;
        });
    }

    FakeKeyboard keyboard;
    Recorder recorder;
    EditBox* box = nullptr;
};

}  // namespace

TEST_F(EditBoxTouchTest, TapOnTheBoxOpensAndTapElsewhereEnds)
{
    // A tap elsewhere ends nothing when no editing is going on, so it must stay silent.
    tap(300, 200);
    EXPECT_TRUE(recorder.log.empty());
    tap(60, 60);
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(keyboard.holder, box->getImpl()->getField());
    keyboard.type("hi");
    tap(70, 60);
    EXPECT_TRUE(box->isEditing()) << "a tap on the box keeps editing";
    tap(300, 200);
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"began", "changed hi", "ended 0", "return"}));

    // Leaving the scene while editing ends the editing too.
    tap(60, 60);
    recorder.log.clear();
    // The scene gives up its reference to the box here, so the checks that follow read only the
    // recorder and the keyboard.
    box->removeFromParent();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"ended 0", "return"}));
    EXPECT_EQ(keyboard.holder, nullptr);
}
