/*
 * Drives widgets with touches and property changes and checks what they report. Touch tests either
 * call onTouchBegan directly with a camera published, or send events through the director's
 * dispatcher. Callbacks append short words to a vector, so one comparison checks which callbacks
 * ran, how often and in what order. RecordingWidget logs look changes and touches passed up from
 * children, while box builds plain widgets and track logs their phases and clicks. The later tests
 * compare focus, scales, sizes, layout parameters and clones by value.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/EventFocus.h"
#include "engine/core/EventListener.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutParameter.h"
#include "engine/ui/Widget.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace engine::test {
namespace {

using ui::Layout;
using ui::Widget;
using Code = EventTouch::EventCode;
using Phase = Widget::TouchEventType;

const char* phaseName(Phase phase)
{
    // A value outside the four phases falls through to the "?" below. The expected logs spell out
    // these words, so a change here has to be made there too.
    switch (phase) {
    case Phase::BEGAN:
        return "began";
    case Phase::MOVED:
        return "moved";
    case Phase::ENDED:
        return "ended";
    case Phase::CANCELED:
        return "cancelled";
    }
    return "?";
}

// Writes its look hooks and the phases its children pass up into one log.
class RecordingWidget : public Widget {
public:
    static RecordingWidget* create(std::vector<std::string>* log, const std::string& name)
    {
        auto* widget = new RecordingWidget();
        // Log and name must be set before init, because init already triggers the normal look: one
        // test expects "w normal" straight after create. Set later, that line would be lost or
        // lack its name.
        widget->_log = log;
        widget->setName(name);
        widget->init();
        widget->autorelease();
        return widget;
    }

    void onStateNormal() override { write("normal"); }
    void onStatePressed() override { write("pressed"); }
    void onStateDisabled() override { write("disabled"); }
    void interceptChildTouch(TouchEventType type, Widget* sender, Touch* touch) override
    {
        // Written before the base call, so the camera noted is the one present on arrival, and
        // whatever the base does next lands later in the log.
        write(std::string("intercept ") + phaseName(type) + (getHitCamera() != nullptr ? " camera" : " none"));
        Widget::interceptChildTouch(type, sender, touch);
    }

    const Camera* hitCameraNow() const { return getHitCamera(); }

private:
    void write(const std::string& what)
    {
        if (_log != nullptr) {
            _log->push_back(getName() + " " + what);
        }
    }
    std::vector<std::string>* _log = nullptr;
};

class TestParameter : public ui::LayoutParameter {
public:
    static TestParameter* create(Type type)
    {
        auto* parameter = new TestParameter();
        // Setting the inherited field directly lets one class stand for either a linear or a
        // relative parameter.
        parameter->_layoutParameterType = type;
        parameter->autorelease();
        return parameter;
    }
};

class WidgetTest : public UiSceneFixture {
protected:
    // A 100 x 100 touch-enabled widget whose lower-left corner sits at (x, y) in its parent.
    static Widget* box(Node* parent, float x, float y, float size = 100.0f)
    {
        // Touch is not switched on here. Tests that send events through the dispatcher call
        // setTouchEnabled themselves; a direct onTouchBegan works without it, as the first test
        // shows.
        Widget* widget = Widget::create();
        // While the size is ignored, setContentSize only stores a custom size and the widget keeps
        // its renderer's size, so this must be off for the requested size to count.
        widget->setIgnoreSize(false);
        widget->setContentSize(Size(size, size));
        widget->setAnchorPoint(Vec2(0.0f, 0.0f));
        widget->setPosition(Vec2(x, y));
        parent->addChild(widget);
        return widget;
    }

    static Layout* clippingLayout(Node* parent, float x, float y, float width, float height)
    {
        Layout* layout = Layout::create();
        layout->setIgnoreSize(false);
        layout->setContentSize(Size(width, height));
        layout->setAnchorPoint(Vec2(0.0f, 0.0f));
        layout->setPosition(Vec2(x, y));
        layout->setClippingEnabled(true);
        parent->addChild(layout);
        return layout;
    }

    void track(Widget* widget)
    {
        widget->addTouchEventListener([this](Ref*, Phase phase) { log.push_back(phaseName(phase)); });
        widget->addClickEventListener([this](Ref*) { log.push_back("click"); });
    }

    std::vector<std::string> log;
};

// Each case touches one widget at (50, 50) and expects the return value, the hit flag and the
// highlight to agree, so a refused touch must leave neither flag set.
TEST_F(WidgetTest, TouchIsClaimedOnlyWhenEveryConditionAboveAllowsIt)
{
    struct Case {
        const char* name;
        // Builds the tree under the scene and returns the widget to touch at (50, 50).
        std::function<Widget*(Node*)> build;
        bool claimed;
    };
    // In the clipping cases the offsets cancel out, so the box itself covers 0 to 100 both ways
    // and only the clipping can refuse the touch. A layout starting at x 60 leaves out the finger
    // at x 50; one starting at (40, 40) takes it in.
    const std::vector<Case> cases = {
        {"plain widget", [](Node* s) { return box(s, 0, 0); }, true},
        {"disabled widget",
         [](Node* s) {
             Widget* w = box(s, 0, 0);
             w->setEnabled(false);
             return w;
         },
         false},
        {"disabled parent widget",
         [](Node* s) {
             Widget* parent = box(s, 0, 0, 300);
             parent->setEnabled(false);
             return box(parent, 0, 0);
         },
         false},
        {"invisible plain ancestor",
         [](Node* s) {
             // The hidden node is two levels up and is not a widget, so checking only the direct
             // parent, or only widgets, would wrongly claim the touch.
             Node* grand = Node::create();
             s->addChild(grand);
             Node* parent = Node::create();
             grand->addChild(parent);
             grand->setVisible(false);
             return box(parent, 0, 0);
         },
         false},
        {"outside the clipping parent",
         [](Node* s) { return box(clippingLayout(s, 60, 0, 200, 200), -60, 0); }, false},
        {"inside the clipping parent",
         [](Node* s) { return box(clippingLayout(s, 40, 40, 200, 200), -40, -40); }, true},
        {"inside the inner but outside the outer clipping layout",
         [](Node* s) {
             // The outer layout covers y 60 to 260 and cuts off the finger at y 50. The inner one,
             // moved back by 60, covers y 0 to 200 and would let it through, so testing the
             // nearest clipping layout is not enough.
             Layout* outer = clippingLayout(s, 0, 60, 300, 200);
             Layout* inner = clippingLayout(outer, 0, -60, 200, 200);
             return box(inner, 0, 0);
         },
         false},
        {"inside both nested clipping layouts",
         [](Node* s) {
             Layout* outer = clippingLayout(s, 0, 0, 300, 200);
             Layout* inner = clippingLayout(outer, 20, 20, 200, 200);
             return box(inner, -20, -20);
         },
         true},
        {"outside the widget", [](Node* s) { return box(s, 60, 60); }, false},
        {"empty widget under the finger", [](Node* s) { return box(s, 50, 50, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        scene->addChild(root);
        Widget* widget = c.build(root);
        Touch* touch = touchAt(50, 50);
        // No dispatcher takes part in this call, so withCamera has to publish the scene's camera
        // for it and clear it afterwards.
        EXPECT_EQ(withCamera([&] { return widget->onTouchBegan(touch, nullptr); }), c.claimed);
        EXPECT_EQ(widget->hasHit(), c.claimed);
        EXPECT_EQ(widget->isHighlighted(), c.claimed);
        scene->removeChild(root);
    }
}

// The widget covers 100 to 200 both ways. Leaving it drops the highlight without ending the
// gesture, and coming back restores it. A release inside gives "ended" and then a click.
TEST_F(WidgetTest, HighlightFollowsTheFingerAndTheReleaseDecidesClickOrCancel)
{
    Widget* widget = box(scene, 100, 100);
    widget->setTouchEnabled(true);
    track(widget);

    Touch* touch = touchAt(150, 150);
    send(touch, Code::BEGAN);
    EXPECT_TRUE(widget->isHighlighted());
    moveTo(touch, 250, 150);
    send(touch, Code::MOVED);
    EXPECT_FALSE(widget->isHighlighted());
    moveTo(touch, 120, 180);
    send(touch, Code::MOVED);
    EXPECT_TRUE(widget->isHighlighted());
    send(touch, Code::ENDED);
    EXPECT_FALSE(widget->isHighlighted());
    EXPECT_EQ(log, (std::vector<std::string>{"began", "moved", "moved", "ended", "click"}));

    log.clear();
    Touch* second = touchAt(150, 150, 2);
    send(second, Code::BEGAN);
    // This finger is still outside when it lifts, so the ENDED code reaches the listener as
    // "cancelled" and no click follows.
    moveTo(second, 20, 20);
    send(second, Code::MOVED);
    send(second, Code::ENDED);
    EXPECT_EQ(log, (std::vector<std::string>{"began", "moved", "cancelled"}));

    log.clear();
    Touch* elsewhere = touchAt(20, 20, 3);
    send(elsewhere, Code::BEGAN);
    send(elsewhere, Code::ENDED);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(widget->isSwallowTouches());
    widget->setTouchEnabled(false);
    EXPECT_FALSE(widget->isSwallowTouches());
}

TEST_F(WidgetTest, AncestorsSeeEveryPhaseBeforeTheReleaseAndForgetTheCamera)
{
    std::vector<std::string> looks;
    RecordingWidget* grand = RecordingWidget::create(&looks, "grand");
    scene->addChild(grand);
    RecordingWidget* parent = RecordingWidget::create(&looks, "parent");
    grand->addChild(parent);
    Widget* child = box(parent, 100, 100);
    child->setTouchEnabled(true);
    child->addTouchEventListener([&](Ref*, Phase phase) { looks.push_back(std::string("child ") + phaseName(phase)); });
    // Creating the two recorders has already logged their normal looks, so those lines are dropped
    // before the gesture starts.
    looks.clear();

    Touch* touch = touchAt(150, 150);
    send(touch, Code::BEGAN);
    send(touch, Code::ENDED);
    // In each phase the nearest ancestor comes first, then the next one up, and the child's own
    // listener last. The ancestors still hold the camera during "ended", so it may only be dropped
    // after that.
    EXPECT_EQ(looks, (std::vector<std::string>{"parent intercept began camera", "grand intercept began camera",
                                               "child began", "parent intercept ended camera",
                                               "grand intercept ended camera", "child ended"}));
    EXPECT_EQ(parent->hitCameraNow(), nullptr);
    EXPECT_EQ(grand->hitCameraNow(), nullptr);

    looks.clear();
    child->setPropagateTouchEvents(false);
    send(touch, Code::BEGAN);
    send(touch, Code::CANCELLED);
    EXPECT_EQ(looks, (std::vector<std::string>{"child began", "child cancelled"}));
}

TEST_F(WidgetTest, LookHooksNeverShowPressedWhileDisabled)
{
    std::vector<std::string> looks;
    RecordingWidget* widget = RecordingWidget::create(&looks, "w");
    EXPECT_EQ(looks, (std::vector<std::string>{"w normal"}));
    looks.clear();
    // The six calls give five lines: pressed, nothing for the repeated highlight, disabled,
    // disabled again for both highlight changes made while disabled, and normal on enabling, even
    // though a highlight was requested just before.
    widget->setHighlighted(true);
    widget->setHighlighted(true);
    widget->setEnabled(false);
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::HIGHLIGHT);
    widget->setHighlighted(false);
    widget->setHighlighted(true);
    widget->setEnabled(true);
    EXPECT_EQ(looks, (std::vector<std::string>{"w pressed", "w disabled", "w disabled", "w disabled", "w normal"}));
}

TEST_F(WidgetTest, ReleaseMovesFocusWithOneEventPerChange)
{
    Widget* first = box(scene, 0, 0);
    Widget* second = box(scene, 200, 0);
    first->setTouchEnabled(true);
    second->setTouchEnabled(true);
    std::vector<std::pair<Widget*, Widget*>> events;
    // The cast is valid only because FocusListener registers under FOCUS_ID. Each event is kept as
    // a pair: the widget losing focus, then the one gaining it.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(FocusListener::create([&](Event* e) {
                                                                          auto* focus = static_cast<EventFocus*>(e);
                                                                          events.emplace_back(focus->getWidgetLoseFocus(),
                                                                                              focus->getWidgetGetFocus());
                                                                      }),
                                                                      1);
    auto tap = [&](float x) {
        Touch* touch = touchAt(x, 50);
        send(touch, Code::BEGAN);
        send(touch, Code::ENDED);
    };

    tap(50);
    ASSERT_EQ(events.size(), 1u);
    // Nothing had focus before, so the losing side is null. The cast is needed because a bare
    // nullptr would give make_pair a different pair type.
    EXPECT_EQ(events[0], std::make_pair(static_cast<Widget*>(nullptr), first));
    tap(250);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], std::make_pair(first, second));
    EXPECT_FALSE(first->isFocused());
    EXPECT_TRUE(second->isFocused());
    EXPECT_EQ(Widget::getFocusedWidget(), second);
    tap(250);
    EXPECT_EQ(events.size(), 2u);

    second->setFocusEnabled(false);
    first->setFocusEnabled(false);
    tap(50);
    EXPECT_EQ(events.size(), 2u);
    // Removal gives up the scene's reference and clearing the pool gives up the autorelease one,
    // so second is destroyed here. The focused widget has to be reset by then, or the pointer
    // would dangle.
    second->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(Widget::getFocusedWidget(), nullptr);
}

TEST_F(WidgetTest, FlippedScaleIsStoredNegatedButReadPlain)
{
    Widget* widget = Widget::create();
    widget->setScaleX(2.0f);
    widget->setFlippedX(true);
    // The base getter reads the stored value, where the flip is a minus sign; the widget's own
    // getter takes that sign out again.
    EXPECT_EQ(widget->Node::getScaleX(), -2.0f);
    EXPECT_EQ(widget->getScaleX(), 2.0f);
    EXPECT_EQ(widget->getScale(), 2.0f);
    // A new scale keeps the flip of each axis: x is stored as -3, while y, not flipped yet,
    // becomes 3.
    widget->setScale(3.0f);
    EXPECT_EQ(widget->Node::getScaleX(), -3.0f);
    EXPECT_EQ(widget->Node::getScaleY(), 3.0f);
    widget->setFlippedY(true);
    EXPECT_EQ(widget->Node::getScaleY(), -3.0f);
    EXPECT_EQ(widget->getScaleY(), 3.0f);
    widget->setFlippedX(false);
    EXPECT_EQ(widget->Node::getScaleX(), 3.0f);
}

TEST_F(WidgetTest, PercentSizeAndPositionFollowTheParent)
{
    Widget* parent = box(scene, 0, 0);
    parent->setContentSize(Size(400.0f, 200.0f));
    Widget* child = Widget::create();
    child->setIgnoreSize(false);
    child->setSizeType(Widget::SizeType::PERCENT);
    // These fractions are set before there is a parent to measure against, so they must be kept
    // and applied on adding: 400 * 0.5 = 200 wide and 200 * 0.25 = 50 high.
    child->setSizePercent(Vec2(0.5f, 0.25f));
    child->setPositionType(Widget::PositionType::PERCENT);
    child->setPositionPercent(Vec2(0.5f, 0.5f));
    parent->addChild(child);
    EXPECT_EQ(child->getContentSize(), Size(200.0f, 50.0f));
    EXPECT_EQ(child->getPosition(), Vec2(200.0f, 100.0f));

    parent->setContentSize(Size(100.0f, 100.0f));
    EXPECT_EQ(child->getContentSize(), Size(50.0f, 25.0f));
    EXPECT_EQ(child->getPosition(), Vec2(50.0f, 50.0f));

    // An absolute widget records its fractions of the parent as it enters and moves.
    Widget* absolute = box(parent, 25, 10, 20);
    // The parent is 100 x 100 by now, so size 20 gives 0.2 and position (25, 10) gives (0.25,
    // 0.1).
    EXPECT_EQ(absolute->getSizePercent(), Vec2(0.2f, 0.2f));
    EXPECT_EQ(absolute->getPositionPercent(), Vec2(0.25f, 0.1f));
    absolute->setPosition(50.0f, 75.0f);
    EXPECT_EQ(absolute->getPositionPercent(), Vec2(0.5f, 0.75f));
}

// A widget whose renderer has a natural size of its own.
class NaturalSizeWidget : public Widget {
public:
    static NaturalSizeWidget* create()
    {
        auto* widget = new NaturalSizeWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    Size getRendererSize() const override { return Size(10.0f, 12.0f); }
};

TEST_F(WidgetTest, IgnoredSizeKeepsTheCustomSizeForLater)
{
    Widget* widget = NaturalSizeWidget::create();
    EXPECT_TRUE(widget->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(widget->getContentSize(), Size(10.0f, 12.0f));
    // The size is still ignored, so this is only stored as the custom size and takes effect at
    // setIgnoreSize(false).
    widget->setContentSize(Size(30.0f, 40.0f));
    EXPECT_EQ(widget->getCustomSize(), Size(30.0f, 40.0f));
    EXPECT_EQ(widget->getContentSize(), Size(10.0f, 12.0f));
    widget->setIgnoreSize(false);
    EXPECT_EQ(widget->getContentSize(), Size(30.0f, 40.0f));
    widget->setIgnoreSize(true);
    EXPECT_EQ(widget->getContentSize(), Size(10.0f, 12.0f));
}

TEST_F(WidgetTest, LayoutParametersAreKeptOnePerKind)
{
    using Type = ui::LayoutParameter::Type;
    Widget* widget = Widget::create();
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
    TestParameter* firstLinear = TestParameter::create(Type::LINEAR);
    TestParameter* secondLinear = TestParameter::create(Type::LINEAR);
    TestParameter* relative = TestParameter::create(Type::RELATIVE);
    widget->setLayoutParameter(firstLinear);
    // Being of the same kind, this one takes the place of firstLinear.
    widget->setLayoutParameter(secondLinear);
    EXPECT_EQ(widget->getLayoutParameter(), secondLinear);
    widget->setLayoutParameter(relative);
    // Passing null changes nothing: the relative parameter stays current.
    widget->setLayoutParameter(nullptr);
    EXPECT_EQ(widget->getLayoutParameter(), relative);

    // The clone needs a parameter object of its own; with a shared one, changes to the copy would
    // reach the original.
    Widget* copy = widget->clone();
    ASSERT_NE(copy->getLayoutParameter(), nullptr);
    EXPECT_NE(copy->getLayoutParameter(), relative);
}

TEST_F(WidgetTest, CloneCopiesPropertiesAndWidgetChildren)
{
    Widget* model = box(scene, 10, 20, 50);
    model->setFlippedX(true);
    model->setScaleX(2.0f);
    model->setTag(7);
    model->setEnabled(false);
    model->setColor(Color3B(1, 2, 3));
    // Of these two children only the widget is cloned, hence the child count of 1 below.
    model->addChild(Widget::create());
    model->addChild(Node::create());
    track(model);

    Widget* copy = model->clone();
    EXPECT_EQ(copy->getContentSize(), Size(50.0f, 50.0f));
    EXPECT_EQ(copy->getPosition(), Vec2(10.0f, 20.0f));
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_EQ(copy->getScaleX(), 2.0f);
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_EQ(copy->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(copy->getChildCount(), 1u);
    // track was never called on the copy, so this log line proves that the touch listener was
    // cloned too. The click listener stays silent on a cancel.
    copy->fireCancelEvent();
    EXPECT_EQ(log, (std::vector<std::string>{"cancelled"}));
}

} // namespace
} // namespace engine::test
