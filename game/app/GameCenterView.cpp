/*
 * Shows a dimming backdrop, a panel and a scrolling list of rows over the running scene, and takes
 * touch and controller input while it is there. create() builds the frame with an empty list;
 * showOverview() fills it later, either with everything (home) or with the three time scopes of
 * one leaderboard. The view's own listeners pass touches on to the list and turn keys into
 * scrolling or closing. Every way out, by button, key or a scene that goes, ends in finish(),
 * which calls the owner's callback at most once.
 */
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
#include "engine/scene/Camera.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/ScrollView.h"
#include "game/app/GameCenterArt.h"
#include "game/app/GameCenterTitles.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/ui/LiveNodes.h"

namespace {

constexpr LocManager::FontStyle kRegular = 5;
constexpr LocManager::FontStyle kBold = 0;

// The scene underneath stays visible, dimmed, so the player knows the game is still there.
const engine::Color4B kBackdrop{0, 0, 0, 140};

std::string rankText(int rank)
{
    // Rank 3 reads "#3"; rank 0, which stands for no score, reads "-".
    return rank > 0 ? "#" + std::to_string(rank) : "-";
}

std::string percentText(double percent)
{
    // The cast cuts the fraction off, so 99.9 shows as "99%" and an unfinished achievement never
    // reads as 100%.
    return std::to_string(static_cast<int>(percent)) + "%";
}

// Arabic reads from the right: the rows and the heading mirror.
bool rightToLeft()
{
    return LocManager::getInstance()->getLanguage() == "ar";
}

// Rows stepped per press of the d-pad or an arrow key.
constexpr float kRowsPerPress = 3.0f;

engine::Label* makeLabel(const std::string& text, LocManager::FontStyle style, float size)
{
    engine::Label* label = LocManager::getInstance()->createLabelWithText(text, style, size);
    if (label != nullptr)
        label->setTextColor(engine::Color4B(GameCenterArt::kText, 255));
    return label;
}

} // namespace

GameCenterView::GameCenterView()
{
    LiveNodes<GameCenterView>::add(this);
}

GameCenterView::~GameCenterView()
{
    LiveNodes<GameCenterView>::remove(this);
}

