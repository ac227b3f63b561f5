#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Color4B.h"
#include "engine/platform/AlertService.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/UIWebViewWrapper.h"
#include "engine/ui/WebView.h"
#include "tests/engine/scene/SceneFrameFixture.h"
#include "tests/engine/ui/NoBrowserEngine.h"
#include "tests/engine/ui/WidgetTestSupport.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbDisplay.h"

using engine::ui::WebView;

namespace {

class WebViewTest : public engine::test::UiSceneFixture {
    engine::test::NoBrowserEngine noBrowser;
};

}  // namespace

TEST_F(WebViewTest, CallbacksCarryTheViewAndPagesFail)
{
    WebView* view = WebView::create();
    std::vector<std::string> log;
    view->setJavascriptInterfaceScheme("game");
    view->setOnShouldStartLoading([&](WebView* sender, const std::string& url) {
        EXPECT_EQ(sender, view);
        log.push_back("ask " + url);
        return true;
    });
    view->setOnDidFailLoading([&](WebView*, const std::string& url) { log.push_back("fail " + url); });
    view->setOnJSCallback([&](WebView*, const std::string& url) { log.push_back("js " + url); });
    view->loadURL("https://a.org/");
    EXPECT_TRUE(view->getWebViewWrapper()->decidePolicyForNavigation("game://score?x=3") == false);
    view->setOnJSCallback(nullptr);
    EXPECT_FALSE(view->getWebViewWrapper()->decidePolicyForNavigation("game://again"));
    EXPECT_EQ(log, (std::vector<std::string>{"ask https://a.org/", "fail https://a.org/",
                                             "js game://score?x=3"}));
}

TEST_F(WebViewTest, ShownOnlyInTheRunningScene)
{
    WebView* view = WebView::create();
    view->setVisible(false);
    view->setVisible(true);
    EXPECT_FALSE(view->getWebViewWrapper()->isVisible()) << "outside the scene";
    scene->addChild(view);
    EXPECT_TRUE(view->getWebViewWrapper()->isVisible());
    view->removeFromParent();
    EXPECT_FALSE(view->getWebViewWrapper()->isVisible());
}

namespace {

using engine::test::XvfbDisplay;
using tilvan::test::TempDir;

// Pages from local files, loaded and drawn by the real browser engine under a display of the
// test's own, shown in the director's frames on the headless GL device, which exists before the
// browser engine starts, as in the game.
class WebViewPageTest : public engine::test::SceneFrameFixture {
protected:
    void SetUp() override
    {
        SceneFrameFixture::SetUp();
        std::string why;
        if (!XvfbDisplay::ensure(why)) {
            std::printf("WebViewPageTest skipped: %s\n", why.c_str());
            GTEST_SKIP() << why;
        }
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::createWithColor(engine::Color4B(0, 0, 0, 255)));
        view = WebView::create();
        view->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        view->setContentSize(engine::Size(64.0f, 48.0f));
        scene->addChild(view);
        show(scene);
        view->setOnDidFinishLoading([this](WebView*, const std::string& url) { log.push_back("finish " + url); });
        view->setOnDidFailLoading([this](WebView*, const std::string& url) { log.push_back("fail " + url); });
    }

    std::string page(const std::string& name, const std::string& html)
    {
        const std::string path = dir / name;
        std::ofstream(path) << html;
        return path;
    }

    // Frames until the condition holds (the browser starts its own processes, which takes a
    // while on a loaded machine).
    template <typename Condition>
    bool frameUntil(Condition condition)
    {
        return tilvan::test::stepUntil(condition, [this] { frame(); });
    }

    TempDir dir;
    WebView* view = nullptr;
    std::vector<std::string> log;
};

}  // namespace

// The page is drawn into the picture and the picture into the frame: the browser engine leaves
// the engine's GL context alone (it once shut down the display the engine draws on, and every
// frame after the first page came out empty).
TEST_F(WebViewPageTest, LocalPageFinishesOnceAndIsDrawnIntoThePicture)
{
    const std::string path = page("red.html", "<html><body style='margin:0;background:#ff0000'></body></html>");
    view->loadFile(path);
    ASSERT_TRUE(view->getWebViewWrapper()->hasBrowser());
    ASSERT_TRUE(frameUntil([this] { return !log.empty(); }));
    ASSERT_TRUE(frameUntil([this] {
        const auto& picture = view->getWebViewWrapper()->getPicture();
        return picture.width == 64 && !picture.pixels.empty() && picture.pixels[0] == 255 && picture.pixels[1] == 0;
    }));
    EXPECT_EQ(log, (std::vector<std::string>{"finish file://" + path}));

    const auto& picture = view->getWebViewWrapper()->getPicture();
    ASSERT_EQ(picture.width, 64);
    ASSERT_EQ(picture.height, 48);
    const std::size_t middle = (24 * 64 + 32) * 4;
    EXPECT_EQ(picture.pixels[middle], 255);
    EXPECT_EQ(picture.pixels[middle + 1], 0);
    EXPECT_EQ(picture.pixels[middle + 2], 0);

    frame();
    const engine::test::Image drawn = readDrawable();
    const engine::test::Pixel red{255, 0, 0, 255};
    EXPECT_EQ(drawn.countInside(red, 0, kHeight - 48, 64, 48), 64 * 48) << "the page fills the view's rectangle";
    EXPECT_EQ(drawn.count(red), 64 * 48);
}

