// A 750 x 1334 window with the built art, a pop-up manager of the window's size driven in
// 1/60 s frames on a clock the test moves, fingers injected in window coordinates (origin
// lower left) and the interface sounds written down ("sound 20").
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "engine/core/Controller.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GameControllerPlatform.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/popups/RankPopUp.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/RectangleSprite.h"
#include "tests/game/ui/ButtonFixture.h"
#include "tests/game/ui/ControllerFixture.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/ScratchRoot.h"

namespace tilvan::test {

// The smallest concrete pop-up: it writes down what the manager tells it.
class RecordingPopUp : public PopUp {
public:
    static RecordingPopUp* make(std::vector<std::string>* log, const std::string& name)
    {
        auto* popUp = new RecordingPopUp();
        popUp->log = log;
        popUp->setName(name);
        popUp->init();
        popUp->setContentSize(engine::Size(300, 200));
        popUp->autorelease();
        return popUp;
    }

    void setOnTop(bool top) override
    {
        onTop = top;
        if (!top)
            ++timesCovered;
    }
    void onShown() override { log->push_back("shown " + getName()); }
    void releaseButtons() override { ++releases; }

    using PopUp::backdropColor;
    using PopUp::hasBackdropColor;
    using PopUp::tasks;

    std::vector<std::string>* log = nullptr;
    bool onTop = false;
    int timesCovered = 0;
    int releases = 0;
};

class PopUpFixture : public ButtonFixtureOn<engine::test::BuiltArtFrameTest<750, 1334>> {
protected:
    static constexpr float kWidth = 750.0f;
    static constexpr float kHeight = 1334.0f;
    static constexpr float kFrame = 1.0f / 60.0f;
    using Clock = std::chrono::steady_clock;

    void SetUp() override
    {
        ButtonFixtureOn::SetUp();
        if (::testing::Test::IsSkipped())
            return;
        // The Game Center stand-in keeps its database in the writable folder. One folder for the
        // process: the local Game Center is opened once and keeps its file.
        std::filesystem::create_directories(popUpsData());
        engine::FileUtils::getInstance()->setWritablePath(popUpsData());
        LayoutMetrics::destroyInstance();
        LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan1, false);
        previousPlatform = engine::GameControllerPlatform::setInstance(&pads);
        manager = PopUpManager::create(engine::Size(kWidth, kHeight));
        manager->retain();
        manager->setClock([this] { return now; });
        parent->setPosition(0.0f, 0.0f);
    }

    void TearDown() override
    {
        if (manager != nullptr)
            manager->release();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        for (const auto& entry : pads.names)
            engine::Controller::removeDisconnectedController(entry.first);
        engine::GameControllerPlatform::setInstance(previousPlatform);
        setLastSelectedRank(previousSelectedRank);
        LayoutMetrics::destroyInstance();
        ButtonFixtureOn::TearDown();
        // Only once the test's nodes are gone: a label still alive hears the purge and builds
        // itself a fresh atlas, which the cache would then keep past the test (and past exit).
        engine::FontAtlasCache::purgeCachedData();
        engine::FontFreeType::shutdownFreeType();
    }

    RecordingPopUp* push(const std::string& name, bool modal = false)
    {
        RecordingPopUp* popUp = RecordingPopUp::make(&log, name);
        popUp->setModal(modal);
        manager->pushPopUp(popUp, 0);
        return popUp;
    }

    // Frames of 1/60 s; the clock moves with them.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            now += std::chrono::microseconds(16667);
            manager->update(kFrame);
        }
    }
    void seconds(float duration) { frames(static_cast<int>(duration * 60.0f + 0.5f)); }
    // Frames as a scene's scheduler runs them: the manager and every pop-up on its stack.
    void run(float duration)
    {
        for (int i = 0; i < static_cast<int>(duration * 60.0f + 0.5f); ++i) {
            now += std::chrono::microseconds(16667);
            manager->update(kFrame);
            const std::vector<PopUp*> stack = manager->getPopUps();
            for (PopUp* popUp : stack)
                popUp->update(kFrame);
        }
    }

    // What a rich text shows, its runs joined line by line.
    static std::string richTextString(engine::ui::RichText* rich)
    {
        rich->formatText();
        std::string all;
        for (const auto& line : rich->getLineLabels())
            for (engine::Label* label : line)
                all += label->getString();
        return all;
    }

    float centreY(const PopUp* popUp) const
    {
        return manager->getContainer()->localToWorld(popUp->getPosition()).y;
    }
    int backdropOpacity() const { return manager->getBackdrop()->getOpacity(); }

    // A finger at a window point (origin lower left), or a controller-made touch there.
    void finger(Code code, float x, float y, bool fake = false)
    {
        const engine::Vec2 view = director->convertToUI(engine::Vec2(x, y));
        fingerTouch.setTouchInfo(7, view.x, view.y);
        fingerTouch.setFakeTouch(fake);
        engine::EventTouch event;
        event.setEventCode(code);
        event.addTouch(&fingerTouch);
        (fake ? director->getSecondEventDispatcher() : director->getEventDispatcher())->dispatchEvent(&event);
    }
    // A vertical drag from the middle of the screen, `fraction` of the height upwards, moved in
    // ten steps over `duration` seconds, then released.
    void drag(float dxFraction, float dyFraction, float duration, bool release = true)
    {
        const float x0 = kWidth / 2.0f;
        const float y0 = kHeight / 2.0f;
        finger(Code::BEGAN, x0, y0);
        for (int i = 1; i <= 10; ++i) {
            now += std::chrono::microseconds(static_cast<long long>(duration * 1e6f / 10.0f));
            finger(Code::MOVED, x0 + dxFraction * kWidth * static_cast<float>(i) / 10.0f,
                   y0 + dyFraction * kHeight * static_cast<float>(i) / 10.0f);
        }
        if (release)
            finger(Code::ENDED, x0 + dxFraction * kWidth, y0 + dyFraction * kHeight);
    }

    void padKey(int key)
    {
        if (pad == nullptr) {
            const auto device = static_cast<engine::GameControllerPlatform::DeviceId>(pads.names.size() + 500);
            pads.names[device] = "xboxOne";
            engine::Controller::addConnectedController(device);
            pad = engine::Controller::allControllers.back();
        }
        pad->onButtonEvent(key, true, false, 1.0f);
        pad->onButtonEvent(key, false, false, 0.0f);
    }

    static std::string popUpsData() { return scratchRoot() + "/popups-data/"; }

    PopUpManager* manager = nullptr;
    Clock::time_point now{};
    engine::Touch fingerTouch;
    NamedPadPlatform pads;
    engine::GameControllerPlatform* previousPlatform = nullptr;
    // A rank picked in a pop-up is remembered for the rest of the process.
    int previousSelectedRank = getLastSelectedRank();
    engine::Controller* pad = nullptr;
};

}  // namespace tilvan::test
