/*
 * Shows a title and an icon on a small panel, at a spot that covers nothing the scene wants kept
 * clear. It starts hidden; onEnter() and update() call takePlace() once the delay has run out and
 * no layer reports a coming change. While it shows, update() rechecks the spot every frame and
 * moves the banner, hides it or counts down its time. The areas are read from the parent's direct
 * children, so the banner has to be added to the scene itself.
 */
#include "game/app/GameCenterBanner.h"

#include <algorithm>
#include <utility>

#include "engine/base/Color4B.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/GameCenterAccessPoint.h"
#include "game/app/GameCenterArt.h"
#include "game/app/GameCenterView.h"
#include "game/app/KeepClearAreas.h"
#include "game/app/LocManager.h"

GameCenterBanner* GameCenterBanner::create(const std::string& title, float delay)
{
    auto* banner = new (std::nothrow) GameCenterBanner();
    if (banner != nullptr && banner->initWithTitle(title, delay)) {
        banner->autorelease();
        return banner;
    }
    delete banner;
    return nullptr;
}

bool GameCenterBanner::initWithTitle(const std::string& title, float delay)
{
    if (!Node::init())
        return false;
    _delay = delay;
    const float unit = GameCenterArt::screenUnit();
    // Narrow enough to leave the access point in the corner uncovered.
    const engine::Size size(unit * 0.7f, unit * 0.13f);
    setContentSize(size);
    // The anchor is the top left corner because takePlace() hands findPlace()'s point straight to
    // setPosition().
    setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    setZOrder(GameCenterView::kZOrder + 1);
    setVisible(false);

    engine::Sprite* back = GameCenterArt::mask("gamecenter_row.png", GameCenterArt::kPanel, size);
    back->setPosition(size.width / 2, size.height / 2);
    addChild(back);
    const float iconSide = size.height * 0.7f;
    engine::Sprite* icon = GameCenterArt::mask("gamecenter_banner_icon.png", GameCenterArt::kAccent,
                                               engine::Size(iconSide, iconSide));
    // The icon sits in the middle of a square as wide as the banner is high; the title starts
    // where that square ends.
    icon->setPosition(size.height / 2, size.height / 2);
    addChild(icon, 1);
    if (engine::Label* label = LocManager::getInstance()->createLabelWithText(title, 0, size.height * 0.36f)) {
        label->setTextColor(engine::Color4B(GameCenterArt::kText, 255));
        label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        label->setPosition(size.height, size.height / 2);
        addChild(label, 1);
    }
    return true;
}

void GameCenterBanner::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
    // With no delay the banner can take its place on entering, without waiting for an update().
    if (_delay <= 0.0f && !screenAboutToChange())
        takePlace(keepClearAreas());
}

void GameCenterBanner::update(float dt)
{
    if (getParent() == nullptr)
        return;
    if (!_showing) {
        // The delay keeps falling below zero, so once it has run out a place is tried at every
        // update. The show time is not touched here: a banner that was hidden goes on with what it
        // had left.
        _delay -= dt;
        if (_delay <= 0.0f && !screenAboutToChange())
            takePlace(keepClearAreas());
        return;
    }
    // The areas are where things come to rest, so a screen that builds leaves it in place; a
    // new one over it (a pop-up the player opens, a score grown wider) moves it aside, or it
    // waits hidden while there is no room, its time held.
    const std::vector<engine::Rect> areas = keepClearAreas();
    // A spot that is still clear is kept even if a higher one has opened up; the search runs only
    // when something covers it.
    if (!isClearOf(GameCenterArt::worldRect(this), areas, gap()) && !takePlace(areas)) {
        setVisible(false);
        _showing = false;
        return;
    }
    _remaining -= dt;
    if (_remaining > 0.0f)
        return;
    // Kept to the end of the frame: the scheduler is still inside this call.
    retain();
    autorelease();
    removeFromParent();
    // The callback is emptied before it runs, so it cannot run twice, and the banner is already
    // out of the scene by then.
    if (std::function<void()> onFinished = std::exchange(_onFinished, nullptr))
        onFinished();
}

