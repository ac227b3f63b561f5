#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/popups/WhatsNew.h"
#include "game/ui/ArrivalSound.h"
#include "game/ui/BasicPopUp.h"

class AttentionLineEffect;
enum class Rank : std::int32_t;
namespace engine::ui {
class RichText;
}

// Introduces one feature a rank brings: the rank's title and badge, "in this rank...", a small
// live demonstration built from real game pieces ringed by an endless attention ring, the
// feature's description and, in the rank-up chain, a Next button. In information mode (a page
// of the rank pager) there is no button and no arrival sound, and the ring turns more slowly.
class WhatsNewPopUp : public BasicPopUp {
public:
    using WhatsNew = ::WhatsNew;

    // The ring around the demonstration: between two circles (diameters as square sizes) or
    // between two rectangles, centred on `centre`.
    struct Ring {
        bool box = false;
        engine::Vec2 centre;
        engine::Size inner;
        engine::Size outer;
        engine::Color3B colour;
    };

    WhatsNewPopUp() = default;

    // False, with nothing built, only when the panel cannot be made. onNext is the Next
    // button's action and is never called in information mode.
    bool init(WhatsNew feature, Rank rank, SkinType skin, bool infoMode, std::function<void()> onNext);
    using BasicPopUp::init;

    // The arrival sound, once, on the first activation outside information mode.
    void setActive(bool active) override;
    // Steps the ring only; nothing else moves the ring.
    void update(float dt) override;

    // The description of a feature with every "[x]" filled in; empty for values outside the
    // enumeration.
    static std::string describe(WhatsNew feature);
    // Where the demonstration sits in the panel.
    const engine::Vec2& getDemoCentre() const { return demoCentre; }
    const Ring& getRing() const { return ring; }
    // The power-up icons of the power demonstrations, left to right.
    const std::vector<engine::Node*>& getPowerUpIcons() const { return powerUpIcons; }
    AttentionLineEffect* getAttentionEffect() const { return attentionEffect; }
    engine::ui::RichText* getDescriptionText() const { return description; }
    bool isInfoMode() const { return infoMode; }

private:
    engine::Node* createContent(WhatsNew feature, Rank rank);
    void addHeader(engine::Node* content, Rank rank, float titleY);
    void addDescription(WhatsNew feature);
    // A description on more lines than the panel has room for, as in some languages: the panel
    // grows under the demonstration and the header, so that the letters keep clear of the
    // demonstration's furthest strokes and of the rows.
    void keepDescriptionClear();
    // All the demonstration may draw, its ring's strokes at their full length included.
    engine::Rect getDemonstrationArea() const;
    void addDemonstration(engine::Node* content, WhatsNew feature);
    void addSingleTile(engine::Node* content, WhatsNew feature);
    void addConnectedPair(engine::Node* content);
    void addTileRow(engine::Node* content, WhatsNew feature);
    void addPowerUps(engine::Node* content, WhatsNew feature);
    void addRect(const engine::Size& size, const engine::Color3B& color, float y, float x, std::uint8_t opacity = 255);
    // A tile or an icon of the demonstration, laid on the panel.
    void addPiece(engine::Node* piece, int zOrder);
    void addCircleRing(engine::Node* content, engine::Vec2 centre, float inner, float outer,
                       const engine::Color3B& color);
    void addBoxRing(engine::Node* content, const engine::Size& inner, const engine::Size& outer,
                    const engine::Color3B& color);
    void addRing(engine::Node* content);

    bool infoMode = false;
    ArrivalSound arrival;
    AttentionLineEffect* attentionEffect = nullptr;
    engine::ui::RichText* description = nullptr;
    engine::Vec2 demoCentre;
    Ring ring;
    std::vector<engine::Node*> powerUpIcons;
    std::vector<engine::Node*> demonstration;
    float loopDuration = 1.0f;
};
