#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/ui/PopUp.h"
#include "game/visual/Timer.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Label;
class Sprite;
class Touch;
namespace ui {
class RichText;
}
} // namespace engine
class RoundedRectangleShadowSprite;

// One card of the main menu's mode carousel: the mode's name, a miniature board dressed for
// it and its extras, or a dimmed board with a lock and the unlock message. It scales itself
// every frame by its distance from the window's centre, so the card in front is full size.
// Never pushed on a stack: it has no focus manager of its own; the carousel forwards presses.
class GameModePopUp : public PopUp {
public:
    GameModePopUp();
    ~GameModePopUp() override;

    using PopUp::init;
    // tileSize is a four-column grid's tile width and unit the layout grid unit. False only
    // when the node cannot be initialised.
    bool init(GameMode mode, SkinType skin, float tileSize, float unit, bool locked, const std::string& lockText,
              std::function<void(GameMode)> onSelected);

    void update(float dt) override;
    void setOnTop(bool onTop) override;
    void setActive(bool active) override;
    void releaseButtons() override;

    // A controller press on the card in front: selects an unlocked card at once; a locked one
    // bumps for 0.125 s with the blocked-move sound.
    void onPress();
    void enableTouch();
    void setShadowVisible(bool visible);

    // The card's scale at a horizontal distance from the window's centre: 1 up to one card
    // width, 0.8 from one card width plus |card width - half the window| on, linear between.
    // A card exactly half the window wide has no ramp: 1 up to its width, 0.8 beyond.
    static float scaleAt(float distance, float cardWidth, float windowWidth, float pressBump);
    // Index of the skin tile colour that fills the card.
    static int accentIndex(GameMode mode, SkinType skin);

    GameMode getMode() const { return mode; }
    bool isLockedCard() const { return isLocked; }
    const std::string& getLockText() const { return lockText; }
    bool isPressedLook() const { return isPressed; }
    bool isTouchEnabled() const;
    float getTileScale() const { return tileScale; }
    float getPressBump() const { return pressBump; }
    const engine::Size& getCardSize() const { return cardSize; }
    const std::vector<engine::Node*>& getLevelTiles() const { return levelTiles; }
    const std::vector<engine::Node*>& getRankBadges() const { return rankBadges; }
    // The sixteen fill sprites, row by row from the bottom; and the outlines (none when locked).
    const std::vector<engine::Sprite*>& getCellFills() const { return cellFills; }
    const std::vector<engine::Sprite*>& getCellOutlines() const { return cellOutlines; }
    RoundedRectangleShadowSprite* getShadowPanel() const { return shadowPanel; }
    engine::Label* getCaption() const { return caption; }
    engine::ui::RichText* getLockMessage() const { return lockMessage; }
    engine::Sprite* getLockIcon() const { return lockIcon; }
    engine::Label* getBannerLabel() const { return bannerLabel; }

protected:
    void addBanner(const std::string& text, const engine::Color3B& bandColor, const engine::Color3B& textColor);
    void addCasualBadges(const std::string& text);
    engine::Node* createRankBadge(Rank rank, const engine::Color3B& plateColor, std::uint8_t plateOpacity,
                                  std::uint8_t emblemOpacity, bool withFills, const engine::Color3B& fill1,
                                  const engine::Color3B& fill2, float size, const engine::Vec2& position);

private:
    // The miniature board's square in card coordinates, and its cells' side and gap.
    struct BoardSquare {
        engine::Vec2 centre;
        float side = 0.0f;
        float cell = 0.0f;
        float gap = 0.0f;
    };

    BoardSquare boardSquare() const;
    // The top of the picture below the subtitle: the board's, or the casual card's badge
    // strip's where that reaches higher.
    float pictureTop() const;
    engine::Color3B tileColor(int index) const;
    engine::Color3B backgroundColor() const;
    void addPanels(int accent);
    void addTouchListener();
    void addTexts(int accent);
    void addLockMessage(const std::string& text, const engine::Color3B& highlight);
    void addMusicNotes(engine::Label* subtitle);
    void addBoard();
    void addLockIcon();
    void showPressedLook();
    void showRestingLook();
    bool hitTest(const engine::Touch* touch) const;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    std::function<void(GameMode)> onSelected;
    GameMode mode = static_cast<GameMode>(8);
    bool isLocked = false;
    std::vector<Timer> timers;
    engine::Size cardSize;
    bool isPressed = false;
    bool isReleasedBySwipe = false;
    std::vector<engine::Node*> levelTiles;
    std::vector<engine::Node*> rankBadges;
    RoundedRectangleShadowSprite* shadowPanel = nullptr;
    float tileScale = 1.0f;
    float pressBump = 0.0f;
    float tileSize = 1.0f;

    float unit = 0.0f;
    std::string lockText;
    std::vector<engine::Sprite*> cellFills;
    std::vector<engine::Sprite*> cellOutlines;
    engine::Label* caption = nullptr;
    engine::ui::RichText* lockMessage = nullptr;
    engine::Sprite* lockIcon = nullptr;
    engine::Label* bannerLabel = nullptr;
};
