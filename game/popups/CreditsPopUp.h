#pragma once

#include <functional>
#include <string>

#include "game/ui/BasicPopUp.h"
#include "game/visual/Timer.h"

namespace engine {
class Label;
namespace ui {
class ScrollView;
}
} // namespace engine

// The credits: centred lines in a scrolling view above a close button. Two seconds after each
// showing the view glides from the top of the credits to the bottom in forty seconds; the
// player may drag it meanwhile.
class CreditsPopUp : public BasicPopUp {
public:
    static constexpr float scrollWait = 2.0f;
    static constexpr float scrollDuration = 40.0f;

    ~CreditsPopUp() override;

    // False (nothing built) when the panel fails.
    bool init(SkinType skin, std::function<void()> onClose);
    using BasicPopUp::init;

    void update(float dt) override;
    void onShown() override;

    engine::ui::ScrollView* getScrollView() const { return scrollView; }
    const Timer& getScrollDelay() const { return scrollDelay; }

private:
    // The entries from the bottom of the content up; each moves the running height on.
    void addEntries();
    engine::Label* addLine(const std::string& text, int style, float boxWidth, float y, float heightLimit);
    void addNameLine(const std::string& text);
    void addHeadingLine(const std::string& text, float heightLimit);
    void addCreditPair(const std::string& role, const std::string& name);
    void placeScrollView();

    engine::ui::ScrollView* scrollView = nullptr;
    Timer scrollDelay;
    // Layout while the entries are added: line step, widths and the running height.
    float step = 0.0f;
    float lineWidth = 0.0f;
    float boxWidth = 0.0f;
    float nextY = 0.0f;
};
