/*
 * Draws one game-mode card and turns a tap on it into a call of onSelected, or into a refusal
 * sound while it is locked. init builds the card in layers around its middle at (0, 0): panels,
 * texts, a four-by-four board, then badges, banner or lock. Afterwards update scales the card each
 * frame by its distance from the window's centre. The touch handlers switch between a pressed and
 * a resting look through pressBump and isPressed, and the listener stays off until enableTouch or
 * setOnTop enables it.
 */
#include "game/popups/GameModePopUp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/ui/RichText.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/TileType.h"
#include "game/data/GameDataManager.h"
#include "game/popups/CardArt.h"
#include "game/popups/MusicNote.h"
#include "game/ui/LabelFit.h"
#include "game/ui/UISound.h"
#include "game/visual/RankBadge.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "game/visual/RoundedRectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr int kBlockedMoveSound = 58;
constexpr float kLockedBumpSeconds = 0.125f;
constexpr int kTouchPriority = 11;
// Light italic.
constexpr int kCaptionStyle = 3;
// The tile is the central 5/17 of the cell art's canvas.
constexpr float kTileShareOfCanvas = 0.29411766f;
// The casual card's badges stand on a strip this many units below the centre, two tiles high.
constexpr float kBadgeRowUnits = -8.0f;
constexpr float kBadgeStripTiles = 2.0f;

// Column and row count from zero at the lower left corner of the board, as in addBoard, so {3, 0}
// is the lower right cell.
struct LevelCell {
    int col;
    int row;
};
constexpr LevelCell kClassicLevelCells[] = {{1, 1}, {1, 3}, {3, 3}};
constexpr LevelCell kTempoLevelCells[] = {{1, 1}, {3, 0}, {0, 3}};

template <std::size_t N>
bool isLevelCell(const LevelCell (&cells)[N], int col, int row)
{
    // The table length is deduced, so cells can be added to a table without a change here.
    return std::any_of(std::begin(cells), std::end(cells),
                       [&](const LevelCell& cell) { return cell.col == col && cell.row == row; });
}

engine::Sprite* frameSprite(const char* frame)
{
    return engine::Sprite::createWithSpriteFrameName(frame);
}

} // namespace

GameModePopUp::GameModePopUp() = default;

GameModePopUp::~GameModePopUp()
{
    // A listener registered with a fixed priority is not tied to a node. Left in the dispatcher,
    // it would keep calling lambdas that hold this card after its end.
    if (touchListener != nullptr)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener);
}

// Full size up to one card width from the centre, then a linear fall to 0.8 over the ramp. With a
// card of 300 and a window of 1000 the ramp is 200, so at distance 400 far is 0.5 and the scale is
// 0.9, plus the press bump.
float GameModePopUp::scaleAt(float distance, float cardWidth, float windowWidth, float pressBump)
{
    const float ramp = std::abs(cardWidth - windowWidth / 2.0f);
    float far = 0.0f;
    // A card exactly half as wide as the window has no ramp; the scale then changes in one step
    // instead of dividing by zero.
    if (ramp > 0.0f)
        far = std::clamp((distance - cardWidth) / ramp, 0.0f, 1.0f);
    else
        far = distance > cardWidth ? 1.0f : 0.0f;
    return 0.8f + pressBump + 0.2f * (1.0f - far);
}

int GameModePopUp::accentIndex(GameMode mode, SkinType skin)
{
    // Casual and the default mode swap colours 2 and 3 between the first two skins and the rest,
    // so within one skin the three modes differ.
    const bool firstSkins = skin == SkinType::tilvan1 || skin == SkinType::tilvan2;
    switch (mode) {
    case GameMode::tempo: return 1;
    case GameMode::casual: return firstSkins ? 2 : 3;
    default: return firstSkins ? 3 : 2;
    }
}

engine::Color3B GameModePopUp::tileColor(int index) const
{
    return getSkinTileColor(skinType, static_cast<TileType>(index));
}

engine::Color3B GameModePopUp::backgroundColor() const
{
    return getSkinBackgroundColor(skinType);
}

