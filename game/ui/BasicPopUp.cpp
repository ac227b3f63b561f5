/*
 * Builds a panel of button rows that grows upwards, in colours taken from the skin and sizes from
 * the layout metrics. Each new row first swaps the panel for a taller one, then lands on cursor,
 * which moves up by the same height, so rows already placed stay where they are. A new row does
 * not lift what stands above the rows, so rows go in before the title; growUnderTop is the step
 * that lifts such content. Rows also register a touch point for the controller.
 */
#include "game/ui/BasicPopUp.h"

#include <algorithm>
#include <utility>

#include "engine/base/Color4F.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerCustom.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/board/TileType.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/RoundedButton.h"
#include "game/ui/RoundedToggleButton.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr int kRowPriority = 10;
constexpr LocManager::FontStyle kTitleStyle = 0;

float gridUnit()
{
    return LayoutMetrics::getInstance()->gridUnit;
}

// The triangle's colour is not among the choices. A skin without a case of its own gets tile2, the
// circle's colour.
engine::Color3B backdropColorForSkin(SkinType skin, const engine::Color3B& tile0, const engine::Color3B& tile2,
                                     const engine::Color3B& tile3)
{
    switch (skin) {
    case SkinType::tilvan1:
    case SkinType::tilvan2:
    case SkinType::figura3:
        return tile3;
    case SkinType::tilvan5:
        return tile0;
    default:
        return tile2;
    }
}

}  // namespace

// A callback that captures the pop-up must not be called once it is gone, so each listener leaves
// both dispatchers it was put on.
BasicPopUp::~BasicPopUp()
{
    engine::Director* director = engine::Director::getInstance();
    for (engine::EventListener* listener : listeners)
        director->removeListenerFromBothDispatchers(listener);
}

bool BasicPopUp::init(SkinType skin)
{
    if (!PopUp::init())
        return false;
    const float u = gridUnit();
    const float tile = LayoutMetrics::getInstance()->getTileSize(4);
    skinType = skin;
    margin = 6.0f * u;
    // With a unit of 1 and a tile of 28, a row is 80 by 20 and the panel 94 wide, which leaves 7
    // on either side of the centred row.
    buttonSize = engine::Size(3.0f * tile - 4.0f * u, (3.0f * tile - 4.0f * u) / 4.0f);
    setBackground(engine::Size(3.0f * tile + 10.0f * u, 10.0f * u), getSkinBackgroundColor(skin));

    tileColor2 = getSkinTileColor(skin, TileType::circle);
    tileColor0 = getSkinTileColor(skin, TileType::square);
    tileColor1 = getSkinTileColor(skin, TileType::triangle);
    tileColor3 = getSkinTileColor(skin, TileType::hexagon);
    backgroundColor = getSkinBackgroundColor(skin);
    foregroundColor = getSkinForegroundColor(skin);
    setBackdropColor(backdropColorForSkin(skin, tileColor0, tileColor2, tileColor3));

    fontSize = buttonSize.height * 0.5f * 0.8f;
    // The centre of the first row, whose lower edge lies one margin above the panel's: 20 / 2 + 6
    // = 16 for a row 20 high at a unit of 1.
    cursor = engine::Vec2(getContentSize().width / 2.0f, buttonSize.height / 2.0f + 6.0f * u);
    // The controller moves between rows only.
    touchManager->rightEnabled = false;
    touchManager->leftEnabled = false;
    return true;
}

// 0 is the square's colour, 1 the triangle's and 2 the circle's; any other number, a negative one
// included, gives the hexagon's.
engine::Color3B BasicPopUp::getTileColor(int type) const
{
    switch (type) {
    case 0:
        return tileColor0;
    case 1:
        return tileColor1;
    case 2:
        return tileColor2;
    default:
        return tileColor3;
    }
}

// Losing the top place cancels a press on every row, toggles included, since placeRow puts both
// kinds in buttons.
void BasicPopUp::setOnTop(bool onTop)
{
    if (!onTop)
        releaseButtons();
}

