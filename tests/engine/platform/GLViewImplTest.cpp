#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Director.h"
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

std::vector<std::string> g_log;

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

class RecordingSink : public TextInputSink {
public:
    void insertText(const char* text, std::size_t length) override
    {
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
        view->retain();
        view->setTextInputSink(&sink);
        handler.setWindowSize(100, 50);
        handler.setDrawableSize(200, 100);
    }

    void TearDown() override
    {
        view->release();
        GLView::resetTouchSlots();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    bool send(SDL_Event event) { return handler.handle(event, *view); }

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
    EXPECT_EQ(view->getFrameSize(), Size(200, 100));
    EXPECT_EQ(view->getDesignResolutionSize(), Size(200, 100));
    EXPECT_TRUE(view->isRetinaDisplay());
    EXPECT_EQ(GLViewImpl::createWithPlatformView(nullptr), nullptr);
}

TEST_F(GLViewImplTest, TheLeftMouseButtonIsOneFingerInDrawablePixels)
{
    EXPECT_TRUE(send(mouse(SDL_MOUSEMOTION, 5, 5)));  // no button: no touch
    EXPECT_EQ(GLView::getUsedTouchSlotCount(), 0);
    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT));
    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    EXPECT_EQ(GLView::getUsedTouchSlotCount(), 0);

    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    ASSERT_NE(GLView::getTouchInSlot(0), nullptr);
    EXPECT_EQ(GLView::getTouchInSlot(0)->getLocationInView(), Vec2(20, 40));
    send(mouse(SDL_MOUSEMOTION, 30, 25));
    EXPECT_EQ(GLView::getTouchInSlot(0)->getLocationInView(), Vec2(60, 50));
    EXPECT_EQ(GLView::getTouchInSlot(0)->getPreviousLocationInView(), Vec2(20, 40));
    send(mouse(SDL_MOUSEBUTTONUP, 30, 25));
    EXPECT_EQ(GLView::getUsedTouchSlotCount(), 0);
}

TEST_F(GLViewImplTest, FingersKeepTheirOwnIds)
{
    send(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    send(finger(SDL_FINGERDOWN, 9, 0.25f, 1.0f));
    ASSERT_EQ(GLView::getUsedTouchSlotCount(), 2);
    EXPECT_EQ(GLView::getTouchInSlot(1)->getLocationInView(), Vec2(50, 100));
    send(finger(SDL_FINGERMOTION, 7, 0.0f, 0.0f));
    EXPECT_EQ(GLView::getTouchInSlot(0)->getLocationInView(), Vec2(0, 0));
    send(finger(SDL_FINGERUP, 7, 0.0f, 0.0f));
    EXPECT_EQ(GLView::getTouchInSlot(0), nullptr);
    EXPECT_NE(GLView::getTouchInSlot(1), nullptr);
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
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    send(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    send(finger(SDL_FINGERUP, 3, 0.5f, 0.5f));
    EXPECT_EQ(seen, (std::vector<std::string>{"began 1", "ended 0"}));
    ASSERT_NE(kept, nullptr);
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
    EXPECT_FALSE(send(backspace));  // no keyboard: the key is not text editing

    view->setKeyboardVisible(true);
    view->setKeyboardVisible(true);
    send(text(SDL_TEXTEDITING, "ni"));
    EXPECT_EQ(view->getMarkedText(), "ni");
    send(text(SDL_TEXTINPUT, "\xE4\xBD\xA0"));
    EXPECT_EQ(view->getMarkedText(), "");
    EXPECT_TRUE(send(backspace));
    send(text(SDL_TEXTINPUT, ""));
    SDL_Event enter = backspace;
    enter.key.keysym.sym = SDLK_RETURN;
    EXPECT_TRUE(send(enter));
    enter.key.keysym.sym = SDLK_a;
    EXPECT_FALSE(send(enter));
    view->setKeyboardVisible(false);

    EXPECT_EQ(g_log, (std::vector<std::string>{"willShow", "show", "didShow", "mark ni",
                                               "insert \xE4\xBD\xA0", "delete", "insert \n",
                                               "willHide", "hide", "didHide"}));
}

// The events travel through SDL's own queue, as the window's event loop takes them.
TEST_F(GLViewImplTest, TextInputAndTheKeyboardReachTheDispatchersDelegate)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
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
    for (SDL_Event event : {text(SDL_TEXTINPUT, "h\xC3\xA9"), backspace, enter, text(SDL_TEXTINPUT, "")})
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        send(event);
    view->setKeyboardVisible(false);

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
    service.open(&other);
    EXPECT_EQ(service.getHolder(), &other);
    service.close(&sink);  // no longer the holder: nothing happens
    EXPECT_TRUE(view->isKeyboardShown());
    send(text(SDL_TEXTINPUT, "x"));
    service.close(&other);
    EXPECT_FALSE(view->isKeyboardShown());
    send(text(SDL_TEXTINPUT, "y"));
    EXPECT_EQ(g_log, (std::vector<std::string>{"willShow", "show", "didShow", "didHide", "insert x",
                                               "willHide", "hide", "didHide"}))
        << "the first sink hears it lost the keyboard; the text goes to the second";
    director->setGLView(nullptr);
}

}  // namespace engine
