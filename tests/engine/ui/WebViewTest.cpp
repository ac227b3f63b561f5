#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/UIWebViewWrapper.h"
#include "engine/ui/WebView.h"
#include "tests/engine/ui/WidgetTestSupport.h"

using engine::ui::WebView;

namespace {

class WebViewTest : public engine::test::UiSceneFixture {};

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
