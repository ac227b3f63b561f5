/*
 * Builds one page that presents a game feature: a header, a demonstration of board pieces, an
 * attention ring around it and a description beneath. init drives the layout in a set order,
 * because the demonstration's centre is worked out from the title's height and the button cursor,
 * and the ring and pieces are placed from that centre. Pieces and description hang on the panel
 * itself, header and ring on a content node. A last pass measures the finished page, makes room
 * where the letters come too close, and moves the recorded centres along. After that, update steps
 * the ring.
 */
#include "game/popups/WhatsNewPopUp.h"
#include "game/popups/PopUpShared.h"

#include <array>
#include <utility>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color4F.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/ArtifactTile.h"
#include "game/board/MoveDirection.h"
#include "game/board/PowerUp.h"
#include "game/board/PowerUpType.h"
#include "game/board/TileType.h"
#include "game/data/Rank.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/UISound.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/RankBadge.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr int kRingLines = 8;
// The rich text takes its horizontal alignment as a plain number.
constexpr int kCentred = 1;

// What a one-tile page hands to ArtifactTile::create. A whole tile carries TileType::none and
// layout -1; the three split pages give a second type and a layout of 0 or more.
struct SingleTileDemo {
    TileType type;
    TileType splitType;
    int splitLayout;
    int moves;
};

// The tile of the one-tile demonstrations; values outside the enumeration show a plain square.
SingleTileDemo singleTileDemo(WhatsNew feature)
{
    switch (feature) {
    case WhatsNew::fourthTile:
        return {TileType::hexagon, TileType::none, -1, 3};
    case WhatsNew::xMoves:
        return {TileType::circle, TileType::none, -1, 2};
    case WhatsNew::levelUpTwoMoves:
        return {TileType::cross, TileType::none, -1, 2};
    case WhatsNew::splitTile:
        return {TileType::square, TileType::triangle, 0, 2};
    case WhatsNew::splitVertical:
        return {TileType::circle, TileType::hexagon, 3, 2};
    case WhatsNew::splitHorizontal:
        return {TileType::circle, TileType::hexagon, 2, 2};
    case WhatsNew::mysteryTiles:
        return {TileType::mystery, TileType::none, -1, 2};
    case WhatsNew::threeMoves:
        return {TileType::circle, TileType::none, -1, 3};
    // addDemonstration sends the row, pair and power pages elsewhere, so this branch is reached by
    // numbers outside the enumeration.
    default:
        return {TileType::square, TileType::none, -1, 2};
    }
}

// On these pages the ring closes in on the tile's move number instead of circling the whole tile.
// fourthTile shows three moves as well, but its subject is the tile, so it keeps the wide ring.
bool ringsMoveNumber(WhatsNew feature)
{
    return feature == WhatsNew::xMoves || feature == WhatsNew::levelUpTwoMoves || feature == WhatsNew::threeMoves;
}

// Pages arrive as plain numbers, so a value may match no enumerator. The two comparisons suffice
// because the values run from 1 to 18 without a gap; a page added after threeMoves must also move
// the upper bound here and extend the key table in describe.
bool isKnown(WhatsNew feature)
{
    const auto value = static_cast<std::int32_t>(feature);
    return value >= static_cast<std::int32_t>(WhatsNew::fourthTile) &&
           value <= static_cast<std::int32_t>(WhatsNew::threeMoves);
}

// How far above the next row the description sits, in grid units.
float descriptionLift(WhatsNew feature)
{
    switch (feature) {
    case WhatsNew::powers:
        return 4.0f;
    case WhatsNew::xMoves:
    case WhatsNew::levelUpTwoMoves:
    case WhatsNew::threeTypes:
    case WhatsNew::fourTypes:
    case WhatsNew::threeMoves:
        return 0.0f;
    default:
        // An unknown value has an empty description, so it gets no lift.
        return isKnown(feature) ? 2.0f : 0.0f;
    }
}

