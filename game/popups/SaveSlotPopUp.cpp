#include "game/popups/SaveSlotPopUp.h"
#include "game/popups/PopUpShared.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/base/Color4F.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonFile.h"
#include "game/data/Rank.h"
#include "game/popups/CardArt.h"
#include "game/ui/LabelFit.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

// Bold.
constexpr int kRankTitleStyle = 0;

float gridUnit()
{
    return LayoutMetrics::getInstance()->gridUnit;
}

// An empty file holds nothing to recover and reads as a slot never played.
bool holdsBytes(const std::string& fileName)
{
    return engine::FileUtils::getInstance()->getFileSize(engine::FileUtils::getInstance()->getWritablePath() +
                                                         fileName) > 0;
}

RectangleSprite* solidBar(float length, float height, const engine::Color3B& colour)
{
    RectangleSprite* bar = RectangleSprite::create(engine::Size(length, height));
    if (bar != nullptr) {
        bar->setColor(colour);
        bar->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    }
    return bar;
}

} // namespace

bool SaveSlotPopUp::init(int cardSlot, SlotAction load, SlotAction remove, SlotAction newSave)
{
    const std::string fileName = GameDataManager::getSlotFileName(cardSlot);
    // A file that exists but holds no readable object is damaged: the card must say so rather
    // than pass it off as a slot never played, since the player's progress may still be
    // recoverable. The read keeps its bytes aside; what the parser got of it before it stopped
    // is not a save to show.
    JsonFileState state = JsonFileState::Missing;
    const nlohmann::json document = GameDataManager::loadJsonFromWritablePath(fileName, state);
    damaged = state == JsonFileState::Unparsable && holdsBytes(fileName);
    summary = damaged ? SaveSummary() : SaveSummary::read(document);
    const bool inUse = summary.inUse;
    const bool active = GameDataManager::getInstance()->activeSlot == cardSlot;
    if (!BasicPopUp::init(inUse ? summary.skin : static_cast<SkinType>(0)))
        return false;
    slot = cardSlot;
    onLoad = std::move(load);
    onDelete = std::move(remove);
    onNewSave = std::move(newSave);
    if (inUse)
        buildInUse(active);
    else
        buildNotInUse();
    grow(buttonSize.height + (active ? fontSize : 0.0f));
    addHeading(active);
    setTitle(LocManager::getInstance()->getText(TextKeys::menu_selectSave));
    return true;
}

void SaveSlotPopUp::grow(float height)
{
    setBackground(engine::Size(getContentSize().width, getContentSize().height + height), backgroundColor);
}

void SaveSlotPopUp::buildInUse(bool active)
{
    const LocManager* loc = LocManager::getInstance();
    const bool rightToLeft = loc->getLanguage() == "ar";
    if (!active) {
        addButton(loc->getText(TextKeys::menu_load), tileColor1, [this] {
            if (onLoad)
                onLoad(slot);
        }, "ui_icon_save");
    }
    addButton(loc->getText(TextKeys::button_delete), tileColor0, [this] { confirmDelete(); }, "ui_icon_trash");
    grow(0.5f * buttonSize.height);
    addDateLine(rightToLeft);
    addStatLine(TextKeys::save_bestTempoX, summary.bestTempo, rightToLeft, "bestTempo");
    addStatLine(TextKeys::save_bestClassicX, summary.bestClassic, rightToLeft, "bestClassic");
    addStatLine(TextKeys::save_currentClassicX, summary.score, rightToLeft, "currentClassic");
    grow(buttonSize.height);
    addRankAndProgress(rightToLeft);
}

void SaveSlotPopUp::addDateLine(bool rightToLeft)
{
    const LocManager* loc = LocManager::getInstance();
    const float f = fontSize;
    const std::string date = SaveSummary::formatDate(summary.saveDate, loc->getLanguage());
    engine::ui::RichText* line = loc->createRichText(date, 1, 0, foregroundColor, foregroundColor, 0.5f * f);
    if (line != nullptr) {
        if (rightToLeft) {
            line->setHorizontalAlignment(kRightAligned);
            line->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
            line->setPosition(getContentSize().width - margin - 0.25f * f, cursor.y);
        } else {
            line->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
            line->setPosition(margin, cursor.y - 0.5f * f);
        }
    }
    CardArt::addTo(this, line, 1, "date");
    const float step = 3.0f * gridUnit() + 0.5f * f;
    cursor.y += step;
    grow(step);
}