bool GameModePopUp::init(GameMode modeIn, SkinType skin, float tileSizeIn, float unitIn, bool locked,
                         const std::string& lockTextIn, std::function<void(GameMode)> onSelectedIn)
{
    if (!engine::Node::init())
        return false;
    // The fields come first because each building step below reads them and not the parameters.
    skinType = skin;
    mode = modeIn;
    onSelected = std::move(onSelectedIn);
    isLocked = locked;
    lockText = lockTextIn;
    unit = unitIn;
    tileSize = tileSizeIn;

    const float t = tileSize;
    // With a tile of 100 and a unit of 2 the card is 320 wide and 460 high; the examples below use
    // these numbers.
    cardSize = engine::Size(3.0f * t + 10.0f * unit, 4.5f * t + 5.0f * unit);
    setContentSize(cardSize);

    const int accent = accentIndex(mode, skin);
    addPanels(accent);
    addTouchListener();
    // Must precede addBoard, which looks up its frames by name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ResourcesX/gmMenuTiles.plist");
    addTexts(accent);
    addBoard();
    // Added after the board: both use layer 1, where the later child is drawn on top. The casual
    // and tempo branches exclude each other, so a card gets at most one banner.
    if (mode == GameMode::casual)
        addCasualBadges(LocManager::getInstance()->getText(TextKeys::menu_experimental, "experimental"));
    if (mode == GameMode::tempo && GameDataManager::getInstance()->getPlayerStat("tempoTrackCount") < 4)
        addBanner(LocManager::getInstance()->getText(TextKeys::menu_newTrackAvailable, "new track available!"), tileColor(0),
                  backgroundColor());
    if (isLocked)
        addLockIcon();
    // Starts the calls of update, on which both the distance scaling and the timers depend.
    scheduleUpdate();
    return true;
}

void GameModePopUp::addPanels(int accent)
{
    // The sprite's own reference goes to the autorelease pool and addChild keeps it alive, so the
    // stored pointer is valid while it remains a child.
    shadowPanel = new RoundedRectangleShadowSprite(cardSize, 1.0f);
    shadowPanel->autorelease();
    shadowPanel->setAnchorPoint({0.5f, 0.5f});
    shadowPanel->setPosition(0.0f, 0.0f);
    shadowPanel->setColor(tileColor(accent));
    addChild(shadowPanel);

    auto* body = new RoundedRectangleSprite(cardSize, 1.0f);
    body->autorelease();
    body->setAnchorPoint({0.5f, 0.5f});
    body->setPosition(0.0f, 0.0f);
    body->setColor(tileColor(accent));
    body->setName("body");
    addChild(body);

    if (mode != GameMode::tempo)
        return;
    // The tempo card gets a second body in another colour. It is added last to lie over the first
    // and is filled to a part of its extent, less of it when locked.
    const bool firstSkins = skinType == SkinType::tilvan1 || skinType == SkinType::tilvan2;
    auto* lower = new RoundedRectangleSprite(cardSize, 1.0f);
    lower->autorelease();
    lower->setAnchorPoint({0.5f, 0.5f});
    lower->setPosition(0.0f, 0.0f);
    lower->setColor(tileColor(firstSkins ? 0 : 3));
    lower->setFillLevel(isLocked ? 0.25f : 0.4f);
    lower->setName("tempoBand");
    addChild(lower);
}

void GameModePopUp::addTouchListener()
{
    touchListener = engine::EventListenerTouchOneByOne::create();
    // Touches are passed on, so a drag that starts on the card can also reach other listeners.
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    touchListener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) { onTouchMoved(touch, event); };
    touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
    // A cancelled touch restores the look but selects nothing.
    touchListener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { showRestingLook(); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(touchListener,
                                                                                            kTouchPriority);
    // Off at first, so a card does not react before it is told to.
    touchListener->setEnabled(false);
}

