/*
 * Turns one save document into a selectable card, or into a failure card if its run cannot be
 * previewed. The content is stacked upwards: cursor marks where the next piece goes, and grow adds
 * the panel height it needs. The order of the steps matters, because the board leaves behind its
 * top and centre, the stats report the height of the progress bar, and the date is then set
 * between them. The heading comes last, as it is measured down from the finished panel's top.
 */
#include "game/popups/ClassicSavePopUp.h"
#include "game/popups/PopUpShared.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/ArtifactTile.h"
#include "game/board/BaseGameScene.h"
#include "game/board/MoveDirection.h"
#include "game/board/TileType.h"
#include "game/data/JsonMembers.h"
#include "game/data/Rank.h"
#include "game/data/SaveKeys.h"
#include "game/popups/CardArt.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr int kSide = ClassicSavePopUp::boardSide;

// The position is left to the caller. A null result is passed on, for the CardArt helpers to skip.
RectangleSprite* solidRect(const engine::Size& size, const engine::Color3B& colour, const engine::Vec2& anchor)
{
    RectangleSprite* rect = RectangleSprite::create(size);
    if (rect != nullptr) {
        rect->setColor(colour);
        rect->setAnchorPoint(anchor);
    }
    return rect;
}

// A cloud copy is outside input: a record naming a tile kind or layout the board does not
// have is left out of the miniature rather than drawn as something it is not.
bool isDrawable(const TileSaveRecord& record)
{
    // TileType::none is the highest value accepted, so a cell of that kind passes the check.
    const auto known = [](std::int32_t type) { return type >= 0 && type <= static_cast<std::int32_t>(TileType::none); };
    // Layouts -1 to 3 pass; a record with 4 or -2 leaves its cell empty.
    return known(record.type) && known(record.splitType) && record.splitLayout >= -1 && record.splitLayout <= 3;
}

} // namespace

// A run marked invalid (its copy failed the signature check) cannot be continued, so its
// figures are not offered either: the card says the save could not be loaded.
bool ClassicSavePopUp::isPreviewable(const nlohmann::json& save)
{
    // The key is checked before it is indexed, because operator[] on a const JSON object must not
    // be given a missing key.
    if (!save.is_object() || save.empty() || !save.contains(SaveKeys::classicRun))
        return false;
    return jsonMemberBool(save[SaveKeys::classicRun], SaveKeys::isValid, true);
}

bool ClassicSavePopUp::init(const std::string& title, float unit, float tileSize, const nlohmann::json& save,
                            int cardIndex, std::function<void(int)> select)
{
    (void)tileSize;
    // The save is judged and read before the base init, because the panel's skin comes from the
    // summary. An unusable save leaves the summary at its defaults and takes the skin of value 0.
    valid = isPreviewable(save);
    if (valid)
        summary = SaveSummary::read(save);
    if (!BasicPopUp::init(valid ? summary.skin : static_cast<SkinType>(0)))
        return false;
    index = cardIndex;
    onSelect = std::move(select);
    if (valid)
        buildPreview(unit);
    else
        addFailure();
    // Makes one button height of room for the heading. It has to come before addCopyTitle, which
    // measures from the panel's top.
    grow(buttonSize.height);
    addCopyTitle(title, unit);
    setTitle(LocManager::getInstance()->getText(TextKeys::menu_selectSave));
    return true;
}

// Tiles lie in one flat array, row after row: row 2, column 1 is entry 2 * 4 + 1 = 9. A position
// off the board gives null, as does any cell of a failure card.
ArtifactTile* ClassicSavePopUp::getTile(int row, int column) const
{
    if (row < 0 || row >= kSide || column < 0 || column >= kSide)
        return nullptr;
    return tiles[static_cast<std::size_t>(row * kSide + column)];
}

// The width stays as it is. Since content is stacked from the bottom up, the added height opens
// above what is already there.
void ClassicSavePopUp::grow(float height)
{
    setBackground(engine::Size(getContentSize().width, getContentSize().height + height), backgroundColor);
}

// The select button is added first and so lies lowest, with the board, the stats and the date
// following above it.
void ClassicSavePopUp::buildPreview(float unit)
{
    const LocManager* loc = LocManager::getInstance();
    addButton(loc->getText(TextKeys::button_select), tileColor1, [this] {
        // Calling an empty std::function throws, so a card made without a callback ignores the
        // press.
        if (onSelect)
            onSelect(index);
    }, "ui_icon_okay");
    const float u = buttonSize.height;
    grow(4.25f * u);
    addBoard(unit);
    // The cursor moves only now, because addBoard measures the frame and the tiles from its old
    // position.
    cursor.y += 4.25f * u - margin;

    const std::string date = SaveSummary::formatDate(summary.saveDate, loc->getLanguage());
    float barX = 0.0f;
    float barY = 0.0f;
    // The stats come before the date, which needs the bar's height to find its own place.
    addStats(unit, barX, barY);

    engine::ui::RichText* dateLine =
        loc->createRichText(date, 1, 0, foregroundColor, foregroundColor, 0.5f * fontSize);
    if (dateLine != nullptr)
        dateLine->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Centres the date between the frame's top and the progress bar: 500 and 560 give 530.
    CardArt::placeAt(dateLine, engine::Vec2(boardCentreX, (boardTop + barY) / 2.0f));
    CardArt::addTo(this, dateLine, 1, "date");
}