engine::Color4F opaque(const engine::Color3B& color)
{
    return engine::Color4F(color, 1.0f);
}

// The demonstration's pieces are shown, never played: they must not take a touch from the
// pop-up's buttons or its swipe.
void muteTouches(ArtifactTile* tile)
{
    if (tile != nullptr && tile->getTouchListener() != nullptr)
        tile->getTouchListener()->setEnabled(false);
}

// A power-up's box as the board shows it, scaled by `scale`, its drop shadow hidden: on a page
// it floats on the band behind it.
PowerUp* createPowerUpIcon(PowerUpType type, float scale)
{
    PowerUp* icon = PowerUp::create(type, 0.0f, 0.0f);
    if (icon == nullptr)
        return nullptr;
    icon->setScale(scale);
    if (icon->shadowSprite != nullptr)
        icon->shadowSprite->setVisible(false);
    return icon;
}

// The scale that makes a power-up's box `width` wide.
float powerUpScale(float width)
{
    // The sample is made to be measured and is not added to the panel. One type stands for all of
    // them, which gives every icon on a page the same scale.
    PowerUp* sample = PowerUp::create(PowerUpType::square, 0.0f, 0.0f);
    // Without a positive width there is no ratio to work out, so the icons keep their natural
    // size.
    if (sample == nullptr || sample->getContentSize().width <= 0.0f)
        return 1.0f;
    return LayoutMetrics::getInstance()->scaleToWidth(sample, width);
}

}  // namespace

// Looks the text up by the feature's position in the enumeration and, for the four counted pages,
// fills in the number. For threeMoves, value 18 gives index 17, the shared xMoves key, and count
// 3, so "[x]" becomes "3".
std::string WhatsNewPopUp::describe(WhatsNew feature)
{
    // One key per enumerator, in the enumeration's order. The last three entries reuse keys: both
    // type pages share one text and threeMoves shares that of xMoves, told apart by the count
    // alone.
    static const std::array<const char*, 18> keys{
        TextKeys::whatsNew_fourthTile,   TextKeys::whatsNew_xMoves,         TextKeys::whatsNew_levelUpTwoMoves, TextKeys::whatsNew_splitTile,
        TextKeys::whatsNew_splitVertical, TextKeys::whatsNew_splitHorizontal, TextKeys::whatsNew_connectedTiles,  TextKeys::whatsNew_mysteryTiles,
        TextKeys::whatsNew_powers,       TextKeys::whatsNew_superPowers,    TextKeys::whatsNew_powerAdd,        TextKeys::whatsNew_powerDestroy,
        TextKeys::whatsNew_powerHSwap,   TextKeys::whatsNew_powerVSwap,     TextKeys::whatsNew_fourInARow,      TextKeys::whatsNew_xTypes,
        TextKeys::whatsNew_xTypes,       TextKeys::whatsNew_xMoves};
    // Must come before the lookup: a value of 0 would turn into a huge index after the
    // subtraction.
    if (!isKnown(feature))
        return std::string();
    const char* key = keys[static_cast<std::size_t>(feature) - 1];
    int count = 0;
    switch (feature) {
    case WhatsNew::xMoves:
        count = 2;
        break;
    case WhatsNew::threeTypes:
    case WhatsNew::threeMoves:
        count = 3;
        break;
    case WhatsNew::fourTypes:
        count = 4;
        break;
    default:
        return LocManager::getInstance()->getText(key);
    }
    // The count goes in twice: first to choose the plural form, then to replace the placeholder in
    // the chosen text.
    std::string text = LocManager::getInstance()->getPluralText(key, count);
    replaceAll(text, "[x]", std::to_string(count));
    return text;
}