// Works down from the top edge: the title's height places the divider, and the divider limits the
// subtitle. The caption is placed from the bottom edge instead.
void GameModePopUp::addTexts(int accent)
{
    LocManager* loc = LocManager::getInstance();
    std::string title;
    std::string subtitle;
    switch (mode) {
    case GameMode::tempo:
        title = loc->getText(TextKeys::mode_tempo);
        subtitle = loc->getText(TextKeys::mode_tempoSubtitle);
        break;
    case GameMode::casual:
        title = loc->getText(TextKeys::mode_casual, "casual");
        subtitle = loc->getText(TextKeys::mode_casualSubtitle, "easier endless ranks");
        break;
    default:
        title = loc->getText(TextKeys::mode_classic);
        subtitle = loc->getText(TextKeys::mode_classicSubtitle);
        break;
    }
    const float t = tileSize;
    const float u = unit;
    const float w = cardSize.width;
    const float h = cardSize.height;
    const engine::Color3B bg = backgroundColor();

    // These values hold when no title label can be made, so the divider and subtitle still get a
    // place.
    float titleY = h / 2.0f;
    float titleHeight = 0.0f;
    if (engine::Label* label = loc->createLabelWithText(title, 0, 0.4f * t)) {
        label->setColor(bg);
        label->setAnchorPoint({0.5f, 0.5f});
        label->setDimensions(w - 18.0f * u, 0.0f);
        label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        label->shrinkFontToFit(0.5f * t);
        // The title's band is centred one title height below the top edge, which leaves half a
        // title height free above it. A title 40 high has its centre at 230 - 40 = 190 and its
        // upper edge at 210.
        titleHeight = std::min(label->getContentSize().height, 0.5f * t);
        titleY = h / 2.0f - titleHeight;
        CardArt::centreInBand(label, 0.0f, titleY, titleHeight);
        label->setName("title");
        addChild(label);
    }

    // Four units below the title's lower edge: 190 - (20 + 8) = 162 in the example.
    const float dividerY = titleY - (titleHeight / 2.0f + 4.0f * u);
    if (RectangleSprite* divider = RectangleSprite::create(engine::Size(w - 42.0f * u, 2.0f * u))) {
        divider->setColor(bg);
        divider->setAnchorPoint({0.5f, 0.5f});
        divider->setPosition(0.0f, dividerY);
        addChild(divider);
    }

    if (engine::Label* label = loc->createLabelWithText(subtitle, 3, 0.28f * t)) {
        label->setColor(bg);
        label->setAnchorPoint({0.5f, 0.5f});
        label->setMaxLineWidth(w - 18.0f * u);
        label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        // Its room ends as far above the picture as it starts below the divider: a second line
        // at full size would run down onto the board (or the casual card's badge strip).
        const float top = dividerY - 4.0f * u;
        // In the example top is 154. A classic card has 154 - 8 - 65, about 81, and is held to 80;
        // a casual card, whose picture reaches up to 84, has 62.
        const float room = std::min(0.8f * t, top - 4.0f * u - pictureTop());
        LabelFit::fit(label, w - 18.0f * u, room);
        const float band = std::min(label->getContentSize().height, room);
        CardArt::centreInBand(label, 0.0f, top - band / 2.0f, band);
        label->setName("subtitle");
        addChild(label);
        // The notes are placed from the subtitle's final width, so they must wait until it has
        // been fitted.
        if (mode == GameMode::tempo)
            addMusicNotes(label);
    }

    const float captionSize = 0.3f * t;
    caption = loc->createLabelWithText(loc->getText(TextKeys::button_play), kCaptionStyle, captionSize);
    engine::Vec2 captionPosition(0.0f, -h / 2.0f + 7.0f * u);
    if (caption != nullptr) {
        caption->setColor(bg);
        caption->setAnchorPoint({0.5f, 0.5f});
        // Raised by a line of the game's own face: a taller box of another face would lift
        // the word up against the board. Its letters stand where that line's would.
        const float band = std::min(caption->getContentSize().height, CardArt::ownLineHeight(kCaptionStyle, captionSize));
        captionPosition.y += band;
        CardArt::centreInBand(caption, captionPosition.x, captionPosition.y, band);
        caption->setName("caption");
        addChild(caption);
    }
    // A locked card still needs the caption made, because its height fixes the place of the lock
    // message. The caption is then hidden and the message takes that position.
    if (!isLocked)
        return;
    if (caption != nullptr)
        caption->setVisible(false);
    addLockMessage(lockText, tileColor(accent));
    if (lockMessage != nullptr)
        lockMessage->setPosition(captionPosition);
}

