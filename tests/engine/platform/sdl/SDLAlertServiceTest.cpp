#include "engine/platform/sdl/SDLAlertService.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {
namespace {

// With no display to show a box on (a headless run, a test machine), the alert is answered at
// once with its cancel button, so a page waiting on it goes on. In a process of its own, where
// no display has been opened.
// The answer the alert gets in a process of its own, with no display named: the exit status,
// 10 and more when the answer was wrong or came more than once.
[[noreturn]] void answerWithoutADisplay()
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    AlertService::Alert alert;
    alert.title = "Hello";
    alert.buttons = {{"Later", false}, {"Ok", true}};
    int answered = -1;
    int answers = 0;
    SDLAlertService().present(alert, [&](int button) {
        answered = button;
        ++answers;
    });
    std::exit(answers == 1 && answered == 1 ? 0 : 10 + answers);
}

// With no display to show a box on (a headless run, a test machine), the alert is answered at
// once with its cancel button, so a page waiting on it goes on. In a process of its own, where
// no display has been opened.
TEST(SDLAlertServiceTest, WithoutADisplayTheCancelButtonAnswersAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(answerWithoutADisplay(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace engine