void SaveSlotPopUp::addStatLine(const std::string& key, std::int64_t value, bool rightToLeft, const std::string& name)
{
    const LocManager* loc = LocManager::getInstance();
    const float size = 0.75f * fontSize;
    const float width = getContentSize().width;
    engine::ui::RichText* line = loc->createRichText(SaveSummary::statLine(loc->getText(key), value), 3, 0,
                                                     foregroundColor, foregroundColor, size);
    if (line != nullptr) {
        // Lays out at the panel's inner width instead of growing to one line.
        line->setIgnoreSize(false);
        line->setContentSize(engine::Size(width - 2.0f * margin, 0.0f));
        line->formatText();
        line->shrinkToFitHeight(1.5f * size);
        if (rightToLeft) {
            line->setHorizontalAlignment(kRightAligned);
            line->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
            line->setPosition(width - margin, cursor.y);
        } else {
            line->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
            line->setPosition(margin, cursor.y);
        }
    }
    CardArt::addTo(this, line, 1, name);
    const float step = 3.0f * gridUnit() + size;
    cursor.y += step;
    grow(step);
}

void SaveSlotPopUp::addRankAndProgress(bool rightToLeft)
{
    const LocManager* loc = LocManager::getInstance();
    const float u = buttonSize.height;
    const float f = fontSize;
    const float g = gridUnit();
    const float panelWidth = getContentSize().width;
    const float barLength = 0.6f * buttonSize.width;
    const float emblemHeight = 0.75f * LayoutMetrics::getInstance()->getTileSize(4);
    const auto rank = static_cast<Rank>(summary.rank);

    engine::Label* title = loc->createLabelWithText(getRankTitle(rank), kRankTitleStyle, f);
    if (title != nullptr) {
        title->setColor(foregroundColor);
        title->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    }
    cursor.y += 0.5f * u + 0.5f * f;
    const engine::Vec2 titleAt(margin, cursor.y);
    // The emblem and the bar hang from a line of the game's own face: the taller box of the
    // Arabic and CJK faces would drop them onto the statistics below. Such a title's letters
    // stand in that line.
    const float titleHeight = std::min(CardArt::heightOf(title), CardArt::ownLineHeight(kRankTitleStyle, f));
    CardArt::centreInBand(title, titleAt.x, titleAt.y, titleHeight);
    CardArt::addTo(this, title, 1, "rankTitle");

    const engine::Vec2 emblemAt(panelWidth - 0.5f * u - margin, titleAt.y - 0.5f * titleHeight);
    // resource: rankBackground.png
    engine::Sprite* plate = CardArt::createOfHeight("rankBackground.png", emblemHeight, getSkinForegroundColor(skinType));
    CardArt::placeAt(plate, emblemAt);
    CardArt::addTo(this, plate, 1, "rankBackground");
    const engine::Color3B emblemColour = secondMostContrastingTileColor(skinType, foregroundColor);
    engine::Sprite* badge = CardArt::createOfHeight(getRankImageName(rank), emblemHeight, emblemColour);
    CardArt::placeAt(badge, emblemAt);
    CardArt::addTo(this, badge, 1, "rankImage");

    const engine::Vec2 barAt(titleAt.x, titleAt.y - titleHeight - 2.0f * g);
    RectangleSprite* bar = solidBar(barLength, 2.0f * g, foregroundColor);
    CardArt::placeAt(bar, barAt);
    CardArt::addTo(this, bar, 1, "bar");
    if (rightToLeft && title != nullptr) {
        title->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        title->setPositionX(titleAt.x + barLength);
    }

    const float p = summary.slotFill();
    // A run with nothing to divide by gives no number at all: no fill, not a full one.
    const bool shown = p > 0.0f;
    RectangleSprite* fill =
        solidBar(shown ? p * barLength : 0.0f, 2.0f * g, mostContrastingTileColor(skinType, foregroundColor));
    if (fill != nullptr)
        fill->setVisible(shown);
    CardArt::placeAt(fill, barAt);
    CardArt::addTo(this, fill, 1, "fill");
}

void SaveSlotPopUp::buildNotInUse()
{
    const LocManager* loc = LocManager::getInstance();
    addButton(loc->getText(TextKeys::menu_newSave), tileColor1, [this] {
        if (onNewSave)
            onNewSave(slot);
    }, "ui_icon_save");
    // A damaged file says so: the player should not take it for a slot never played.
    engine::Label* label = loc->createLabel(damaged ? TextKeys::prompt_failedToLoadSave : TextKeys::save_createNew, 3, fontSize);
    if (label == nullptr) {
        grow(buttonSize.height);
        return;
    }
    const float lineWidth = 0.75f * getContentSize().width;
    label->setColor(foregroundColor);
    label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    label->setMaxLineWidth(lineWidth);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    LabelFit::fit(label, lineWidth, kMostNoteHeight * buttonSize.height);
    placeNote(label);
    CardArt::addTo(this, label, 1, damaged ? "damaged" : "createNew");
}