// Draws the frame as two squares, the smaller in the background colour over the larger, so that a
// border remains. With u at 100 and g at 5 the sides are 360 and 345, a border of 7.5. The four
// cells of 85 take 340 of the inner square.
void ClassicSavePopUp::addBoard(float unit)
{
    const float u = buttonSize.height;
    const float g = unit;
    const engine::Vec2 centre(cursor.x, cursor.y + 1.5f * u);
    const float outerSide = 3.4f * u + 4.0f * g;
    CardArt::addTo(this, solidRect(engine::Size(outerSide, outerSide), foregroundColor, engine::Vec2(0.5f, 0.5f)), 1,
                   "boardFrame");
    // The frame went straight into addTo, so it is fetched back by name; if it could not be made,
    // placeAt skips the null.
    CardArt::placeAt(getChildByName("boardFrame"), centre);
    const float innerSide = 3.4f * u + g;
    RectangleSprite* inner = solidRect(engine::Size(innerSide, innerSide), backgroundColor, engine::Vec2(0.5f, 0.5f));
    CardArt::placeAt(inner, centre);
    // The inner square has the same order as the frame, so it must be added after it to be drawn
    // on top.
    CardArt::addTo(this, inner, 1, "boardInner");
    boardTop = centre.y + outerSide / 2.0f;
    boardCentreX = centre.x;

    const float cell = 0.85f * u;
    std::array<ArtifactTile**, kSide> rows{};
    // Gives each row a pointer into the flat array, so that connectNeighbour can address the tiles
    // by row and column.
    for (int row = 0; row < kSide; ++row)
        rows[static_cast<std::size_t>(row)] = &tiles[static_cast<std::size_t>(row * kSide)];
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            const TileSaveRecord& record = summary.grid[static_cast<std::size_t>(row * kSide + column)];
            ArtifactTile* tile = !isDrawable(record) ? nullptr : ArtifactTile::create(
                skinType, static_cast<TileType>(record.type), static_cast<TileType>(record.splitType),
                record.splitLayout, record.specialType, engine::Size(cell, cell), record.number,
                static_cast<MoveDirection>(record.firstBlockedDirection), 0.85f * g, 1);
            // Stored before the linking step, which reaches the tiles through rows. A null is
            // stored too, so getTile reports the cell as empty.
            tiles[static_cast<std::size_t>(row * kSide + column)] = tile;
            if (tile == nullptr)
                continue;
            // The position is the cell's lower left corner. With u at 100 the columns start at
            // -170, -85, 0 and 85 from the cursor and end at 170, and the rows run from -20 to
            // 320. Both ranges are centred on the frame, whose middle is 150 above the cursor.
            tile->setPosition(cursor.x - 1.7f * u + cell * static_cast<float>(column),
                              cursor.y - 0.2f * u + cell * static_cast<float>(row));
            addChild(tile, 1);
            // The preview links its tiles as the board does, each link by the later of its two.
            BaseGameScene::connectNeighbour(row, column, record.connectionDirection, rows.data(), kSide, kSide);
        }
    }
}

