#include "game/app/GameCenterView.h"

#include <algorithm>

#include "engine/base/Color4B.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventListenerController.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/scene/LayerColor.h"
#include "game/app/GameCenterArt.h"
#include "game/app/GameCenterTitles.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"

namespace {

constexpr LocManager::FontStyle kRegular = 5;
constexpr LocManager::FontStyle kBold = 0;

// The scene underneath stays visible, dimmed, so the player knows the game is still there.
const engine::Color4B kBackdrop{0, 0, 0, 140};

std::string rankText(int rank)
{
    return rank > 0 ? "#" + std::to_string(rank) : "-";
}

std::string percentText(double percent)
{
    return std::to_string(static_cast<int>(percent)) + "%";
}

engine::Label* makeLabel(const std::string& text, LocManager::FontStyle style, float size)
{
    engine::Label* label = LocManager::getInstance()->createLabelWithText(text, style, size);
    if (label != nullptr)
        label->setTextColor(engine::Color4B(GameCenterArt::kText, 255));
    return label;
}

} // namespace

GameCenterView* GameCenterView::create(const std::string& leaderboard)
{
    auto* view = new (std::nothrow) GameCenterView();
    if (view != nullptr && view->initWithLeaderboard(leaderboard)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool GameCenterView::initWithLeaderboard(const std::string& leaderboard)
{
    if (!Node::init())
        return false;
    _leaderboard = leaderboard;
    engine::Director* director = engine::Director::getInstance();
    setContentSize(director->getVisibleSize());
    setPosition(director->getVisibleOrigin());
    setZOrder(kZOrder);
    buildPanel();
    return true;
}

void GameCenterView::buildPanel()
{
    const engine::Size size = getContentSize();
    engine::LayerColor* backdrop = engine::LayerColor::createWithColor(kBackdrop);
    backdrop->setContentSize(size);
    addChild(backdrop);

    const float unit = GameCenterArt::screenUnit();
    const engine::Size panelSize(std::min(size.width * 0.9f, unit * 1.1f), isHome() ? size.height * 0.86f : unit * 0.62f);
    _panel = GameCenterArt::mask("gamecenter_panel.png", GameCenterArt::kPanel, panelSize);
    _panel->setPosition(size.width / 2, size.height / 2);
    addChild(_panel);

    const float closeSide = unit * 0.09f;
    _closeButton = GameCenterArt::mask("gamecenter_close.png", GameCenterArt::kText, engine::Size(closeSide, closeSide));
    const engine::Rect panelRect(_panel->getPosition().x - panelSize.width / 2, _panel->getPosition().y - panelSize.height / 2,
                                 panelSize.width, panelSize.height);
    _closeButton->setPosition(panelRect.getMaxX() - closeSide, panelRect.getMaxY() - closeSide);
    addChild(_closeButton, 2);

    _rows = engine::Node::create();
    addChild(_rows, 1);
    setTitle(isHome() ? "Game Center" : "");
}

void GameCenterView::setTitle(const std::string& text)
{
    if (_title != nullptr) {
        _title->setString(text);
        return;
    }
    const float unit = GameCenterArt::screenUnit();
    _title = makeLabel(text, kBold, unit * 0.05f);
    if (_title == nullptr)
        return;
    const engine::Rect panel = GameCenterArt::worldRect(_panel);
    _title->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    _title->setPosition(panel.getMinX() - getPositionX() + unit * 0.05f, panel.getMaxY() - getPositionY() - unit * 0.09f);
    addChild(_title, 2);
}

void GameCenterView::showOverview(const std::vector<GameCenterService::LeaderboardSummary>& leaderboards,
                                  const std::vector<GameCenterService::AchievementSummary>& achievements)
{
    std::vector<Row> rows;
    if (isHome()) {
        for (const auto& board : leaderboards)
            rows.push_back(Row{GameCenterTitles::localised(board.identifier, board.title),
                               std::to_string(board.allTime.value), rankText(board.allTime.rank)});
        for (const auto& achievement : achievements)
            rows.push_back(Row{GameCenterTitles::localised(achievement.identifier, achievement.title),
                               percentText(achievement.percent), ""});
    } else {
        const auto board = std::find_if(leaderboards.begin(), leaderboards.end(),
                                        [&](const auto& each) { return each.identifier == _leaderboard; });
        if (board != leaderboards.end()) {
            setTitle(GameCenterTitles::localised(board->identifier, board->title));
            LocManager* texts = LocManager::getInstance();
            // The English words stand in where a language table lacks the key.
            const struct {
                const char* key;
                const char* english;
                const GameCenterService::PlayerScore& score;
            } scopes[] = {{TextKeys::prompt_dailyLeaderboard, "Today", board->today},
                          {TextKeys::prompt_weeklyLeaderboard, "This Week", board->week},
                          {TextKeys::prompt_allTimeLeaderboard, "All Time", board->allTime}};
            for (const auto& scope : scopes)
                rows.push_back(Row{texts->getText(scope.key, scope.english), std::to_string(scope.score.value),
                                   rankText(scope.score.rank)});
        }
    }
    layoutRows(rows);
}

void GameCenterView::layoutRows(const std::vector<Row>& rows)
{
    _rowData = rows;
    _rows->removeAllChildren();
    if (rows.empty())
        return;
    const float unit = GameCenterArt::screenUnit();
    const engine::Rect panel = GameCenterArt::worldRect(_panel);
    const float inset = panel.size.width * 0.06f;
    const float top = panel.getMaxY() - getPositionY() - unit * 0.17f;
    const float bottom = panel.getMinY() - getPositionY() + inset;
    const float pitch = std::min(unit * 0.12f, (top - bottom) / static_cast<float>(rows.size()));
    const float width = panel.size.width - 2 * inset;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::Node* row = makeRow(rows[i], width, pitch * 0.88f);
        row->setPosition(panel.getMinX() - getPositionX() + inset, top - pitch * static_cast<float>(i + 1));
        _rows->addChild(row);
    }
}

engine::Node* GameCenterView::makeRow(const Row& row, float width, float height)
{
    engine::Node* node = engine::Node::create();
    node->setContentSize(engine::Size(width, height));
    engine::Sprite* back = GameCenterArt::mask("gamecenter_row.png", GameCenterArt::kRow, engine::Size(width, height));
    back->setPosition(width / 2, height / 2);
    node->addChild(back);
    const float textSize = height * 0.42f;
    const float margin = height * 0.3f;
    struct Column {
        const std::string& text;
        float x;
        float anchor;
    };
    for (const Column& column : {Column{row.title, margin, 0.0f}, Column{row.value, width * 0.78f, 1.0f},
                                 Column{row.rank, width - margin, 1.0f}}) {
        if (column.text.empty())
            continue;
        engine::Label* label = makeLabel(column.text, kRegular, textSize);
        if (label == nullptr)
            continue;
        label->setAnchorPoint(engine::Vec2(column.anchor, 0.5f));
        label->setPosition(column.x, height / 2);
        node->addChild(label, 1);
    }
    return node;
}

std::vector<std::string> GameCenterView::getRowTexts() const
{
    std::vector<std::string> texts;
    for (const Row& row : _rowData)
        for (const std::string* text : {&row.title, &row.value, &row.rank})
            if (!text->empty())
                texts.push_back(*text);
    return texts;
}

void GameCenterView::onEnter()
{
    Node::onEnter();
    engine::Director* director = engine::Director::getInstance();
    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    _touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
    director->addListenerToBothDispatchers(_touchListener, kInputPriority);

    _controllerListener = engine::EventListenerController::create();
    _controllerListener->onKeyDown = [this](engine::Controller*, int keyCode, engine::Event* event) {
        onControllerKey(keyCode, event);
    };
    auto swallow = [](engine::Controller*, int, engine::Event* event) { event->stopPropagation(); };
    _controllerListener->onKeyUp = swallow;
    _controllerListener->onKeyRepeat = swallow;
    _controllerListener->onAxisEvent = swallow;
    director->addListenerToBothDispatchers(_controllerListener, kInputPriority);
}

void GameCenterView::onExit()
{
    engine::Director* director = engine::Director::getInstance();
    if (_touchListener != nullptr)
        director->removeListenerFromBothDispatchers(_touchListener);
    if (_controllerListener != nullptr)
        director->removeListenerFromBothDispatchers(_controllerListener);
    _touchListener = nullptr;
    _controllerListener = nullptr;
    Node::onExit();
    finish();
}

// Every touch is the view's while it is up: the scene underneath must not react to a tap
// the player aimed at the list.
bool GameCenterView::onTouchBegan(engine::Touch*, engine::Event*)
{
    return true;
}

void GameCenterView::onTouchEnded(engine::Touch* touch, engine::Event*)
{
    if (GameCenterArt::worldRect(_closeButton).containsPoint(touch->getLocation()))
        close();
}

void GameCenterView::onControllerKey(int keyCode, engine::Event* event)
{
    event->stopPropagation();
    if (keyCode == engine::Controller::BUTTON_B)
        close();
}

void GameCenterView::close()
{
    // Kept alive to the end of the frame: the listener that asked may still be running.
    retain();
    autorelease();
    if (getParent() != nullptr)
        removeFromParent();
    else
        finish();
}

void GameCenterView::finish()
{
    if (_finished)
        return;
    _finished = true;
    if (std::function<void()> onClosed = std::move(_onClosed))
        onClosed();
}