bool WhatsNewPopUp::init(WhatsNew feature, Rank rank, SkinType skin, bool info, std::function<void()> onNext)
{
    if (!BasicPopUp::init(skin))
        return false;
    // Rank-up pages are left by Next only; the developer's review clears the flag after init.
    setModal(true);
    // Both members must be set before createContent, since addRing hands loopDuration to the ring
    // when it creates it.
    infoMode = info;
    loopDuration = infoMode ? 1.5f : 1.0f;
    LocManager* loc = LocManager::getInstance();
    // onNext is moved into the button here; in information mode it is simply dropped with the
    // parameter.
    if (!infoMode)
        addButton(loc->getText(TextKeys::button_next), tileColor0, std::move(onNext), "ui_icon_next");
    engine::Size grown = getContentSize();
    // Room for the header, demonstration and description: with buttons 60 high the panel gains
    // 300. It comes before createContent, which places the title from the panel's height.
    grown.height += 5.0f * buttonSize.height;
    setBackground(grown, backgroundColor);

    addChild(createContent(feature, rank), 1);
    // Needs the description, the pieces and the ring in place, because it compares their drawn
    // areas.
    keepDescriptionClear();
    setTitle(infoMode ? loc->getText(TextKeys::menu_rankInfo, "rank info") : loc->getText(TextKeys::menu_rankedUp));
    scheduleUpdate();
    if (attentionEffect != nullptr) {
        // The state is asked at the end of each loop, not once at set-up, so the ring of an
        // inactive page keeps turning in silence.
        attentionEffect->setOnLoop([this] {
            if (isActive())
                UISound::play(kRingLoopSound);
        });
    }
    touchManager->leftEnabled = false;
    touchManager->rightEnabled = false;
    return true;
}

void WhatsNewPopUp::setActive(bool isNowActive)
{
    BasicPopUp::setActive(isNowActive);
    // The arrival sound hears of activation and deactivation alike. In information mode it is told
    // of neither, which is what keeps those pages quiet.
    if (!infoMode)
        arrival.onActive(isNowActive);
}

void WhatsNewPopUp::update(float dt)
{
    if (attentionEffect != nullptr)
        attentionEffect->update(dt);
}

// Returns the node that holds the header and the ring; the description and the pieces go straight
// onto the panel. demoCentre has to be set before addDemonstration, which places everything around
// it.
engine::Node* WhatsNewPopUp::createContent(WhatsNew feature, Rank rank)
{
    auto* content = engine::Node::create();
    const float h = buttonSize.height;
    const float titleY = getContentSize().height - fontSize / 2.0f - 1.5f * margin;
    addHeader(content, rank, titleY);
    // Halfway between the title's line and a point half a button below the cursor. With titleY
    // 550, cursor.y 150 and h 60 the centre lies at (550 + 150 - 30) / 2 = 335.
    demoCentre = engine::Vec2(cursor.x, (titleY + cursor.y - h / 2.0f) / 2.0f);
    addDescription(feature);
    addDemonstration(content, feature);
    return content;
}

void WhatsNewPopUp::addHeader(engine::Node* content, Rank rank, float titleY)
{
    LocManager* loc = LocManager::getInstance();
    const float u = LayoutMetrics::getInstance()->gridUnit;
    const float tile = LayoutMetrics::getInstance()->getTileSize(4);
    const float width = getContentSize().width;
    // Stays 0 if no title label can be made; the badge and the second line then both sit at
    // titleY.
    float titleHeight = 0.0f;
    if (engine::Label* title = loc->createLabelWithText(getRankTitle(rank), kBold, fontSize)) {
        title->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        title->setColor(foregroundColor);
        title->setPosition(margin, titleY);
        titleHeight = title->getContentSize().height;
        content->addChild(title);
    }
    engine::Node* badge = createRankBadge(rank, foregroundColor, tileColor0, 0.75f * tile);
    // 0.375 tiles is half the badge's size, which leaves the margin free at its right. Its height
    // is midway between the title's line and the line below, which lies one title height down.
    badge->setPosition(width - 0.375f * tile - margin, titleY - titleHeight / 2.0f);
    content->addChild(badge);

    if (engine::Label* line = loc->createLabelWithText(loc->getText(TextKeys::menu_inThisRank, "in this rank..."),
                                                       kLightItalic, 0.75f * fontSize)) {
        line->setColor(foregroundColor);
        line->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        line->setPosition(margin, titleY - titleHeight);
        // Wraps short of the badge and never grows past one line of the title's size.
        line->setDimensions(buttonSize.width - 0.75f * tile - u, 0.0f);
        line->shrinkFontToFit(fontSize);
        content->addChild(line);
    }
}