// Adds the progress bar, then the score and level lines above it, and the rank emblem at the
// right. The bar's start and height go back to the caller through the two references.
void ClassicSavePopUp::addStats(float unit, float& barStartX, float& barY)
{
    const LocManager* loc = LocManager::getInstance();
    const bool rightToLeft = loc->getLanguage() == "ar";
    const float u = buttonSize.height;
    const float g = unit;
    const float statSize = 0.75f * fontSize;
    const float emblemHeight = 0.75f * LayoutMetrics::getInstance()->getTileSize(4);
    const float barLength = 0.6f * buttonSize.width;

    grow(0.5f * u);
    const float panelWidth = getContentSize().width;
    barY = cursor.y;
    // In Arabic the bar ends where the stat lines end, clear of the emblem. With a panel of 600, a
    // margin of 20, an emblem of 90 and a bar of 240 it starts at 230 and ends at 470.
    barStartX = rightToLeft ? panelWidth - 2.0f * margin - emblemHeight - barLength : margin;
    cursor.y += 1.5f * statSize;

    const std::pair<const char*, std::int64_t> lines[] = {{TextKeys::stat_scoreX, summary.score},
                                                          {TextKeys::stat_levelX, summary.displayLevel()}};
    const char* names[] = {"score", "level"};
    // The cursor climbs with every pass, so the score, being first, lies below the level. The
    // names array must keep the same order as lines.
    for (std::size_t i = 0; i < 2; ++i) {
        engine::ui::RichText* line = loc->createRichText(SaveSummary::statLine(loc->getText(lines[i].first),
                                                                               lines[i].second),
                                                         3, 0, foregroundColor, foregroundColor, statSize);
        if (line != nullptr) {
            line->setAnchorPoint(engine::Vec2(rightToLeft ? 1.0f : 0.0f, 0.5f));
            if (rightToLeft)
                line->setHorizontalAlignment(kRightAligned);
            line->setPosition(rightToLeft ? panelWidth - emblemHeight - 2.0f * margin : margin, cursor.y);
        }
        CardArt::addTo(this, line, 1, names[i]);
        cursor.y += 3.0f * g + statSize;
        // The panel grows by the same step as the cursor, so the room above the lines does not
        // shrink: with g at 5 and a text size of 30 both move by 45.
        grow(3.0f * g + statSize);
    }

    const engine::Vec2 emblemAt(getContentSize().width - 0.5f * u - margin, barY + 0.5f * u);
    const auto rank = static_cast<Rank>(summary.rank);
    // resource: rankBackground.png
    engine::Sprite* plate = CardArt::createOfHeight("rankBackground.png", emblemHeight, getSkinForegroundColor(skinType));
    CardArt::placeAt(plate, emblemAt);
    CardArt::addTo(this, plate, 1, "rankBackground");
    // The badge has the plate's height, centre and order, and is added after it so that it is
    // drawn on top.
    engine::Sprite* badge = CardArt::createOfHeight(getRankImageName(rank), emblemHeight,
                                                    secondMostContrastingTileColor(skinType, foregroundColor));
    CardArt::placeAt(badge, emblemAt);
    CardArt::addTo(this, badge, 1, "rankImage");

    const engine::Vec2 barAt(barStartX, barY);
    RectangleSprite* bar = solidRect(engine::Size(barLength, 2.0f * g), foregroundColor, engine::Vec2(0.0f, 0.5f));
    CardArt::placeAt(bar, barAt);
    CardArt::addTo(this, bar, 1, "bar");
    const float p = summary.classicFill();
    const bool shown = p > 0.0f;
    // The fill shares the bar's start and left anchor, so it lengthens to the right: 0.25 of a bar
    // of 240 is 60. A share of zero or less gives a width of 0 and a hidden fill, never a negative
    // size.
    RectangleSprite* fill = solidRect(engine::Size(shown ? p * barLength : 0.0f, 2.0f * g),
                                      mostContrastingTileColor(skinType, foregroundColor), engine::Vec2(0.0f, 0.5f));
    if (fill != nullptr)
        fill->setVisible(shown);
    CardArt::placeAt(fill, barAt);
    CardArt::addTo(this, fill, 1, "fill");
}

void ClassicSavePopUp::addFailure()
{
    const float width = getContentSize().width;
    engine::Label* label = LocManager::getInstance()->createLabel(TextKeys::prompt_failedToLoadSave, 3, fontSize);
    float labelHeight = 0.0f;
    if (label != nullptr) {
        label->setColor(foregroundColor);
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // The line width is set before the height is read, because wrapping changes the height.
        label->setMaxLineWidth(buttonSize.width - 2.0f * margin);
        label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        labelHeight = CardArt::heightOf(label);
        // Half the height is added so that the text's bottom edge rests on the cursor.
        label->setPosition(width / 2.0f, cursor.y + labelHeight / 2.0f);
    }
    CardArt::addTo(this, label, 1, "failure");
    // Without a label the height is 0, and the panel still grows by one button height.
    grow(labelHeight + buttonSize.height);
}

// Needs the panel at its final height, since the strip hangs from the top: a height of 800, a
// margin of 20 and a text size of 40 put its middle at 800 - 30 - 20 = 750. Growing the panel
// afterwards would leave the heading too low.
void ClassicSavePopUp::addCopyTitle(const std::string& title, float unit)
{
    const engine::Size panel = getContentSize();
    const float f = fontSize;
    const engine::Vec2 at(panel.width / 2.0f, panel.height - 1.5f * margin - 0.5f * f);
    RectangleSprite* strip = solidRect(engine::Size(panel.width, f + 4.0f * unit), tileColor3, engine::Vec2(0.5f, 0.5f));
    CardArt::placeAt(strip, at);
    CardArt::addTo(this, strip, 1, "headingStrip");
    engine::Label* heading = LocManager::getInstance()->createLabelWithText(title, 0, f);
    if (heading != nullptr) {
        heading->setColor(backgroundColor);
        heading->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        heading->setMaxLineWidth(panel.width - margin);
        heading->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        // The limit is two units less than the strip's height: with a text size of 40 and a unit
        // of 5, 50 against a strip of 60. The wrapping width is set beforehand so that the fit
        // takes it into account.
        heading->shrinkFontToFit(f + 2.0f * unit);
        heading->setPosition(at);
    }
    // Added after the strip at the same order, so the text is drawn over it.
    CardArt::addTo(this, heading, 1, "heading");
}