// The note stands between the button and the heading strip (or the active marker's row under
// it), a margin clear of both. The card grows by a button's height as a short note needs,
// and further when the note's lines need more; a note that fits at the cursor stays there, one
// that does not is centred in the room.
void SaveSlotPopUp::placeNote(engine::Label* label)
{
    const float u = buttonSize.height;
    const float pad = margin;
    const float buttonTop = buttons.back()->getPositionY() + 0.5f * u;
    // The strip's bottom once the card is whole: init grows it by u more (and f for the active
    // marker's row, which that f is taken by), the heading stands 1.5m + f/2 below the top and
    // the strip reaches 2g + f/2 below the heading.
    const float roomTopAfterGrowing = getContentSize().height + u - 1.5f * margin - 2.0f * gridUnit() - fontSize;
    const engine::Rect drawn = label->getDrawnBox();
    const float height = drawn.size.height;
    const float growth = std::max(u, buttonTop + height + 2.0f * pad - roomTopAfterGrowing);
    grow(growth);
    const float roomTop = roomTopAfterGrowing + growth;
    float middle = cursor.y;
    if (middle - 0.5f * height < buttonTop + pad || middle + 0.5f * height > roomTop - pad)
        middle = 0.5f * (buttonTop + roomTop);
    LabelFit::centreLetters(label, cursor.x, middle);
}

void SaveSlotPopUp::addHeading(bool active)
{
    const LocManager* loc = LocManager::getInstance();
    const engine::Size panel = getContentSize();
    const float f = fontSize;
    std::string text = loc->getText(TextKeys::menu_slotPrefixX);
    replaceAll(text, "[x]", std::to_string(slot + 1));
    const engine::Vec2 at(panel.width / 2.0f, panel.height - 1.5f * margin - 0.5f * f);

    RectangleSprite* strip = RectangleSprite::create(engine::Size(panel.width, 4.0f * gridUnit() + f));
    if (strip != nullptr) {
        strip->setColor(tileColor2);
        strip->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    }
    CardArt::placeAt(strip, at);
    CardArt::addTo(this, strip, 1, "headingStrip");

    engine::Label* heading = loc->createLabelWithText(text, 0, f);
    if (heading != nullptr) {
        heading->setColor(backgroundColor);
        heading->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        heading->setMaxLineWidth(panel.width - margin);
        heading->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        heading->shrinkFontToFit(buttonSize.height);
        heading->setPosition(at);
    }
    CardArt::addTo(this, heading, 1, "heading");
    if (active)
        addActiveMarker(at.y);
}

void SaveSlotPopUp::addActiveMarker(float headingY)
{
    const float width = getContentSize().width;
    engine::Label* label = LocManager::getInstance()->createLabel(TextKeys::save_slotActive, 3, 0.75f * fontSize);
    const engine::Vec2 at(width / 2.0f, headingY - 1.375f * fontSize);
    if (label != nullptr) {
        label->setColor(foregroundColor);
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        label->setPosition(at);
    }
    CardArt::addTo(this, label, 1, "activeLabel");

    const float half = label != nullptr ? label->getContentSize().width / 2.0f : 0.0f;
    engine::DrawNode* rules = engine::DrawNode::create(2.0f);
    const engine::Color4F colour(tileColor2, 1.0f);
    const float radius = 0.5f * gridUnit();
    rules->drawSegment(engine::Vec2(margin, at.y), engine::Vec2(width / 2.0f - (half + margin), at.y), radius, colour);
    rules->drawSegment(engine::Vec2(width / 2.0f + half + margin, at.y), engine::Vec2(width - margin, at.y), radius,
                       colour);
    CardArt::addTo(this, rules, 1, "activeRules");
}

void SaveSlotPopUp::confirmDelete()
{
    PopUpManager* popUps = getManager();
    if (popUps == nullptr)
        return;
    const LocManager* loc = LocManager::getInstance();
    popUps->pushQuestion(skinType, "ui_icon_trash", "ui_icon_back", loc->getText(TextKeys::menu_deleteData),
                         loc->getText(TextKeys::prompt_deleteDataYouSure), loc->getText(TextKeys::button_imSure),
                         [this, popUps] {
                             const LocManager* texts = LocManager::getInstance();
                             popUps->pushQuestion(
                                 skinType, "ui_icon_back", "ui_icon_trash", texts->getText(TextKeys::menu_youSureSure),
                                 texts->getText(TextKeys::prompt_deleteDataYouSureSure), texts->getText(TextKeys::button_keepSave),
                                 [popUps] { popUps->popPopUps(2); }, texts->getText(TextKeys::button_deleteIt),
                                 [this] {
                                     if (onDelete)
                                         onDelete(slot);
                                 },
                                 false);
                         },
                         loc->getText(TextKeys::button_deleteDataNo), [popUps] { popUps->popPopUp(); }, false);
}