void BasicPopUp::releaseButtons()
{
    for (RoundedButton* button : buttons)
        button->cancelPress();
}

// The panel is replaced, not resized. Positions count from the lower left corner, so a taller
// panel gains its height at the top and its rows need no move.
void BasicPopUp::setBackground(const engine::Size& size, const engine::Color3B& color)
{
    if (panel != nullptr)
        panel->removeFromParent(true);
    panel = new RoundedRectangleShadowSprite(size, 1.0f);
    panel->init();
    panel->autorelease();
    panel->setPosition(size.width / 2.0f, size.height / 2.0f);
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setColor(color);
    addChild(panel, 0);
    setContentSize(size);
}

float BasicPopUp::makeRoomAboveRows(const engine::Rect& letters)
{
    // The letters keep the gap between two rows from the top of the last row, or from the
    // panel's edge where there is no row.
    const float gap = margin / 2.0f;
    // cursor is already at the next row's centre, so half a row below it is the last row's top
    // plus the gap. With one row 20 high at a unit of 1 that is 39 - 10 = 29, the row's top being
    // 26; letters starting at 25 make the panel grow by 4.
    const float floor = buttons.empty() ? gap : cursor.y - buttonSize.height / 2.0f;
    if (letters.size.height <= 0.0f || letters.getMinY() >= floor)
        return 0.0f;
    const float shortfall = floor - letters.getMinY();
    growUnderTop(shortfall);
    return shortfall;
}

// Adds height between the rows and what stands above them: the other children, title included,
// rise with the top edge. `staying` names one more child to leave in place; null exempts none.
void BasicPopUp::growUnderTop(float rise, const engine::Node* staying)
{
    const engine::Size grown(getContentSize().width, getContentSize().height + rise);
    setBackground(grown, panel != nullptr ? panel->getColor() : backgroundColor);
    // The new panel arrives after what is laid on it: it must still be drawn beneath it.
    reorderChild(panel, -1);
    for (engine::Node* child : getChildren()) {
        const bool row = std::find(buttons.begin(), buttons.end(), child) != buttons.end();
        // Rows and the fake button keep their places because their touch points were registered
        // there and are not moved here.
        if (child != panel && child != fakeGCButton && child != staying && !row)
            child->setPositionY(child->getPositionY() + rise);
    }
}

float BasicPopUp::growByRow()
{
    // A row and half a margin: 20 + 3 = 23 at a unit of 1. The first row takes the panel from 10
    // to 33 high, with 6 free below the row and 7 above it.
    const float rowHeight = buttonSize.height + margin / 2.0f;
    const engine::Size grown(getContentSize().width, getContentSize().height + rowHeight);
    setBackground(grown, panel != nullptr ? panel->getColor() : backgroundColor);
    return rowHeight;
}

// `rowHeight` must be what growByRow returned for this row, so that cursor and panel rise in step.
void BasicPopUp::placeRow(RoundedButton* button, float rowHeight)
{
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(cursor);
    // The controller's point is the row's centre, so it is taken before cursor moves on.
    touchManager->addTouchPoint(0, cursor.x, cursor.y);
    addChild(button, 1);
    buttons.push_back(button);
    cursor.y += rowHeight;
}

RoundedButton* BasicPopUp::addButton(const std::string& label, const engine::Color3B& accent,
                                     std::function<void()> action, const std::string& icon)
{
    const float rowHeight = growByRow();
    auto* button = new RoundedButton();
    button->init(buttonSize, label, icon, accent, backgroundColor, getSkinDarkerColor(skinType), kRowPriority,
                 4.0f * gridUnit(), false, nullptr, std::move(action));
    button->autorelease();
    placeRow(button, rowHeight);
    return button;
}

