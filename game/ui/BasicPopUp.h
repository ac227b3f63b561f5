#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "game/ui/PopUp.h"

namespace engine {
class DrawNode;
class EventCustom;
class EventListener;
class Label;
}
class RoundedButton;
class RoundedRectangleShadowSprite;
class RoundedToggleButton;
class SimpleButton;

// The panel pop-up most of the game's pop-ups derive from: a rounded, shadowed panel in the
// skin's background colour that grows upwards by one row per button, rows of rounded buttons
// stacked from the bottom (each a controller focus point), a title above the panel between two
// rules, the skin's colours for subclasses and the backdrop colour the manager shows behind it.
// With u the grid unit, t a tile of a four-column grid and h the button height: the empty
// panel is (3t + 10u) x 10u, row k's centre sits 6u + h / 2 + k (h + 3u) above its bottom.
class BasicPopUp : public PopUp {
public:
    ~BasicPopUp() override;

    virtual bool init(SkinType skin);
    using PopUp::init;

    // Cancel a press on every row; setOnTop only when covered.
    void setOnTop(bool onTop) override;
    void releaseButtons() override;

    // Replaces the panel; the pop-up takes its size, so growing keeps it centred on its slot.
    void setBackground(const engine::Size& size, const engine::Color3B& color);
    // Texts are shown as given (callers localise them); the icon is a sprite-frame name.
    RoundedButton* addButton(const std::string& label, const engine::Color3B& accent, std::function<void()> action,
                             const std::string& icon);
    RoundedToggleButton* addToggleButton(const std::string& label, const std::string& icon,
                                         const engine::Color3B& accent, std::function<void()> action, bool on);
    // For a text whose letters (`letters`, in the pop-up's space) come nearer than the gap
    // between two rows to the last row of buttons, or to the panel's edge where there is none, as
    // a longer translation may: the panel grows by as much under everything on it, the rows
    // keeping their places at the bottom. Answers how far the rest moved up; 0 when the letters
    // keep their distance.
    float makeRoomAboveRows(const engine::Rect& letters);
    // The panel grows by `rise` and everything on it moves up with its top, but the rows and
    // `staying`, which keep their places: room opened under all that lies above `staying`.
    void growUnderTop(float rise, const engine::Node* staying = nullptr);
    // Call after the rows: the title sits one button height above the final panel.
    void setTitle(const std::string& text);
    // An invisible focus target far beyond the upper right corner, where the Game Center
    // access point is, so a controller can reach and press it. Made once.
    SimpleButton* createFakeGCButton();
    // Listens on both dispatchers at priority 1 until the pop-up dies.
    void addCustomEventListener(const std::string& eventName, std::function<void(engine::EventCustom*)> callback);

    const std::vector<RoundedButton*>& getButtons() const { return buttons; }
    RoundedRectangleShadowSprite* getPanel() const { return panel; }
    engine::Label* getTitleLabel() const { return titleLabel; }
    engine::DrawNode* getTitleRules() const { return titleRules; }
    const engine::Size& getButtonSize() const { return buttonSize; }
    float getMargin() const { return margin; }
    const engine::Vec2& getCursor() const { return cursor; }
    float getFontSize() const { return fontSize; }
    // The skin's tile colours by tile type 0 to 3.
    engine::Color3B getTileColor(int type) const;
    const engine::Color3B& getBackgroundColor() const { return backgroundColor; }
    const engine::Color3B& getForegroundColor() const { return foregroundColor; }

protected:
    // A row's panel grows before its button is made; the button then takes the row, at the
    // cursor, which moves up by the row's height.
    float growByRow();
    void placeRow(RoundedButton* button, float rowHeight);

    std::vector<RoundedButton*> buttons;
    engine::Color3B tileColor2 = engine::Color3B::BLACK;
    engine::Color3B tileColor0 = engine::Color3B::BLACK;
    engine::Color3B tileColor1 = engine::Color3B::BLACK;
    engine::Color3B tileColor3 = engine::Color3B::BLACK;
    engine::Color3B backgroundColor = engine::Color3B::BLACK;
    engine::Color3B foregroundColor = engine::Color3B::BLACK;
    RoundedRectangleShadowSprite* panel = nullptr;
    engine::Size buttonSize;
    float margin = 0.0f;
    engine::Vec2 cursor;
    float fontSize = 0.0f;
    SimpleButton* fakeGCButton = nullptr;
    std::vector<engine::EventListener*> listeners;
    engine::Label* titleLabel = nullptr;
    engine::DrawNode* titleRules = nullptr;
};
