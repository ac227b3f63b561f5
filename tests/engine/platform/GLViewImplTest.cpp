/*
 * Checks how SDL events become touches, text input, controller keys and window changes on a
 * GLViewImpl. The tests build events by hand and pass them through an SDLEventHandler to a view
 * over a fake window, then read the touch slots, the log or the state of the view. Touch slots,
 * log, director, dispatchers and controllers outlive a single test, so the fixture resets the
 * slots and the log, and a test that attaches a listener, a delegate or the view takes it off
 * again before it ends.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/core/EventController.h"
#include "engine/core/EventListenerController.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/KeyboardNotificationInfo.h"
#include "engine/core/TextInputDelegate.h"
#include "engine/core/TextInputDispatcher.h"
#include "engine/core/Touch.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/GLViewTextInputService.h"
#include "engine/platform/PlatformView.h"
#include "engine/platform/TextInputSink.h"
#include "engine/platform/sdl/SDLEventHandler.h"

namespace engine {
namespace {

// The fake window, the sink and the delegate all write here, so a test can check the order between
// them and not only what each one heard.
std::vector<std::string> g_log;

// Reports 200 x 100 pixels at scale 2 and offers no GL context. Its keyboard calls do nothing but
// log, which shows when the view reaches the window.
class FakePlatformView : public PlatformView {
public:
    int getWidth() const override { return 200; }
    int getHeight() const override { return 100; }
    float getContentScaleFactor() const override { return 2.0f; }
    GLContext* getGLContext() override { return nullptr; }
    void swapBuffers() override {}
    void pollEvents(GLViewImpl&) override {}
    void showKeyboard() override { g_log.push_back("show"); }
    void hideKeyboard() override { g_log.push_back("hide"); }
    bool isCloseRequested() const override { return false; }
};

// Logs bare words, while RecordingDelegate puts "delegate" in front of its own, so an entry tells
// which of the two routes the text took.
class RecordingSink : public TextInputSink {
public:
    void insertText(const char* text, std::size_t length) override
    {
        // Built from the length, so the text needs no terminator.
        g_log.push_back("insert " + std::string(text, length));
    }
    void setMarkedText(const char* text, std::size_t length) override
    {
        g_log.push_back("mark " + std::string(text, length));
    }
    void deleteBackward() override { g_log.push_back("delete"); }
    void keyboardWillShow() override { g_log.push_back("willShow"); }
    void keyboardDidShow() override { g_log.push_back("didShow"); }
    void keyboardWillHide() override { g_log.push_back("willHide"); }
    void keyboardDidHide() override { g_log.push_back("didHide"); }
};

// The receiver behind TextInputDispatcher, which is where text goes in the test that gives the
// view no sink.
class RecordingDelegate : public TextInputDelegate {
public:
    void insertText(const char* text, std::size_t length) override
    {
        g_log.push_back("delegate insert " + std::string(text, length));
    }
    void deleteBackward() override { g_log.push_back("delegate delete"); }
    void keyboardWillShow(KeyboardNotificationInfo&) override { g_log.push_back("delegate willShow"); }
    void keyboardDidShow(KeyboardNotificationInfo&) override { g_log.push_back("delegate didShow"); }
    void keyboardWillHide(KeyboardNotificationInfo&) override { g_log.push_back("delegate willHide"); }
    void keyboardDidHide(KeyboardNotificationInfo&) override { g_log.push_back("delegate didHide"); }
};

// A 100 x 50 point window over a 200 x 100 pixel drawable.
class GLViewImplTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        GLView::resetTouchSlots();
        view = GLViewImpl::createWithPlatformView(std::make_unique<FakePlatformView>());
        // A reference of the fixture's own keeps the view usable until TearDown, whatever the
        // autorelease pool does in between.
        view->retain();
        view->setTextInputSink(&sink);
        // 100 x 50 points over 200 x 100 pixels make a factor of 2 for the mouse: a press at (10,
        // 20) is a touch at (20, 40).
        handler.setWindowSize(100, 50);
        handler.setDrawableSize(200, 100);
    }

    void TearDown() override
    {
        view->release();
        GLView::resetTouchSlots();
        // Comes after the fixture's own release, so objects autoreleased during this test go now
        // and not in the middle of a later one.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The event is a copy, so a test can change its own and send it again. The result tells
    // whether the handler took the event.
    bool send(SDL_Event event) { return handler.handle(event, *view); }

    // SDL keeps motion and button events in different members of the union, so the type decides
    // which one is filled. The button is ignored for a motion.
    static SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                           Uint32 which = 0)
    {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
            event.motion.which = which;
        } else {
            event.button.x = x;
            event.button.y = y;
            event.button.button = button;
            event.button.which = which;
        }
        return event;
    }

    // SDL gives finger positions as fractions of the window, not as points: (0.25, 1.0) on the 200
    // x 100 drawable is (50, 100).
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        return event;
    }

    static SDL_Event text(Uint32 type, const char* content)
    {
        SDL_Event event{};
        event.type = type;
        // Committed and composing text have arrays of their own. The copy stops one byte short of
        // the array, and strncpy pads a shorter text with zeros, so the end stays free for a
        // terminator.
        if (type == SDL_TEXTINPUT)
            std::strncpy(event.text.text, content, sizeof(event.text.text) - 1);
        else
            std::strncpy(event.edit.text, content, sizeof(event.edit.text) - 1);
        return event;
    }

    GLViewImpl* view = nullptr;
    RecordingSink sink;
    SDLEventHandler handler;
};

TEST_F(GLViewImplTest, TakesTheDrawableAsFrameAndDesign)
{
    // Both sizes are the fake window's pixels, not the 100 x 50 points that the handler was told.
    EXPECT_EQ(view->getFrameSize(), Size(200, 100));
    EXPECT_EQ(view->getDesignResolutionSize(), Size(200, 100));
    EXPECT_TRUE(view->isRetinaDisplay());
    // Without a platform view there is no view either, rather than one that fails later.
    EXPECT_EQ(GLViewImpl::createWithPlatformView(nullptr), nullptr);
}

TEST_F(GLViewImplTest, TheLeftMouseButtonIsOneFingerInDrawablePixels)
{
    EXPECT_TRUE(send(mouse(SDL_MOUSEMOTION, 5, 5)));  // no button: no touch
    EXPECT_EQ(GLView::getUsedTouchSlotCount(), 0);
    // Neither press may start a touch. SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a
    // finger; the finger sends its own event as well, so taking both would count one contact
    // twice.
    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT));
    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    EXPECT_EQ(GLView::getUsedTouchSlotCount(), 0);

    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    ASSERT_NE(GLView::getTouchInSlot(0), nullptr);
    EXPECT_EQ(GLView::getTouchInSlot(0)->getLocationInView(), Vec2(20, 40));
    // A move shifts the current place to the previous one: (30, 25) becomes (60, 50), and (20, 40)
    // from the press is kept as the location before it.
    send(mouse(SDL_MOUSEMOTION, 30, 25));
    EXPECT_EQ(GLView::getTouchInSlot(0)->getLocationInView(), Vec2(60, 50));
    EXPECT_EQ(GLView::getTouchInSlot(0)->getPreviousLocationInView(), Vec2(20, 40));
    send(mouse(SDL_MOUSEBUTTONUP, 30, 25));
    EXPECT_EQ(GLView::getUsedTouchSlotCount(), 0);
}

TEST_F(GLViewImplTest, WithMultipleTouchFingersKeepTheirOwnIds)
{
    handler.setMultipleTouchEnabled(true);
    send(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    send(finger(SDL_FINGERDOWN, 9, 0.25f, 1.0f));
    // Slots are given out in order of arrival, whatever the SDL ids are: finger 7 has slot 0 and
    // finger 9 has slot 1.
    ASSERT_EQ(GLView::getUsedTouchSlotCount(), 2);
    EXPECT_EQ(GLView::getTouchInSlot(1)->getLocationInView(), Vec2(50, 100));
    send(finger(SDL_FINGERMOTION, 7, 0.0f, 0.0f));
    EXPECT_EQ(GLView::getTouchInSlot(0)->getLocationInView(), Vec2(0, 0));
    send(finger(SDL_FINGERUP, 7, 0.0f, 0.0f));
    // Lifting the first finger empties its slot without moving the second one down, so a touch
    // keeps its slot for as long as it lasts.
    EXPECT_EQ(GLView::getTouchInSlot(0), nullptr);
    EXPECT_NE(GLView::getTouchInSlot(1), nullptr);
}

// As the game's view takes it: the first finger down, a real one or the mouse, is the one
// touch until it lifts; a finger that came down meanwhile stays out for its whole life.
TEST_F(GLViewImplTest, OneTouchAtATimeByDefault)
{
    EXPECT_FALSE(handler.isMultipleTouchEnabled());
    send(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    send(finger(SDL_FINGERDOWN, 9, 0.25f, 1.0f));
    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    ASSERT_EQ(GLView::getUsedTouchSlotCount(), 1);
    send(finger(SDL_FINGERMOTION, 9, 0.0f, 0.0f));
    send(mouse(SDL_MOUSEMOTION, 30, 25));
    // Only this move counts: 0.75 of 200 and 0.5 of 100 give (150, 50). The moves of finger 9 and
    // of the mouse just before it have no effect.
    send(finger(SDL_FINGERMOTION, 7, 0.75f, 0.5f));
    ASSERT_NE(GLView::getTouchInSlot(0), nullptr);
    EXPECT_EQ(GLView::getTouchInSlot(0)->getLocationInView(), Vec2(150, 50)) << "only the first finger moves it";
    send(mouse(SDL_MOUSEBUTTONUP, 30, 25));
    send(finger(SDL_FINGERUP, 7, 0.75f, 0.5f));
    EXPECT_EQ(GLView::getUsedTouchSlotCount(), 0);

    // Finger 9 never lifted, so it does not inherit the free place; a touch starts with a press,
    // not with a move.
    send(finger(SDL_FINGERMOTION, 9, 0.5f, 0.5f));
    EXPECT_EQ(GLView::getUsedTouchSlotCount(), 0) << "the second finger is still left out";
    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    ASSERT_EQ(GLView::getUsedTouchSlotCount(), 1) << "the next one down is the touch";
    EXPECT_EQ(GLView::getTouchInSlot(0)->getLocationInView(), Vec2(20, 40));
    // If this late lift ended the mouse's touch, finger 4 would take the place and the count would
    // still be 1. The last check tells the two apart, because the mouse button going up would then
    // leave finger 4's touch behind.
    send(finger(SDL_FINGERUP, 9, 0.5f, 0.5f));
    send(finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f));
    EXPECT_EQ(GLView::getUsedTouchSlotCount(), 1);
    send(mouse(SDL_MOUSEBUTTONUP, 10, 20));
    EXPECT_EQ(GLView::getUsedTouchSlotCount(), 0);
}

TEST_F(GLViewImplTest, TouchesReachTheDirectorsFirstDispatcher)
{
    Director* director = Director::getInstance();
    director->setGLView(view);
    std::vector<std::string> seen;
    Touch* kept = nullptr;
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&seen](const std::vector<Touch*>& touches, Event*) {
        seen.push_back("began " + std::to_string(touches.size()));
    };
    listener->onTouchesEnded = [&seen, &kept](const std::vector<Touch*>& touches, Event*) {
        seen.push_back("ended " + std::to_string(touches[0]->getID()));
        kept = touches[0];
        kept->retain();  // the view lets go of it after the event
    };
    // The callbacks hold references to locals of this test, so the listener has to be removed
    // before the test returns.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    send(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    send(finger(SDL_FINGERUP, 3, 0.5f, 0.5f));
    // The touch carries the number of its slot, 0, and not the SDL finger id 3.
    EXPECT_EQ(seen, (std::vector<std::string>{"began 1", "ended 0"}));
    ASSERT_NE(kept, nullptr);
    // Only the reference taken in the callback is left, so the view has dropped its own, and the
    // touch still knows its last place.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(kept->getLocationInView(), Vec2(100, 50));
    kept->release();
    director->getEventDispatcher()->removeEventListener(listener);
    director->setGLView(nullptr);
}

TEST_F(GLViewImplTest, TextInputCommitsComposesAndDeletes)
{
    SDL_Event backspace{};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    // No keyboard: the key is not text editing but the keyboard pad's B.
    EXPECT_TRUE(send(backspace));
    EXPECT_EQ(view->getMarkedText(), "");
    // The backspace above went to the keyboard pad. The pad is shared by the process, and a later
    // test expects to see it connect anew.
    Controller::removeKeyboardController();

    // The second call adds nothing: the log below has a single willShow, show and didShow.
    view->setKeyboardVisible(true);
    view->setKeyboardVisible(true);
    send(text(SDL_TEXTEDITING, "ni"));
    EXPECT_EQ(view->getMarkedText(), "ni");
    // Three bytes of UTF-8 for one character. Committing it replaces the composition, so the
    // marked text is empty again.
    send(text(SDL_TEXTINPUT, "\xE4\xBD\xA0"));
    EXPECT_EQ(view->getMarkedText(), "");
    EXPECT_TRUE(send(backspace));
    // An empty commit leaves no entry in the log.
    send(text(SDL_TEXTINPUT, ""));
    SDL_Event enter = backspace;
    enter.key.keysym.sym = SDLK_RETURN;
    EXPECT_TRUE(send(enter));
    // With the keyboard up, backspace and return are taken as keys, but a letter is refused here,
    // since SDL delivers letters as SDL_TEXTINPUT.
    enter.key.keysym.sym = SDLK_a;
    EXPECT_FALSE(send(enter));
    view->setKeyboardVisible(false);

    // The sink is told before and after the window acts, both when the keyboard is shown and when
    // it is hidden.
    EXPECT_EQ(g_log, (std::vector<std::string>{"willShow", "show", "didShow", "mark ni",
                                               "insert \xE4\xBD\xA0", "delete", "insert \n",
                                               "willHide", "hide", "didHide"}));
}

// The events travel through SDL's own queue, as the window's event loop takes them.
TEST_F(GLViewImplTest, TextInputAndTheKeyboardReachTheDispatchersDelegate)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // With no sink set, the view's text and keyboard notices go to the dispatcher and from there
    // to the attached delegate.
    view->setTextInputSink(nullptr);
    RecordingDelegate delegate;
    TextInputDispatcher* dispatcher = TextInputDispatcher::getInstance();
    dispatcher->attachDelegate(&delegate);

    view->setKeyboardVisible(true);
    SDL_Event backspace{};
    backspace.type = SDL_KEYDOWN;
    backspace.key.keysym.sym = SDLK_BACKSPACE;
    SDL_Event enter = backspace;
    enter.key.keysym.sym = SDLK_RETURN;
    // SDL_PushEvent copies the event into the queue, so the loop variable may change at once. The
    // empty text is taken along to show that it adds no entry.
    for (SDL_Event event : {text(SDL_TEXTINPUT, "h\xC3\xA9"), backspace, enter, text(SDL_TEXTINPUT, "")})
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        send(event);
    view->setKeyboardVisible(false);

    // The delegate is a local, so it must be detached before the test ends. The text sent
    // afterwards reaches nobody and is missing from the log.
    dispatcher->detachDelegate(&delegate);
    send(text(SDL_TEXTINPUT, "gone"));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    EXPECT_EQ(g_log, (std::vector<std::string>{"delegate willShow", "show", "delegate didShow",
                                               "delegate insert h\xC3\xA9", "delegate delete",
                                               "delegate insert \n", "delegate willHide", "hide",
                                               "delegate didHide"}));
}

TEST_F(GLViewImplTest, AResizeFollowsTheDrawableAndDraws)
{
    int draws = 0;
    view->setDrawHook([&draws] { ++draws; });
    // A drawable with no width is ignored: nothing is drawn until a real size arrives.
    view->onDrawableResized(0, 300);
    EXPECT_EQ(draws, 0);
    view->onDrawableResized(300, 600);
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(view->getFrameSize(), Size(300, 600));
    EXPECT_EQ(view->getDesignResolutionSize(), Size(300, 600));
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::CONTAIN);

    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    send(resize);
    // The resize note is handed out once, and asking for it clears it, so two questions in a row
    // must give true and then false.
    EXPECT_TRUE(handler.takeResize());
    EXPECT_FALSE(handler.takeResize());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    send(quit);
    EXPECT_TRUE(handler.isQuitRequested());
}

}  // namespace
}  // namespace engine

namespace engine {

TEST_F(GLViewImplTest, TextInputServiceHandsTheKeyboardOver)
{
    Director* director = Director::getInstance();
    director->setGLView(view);
    view->setTextInputSink(nullptr);
    GLViewTextInputService service;
    RecordingSink other;
    service.open(&sink);
    // Opened while the first sink still holds the keyboard. The keyboard stays up, so the log has
    // no second show and no hide at this point, only didHide for the sink that lost it.
    service.open(&other);
    EXPECT_EQ(service.getHolder(), &other);
    service.close(&sink);  // no longer the holder: nothing happens
    EXPECT_TRUE(view->isKeyboardShown());
    send(text(SDL_TEXTINPUT, "x"));
    service.close(&other);
    EXPECT_FALSE(view->isKeyboardShown());
    // Sent after the holder has closed, so it must not appear in the log.
    send(text(SDL_TEXTINPUT, "y"));
    EXPECT_EQ(g_log, (std::vector<std::string>{"willShow", "show", "didShow", "didHide", "insert x",
                                               "willHide", "hide", "didHide"}))
        << "the first sink hears it lost the keyboard; the text goes to the second";
    director->setGLView(nullptr);
}

}  // namespace engine

namespace engine {

TEST_F(GLViewImplTest, KeysDriveTheKeyboardPadUnlessTextIsTyped)
{
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // The dispatcher is shared by the process and can be switched off; the listener below depends
    // on it being on.
    dispatcher->setEnabled(true);
    std::vector<std::string> seen;
    auto* listener = EventListenerController::create();
    listener->onConnected = [&seen](Controller* pad, Event*) { seen.push_back("connected " + pad->getDeviceName()); };
    listener->onKeyDown = [&seen](Controller*, int key, Event*) { seen.push_back("down " + std::to_string(key)); };
    listener->onKeyUp = [&seen](Controller*, int key, Event*) { seen.push_back("up " + std::to_string(key)); };
    dispatcher->addEventListenerWithFixedPriority(listener, 1);
    auto key = [this](Uint32 type, SDL_Keycode code, bool repeat = false) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = code;
        event.key.repeat = repeat ? 1 : 0;
        return send(event);
    };
    EXPECT_TRUE(key(SDL_KEYDOWN, SDLK_LEFT));
    // A repeated press is taken, so the result is true, but it is not passed on: the list has one
    // "down 1016".
    EXPECT_TRUE(key(SDL_KEYDOWN, SDLK_LEFT, true));
    EXPECT_TRUE(key(SDL_KEYUP, SDLK_LEFT));
    EXPECT_TRUE(key(SDL_KEYDOWN, SDLK_SPACE));
    EXPECT_TRUE(key(SDL_KEYDOWN, SDLK_ESCAPE));
    EXPECT_TRUE(key(SDL_KEYDOWN, SDLK_F1));
    EXPECT_TRUE(key(SDL_KEYUP, SDLK_F1));
    // This key has no place on the pad, so the handler leaves it alone and no event follows.
    EXPECT_FALSE(key(SDL_KEYDOWN, SDLK_a));
    view->setKeyboardVisible(true);
    // While text is being typed, an arrow key no longer drives the pad, though it is mapped, as
    // the loop below confirms.
    EXPECT_FALSE(key(SDL_KEYDOWN, SDLK_UP));
    view->setKeyboardVisible(false);
    // The pad connects by itself with the first key, so that entry comes ahead of the press that
    // caused it.
    EXPECT_EQ(seen, (std::vector<std::string>{"connected keyboard", "down 1016", "up 1016", "down 1008", "down 1009",
                                              "down 1039", "up 1039"}));
    for (SDL_Keycode code : {SDLK_UP, SDLK_DOWN, SDLK_RIGHT, SDLK_RETURN, SDLK_BACKSPACE, SDLK_p})
        EXPECT_NE(SDLEventHandler::controllerKeyFor(code), 0);
    EXPECT_EQ(Controller::getLastUsed()->getDeviceName(), "keyboard");
    Controller::removeKeyboardController();
    // Removing the pad also clears it as the last one used, so no caller is left with a controller
    // that is gone.
    EXPECT_EQ(Controller::getLastUsed(), nullptr);
    dispatcher->removeEventListener(listener);
}

TEST_F(GLViewImplTest, FocusAndAudioDevicesAreHandedOn)
{
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    send(window);
    // Each change is taken before the next event is sent, so the two cannot run together: false
    // for focus lost, true for focus gained.
    EXPECT_EQ(view->takeActivityChange(), std::optional<bool>(false));
    window.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    send(window);
    EXPECT_EQ(view->takeActivityChange(), std::optional<bool>(true));

    std::vector<std::string> devices;
    // The listener is static and not part of this handler, and it refers to a local list, so it
    // has to be reset before the test ends.
    SDLEventHandler::setAudioDeviceListener([&devices](bool added, bool capture, std::uint32_t which) {
        devices.push_back(std::string(added ? "added " : "removed ") + (capture ? "input " : "output ") +
                          std::to_string(which));
    });
    SDL_Event audio{};
    audio.type = SDL_AUDIODEVICEADDED;
    audio.adevice.which = 2;
    EXPECT_TRUE(send(audio));
    // The same event is sent again with only type and direction changed, so the device number
    // stays 2 in both entries.
    audio.type = SDL_AUDIODEVICEREMOVED;
    audio.adevice.iscapture = 1;
    EXPECT_TRUE(send(audio));
    SDLEventHandler::setAudioDeviceListener(nullptr);
    EXPECT_EQ(devices, (std::vector<std::string>{"added output 2", "removed input 2"}));
}

TEST_F(GLViewImplTest, AnInstalledResizeHandlerDecidesInsteadOfTheDefault)
{
    std::vector<std::string> resizes;
    int draws = 0;
    view->setDrawHook([&draws] { ++draws; });
    view->setResizeHandler([&resizes](int width, int height) {
        resizes.push_back(std::to_string(width) + "x" + std::to_string(height));
    });
    // The installed handler only notes the size, so the frame stays at 200 x 100; the draw hook
    // still runs once.
    view->onDrawableResized(400, 100);
    EXPECT_EQ(resizes, std::vector<std::string>{"400x100"});
    EXPECT_EQ(view->getFrameSize(), Size(200, 100));
    EXPECT_EQ(draws, 1);
    // 100 x 50 points at the drawable's 2, seen at a screen scale of 3.
    EXPECT_EQ(view->getScreenSizeInPixels(), Size(200, 100));
    view->setScreenScale(3.0f);
    EXPECT_EQ(view->getScreenSizeInPixels(), Size(300, 150));
    EXPECT_FALSE(view->isCloseRequested());
    // The fake window always answers that no close is requested, so the true below can only come
    // from the view's own request.
    view->requestClose();
    EXPECT_TRUE(view->isCloseRequested());
}

}  // namespace engine
