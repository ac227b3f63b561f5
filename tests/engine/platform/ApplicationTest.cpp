#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/FrameChanges.h"
#include "engine/platform/Application.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/PlatformView.h"
#include "engine/platform/SystemLocale.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// The game's side of the application, reduced to what these tests look at.
class TestApplication : public Application {
public:
    std::function<bool()> launch = [] { return true; };

    bool applicationDidFinishLaunching() override { return launch(); }
    void applicationDidEnterBackground() override { std::fprintf(stderr, "entered background\n"); }
    void applicationWillEnterForeground() override { std::fprintf(stderr, "entered foreground\n"); }
    void saveDataUpdated() override {}
    bool isStatusBarVisible() override { return false; }
    void setStatusBarVisible(bool) override {}
};

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    void set(const char* name, const char* value)
    {
        if (_saved.count(name) == 0) {
            const char* old = std::getenv(name);
            _saved[name] = old != nullptr ? std::make_unique<std::string>(old) : nullptr;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : _saved) {
            if (value != nullptr) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::unique_ptr<std::string>> _saved;
};

TEST(SystemLocaleTest, PosixLocaleNamesBecomeLanguageTags)
{
    const std::pair<const char*, const char*> rows[] = {
        {"de_DE.UTF-8", "de-DE"}, {"en_GB@euro", "en-GB"}, {"fr", "fr"},       {"zh_CN.UTF-8", "zh-Hans"},
        {"zh_SG", "zh-Hans"},     {"zh_TW", "zh-Hant"},    {"zh_HK", "zh-Hant"}, {"C", ""},
        {"POSIX", ""},            {"C.UTF-8", ""},         {"", ""},
    };
    for (const auto& [locale, tag] : rows) {
        EXPECT_EQ(SystemLocale::tagFromPosixLocale(locale), tag) << locale;
    }
}

TEST(SystemLocaleTest, FirstVariableThatNamesALanguageWins)
{
    struct Row {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    };
    const Row rows[] = {
        {"pt_BR:en", "de_DE.UTF-8", "fr_FR", "es_ES", "pt-BR"},
        {nullptr, "de_DE.UTF-8", "fr_FR", "es_ES", "de-DE"},
        {"", "C", "fr_FR", "es_ES", "fr-FR"},
        {nullptr, nullptr, nullptr, "zh_TW.UTF-8", "zh-Hant"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, nullptr, nullptr, "en"},
    };
    for (const Row& row : rows) {
        ScopedEnvironment environment;
        environment.set("LANGUAGE", row.language);
        environment.set("LC_ALL", row.all);
        environment.set("LC_MESSAGES", row.messages);
        environment.set("LANG", row.lang);
        EXPECT_EQ(SystemLocale::preferredLanguage(), row.expected) << row.expected;
    }
}

TEST(ApplicationTest, LanguageCodeIsTwoLettersInOneSharedBuffer)
{
    TestApplication application;
    ScopedEnvironment environment;
    environment.set("LANGUAGE", nullptr);
    environment.set("LC_MESSAGES", nullptr);
    environment.set("LANG", nullptr);
    environment.set("LC_ALL", "en_GB.UTF-8");
    const char* first = application.getCurrentLanguageCode();
    EXPECT_STREQ(first, "en");
    environment.set("LC_ALL", "de_AT");
    EXPECT_EQ(application.getCurrentLanguageCode(), first);
    EXPECT_STREQ(first, "de");
    EXPECT_EQ(application.getCurrentLanguage(), EngineLanguage::German);
    environment.set("LC_ALL", "zh_HK");
    EXPECT_STREQ(application.getCurrentLanguageCode(), "zh");
    EXPECT_EQ(application.getCurrentLanguage(), EngineLanguage::Chinese);
}

TEST(ApplicationTest, DeviceAnswers)
{
    TestApplication application;
    EXPECT_EQ(Application::getInstance(), &application);
    EXPECT_EQ(application.getTargetPlatform(), ApplicationProtocol::Platform::OS_IPHONE);
    application.setTargetPlatform(ApplicationProtocol::Platform::OS_IPAD);
    EXPECT_EQ(application.getTargetPlatform(), ApplicationProtocol::Platform::OS_IPAD);
    EXPECT_EQ(application.getVersion(), "");
    Application::setBuildVersion("1.2.3");
    EXPECT_EQ(application.getVersion(), "1.2.3");
    Application::setBuildVersion("");
    // Nothing but web and mail links leaves the program.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "ftp://example.org/", ""}) {
        EXPECT_FALSE(application.openURL(url)) << url;
    }
}

