/*
 * Checks how the web view wrapper decides on navigations, reports loads and keeps its view
 * settings, with no browser behind it. A load is put to the same asker as a navigation; one that
 * is let through fails within the call, so the tests read the outcome at once, without waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/UIWebViewWrapper.h"
#include "tests/engine/ui/NoBrowserEngine.h"

using engine::ui::UIWebViewWrapper;

TEST(UIWebViewWrapperTest, NavigationDecisions)
{
    // Declared ahead of the wrappers, so it is still in place when they are destroyed.
    engine::test::NoBrowserEngine noBrowser;
    enum Asker { NONE, ALLOWS, REFUSES };
    struct Case {
        const char* name;
        std::string scheme;
        bool jsCallback;
        Asker asker;
        std::string url;
        bool allowed;
        bool toJs;
        bool asked;
    };
    const Case cases[] = {
        {"nobody asks: allowed", "app", false, NONE, "https://a.org/", true, false, false},
        {"the asker allows", "app", false, ALLOWS, "https://a.org/", true, false, true},
        {"the asker refuses", "app", false, REFUSES, "https://a.org/", false, false, true},
        {"script call, whatever the asker says", "app", true, ALLOWS, "app://go?x=1", false,
         true, false},
        {"script scheme without case", "app", true, ALLOWS, "APP://go", false, true, false},
        {"script call with no callback is still cancelled", "app", false, ALLOWS, "app://go",
         false, false, false},
        {"a scheme that only begins alike", "app", true, REFUSES, "apple://x", false, false,
         true},
        {"no script scheme set", "", true, ALLOWS, "app://x", true, false, true},
        {"empty URL is not asked about", "app", false, REFUSES, "", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWebViewWrapper web;
        web.setJavascriptInterfaceScheme(c.scheme);
        std::vector<std::string> js;
        std::vector<std::string> asked;
        if (c.jsCallback)
            web.setOnJsCallback([&js](const std::string& url) { js.push_back(url); });
        if (c.asker != NONE)
            web.setShouldStartLoading([&asked, &c](const std::string& url) {
                asked.push_back(url);
                return c.asker == ALLOWS;
            });
        EXPECT_EQ(web.decidePolicyForNavigation(c.url), c.allowed);
        EXPECT_EQ(js, c.toJs ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        EXPECT_EQ(asked.size(), c.asked ? 1u : 0u);
    }
}

TEST(UIWebViewWrapperTest, LoadsFailAndSayWhere)
{
    engine::test::NoBrowserEngine noBrowser;
    UIWebViewWrapper web;
    std::vector<std::string> failed;
    std::vector<std::string> finished;
    web.setDidFailLoading([&failed](const std::string& url) { failed.push_back(url); });
    web.setDidFinishLoading([&finished](const std::string& url) { finished.push_back(url); });
    web.setShouldStartLoading([](const std::string& url) { return url != "https://no.org/"; });

    EXPECT_FALSE(web.hasWebView());
    web.loadUrl("https://a.org/", true);
    EXPECT_TRUE(web.hasWebView());
    EXPECT_EQ(web.getLastRequest().cachePolicy, 1);
    EXPECT_EQ(web.getLastRequest().timeoutSeconds, 60.0);
    web.loadUrl("https://no.org/", false);
    // The request is recorded even though the asker refuses it: the policy is now 0, from the
    // false passed above.
    EXPECT_EQ(web.getLastRequest().cachePolicy, 0);
    web.loadFile("/tmp/page.html");
    EXPECT_EQ(failed, (std::vector<std::string>{"https://a.org/", "file:///tmp/page.html"}))
        << "a refused navigation never starts, so it cannot fail";
    EXPECT_TRUE(finished.empty());
    EXPECT_FALSE(web.canGoBack());
}

TEST(UIWebViewWrapperTest, ViewOperationsAndSchemes)
{
    engine::test::NoBrowserEngine noBrowser;
    UIWebViewWrapper web;
    web.setBounces(false);
    EXPECT_TRUE(web.isBouncing()) << "no web view yet: nothing to change";
    EXPECT_TRUE(web.setFrame({1, 2, 30, 40}));
    EXPECT_FALSE(web.setFrame({1, 2, 30, 40})) << "the same frame is left alone";
    web.setBackgroundTransparent();
    EXPECT_FALSE(web.isOpaque());
    // Setting an opacity turns the opaque flag back on, even at 0.5, so the flag does not follow
    // the opacity value.
    web.setOpacityWebView(0.5f);
    EXPECT_TRUE(web.isOpaque());
    EXPECT_EQ(web.getOpacityWebView(), 0.5f);

    struct Case {
        const char* url;
        const char* scheme;
    };
    // A scheme starts with a letter and ends at the colon; digits, +, - and . may follow the first
    // letter. It comes back in lower case, so Tel gives tel. Without a colon, or with a space or
    // slash before it, the result is empty.
    const Case cases[] = {{"https://a", "https"}, {"Tel:123", "tel"}, {"a+b.c-d:x", "a+b.c-d"},
                          {"1abc:x", ""},         {"no scheme", ""},  {"/path:x", ""},
                          {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(UIWebViewWrapper::schemeOf(c.url), c.scheme) << c.url;
}