void GameModePopUp::addMusicNotes(engine::Label* subtitle)
{
    const float n = 0.25f * tileSize;
    // Puts each note's centre three quarters of a note size beyond the end of the text. A subtitle
    // 200 wide and notes of 25 give 100 + 18.75 on either side.
    const float reach = subtitle->getContentSize().width / 2.0f + 0.75f * n;
    for (float side : {1.0f, -1.0f}) {
        engine::Sprite* note = createMusicNote(this, backgroundColor(), n);
        if (note == nullptr)
            continue;
        note->setPosition(subtitle->getPositionX() + side * reach, subtitle->getPositionY());
        note->setName("musicNote");
    }
}

void GameModePopUp::addLockMessage(const std::string& text, const engine::Color3B& highlight)
{
    LocManager* loc = LocManager::getInstance();
    lockMessage = LocManager::createRichTextForLanguage(loc->getLanguage(), text, 3, 1, backgroundColor(), highlight,
                                                       0.26f * tileSize);
    if (lockMessage == nullptr)
        return;
    lockMessage->setAnchorPoint({0.5f, 0.5f});
    // With its own size in force the text wraps at the given width; the zero height leaves the
    // number of lines open until the shrink below.
    lockMessage->setIgnoreSize(false);
    lockMessage->setContentSize(engine::Size(cardSize.width - 18.0f * unit, 0.0f));
    lockMessage->setHorizontalAlignment(1);
    lockMessage->shrinkToFitHeight(0.7f * tileSize);
    lockMessage->setName("lockMessage");
    addChild(lockMessage);
}

// The one source for the board's measures, shared by addBoard and pictureTop so that the
// subtitle's room matches what is drawn. The side comes to 4.6 cells: a card 320 wide has cells of
// about 38.3, gaps of 7.7 and a board of 176, centred 23 below the card's middle.
GameModePopUp::BoardSquare GameModePopUp::boardSquare() const
{
    BoardSquare board;
    board.cell = 0.1196f * cardSize.width;
    board.gap = 0.2f * board.cell;
    board.side = 4.0f * board.cell + 3.0f * board.gap;
    board.centre = engine::Vec2(0.0f, -0.05f * cardSize.height);
    return board;
}

float GameModePopUp::pictureTop() const
{
    const BoardSquare board = boardSquare();
    const float boardTop = board.centre.y + board.side / 2.0f;
    if (mode != GameMode::casual)
        return boardTop;
    // The casual badge strip can stand higher than the board. In the example the board ends at 88
    // - 23 = 65, but the strip at -16 + 100 = 84, so 84 counts.
    return std::max(boardTop, kBadgeRowUnits * unit + kBadgeStripTiles * tileSize / 2.0f);
}