void WhatsNewPopUp::addDescription(WhatsNew feature)
{
    const float u = LayoutMetrics::getInstance()->gridUnit;
    const float tile = LayoutMetrics::getInstance()->getTileSize(4);
    std::string markup = describe(feature);
    // The runs the text sets in bold take the triangles' colour on the page about rows of them.
    if (feature == WhatsNew::fourInARow) {
        // The colour tag goes inside the bold one and closes first, so the nesting stays correct:
        // "<b>four</b>" becomes "<b><c>four</c></b>".
        replaceAll(markup, "<b>", "<b><c>");
        replaceAll(markup, "</b>", "</c></b>");
    }
    description = LocManager::getInstance()->createRichText(markup, kLightItalic, kBold, foregroundColor, tileColor1,
                                                            0.75f * fontSize);
    // The member stays null, and keepDescriptionClear then leaves the layout as it is.
    if (description == nullptr)
        return;
    description->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    description->setPosition(getContentSize().width / 2.0f, cursor.y + descriptionLift(feature) * u);
    description->setHorizontalAlignment(kCentred);
    description->setVerticalSpace(u);
    description->setIgnoreSize(false);
    // The width must be fixed before the shrinking, because it decides where lines wrap and so how
    // high the text becomes.
    description->setContentSize(engine::Size(getContentSize().width - 2.0f * margin, 0.0f));
    description->shrinkToFitHeight(1.25f * tile);
    // On the panel itself, not with the header: room is made by moving all above it.
    addChild(description, 1);
}

// Works in two steps: first the gap between the letters and the demonstration above them, then the
// gap to the rows below. Both work on the drawn letters rather than the text's nominal box, and
// the sum of the two lifts is applied to the stored centres.
void WhatsNewPopUp::keepDescriptionClear()
{
    if (description == nullptr)
        return;
    // A function rather than a stored box, since the first step may change the layout and the
    // second needs the letters as they are then.
    const auto letters = [this] {
        return engine::transformRect(description->getDrawnBox(), description->getAffineTransformToAncestor(this));
    };
    float lift = 0.0f;
    const engine::Rect demonstration = getDemonstrationArea();
    // How far the letters reach into the demonstration, with one grid unit kept free. Letters up
    // to 210, a unit of 4 and a demonstration starting at 200 give 14; zero or less means they are
    // already clear.
    const float above = letters().getMaxY() + LayoutMetrics::getInstance()->gridUnit - demonstration.getMinY();
    // An empty text or an empty demonstration has no edge worth comparing, so neither makes the
    // panel grow.
    if (letters().size.height > 0.0f && demonstration.size.height > 0.0f && above > 0.0f) {
        growUnderTop(above, description);
        lift += above;
    }
    lift += makeRoomAboveRows(letters());
    // These are records handed out by the getters, not nodes, so they have to follow the shift by
    // hand.
    demoCentre.y += lift;
    ring.centre.y += lift;
}

engine::Rect WhatsNewPopUp::getDemonstrationArea() const
{
    engine::Rect area;
    const auto add = [&area](const engine::Rect& part) {
        // The first part replaces the empty start value. Joining with it instead would stretch the
        // area to the origin: a piece from 100 to 160 would count as 0 to 160.
        area = area.size.width > 0.0f || area.size.height > 0.0f ? area.unionWith(part) : part;
    };
    for (const engine::Node* piece : demonstration)
        add(piece->getBoundingBox());
    // The ring hangs on the content node, so its reach has to be converted. The pieces are direct
    // children of the panel and their boxes are already in its coordinates.
    if (attentionEffect != nullptr)
        add(engine::transformRect(attentionEffect->getReach(), attentionEffect->getAffineTransformToAncestor(this)));
    return area;
}