TEST_F(WebViewPageTest, RefusedNavigationNeverLoadsAndAMissingFileFails)
{
    const std::string path = page("page.html", "<html><body>hello</body></html>");
    std::vector<std::string> asked;
    view->setOnShouldStartLoading([&asked](WebView*, const std::string& url) {
        asked.push_back(url);
        return url.find("page.html") == std::string::npos;
    });
    view->loadFile(path);
    frameUntil([&asked] { return !asked.empty(); });
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"file://" + path}));
    EXPECT_TRUE(log.empty()) << "a refused page neither finishes nor fails";

    const std::string missing = dir / "missing.html";
    view->loadFile(missing);
    ASSERT_TRUE(frameUntil([this] { return !log.empty(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"fail file://" + missing}));
}

TEST_F(WebViewPageTest, ScriptsRunInThePageAndCallTheEngineThroughItsScheme)
{
    const std::string path = page("script.html", "<html><body></body></html>");
    std::vector<std::string> calls;
    view->setJavascriptInterfaceScheme("game");
    view->setOnJSCallback([&calls](WebView*, const std::string& url) { calls.push_back(url); });
    view->loadFile(path);
    ASSERT_TRUE(frameUntil([this] { return !log.empty(); }));
    view->evaluateJS("window.location.href = 'game://score?x=' + (40 + 2);");
    ASSERT_TRUE(frameUntil([&calls] { return !calls.empty(); }));
    EXPECT_EQ(calls, (std::vector<std::string>{"game://score?x=42"}));
    EXPECT_EQ(log.size(), 1u) << "the call to the engine loads nothing";
}

namespace {

// Answers the engine's alerts when the test says so, as a player would, instead of a box on
// the test's display.
class HeldAlerts : public engine::AlertService {
public:
    HeldAlerts() { AlertService::setInstance(this); }
    ~HeldAlerts() override { AlertService::setInstance(nullptr); }
    HeldAlerts(const HeldAlerts&) = delete;
    HeldAlerts& operator=(const HeldAlerts&) = delete;

    void present(const Alert& alert, Answer answer) override
    {
        shown.push_back(alert);
        answers.push_back(std::move(answer));
    }

    std::vector<Alert> shown;
    std::vector<Answer> answers;
};

}  // namespace

// The page's alert shows the player one box titled with its message and one "Ok" button; the
// page's script waits for it and goes on once it is pressed.
TEST_F(WebViewPageTest, AnAlertWaitsForItsOkAndThePageGoesOn)
{
    HeldAlerts alerts;
    const std::string path = page("alert.html", "<html><body><script>"
                                                "function greet() { alert('Hello there'); "
                                                "window.location.href = 'game://after'; }"
                                                "</script></body></html>");
    bool answered = false;
    std::vector<std::string> calls;
    view->setJavascriptInterfaceScheme("game");
    view->setOnJSCallback([&](WebView*, const std::string& url) {
        calls.push_back(url + (answered ? " after the answer" : " before the answer"));
    });
    view->loadFile(path);
    ASSERT_TRUE(frameUntil([this] { return !log.empty(); }));
    view->evaluateJS("greet();");
    ASSERT_TRUE(frameUntil([&alerts] { return !alerts.shown.empty(); }));

    ASSERT_EQ(alerts.shown.size(), 1u);
    const engine::AlertService::Alert& alert = alerts.shown.front();
    EXPECT_EQ(alert.title, "Hello there");
    EXPECT_EQ(alert.message, "");
    ASSERT_EQ(alert.buttons.size(), 1u);
    EXPECT_EQ(alert.buttons[0].title, "Ok");
    EXPECT_TRUE(alert.buttons[0].cancel);

    for (int i = 0; i < 20; ++i)
        frame();
    answered = true;
    alerts.answers.front()(0);
    ASSERT_TRUE(frameUntil([&calls] { return !calls.empty(); }));
    EXPECT_EQ(calls, (std::vector<std::string>{"game://after after the answer"}));
}

// A page closed while its alert is open lets the alert go; the answer that comes later finds
// nothing left to answer.
TEST_F(WebViewPageTest, AnAlertAnsweredAfterItsPageWentChangesNothing)
{
    HeldAlerts alerts;
    const std::string path = page("late.html", "<html><body></body></html>");
    view->loadFile(path);
    ASSERT_TRUE(frameUntil([this] { return !log.empty(); }));
    view->evaluateJS("alert('still there?');");
    ASSERT_TRUE(frameUntil([&alerts] { return !alerts.shown.empty(); }));
    view->removeFromParent();
    view = nullptr;
    frame();
    alerts.answers.front()(0);
    frame();
    EXPECT_EQ(alerts.shown.size(), 1u);
}