// Builds the cells from the lower left corner, row by row. Within a cell the dark copy, the fill
// and the outline share layer 1, so the order in which they are added is the order in which they
// cover each other.
void GameModePopUp::addBoard()
{
    const BoardSquare board = boardSquare();
    const float c = board.cell;
    const float g = board.gap;
    const engine::Vec2 corner = board.centre - engine::Vec2(board.side / 2.0f, board.side / 2.0f);
    // The scale must bring the tile, not its whole canvas, to the cell's size. A canvas 170 wide
    // holds a tile of 50, so a cell of 38.3 needs 0.766. A missing frame or zero width leaves
    // tileScale as it was.
    if (engine::SpriteFrame* outline = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("gmTileOutline.png")) {
        const float width = outline->getOriginalSize().width;
        if (width > 0.0f)
            tileScale = c / (kTileShareOfCanvas * width);
    }
    const engine::Color3B bg = backgroundColor();
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const engine::Vec2 centre = corner + engine::Vec2(c / 2.0f, c / 2.0f) +
                                        engine::Vec2((c + g) * static_cast<float>(col), (c + g) * static_cast<float>(row));
            // The process generator deals the colours, so a seed repeats a card exactly.
            int index = static_cast<int>(static_cast<unsigned>(std::rand()) & 3u);
            // Draws from 0, 2 and 3, because 1 is the tempo card's own colour and marks its level
            // cells. The first draw is spent all the same, so a tempo card takes two random
            // numbers per cell; changing that would change the cards a seed gives.
            if (mode == GameMode::tempo) {
                index = static_cast<int>(static_cast<unsigned>(std::rand()) % 3u);
                if (index == 1)
                    index = 3;
            }
            bool level = false;
            engine::Sprite* extra = nullptr;
            if (mode == GameMode::classic && isLevelCell(kClassicLevelCells, col, row)) {
                // The random index is replaced after the draw, so marked cells do not shift the
                // colours of the cells that follow.
                level = true;
                index = 6;
                extra = frameSprite("gmLvlTileShadow.png");
                if (extra != nullptr)
                    extra->setPosition(centre);
            } else if (mode == GameMode::tempo && !isLocked && isLevelCell(kTempoLevelCells, col, row)) {
                // Tempo cells use a copy of the fill moved one gap down and left as their shadow;
                // the classic ones have a frame of their own at the cell's centre. A locked tempo
                // card has no marked cells.
                level = true;
                index = 1;
                extra = frameSprite("gmLvlTileFill.png");
                if (extra != nullptr)
                    extra->setPosition(centre - engine::Vec2(g, g));
            }
            if (extra != nullptr) {
                extra->setScale(tileScale);
                extra->setColor(engine::Color3B::BLACK);
                extra->setOpacity(63);
                addChild(extra, 1);
                // levelTiles collects the pieces of the marked cells, which the pressed and
                // resting looks rescale together.
                levelTiles.push_back(extra);
            }

            engine::Sprite* fill = frameSprite(level ? "gmLvlTileFill.png" : "gmTileFill.png");
            if (fill != nullptr) {
                fill->setPosition(centre);
                // A locked card shows its cells as faint black shapes and, through the test
                // further down, without outlines.
                fill->setColor(isLocked ? engine::Color3B::BLACK : tileColor(index));
                fill->setOpacity(isLocked ? 31 : 255);
                fill->setScale(tileScale * 0.99f);
                addChild(fill, 1);
                cellFills.push_back(fill);
                if (level)
                    levelTiles.push_back(fill);
            }
            if (isLocked)
                continue;
            engine::Sprite* outline = frameSprite(level ? "gmLvlTileOutline.png" : "gmTileOutline.png");
            if (outline == nullptr)
                continue;
            outline->setPosition(centre);
            outline->setScale(tileScale);
            outline->setColor(bg);
            outline->setOpacity(255);
            addChild(outline, 1);
            cellOutlines.push_back(outline);
            if (level)
                levelTiles.push_back(outline);
        }
    }
}

void GameModePopUp::addLockIcon()
{
    lockIcon = engine::Sprite::createWithFile("lock.png");
    if (lockIcon == nullptr)
        return;
    // The same share of the card width as in boardSquare; the two must change together to keep the
    // lock 2.5 cells wide. For an image of 128 the scale is 2.5 * 38.3 / 128, about 0.75.
    const float cell = 0.1196f * cardSize.width;
    const float width = lockIcon->getContentSize().width;
    if (width > 0.0f)
        lockIcon->setScale(2.5f * cell / width);
    lockIcon->setColor(backgroundColor());
    lockIcon->setAnchorPoint({0.5f, 0.5f});
    lockIcon->setPosition(0.0f, 0.0f);
    // Layer 5 lifts the lock above the board, which lies on layer 1.
    addChild(lockIcon, 5);
}

void GameModePopUp::addBanner(const std::string& text, const engine::Color3B& bandColor,
                              const engine::Color3B& textColor)
{
    const float t = tileSize;
    const float u = unit;
    const float w = cardSize.width;
    const engine::Vec2 centre(0.0f, -0.7f * t);
    float labelHeight = 0.0f;
    // Made first because the band's height follows from the text, yet drawn over the band, as it
    // lies on layer 6 and the band on 5.
    bannerLabel = LocManager::getInstance()->createLabelWithText(text, 4, 0.28f * t);
    if (bannerLabel != nullptr) {
        bannerLabel->setColor(textColor);
        bannerLabel->setAnchorPoint({0.5f, 0.5f});
        bannerLabel->setMaxLineWidth(w - 24.0f * u);
        bannerLabel->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        bannerLabel->shrinkFontToFit(0.84f * t);
        // The band holds the letters, not the line box, which the CJK faces make far taller
        // than their letters.
        labelHeight = bannerLabel->getDrawnBox().size.height;
        addChild(bannerLabel, 6);
    }
    // The band is at least 0.42 tiles high: drawn letters of 30 give max(34, 42) = 42. Without a
    // label the same minimum applies, so the band is still drawn.
    const float band = std::max(labelHeight + 2.0f * u, 0.42f * t);
    if (bannerLabel != nullptr) {
        CardArt::centreInBand(bannerLabel, centre.x, centre.y, band);
    }
    // Four units taller than the band and added before it on the same layer, so two units of the
    // darker strip show above and below.
    if (RectangleSprite* strip = RectangleSprite::create(engine::Size(w, band + 4.0f * u))) {
        strip->setColor(getSkinDarkerColor(skinType));
        strip->setOpacity(191);
        strip->setAnchorPoint({0.5f, 0.5f});
        strip->setPosition(centre);
        addChild(strip, 5);
    }
    if (RectangleSprite* bandSprite = RectangleSprite::create(engine::Size(w, band))) {
        bandSprite->setColor(bandColor);
        bandSprite->setAnchorPoint({0.5f, 0.5f});
        bandSprite->setPosition(centre);
        bandSprite->setName("band");
        addChild(bandSprite, 5);
    }
}