// Adding and recording go together: a piece put on the panel without this list would be missed by
// getDemonstrationArea, and the description could run into it.
void WhatsNewPopUp::addPiece(engine::Node* piece, int zOrder)
{
    addChild(piece, zOrder);
    demonstration.push_back(piece);
}

void WhatsNewPopUp::addDemonstration(engine::Node* content, WhatsNew feature)
{
    switch (feature) {
    case WhatsNew::connectedTiles:
        addConnectedPair(content);
        return;
    case WhatsNew::fourInARow:
    case WhatsNew::threeTypes:
    case WhatsNew::fourTypes:
        addTileRow(content, feature);
        return;
    case WhatsNew::powers:
    case WhatsNew::superPowers:
    case WhatsNew::powerAdd:
    case WhatsNew::powerDestroy:
    case WhatsNew::powerHSwap:
    case WhatsNew::powerVSwap:
        addPowerUps(content, feature);
        return;
    default:
        addSingleTile(content, feature);
        return;
    }
}

// Takes y before x, unlike setPosition, and both mean the rectangle's centre. The callers add
// their rectangles from back to front and before the tiles, since tiles and rectangles share
// z-order 0.
void WhatsNewPopUp::addRect(const engine::Size& size, const engine::Color3B& color, float y, float x,
                            std::uint8_t opacity)
{
    RectangleSprite* rect = RectangleSprite::create(size);
    if (rect == nullptr)
        return;
    rect->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    rect->setColor(color);
    rect->setOpacity(opacity);
    rect->setPosition(x, y);
    addPiece(rect, 0);
}

void WhatsNewPopUp::addSingleTile(engine::Node* content, WhatsNew feature)
{
    const float u = LayoutMetrics::getInstance()->gridUnit;
    const float h = buttonSize.height;
    const SingleTileDemo demo = singleTileDemo(feature);
    // One grid unit larger than the tile, so a rim of half a unit shows on each side: with h 60
    // and u 4, a square of 64 behind a tile of 60.
    addRect(engine::Size(h + u, h + u), foregroundColor, demoCentre.y, demoCentre.x);
    ArtifactTile* tile = ArtifactTile::create(skinType, demo.type, demo.splitType, demo.splitLayout, 0,
                                              engine::Size(h, h), demo.moves, MoveDirection::none, u, 0);
    if (tile != nullptr) {
        tile->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        tile->setPosition(demoCentre);
        muteTouches(tile);
        addPiece(tile, 0);
    }
    if (ringsMoveNumber(feature)) {
        // The offset is a fraction of the tile's size, hence the factor h. The ring runs from the
        // skin's preview scale out to the tile's full width, in a colour that stands out against
        // the tile it is drawn over.
        const engine::Vec2 offset = getSkinPreviewOffset(skinType);
        addCircleRing(content, demoCentre + offset * h, h * getSkinPreviewScale(skinType), h,
                      mostContrastingTileColor(skinType, getSkinTileColor(skinType, demo.type)));
        return;
    }
    addCircleRing(content, demoCentre, 4.0f * u + 1.5f * h, getContentSize().width / 2.0f, foregroundColor);
}