RoundedToggleButton* BasicPopUp::addToggleButton(const std::string& label, const std::string& icon,
                                                 const engine::Color3B& accent, std::function<void()> action, bool on)
{
    const float rowHeight = growByRow();
    auto* button = new RoundedToggleButton();
    button->init(buttonSize, label, icon, "OnToggle.png", "OffToggle.png", accent, backgroundColor, 4.0f * gridUnit(),
                 getSkinDarkerColor(skinType), backgroundColor, kRowPriority, false, nullptr, std::move(action));
    button->autorelease();
    button->setOn(on);
    placeRow(button, rowHeight);
    return button;
}

// Call it after the last row: the height is read once here, and growByRow does not lift the title.
void BasicPopUp::setTitle(const std::string& text)
{
    const engine::Size panelSize = getContentSize();
    titleLabel = LocManager::getInstance()->createLabelWithText(text, kTitleStyle, fontSize);
    // The title stands above the panel, not on it, which is why its letters and rules can use the
    // panel's own background colour.
    const float titleY = panelSize.height + buttonSize.height;
    float halfWidth = 0.0f;
    if (titleLabel != nullptr) {
        addChild(titleLabel, 1);
        titleLabel->setColor(backgroundColor);
        titleLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        titleLabel->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        // Leaves room for the rules: in a panel 100 wide with a margin of 6, text wraps at 76, and
        // at that width each rule is still 50 - 38 - 6 = 6 long.
        titleLabel->setMaxLineWidth(panelSize.width - 4.0f * margin);
        titleLabel->setPosition(panelSize.width / 2.0f, titleY);
        halfWidth = titleLabel->getContentSize().width / 2.0f;
    }
    titleRules = engine::DrawNode::create(2.0f);
    const engine::Color4F ink(backgroundColor, 1.0f);
    const float u = gridUnit();
    const float centre = panelSize.width / 2.0f;
    // Without a label halfWidth is 0, and the two rules are drawn with only a gap of two margins
    // between them.
    titleRules->drawSegment(engine::Vec2(0.0f, titleY), engine::Vec2(centre - (halfWidth + margin), titleY), u, ink);
    titleRules->drawSegment(engine::Vec2(centre + halfWidth + margin, titleY), engine::Vec2(panelSize.width, titleY), u,
                            ink);
    addChild(titleRules, 1);
}

// Stands in for the access point in the controller's focus order: pressing it clicks the real one
// through LeaderboardManager, and cancelling takes the focus off again. A second call returns the
// first button and adds no second touch point.
SimpleButton* BasicPopUp::createFakeGCButton()
{
    if (fakeGCButton != nullptr)
        return fakeGCButton;
    const float side = buttonSize.height;
    auto* button = new SimpleButton();
    button->setName("FakeGCAccessPoint");
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Copied out so that the callback captures the touch manager's pointer and not the pop-up.
    GCTouchManager* focus = touchManager;
    button->initWithNodes(
        engine::Size(side, side), engine::Size(side, side), nullptr, nullptr, 5, true,
        [](SimpleButton*) { LeaderboardManager::instance()->setAccessPointFocus(true); },
        [focus](SimpleButton*) {
            focus->doTouchBegan(false, "");
            LeaderboardManager::instance()->clickAccessPoint();
        },
        true);
    button->onCancel = [](SimpleButton*) { LeaderboardManager::instance()->setAccessPointFocus(false); };
    button->autorelease();
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    // One side more than the window's width and height, so the button is reached through its touch
    // point and not by a finger.
    const engine::Vec2 place(window.width + side, window.height + side);
    button->setPosition(place);
    addChild(button, 20);
    touchManager->addTouchPoint(0, place.x, place.y);
    fakeGCButton = button;
    return button;
}

void BasicPopUp::addCustomEventListener(const std::string& eventName,
                                        std::function<void(engine::EventCustom*)> callback)
{
    engine::EventListenerCustom* listener = engine::EventListenerCustom::create(eventName, std::move(callback));
    engine::Director::getInstance()->addListenerToBothDispatchers(listener, 1);
    // Kept for the destructor, which needs the pointer to remove the listener.
    listeners.push_back(listener);
}