void GameModePopUp::addCasualBadges(const std::string& text)
{
    const float t = tileSize;
    const float u = unit;
    const engine::Vec2 row(0.0f, kBadgeRowUnits * u);
    if (RectangleSprite* shade = RectangleSprite::create(engine::Size(cardSize.width, kBadgeStripTiles * t))) {
        // Takes the card's own colour from the shadow panel, so addPanels must have run. At half
        // opacity the board stays visible through the strip.
        shade->setColor(shadowPanel->getColor());
        shade->setOpacity(127);
        shade->setAnchorPoint({0.5f, 0.5f});
        shade->setPosition(row);
        addChild(shade, 1);
    }
    struct Badge {
        Rank rank;
        float size;
        float x;
        int fill1;
        int fill2;
    };
    // Sizes and offsets follow the tile. With a tile of 100 the middle badge reaches 50 from the
    // centre and the side ones begin at 95 - 37.5 = 57.5, which leaves 7.5 between them.
    const Badge badges[] = {{Rank::BronzeIII, t, 0.0f, 1, 0},
                            {Rank::BronzeII, 0.75f * t, -0.95f * t, 0, 3},
                            {Rank::SilverI, 0.75f * t, 0.95f * t, 2, 1}};
    const engine::Color3B bg = backgroundColor();
    for (const Badge& badge : badges) {
        engine::Node* node = createRankBadge(badge.rank, bg, 255, 255, true, tileColor(badge.fill1),
                                             tileColor(badge.fill2), badge.size, row + engine::Vec2(badge.x, 0.0f));
        addChild(node, 1);
        rankBadges.push_back(node);
    }
    addBanner(text, tileColor(1), bg);
}

engine::Node* GameModePopUp::createRankBadge(Rank rank, const engine::Color3B& plateColor, std::uint8_t plateOpacity,
                                             std::uint8_t emblemOpacity, bool withFills, const engine::Color3B& fill1,
                                             const engine::Color3B& fill2, float size, const engine::Vec2& position)
{
    const RankBadgeLook look{plateColor, plateOpacity, plateColor, emblemOpacity, withFills, fill1, fill2};
    // The leading :: is needed to reach the free function; a plain call would find this method of
    // the same name, whose parameters do not fit.
    engine::Node* badge = ::createRankBadge(rank, look, size);
    badge->setPosition(position);
    return badge;
}

// The card grows by a twentieth while its marked tiles and badges shrink.
void GameModePopUp::showPressedLook()
{
    for (engine::Node* tile : levelTiles)
        tile->setScale(tileScale * 0.8333333f);
    for (engine::Node* badge : rankBadges)
        badge->setScale(0.875f);
    // Kept as well as the scale, because update works the scale out anew each frame and would
    // otherwise undo the growth.
    pressBump = 0.05f;
    setScale(1.05f);
    isPressed = true;
}

void GameModePopUp::showRestingLook()
{
    for (engine::Node* tile : levelTiles)
        tile->setScale(tileScale);
    for (engine::Node* badge : rankBadges)
        badge->setScale(1.0f);
    pressBump = 0.0f;
    // Right for a card near the centre; for one further off, the next update sets the scale its
    // distance calls for.
    setScale(1.0f);
    isPressed = false;
}