void WhatsNewPopUp::addConnectedPair(engine::Node* content)
{
    const float u = LayoutMetrics::getInstance()->gridUnit;
    const float h = buttonSize.height;
    addRect(engine::Size(2.0f * h + u, h + u), foregroundColor, demoCentre.y, demoCentre.x);
    // Covers the middle of the first rectangle. With h 60 and u 4 the two measure 124 by 64 and
    // 112 by 52, which leaves a band 6 wide; the tiles, 120 by 60 together, hide its inner 4.
    addRect(engine::Size(2.0f * h - 2.0f * u, h - 2.0f * u), backgroundColor, demoCentre.y, demoCentre.x);
    ArtifactTile* left = ArtifactTile::createWhole(skinType, TileType::circle, 0, engine::Size(h, h), 2,
                                                   MoveDirection::none, u, 0);
    ArtifactTile* right = ArtifactTile::createWhole(skinType, TileType::circle, 0, engine::Size(h, h), 2,
                                                    MoveDirection::none, u, 0);
    // Both or neither: each tile needs the other as its partner.
    if (left != nullptr && right != nullptr) {
        for (ArtifactTile* tile : {left, right}) {
            tile->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            muteTouches(tile);
            addPiece(tile, 0);
        }
        left->setPosition(demoCentre - engine::Vec2(h / 2.0f, 0.0f));
        right->setPosition(demoCentre + engine::Vec2(h / 2.0f, 0.0f));
        // The link is set from both sides. The left tile names its right-hand neighbour with 2 and
        // the right tile its left-hand one with 1, so these numbers must change if the positions
        // are swapped.
        left->connectTo(right, 2);
        right->connectTo(left, 1);
    }
    addBoxRing(content, engine::Size(2.0f * h + 6.0f * u, h + 6.0f * u), engine::Size(3.0f * h, 2.0f * h),
               foregroundColor);
}

// Draws a framed row of three or four tiles, centred on demoCentre. The threeTypes page uses the
// first three entries of the shared type list, so the order of that list decides which type is
// left out.
void WhatsNewPopUp::addTileRow(engine::Node* content, WhatsNew feature)
{
    const float u = LayoutMetrics::getInstance()->gridUnit;
    const float s = 0.8f * buttonSize.height;
    static const std::array<TileType, 4> fourInARow{TileType::triangle, TileType::triangle, TileType::triangle,
                                                    TileType::triangle};
    static const std::array<TileType, 4> types{TileType::triangle, TileType::square, TileType::circle,
                                               TileType::hexagon};
    const int count = feature == WhatsNew::threeTypes ? 3 : 4;
    const std::array<TileType, 4>& row = feature == WhatsNew::fourInARow ? fourInARow : types;
    const auto n = static_cast<float>(count);
    addRect(engine::Size(n * s + 4.0f * u, s + 4.0f * u), tileColor2, demoCentre.y, demoCentre.x);
    addRect(engine::Size(n * s + u, s + u), backgroundColor, demoCentre.y, demoCentre.x);
    for (int i = 0; i < count; ++i) {
        ArtifactTile* tile = ArtifactTile::createWhole(skinType, row[static_cast<std::size_t>(i)], 0,
                                                       engine::Size(s, s), 2, MoveDirection::none, u, 0);
        if (tile == nullptr)
            continue;
        // Centres the row whatever its length: with s 48, three tiles sit at -48, 0 and 48, four
        // at -72, -24, 24 and 72. As it depends on i alone, a tile that could not be made leaves a
        // gap and the rest keep their places.
        const float offset = (static_cast<float>(i) - (n - 1.0f) / 2.0f) * s;
        tile->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        tile->setPosition(demoCentre + engine::Vec2(offset, 0.0f));
        muteTouches(tile);
        addPiece(tile, 0);
    }
    addBoxRing(content, engine::Size(n * s + 10.0f * u, s + 10.0f * u), engine::Size((n + 1.0f) * s, 2.0f * s),
               tileColor1);
}

