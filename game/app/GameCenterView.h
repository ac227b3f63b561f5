#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "game/app/GameCenterService.h"

namespace engine {
class Event;
class EventListenerController;
class EventListenerTouchOneByOne;
class Label;
class Touch;
namespace ui {
class ScrollView;
}
} // namespace engine

// The Game Center view on this platform: a list drawn over the running scene, either one
// leaderboard's three scopes or, from home, every leaderboard and achievement. Its rows keep a
// readable text size and scroll when they do not fit: dragged, or a few rows at a press of the
// d-pad or the arrow keys. In right-to-left languages the rows read from the right. While it is
// up it takes every touch and controller key ahead of the game's listeners; its close button,
// the back key and the controller's back button close it, and it goes with its scene.
class GameCenterView : public engine::Node {
public:
    // Ahead of every listener of the game (the pop-up manager listens at 4).
    static constexpr int kInputPriority = -100;
    // Over anything a scene draws.
    static constexpr int kZOrder = 100000;

    // An empty identifier makes the home view.
    static GameCenterView* create(const std::string& leaderboard);
    GameCenterView();
    ~GameCenterView() override;

    // Runs once, when the view leaves the screen for whatever reason.
    void setOnClosed(std::function<void()> onClosed) { _onClosed = std::move(onClosed); }
    // Fills the list from the service's answer.
    void showOverview(const std::vector<GameCenterService::LeaderboardSummary>& leaderboards,
                      const std::vector<GameCenterService::AchievementSummary>& achievements);
    void close();

    bool isHome() const { return _leaderboard.empty(); }
    engine::Node* getPanel() const { return _panel; }
    engine::Node* getCloseButton() const { return _closeButton; }
    engine::ui::ScrollView* getList() const { return _list; }
    // The rows' text size, a share of the screen's shorter side.
    static float rowTextSize();
    // The rows' texts, left to right and top to bottom, for whoever checks the list.
    std::vector<std::string> getRowTexts() const;

    void onEnter() override;
    void onExit() override;

protected:
    bool initWithLeaderboard(const std::string& leaderboard);

private:
    struct Row {
        std::string title;
        std::string value;
        std::string rank;
    };

    void buildPanel();
    void setTitle(const std::string& text);
    void layoutRows(const std::vector<Row>& rows);
    engine::Node* makeRow(const Row& row, float width, float height);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    void onControllerKey(int keyCode, engine::Event* event);
    void scrollRows(float rows);
    void finish();

    std::string _leaderboard;
    engine::Node* _panel = nullptr;
    engine::Node* _closeButton = nullptr;
    engine::ui::ScrollView* _list = nullptr;
    float _pitch = 0.0f;
    // A touch that began on the list is the list's to drag.
    bool _listTouch = false;
    engine::Label* _title = nullptr;
    std::vector<Row> _rowData;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
    engine::EventListenerController* _controllerListener = nullptr;
    std::function<void()> _onClosed;
    bool _finished = false;
};