void GameModePopUp::onPress()
{
    // An unlocked card reports its mode at once, without the pressed look. A locked one shows a
    // brief bump that the timer ends.
    if (!isLocked) {
        if (onSelected)
            onSelected(mode);
        return;
    }
    showPressedLook();
    UISound::play(kBlockedMoveSound);
    // Drops the timer of an earlier press, which would otherwise end the new bump too soon.
    timers.clear();
    timers.emplace_back(kLockedBumpSeconds, [this] { showRestingLook(); });
}

void GameModePopUp::enableTouch()
{
    if (touchListener != nullptr)
        touchListener->setEnabled(true);
}

bool GameModePopUp::isTouchEnabled() const
{
    return touchListener != nullptr && touchListener->isEnabled();
}

void GameModePopUp::setShadowVisible(bool visible)
{
    if (shadowPanel != nullptr)
        shadowPanel->setVisible(visible);
}

void GameModePopUp::setOnTop(bool onTop)
{
    if (touchListener != nullptr)
        touchListener->setEnabled(onTop);
    // Done in both directions: a card covered during a press must not stay enlarged, and with
    // isPressed cleared that touch can no longer select it.
    showRestingLook();
}

// Left empty: the listener is switched by setOnTop and enableTouch instead.
void GameModePopUp::setActive(bool) {}

void GameModePopUp::releaseButtons()
{
    if (isPressed)
        showRestingLook();
    // Set even when nothing was pressed. Until the next touch begins, the mark keeps onTouchMoved
    // from showing the press again and onTouchEnded from selecting.
    isReleasedBySwipe = true;
}

void GameModePopUp::update(float dt)
{
    const float windowWidth = engine::Director::getInstance()->getWinSizeInPixels().width;
    engine::Node* parent = getParent();
    // The card's position is relative to its parent, so it is converted before it is compared with
    // the window's centre. This is how a card changes size while its parent moves.
    const engine::Vec2 world = parent != nullptr ? parent->localToWorld(getPosition()) : getPosition();
    const float distance = std::abs(world.x - windowWidth / 2.0f);
    const float scale = scaleAt(distance, cardSize.width, windowWidth, pressBump);
    if (distance > cardSize.width || getScale() != scale)
        setScale(scale);

    // The callbacks run inside this loop, so they must not add or remove timers; showRestingLook
    // does neither. Finished timers are removed afterwards.
    for (Timer& timer : timers)
        timer.update(dt);
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](const Timer& timer) { return timer.isDone(); }),
                 timers.end());
}

bool GameModePopUp::hitTest(const engine::Touch* touch) const
{
    // The position marks the card's middle, so half its size is taken off to get the lower left
    // corner, which is then converted to the world coordinates of the touch.
    const engine::Vec2 corner = getPosition() - engine::Vec2(cardSize.width / 2.0f, cardSize.height / 2.0f);
    const engine::Node* parent = getParent();
    const engine::Vec2 origin = parent != nullptr ? parent->localToWorld(corner) : corner;
    const engine::Rect area(origin, getBoundingBox().size);
    return area.containsPoint(touch->getLocation());
}

bool GameModePopUp::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    // A touch outside is declined, and the listener then gets no move or end for it.
    if (!hitTest(touch))
        return false;
    showPressedLook();
    isReleasedBySwipe = false;
    return true;
}

void GameModePopUp::onTouchMoved(engine::Touch* touch, engine::Event*)
{
    const bool inside = hitTest(touch);
    // Sliding off the card drops the pressed look and sliding back restores it, unless a swipe has
    // taken the touch over.
    if (inside && !isPressed && !isReleasedBySwipe)
        showPressedLook();
    else if (!inside && isPressed)
        showRestingLook();
}

void GameModePopUp::onTouchEnded(engine::Touch* touch, engine::Event*)
{
    // A finger that has slid off has already cleared isPressed, so lifting it there selects
    // nothing.
    if (!isPressed || isReleasedBySwipe)
        return;
    // Restored before the test below, so the card is measured without the press enlargement, and
    // before the callback, so the look is settled when the choice is reported.
    showRestingLook();
    if (!hitTest(touch))
        return;
    if (isLocked)
        UISound::play(kBlockedMoveSound);
    else if (onSelected)
        onSelected(mode);
}