void WhatsNewPopUp::addPowerUps(engine::Node* content, WhatsNew feature)
{
    const float u = LayoutMetrics::getInstance()->gridUnit;
    const float h = buttonSize.height;
    const float w = 0.65f * h;
    const float width = getContentSize().width;
    // x is the offset of the icon's centre from demoCentre.
    struct Icon {
        PowerUpType type;
        float x;
    };
    std::vector<Icon> icons;
    switch (feature) {
    case WhatsNew::powers:
        // Neighbours are w + 4u apart: with w 39 and u 4 the centres lie at -82.5, -27.5, 27.5 and
        // 82.5. Each list runs from left to right, the order getPowerUpIcons promises.
        icons = {{PowerUpType::square, -(6.0f * u + 1.5f * w)},
                 {PowerUpType::triangle, -(2.0f * u + 0.5f * w)},
                 {PowerUpType::circle, 2.0f * u + 0.5f * w},
                 {PowerUpType::hexagon, 6.0f * u + 1.5f * w}};
        break;
    case WhatsNew::superPowers:
        icons = {{PowerUpType::destroyAll, -1.75f * w}, {PowerUpType::addAll, 0.0f}, {PowerUpType::swapAll, 1.75f * w}};
        break;
    case WhatsNew::powerAdd:
        icons = {{PowerUpType::add, 0.0f}};
        break;
    case WhatsNew::powerDestroy:
        icons = {{PowerUpType::destroy, 0.0f}};
        break;
    case WhatsNew::powerHSwap:
        icons = {{PowerUpType::swapHorizontal, 0.0f}};
        break;
    // Stands for powerVSwap, the one power page without a case of its own.
    default:
        icons = {{PowerUpType::swapVertical, 0.0f}};
        break;
    }
    const float scale = powerUpScale(w);
    // The faint band goes first and reaches 2u beyond the solid one above and below, which gives
    // it a soft edge.
    addRect(engine::Size(width, 1.5f * w + 4.0f * u), tileColor0, demoCentre.y, width / 2.0f, 63);
    addRect(engine::Size(width, 1.5f * w), tileColor0, demoCentre.y, width / 2.0f);
    for (const Icon& icon : icons) {
        PowerUp* box = createPowerUpIcon(icon.type, scale);
        if (box == nullptr)
            continue;
        box->setPosition(demoCentre + engine::Vec2(icon.x, 0.0f));
        // One level above the bands, which addRect places at 0.
        addPiece(box, 1);
        powerUpIcons.push_back(box);
    }
    // Several icons make a wide group and get a box; a single one gets a circle sized by the
    // panel's width, for example from 100 to 150 on a panel 400 wide.
    if (icons.size() > 1) {
        addBoxRing(content, engine::Size(3.25f * h + 6.0f * u, h + 6.0f * u), engine::Size(3.75f * h, 1.5f * h),
                   foregroundColor);
        return;
    }
    addCircleRing(content, demoCentre, width / 4.0f, 3.0f * width / 8.0f, foregroundColor);
}

// Takes its own centre because the move number lies off the tile's middle; box rings use
// demoCentre.
void WhatsNewPopUp::addCircleRing(engine::Node* content, engine::Vec2 centre, float inner, float outer,
                                  const engine::Color3B& color)
{
    ring = Ring{false, centre, engine::Size(inner, inner), engine::Size(outer, outer), color};
    addRing(content);
}

void WhatsNewPopUp::addBoxRing(engine::Node* content, const engine::Size& inner, const engine::Size& outer,
                               const engine::Color3B& color)
{
    ring = Ring{true, demoCentre, inner, outer, color};
    addRing(content);
}

// Turns the stored ring description into the effect, so ring must be filled in first. The box form
// passes whole sizes, the circle form just the widths, as its sizes are square. The effect goes on
// the content node and not through addPiece, which is why getDemonstrationArea adds it separately.
void WhatsNewPopUp::addRing(engine::Node* content)
{
    const float u = LayoutMetrics::getInstance()->gridUnit;
    const engine::Color4F colour = opaque(ring.colour);
    attentionEffect = ring.box ? new AttentionLineEffect(kRingLines, ring.inner, ring.outer, 0, ring.centre, u,
                                                         loopDuration, colour)
                               : new AttentionLineEffect(kRingLines, 0, ring.centre, ring.inner.width,
                                                         ring.outer.width, u, loopDuration, colour, 0.0f);
    attentionEffect->autorelease();
    content->addChild(attentionEffect, 1);
}