TEST(ApplicationTest, RunReturnsZeroAndStartsThePacerOnlyAfterALaunch)
{
    {
        TestApplication application;
        application.launch = [] { return false; };
        EXPECT_EQ(application.run(), 0);
        EXPECT_FALSE(FramePacer::getInstance()->isRunning());
        FramePacer::destroyInstance();
    }
    {
        TestApplication application;
        int frames = 0;
        FramePacer::getInstance()->setFrameCallback([&frames](float) {
            if (++frames == 3) {
                FramePacer::getInstance()->stopMainLoop();
            }
        });
        EXPECT_EQ(application.run(), 0);
        EXPECT_EQ(frames, 3);
        FramePacer::destroyInstance();
    }
}

// A window that asks to be closed once it has shown a few frames. It asks for its picture at
// every look for events (as a window being uncovered does), so each frame of its still scene is
// drawn and shown.
class ClosingWindow : public PlatformView {
public:
    int getWidth() const override { return 320; }
    int getHeight() const override { return 480; }
    float getContentScaleFactor() const override { return 1.0f; }
    GLContext* getGLContext() override { return nullptr; }
    void swapBuffers() override { ++_swaps; }
    void pollEvents(GLViewImpl&) override { FrameChanges::getInstance().requestRedraw(); }
    void showKeyboard() override {}
    void hideKeyboard() override {}
    bool isCloseRequested() const override { return _swaps >= 3; }

private:
    int _swaps = 0;
};

TEST(ApplicationDeathTest, ClosingTheWindowSavesAndEndsWithStatusZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TestApplication application;
            application.launch = [] {
                Director* director = Director::getInstance();
                director->setGLView(GLViewImpl::createWithPlatformView(std::make_unique<ClosingWindow>()));
                director->runWithScene(Scene::create());
                return true;
            };
            application.run();
            std::fprintf(stderr, "run returned\n");
        },
        ::testing::ExitedWithCode(0), "^entered background\n$");
}

// A window that is minimised after its second look for events, restored after its sixth,
// and closed once it has shown five frames. It shows no frame while minimised.
class MinimisedWindow : public ClosingWindow {
public:
    void swapBuffers() override
    {
        if (_minimised) {
            std::fprintf(stderr, "frame while minimised\n");
        }
        ClosingWindow::swapBuffers();
        ++_frames;
    }
    void pollEvents(GLViewImpl& view) override
    {
        ClosingWindow::pollEvents(view);
        ++_polls;
        // The frame that saw the window go is still shown; none after it.
        _minimised = _polls > 2 && _polls <= 6;
        if (_polls == 2 || _polls == 6) {
            view.onActivityChanged(_polls == 6);
        }
    }
    bool isCloseRequested() const override { return _frames >= 5; }

private:
    int _polls = 0;
    int _frames = 0;
    bool _minimised = false;
};

TEST(ApplicationDeathTest, MinimisingGoesToTheBackgroundAndRestoringComesBack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TestApplication application;
            application.launch = [] {
                Director* director = Director::getInstance();
                director->setGLView(GLViewImpl::createWithPlatformView(std::make_unique<MinimisedWindow>()));
                director->runWithScene(Scene::create());
                return true;
            };
            application.run();
        },
        ::testing::ExitedWithCode(0), "^entered background\nentered foreground\nentered background\n$");
}

} // namespace
} // namespace engine