// The edge it keeps from the screen's top and from what it passes by.
float GameCenterBanner::gap() const
{
    return getContentSize().height * 0.2f;
}

bool GameCenterBanner::isClearOf(const engine::Rect& place, const std::vector<engine::Rect>& areas, float gap)
{
    return std::none_of(areas.begin(), areas.end(), [&](const engine::Rect& area) {
        // An area without width or height blocks nothing. Widening the others by the gap turns the
        // distance test into an overlap test: (100, 100, 50, 20) with gap 10 becomes (90, 90, 70,
        // 40).
        if (area.size.width <= 0.0f || area.size.height <= 0.0f)
            return false;
        const engine::Rect wide(area.origin.x - gap, area.origin.y - gap, area.size.width + 2.0f * gap,
                                area.size.height + 2.0f * gap);
        return wide.intersectsRect(place);
    });
}

bool GameCenterBanner::takePlace(const std::vector<engine::Rect>& areas)
{
    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    const engine::Size size = getContentSize();
    const float edge = gap();
    // Only the top is cut: a 78 high banner on a 600 high screen has a gap of 15.6, so its first
    // row starts at 584.4. If no place is found, the banner's state stays as it was and hiding it
    // is left to update().
    const engine::Rect screen(origin.x, origin.y, visible.width, visible.height - edge);
    engine::Vec2 topLeft;
    if (!findPlace(size, screen, areas, edge, &topLeft))
        return false;
    setPosition(topLeft);
    setVisible(true);
    _showing = true;
    return true;
}

std::vector<engine::Rect> GameCenterBanner::keepClearAreas() const
{
    std::vector<engine::Rect> areas;
    const engine::Node* scene = getParent();
    if (scene == nullptr)
        return areas;
    // The rectangles are in world coordinates, while takePlace() sets a position in the parent, so
    // the scene's own space has to match the world's.
    for (const engine::Node* child : scene->getChildren()) {
        if (!child->isVisible())
            continue;
        if (const auto* layer = dynamic_cast<const KeepClearAreas*>(child)) {
            const std::vector<engine::Rect> named = layer->getKeepClearAreas();
            areas.insert(areas.end(), named.begin(), named.end());
        } else if (dynamic_cast<const GameCenterAccessPoint*>(child) != nullptr) {
            areas.push_back(GameCenterArt::worldRect(child));
        }
    }
    return areas;
}

bool GameCenterBanner::screenAboutToChange() const
{
    const engine::Node* scene = getParent();
    if (scene == nullptr)
        return false;
    const auto& children = scene->getChildren();
    return std::any_of(children.begin(), children.end(), [](const engine::Node* child) {
        const auto* layer = dynamic_cast<const KeepClearAreas*>(child);
        return layer != nullptr && child->isVisible() && layer->isAboutToChange();
    });
}

bool GameCenterBanner::findPlace(const engine::Size& size, const engine::Rect& screen,
                                 const std::vector<engine::Rect>& areas, float gap, engine::Vec2* topLeft)
{
    // This also keeps the clamp below valid: for a banner wider than the screen its upper bound
    // would fall under its lower one.
    if (size.width > screen.size.width || size.height > screen.size.height)
        return false;
    // From the top down in quarter heights; across each row from the middle outwards.
    const float step = std::max(1.0f, size.height / 4.0f);
    const float middle = screen.getMinX() + (screen.size.width - size.width) / 2.0f;
    const float left = screen.getMinX() + gap;
    const float right = screen.getMaxX() - gap - size.width;
    for (float top = screen.getMaxY(); top - size.height >= screen.getMinY(); top -= step) {
        for (float x : {middle, left, right}) {
            // On a screen barely wider than the banner the side positions would stick out: width
            // 95 in 100 with gap 10 gives 10 and -5, pulled back to 5 and 0.
            x = std::clamp(x, screen.getMinX(), screen.getMaxX() - size.width);
            if (isClearOf(engine::Rect(x, top - size.height, size.width, size.height), areas, gap)) {
                *topLeft = engine::Vec2(x, top);
                return true;
            }
        }
    }
    return false;
}
