#include "game/app/GameCenterBanner.h"

#include "engine/base/Color4B.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "game/app/GameCenterArt.h"
#include "game/app/GameCenterView.h"
#include "game/app/LocManager.h"

GameCenterBanner* GameCenterBanner::create(const std::string& title)
{
    auto* banner = new (std::nothrow) GameCenterBanner();
    if (banner != nullptr && banner->initWithTitle(title)) {
        banner->autorelease();
        return banner;
    }
    delete banner;
    return nullptr;
}

bool GameCenterBanner::initWithTitle(const std::string& title)
{
    if (!Node::init())
        return false;
    const float unit = GameCenterArt::screenUnit();
    // Narrow enough to leave the access point in the corner uncovered.
    const engine::Size size(unit * 0.7f, unit * 0.13f);
    setContentSize(size);
    setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    setPosition(origin.x + visible.width / 2, origin.y + visible.height - size.height * 0.2f);
    setZOrder(GameCenterView::kZOrder + 1);

    engine::Sprite* back = GameCenterArt::mask("gamecenter_row.png", GameCenterArt::kPanel, size);
    back->setPosition(size.width / 2, size.height / 2);
    addChild(back);
    const float iconSide = size.height * 0.7f;
    engine::Sprite* icon = GameCenterArt::mask("gamecenter_banner_icon.png", GameCenterArt::kAccent,
                                               engine::Size(iconSide, iconSide));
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
}

void GameCenterBanner::update(float dt)
{
    _remaining -= dt;
    if (_remaining > 0.0f || getParent() == nullptr)
        return;
    // Kept to the end of the frame: the scheduler is still inside this call.
    retain();
    autorelease();
    removeFromParent();
}