GameCenterView* GameCenterView::create(const std::string& leaderboard)
{
    auto* view = new (std::nothrow) GameCenterView();
    if (view != nullptr && view->initWithLeaderboard(leaderboard)) {
        // The caller gets a view it does not own and must retain it, or add it to a parent, to
        // keep it past the autorelease.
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
    // The width is capped both by the screen and by the unit, so the panel does not stretch across
    // a wide screen. With a view of 1000 by 2000 and a unit of 1000, the width is min(900, 1100) =
    // 900, and the height is 1720 for home or 620 for a single leaderboard.
    const engine::Size panelSize(std::min(size.width * 0.9f, unit * 1.1f), isHome() ? size.height * 0.86f : unit * 0.62f);
    _panel = GameCenterArt::mask("gamecenter_panel.png", GameCenterArt::kPanel, panelSize);
    _panel->setPosition(size.width / 2, size.height / 2);
    addChild(_panel);

    const float closeSide = unit * 0.09f;
    _closeButton = GameCenterArt::mask("gamecenter_close.png", GameCenterArt::kText, engine::Size(closeSide, closeSide));
    // Worked out from the centre position set above, to place the close button and the list by the
    // panel's edges.
    const engine::Rect panelRect(_panel->getPosition().x - panelSize.width / 2, _panel->getPosition().y - panelSize.height / 2,
                                 panelSize.width, panelSize.height);
    const float closeX = rightToLeft() ? panelRect.getMinX() + closeSide : panelRect.getMaxX() - closeSide;
    _closeButton->setPosition(closeX, panelRect.getMaxY() - closeSide);
    addChild(_closeButton, 2);

    // The rows scroll inside the panel below the heading; the view's own listener hands the
    // list the touches that begin on it.
    const float inset = panelSize.width * 0.06f;
    const float top = panelRect.getMaxY() - unit * 0.17f;
    const float bottom = panelRect.getMinY() + inset;
    _list = engine::ui::ScrollView::create();
    _list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    _list->setBounceEnabled(true);
    // The list must not listen for itself: this view swallows the touches and calls the list's
    // handlers directly.
    _list->setTouchEnabled(false);
    _list->setScrollBarEnabled(false);
    _list->setAnchorPoint(engine::Vec2::ZERO);
    // The floor of 1 keeps the height positive if the heading and the inset leave no room. In the
    // home example above, top is 1860 - 170 = 1690 and bottom is 140 + 54 = 194, so the list is
    // 1496 high.
    _list->setContentSize(engine::Size(panelSize.width - 2 * inset, std::max(1.0f, top - bottom)));
    _list->setPosition(engine::Vec2(panelRect.getMinX() + inset, bottom) - getPosition());
    addChild(_list, 1);
    // A single leaderboard starts with a blank heading, since its title arrives with the overview.
    // The panel must exist by now, as setTitle() places the label by it.
    setTitle(isHome() ? LocManager::getInstance()->getText(TextKeys::menu_leaderboardsAndAchievements) : "");
}

void GameCenterView::setTitle(const std::string& text)
{
    // Later calls change the text alone. The label is anchored at its leading edge, so a longer
    // title grows away from that edge and needs no new position.
    if (_title != nullptr) {
        _title->setString(text);
        return;
    }
    const float unit = GameCenterArt::screenUnit();
    _title = makeLabel(text, kBold, unit * 0.05f);
    if (_title == nullptr)
        return;
    const engine::Rect panel = GameCenterArt::worldRect(_panel);
    const bool mirrored = rightToLeft();
    _title->setAnchorPoint(engine::Vec2(mirrored ? 1.0f : 0.0f, 0.5f));
    const float x = mirrored ? panel.getMaxX() - unit * 0.05f : panel.getMinX() + unit * 0.05f;
    // worldRect() includes the view's own position, which is taken off again because the label is
    // a child of the view.
    _title->setPosition(x - getPositionX(), panel.getMaxY() - getPositionY() - unit * 0.09f);
    addChild(_title, 2);
}

void GameCenterView::showOverview(const std::vector<GameCenterService::LeaderboardSummary>& leaderboards,
                                  const std::vector<GameCenterService::AchievementSummary>& achievements)
{
    std::vector<Row> rows;
    if (isHome()) {
        // Home shows the all-time standing alone for each leaderboard; the day and week scopes
        // appear in the view of a single one.
        for (const auto& board : leaderboards)
            rows.push_back(Row{GameCenterTitles::localised(board.identifier, board.title),
                               std::to_string(board.allTime.value), rankText(board.allTime.rank)});
        for (const auto& achievement : achievements)
            rows.push_back(Row{GameCenterTitles::localised(achievement.identifier, achievement.title),
                               percentText(achievement.percent), ""});
    } else {
        // When the requested leaderboard is not among the answers, the rows stay empty and the
        // heading stays blank.
        const auto board = std::find_if(leaderboards.begin(), leaderboards.end(),
                                        [&](const auto& each) { return each.identifier == _leaderboard; });
        if (board != leaderboards.end()) {
            setTitle(GameCenterTitles::localised(board->identifier, board->title));
            LocManager* texts = LocManager::getInstance();
            // The English words stand in where a language table lacks the key.
            const struct {
                const char* key;
                const char* english;
                // Refers into the caller's summaries, so this table must not be kept beyond the
                // call.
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

float GameCenterView::rowTextSize()
{
    return GameCenterArt::screenUnit() * 0.045f;
}

void GameCenterView::layoutRows(const std::vector<Row>& rows)
{
    // Kept even when empty, so getRowTexts() matches what was last laid out.
    _rowData = rows;
    _list->removeAllChildren();
    if (rows.empty())
        return;
    _pitch = rowTextSize() * 2.6f;
    const engine::Size view = _list->getContentSize();
    // Never lower than the visible list, so a few rows sit at its top instead of its bottom. With
    // a list 500 high and a pitch of 100, 3 rows give 500 and 8 rows give 800.
    const float height = std::max(view.height, _pitch * static_cast<float>(rows.size()));
    _list->setInnerContainerSize(engine::Size(view.width, height));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::Node* row = makeRow(rows[i], view.width, _pitch * 0.88f);
        // The y axis points up, so the first row gets the highest place: with height 500 and pitch
        // 100, row 0 is at 400 and row 1 at 300. Rows are 88 high, which leaves a gap of 12.
        row->setPosition(0.0f, height - _pitch * static_cast<float>(i + 1));
        _list->addChild(row);
    }
    // Has to follow the new inner size, from which the top is reckoned.
    _list->jumpToTop();
}

engine::Node* GameCenterView::makeRow(const Row& row, float width, float height)
{
    engine::Node* node = engine::Node::create();
    node->setContentSize(engine::Size(width, height));
    engine::Sprite* back = GameCenterArt::mask("gamecenter_row.png", GameCenterArt::kRow, engine::Size(width, height));
    back->setPosition(width / 2, height / 2);
    node->addChild(back);
    const float margin = height * 0.3f;
    struct Column {
        const std::string& text;
        float x;
        float anchor;
        // The share of the row the text may take before it shrinks.
        float room;
    };
    // The title takes the row's leading side, the value and the rank its trailing end.
    const bool mirrored = rightToLeft();
    // Position and anchor must flip together. In a row 800 wide the value ends at 672 with anchor
    // 1; mirrored it starts at 128 with anchor 0, so the text still runs towards the title.
    auto side = [&](float x) { return mirrored ? width - x : x; };
    auto anchor = [&](float a) { return mirrored ? 1.0f - a : a; };
    for (const Column& column : {Column{row.title, side(margin), anchor(0.0f), 0.58f},
                                 Column{row.value, side(width * 0.84f), anchor(1.0f), 0.2f},
                                 Column{row.rank, side(width - margin), anchor(1.0f), 0.1f}}) {
        // Achievements have no rank, so their third column is left out.
        if (column.text.empty())
            continue;
        engine::Label* label = makeLabel(column.text, kRegular, rowTextSize());
        if (label == nullptr)
            continue;
        const float room = width * column.room;
        // Long text shrinks to fit and short text is never enlarged. In a row 800 wide the title
        // has 464; a label 580 wide is scaled by 0.8.
        if (label->getContentSize().width > room)
            label->setScale(room / label->getContentSize().width);
        label->setAnchorPoint(engine::Vec2(column.anchor, 0.5f));
        label->setPosition(column.x, height / 2);
        node->addChild(label, 1);
    }
    return node;
}

// Gives the texts row by row in the order title, value, rank, leaving out the empty ones as
// makeRow() does.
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
    // The listeners are made anew on each entry and given up in onExit(), so they exist only while
    // the view is in a running scene.
    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    _touchListener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) { onTouchMoved(touch, event); };
    _touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
    _touchListener->onTouchCancelled = [this](engine::Touch* touch, engine::Event* event) {
        onTouchCancelled(touch, event);
    };
    director->addListenerToBothDispatchers(_touchListener, kInputPriority);

    _controllerListener = engine::EventListenerController::create();
    _controllerListener->onKeyDown = [this](engine::Controller*, int keyCode, engine::Event* event) {
        onControllerKey(keyCode, event);
    };
    // Key releases and stick movement do nothing here but are still stopped, or the game
    // underneath would react to them.
    auto swallow = [](engine::Controller*, int, engine::Event* event) { event->stopPropagation(); };
    _controllerListener->onKeyUp = swallow;
    _controllerListener->onKeyRepeat = [this](engine::Controller*, int keyCode, engine::Event* event) {
        // Held, the d-pad goes on scrolling; B acts once.
        if (keyCode != engine::Controller::BUTTON_B)
            onControllerKey(keyCode, event);
        // Needed for a held B, which skips onControllerKey() and so would not be stopped there.
        event->stopPropagation();
    };
    _controllerListener->onAxisEvent = swallow;
    director->addListenerToBothDispatchers(_controllerListener, kInputPriority);
}

void GameCenterView::onExit()
{
    engine::Director* director = engine::Director::getInstance();
    // The listeners' callbacks capture this, so they must leave both dispatchers before the view
    // can be destroyed.
    if (_touchListener != nullptr)
        director->removeListenerFromBothDispatchers(_touchListener);
    if (_controllerListener != nullptr)
        director->removeListenerFromBothDispatchers(_controllerListener);
    _touchListener = nullptr;
    _controllerListener = nullptr;
    Node::onExit();
    // Stays last, because the owner's callback may give up its reference to the view. After
    // close() this is where the callback fires; when the scene goes by itself, this is the only
    // call.
    finish();
}

// Every touch is the view's while it is up: the scene underneath must not react to a tap
// the player aimed at the list.
bool GameCenterView::onTouchBegan(engine::Touch* touch, engine::Event* event)
{
    // A touch outside the list is claimed as well, so that its end is reported here and can reach
    // the close button.
    if (!GameCenterArt::worldRect(_list).containsPoint(touch->getLocation()))
        return true;
    // A fixed-priority listener runs with no camera visiting; the list hit-tests through the
    // scene's default one, as its own listener would.
    const engine::Camera* visiting = engine::Camera::getVisitingCamera();
    engine::Camera::setVisitingCamera(engine::Camera::getDefaultCamera());
    // The list's own answer decides whether the moves and the end of this touch are passed on to
    // it.
    _listTouch = _list->onTouchBegan(touch, event);
    engine::Camera::setVisitingCamera(visiting);
    return true;
}

void GameCenterView::onTouchMoved(engine::Touch* touch, engine::Event* event)
{
    if (_listTouch)
        _list->onTouchMoved(touch, event);
}

void GameCenterView::onTouchEnded(engine::Touch* touch, engine::Event* event)
{
    if (_listTouch) {
        _listTouch = false;
        _list->onTouchEnded(touch, event);
    }
    // The close button goes by where the touch ends, and a cancelled touch does not close the
    // view.
    if (GameCenterArt::worldRect(_closeButton).containsPoint(touch->getLocation()))
        close();
}

void GameCenterView::onTouchCancelled(engine::Touch* touch, engine::Event* event)
{
    if (_listTouch) {
        _listTouch = false;
        _list->onTouchCancelled(touch, event);
    }
}

void GameCenterView::onControllerKey(int keyCode, engine::Event* event)
{
    // Stopped before the switch, so keys the view has no use for are kept from the scene
    // underneath too.
    event->stopPropagation();
    switch (keyCode) {
    case engine::Controller::BUTTON_B:
        close();
        break;
    case engine::Controller::DPAD_DOWN:
        scrollRows(kRowsPerPress);
        break;
    case engine::Controller::DPAD_UP:
        scrollRows(-kRowsPerPress);
        break;
    default:
        break;
    }
}

// Moves the rows up (positive: towards the list's end) by whole rows, no further than its ends.
void GameCenterView::scrollRows(float rows)
{
    const float overflow = _list->getInnerContainerSize().height - _list->getContentSize().height;
    // The rows fit, so there is nothing to scroll. This also keeps the clamp's lower bound below
    // its upper one.
    if (overflow <= 0.0f)
        return;
    engine::Vec2 at = _list->getInnerContainerPosition();
    // The container sits at -overflow when the first row shows and at 0 when the last one does.
    // With an overflow of 500 and a pitch of 100, one press down moves it from -500 to -200, and
    // the next would reach 100 but stops at 0.
    at.y = std::clamp(at.y + rows * _pitch, -overflow, 0.0f);
    _list->setInnerContainerPosition(at);
}

void GameCenterView::close()
{
    // Kept alive to the end of the frame: the listener that asked may still be running.
    retain();
    autorelease();
    // Removal from a running scene goes through onExit(), which calls finish(). A view without a
    // parent gets no such call, so it finishes directly.
    if (getParent() != nullptr)
        removeFromParent();
    else
        finish();
}

void GameCenterView::finish()
{
    // Both close() and onExit() can lead here for the same view; the flag lets the first one
    // through.
    if (_finished)
        return;
    _finished = true;
    // Moved into a local first: the callback may drop the last reference to the view, and the
    // function being run must not be destroyed with it. Nothing of the view is touched afterwards.
    // An owner that cleared the callback is not called.
    if (std::function<void()> onClosed = std::move(_onClosed))
        onClosed();
}
