/*
 * Draws a tinted disc with an icon in the upper right corner of the visible screen and runs a
 * stored callback when it is tapped. Creation stores the callback, then followScreen() sizes the
 * button and builds its two sprites; later calls rebuild them when the visible size has changed.
 * The touch listener exists only between onEnter() and onExit() and tests touches against the
 * button's current world rectangle.
 */
#include "game/app/GameCenterAccessPoint.h"

#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "game/app/GameCenterArt.h"
#include "game/app/GameCenterView.h"

GameCenterAccessPoint* GameCenterAccessPoint::create(std::function<void()> onClick)
{
    auto* button = new (std::nothrow) GameCenterAccessPoint();
    if (button != nullptr && button->initWithClick(std::move(onClick))) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

bool GameCenterAccessPoint::initWithClick(std::function<void()> onClick)
{
    if (!Node::init())
        return false;
    _onClick = std::move(onClick);
    setAnchorPoint(engine::Vec2(1.0f, 1.0f));
    // Just under the view, so an open list hides the button that opened it.
    setZOrder(GameCenterView::kZOrder - 1);
    followScreen();
    return true;
}

void GameCenterAccessPoint::followScreen()
{
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    if (visible.equals(_screen))
        return;
    _screen = visible;
    // With 800 by 600 visible at origin (0, 0), the unit is 600, the side 60 and the margin 15, so
    // the anchor, the upper right corner, lands at (785, 585).
    const float side = GameCenterArt::screenUnit() * 0.1f;
    setContentSize(engine::Size(side, side));
    const engine::Vec2 origin = director->getVisibleOrigin();
    const float margin = side * 0.25f;
    setPosition(origin.x + visible.width - margin, origin.y + visible.height - margin);

    // The sprites are made for one side length; without this, each resize would stack another pair
    // on the old one.
    removeAllChildren();
    engine::Sprite* disc = GameCenterArt::mask("gamecenter_row.png", GameCenterArt::kPanel, engine::Size(side, side));
    disc->setPosition(side / 2, side / 2);
    addChild(disc);
    engine::Sprite* icon = GameCenterArt::mask("gamecenter_access_point.png", GameCenterArt::kAccent,
                                               engine::Size(side * 0.7f, side * 0.7f));
    icon->setPosition(side / 2, side / 2);
    addChild(icon, 1);
}

void GameCenterAccessPoint::onEnter()
{
    Node::onEnter();
    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        return GameCenterArt::worldRect(this).containsPoint(touch->getLocation());
    };
    // A tap counts only if the finger also lifts inside, so sliding off the button cancels it.
    _touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        if (GameCenterArt::worldRect(this).containsPoint(touch->getLocation()) && _onClick)
            _onClick();
    };
    engine::Director::getInstance()->addListenerToBothDispatchers(_touchListener, kInputPriority);
}

void GameCenterAccessPoint::onExit()
{
    // The listener's lambdas hold a raw `this`, so it has to leave both dispatchers before the
    // node can go.
    if (_touchListener != nullptr)
        engine::Director::getInstance()->removeListenerFromBothDispatchers(_touchListener);
    _touchListener = nullptr;
    Node::onExit();
}
