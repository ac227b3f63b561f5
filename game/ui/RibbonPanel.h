#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "game/visual/SkinType.h"

namespace engine {
class Label;
class Node;
}
class PopUp;
class RectangleSprite;
class RoundedButton;
class RoundedRectangleShadowSprite;

// The panel the menus, cards and announcements with a ribbon header share: a shadowed rounded
// body and across its top a two-tone ribbon that juts out past the left edge (the back band by
// 9g, the front band by 7g, the back one showing 2g around the front one) and ends flush with
// the right edge, with the title centred on the front band.
namespace RibbonPanel {

struct Parts {
    RoundedRectangleShadowSprite* body = nullptr;
    RectangleSprite* back = nullptr;
    RectangleSprite* front = nullptr;
};

// Adds the body (order 0) in bodyColor and the ribbon (order 1) in accent, the back band
// lightened, and makes the owner as large as the body.
Parts build(engine::Node* owner, const engine::Size& size, const engine::Color3B& bodyColor, float g, float bandHeight,
            const engine::Color3B& accent);

// The middle of the front band.
engine::Vec2 titlePosition(const engine::Size& size, float g, float bandHeight);
// Puts the title, in its colour, centred on the front band above the ribbon (order 2) and
// returns it; a null title (no font) is skipped.
engine::Label* addTitle(engine::Node* owner, engine::Label* title, const engine::Color3B& color,
                        const engine::Size& size, float g, float bandHeight);

// One row button of such a panel, in the skin's fill colours with touch priority 10 and a size
// unit of 4g, centred at `at`, added (order 1) and registered as a controller target in row 0
// of the pop-up's focus manager.
struct Row {
    std::string label;
    std::string icon;
    engine::Color3B accent;
    bool swallowTouches = true;
    std::function<void()> onRelease;
};
RoundedButton* addButton(PopUp* popUp, Row row, SkinType skin, const engine::Size& size, const engine::Vec2& at,
                         float g);

// Lets go of any held press among the buttons without firing it: a covered or dragged panel
// must not act on a finger that is still down.
void cancelPresses(const std::vector<RoundedButton*>& buttons);

}  // namespace RibbonPanel
