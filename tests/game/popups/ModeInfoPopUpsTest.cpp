// The first-visit explanations of casual and tempo: what they show from top to bottom, how the
// panel grows with the paragraphs, whose colours they wear, their once-only sound, and that
// their button hands over to the creator without closing them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/TrackInfo.h"
#include "game/popups/CasualModeInfoPopUp.h"
#include "game/popups/ModeInfoPopUp.h"
#include "game/popups/TempoModeInfoPopUp.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

// The tests shared by both explanations loop over kinds(), so casual and tempo pass through the
// same assertions, and SCOPED_TRACE names the kind that failed. The two picture tests build their
// pop-up directly, because each checks details only one kind has.
class ModeInfoPopUpsTest : public TempoCardFixture {
protected:
    // One explanation of each kind, in the skin in use or for a track.
    struct Kind {
        std::string name;
        // Each call builds a new, autoreleased pop-up around the given action, so a test may call
        // it repeatedly and never deletes the result. A null action is accepted where no press is
        // tested.
        std::function<ModeInfoPopUp*(std::function<void()>)> make;
        SkinType skin;
        std::string button, icon, first, second, title;
        // The height the picture takes between the two paragraphs when their positions are
        // checked.
        float picture;
        // What the picture adds to the panel's height. It is kept apart from picture because the
        // two differ for casual: with a tile of 100 the stacking uses 125 but the panel grows by
        // 100. For tempo they are equal: with a grid unit of 10 both are (300 - 20) / 2 = 140.
        float room;
    };

    // The table is rebuilt on each call from the metrics of that moment. Its order is fixed,
    // casual then tempo, and the wrapping test relies on that to pair two passes by index.
    std::vector<Kind> kinds() const
    {
        const float t = LayoutMetrics::getInstance()->getTileSize(4);
        const float u = LayoutMetrics::getInstance()->gridUnit;
        // Being constexpr lets the tempo lambda name the track without capturing it.
        constexpr TempoTrackType track = TempoTrackType::tandril2;
        return {
            {"casual",
             [](std::function<void()> action) -> ModeInfoPopUp* {
                 auto* made = new CasualModeInfoPopUp();
                 // EXPECT rather than ASSERT, since a fatal assertion returns without a value and
                 // this lambda has to return the pop-up.
                 EXPECT_TRUE(made->init(SkinType::tilvan3, std::move(action)));
                 made->autorelease();
                 return made;
             },
             SkinType::tilvan3, "menu_continue", "ui_icon_next", "casual_modeInfo", "casual_modeInfo2", "mode_casual",
             1.25f * t, t},
            {"tempo",
             [](std::function<void()> action) -> ModeInfoPopUp* {
                 auto* made = new TempoModeInfoPopUp();
                 EXPECT_TRUE(made->init(track, std::move(action)));
                 made->autorelease();
                 return made;
             },
             getTrackInfo(track).skin, "button_play", "ui_icon_play", "tempo_modeInfo", "tempo_modeInfoSoundOn",
             "mode_tempo", (3.0f * t - 2.0f * u) / 2.0f, (3.0f * t - 2.0f * u) / 2.0f},
        };
    }

    // The unscaled content height. That suits the paragraphs; the headphones sprite is scaled, so
    // its test multiplies by getScaleY() itself.
    static float height(const engine::Node* node) { return node->getContentSize().height; }
};

TEST_F(ModeInfoPopUpsTest, TitleParagraphPictureParagraphAndButtonFromTopToBottom)
{
    const LocManager* loc = LocManager::getInstance();
    const float u = LayoutMetrics::getInstance()->gridUnit;
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        int pressed = 0;
        // The action holds a reference to this iteration's counter, so the button has to be
        // pressed before the loop body ends.
        ModeInfoPopUp* info = kind.make([&pressed] { ++pressed; });
        EXPECT_EQ(info->getSkinType(), kind.skin);
        EXPECT_EQ(info->getPanel()->getColor(), getSkinBackgroundColor(kind.skin));
        EXPECT_EQ(info->getTitleLabel()->getString(), loc->getText(kind.title));
        // Fatal, because front() on an empty list is undefined.
        ASSERT_EQ(info->getButtons().size(), 1u);
        RoundedButton* button = info->getButtons().front();
        EXPECT_EQ(button->getLabel()->getString(), loc->getText(kind.button));

        engine::Label* first = info->getFirstParagraph();
        engine::Label* second = info->getSecondParagraph();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->getString(), loc->getText(kind.first));
        EXPECT_EQ(second->getString(), loc->getText(kind.second));
        for (engine::Label* paragraph : {first, second}) {
            EXPECT_EQ(paragraph->getColor(), info->getForegroundColor());
            EXPECT_LE(paragraph->getContentSize().width, info->getContentSize().width - 2.0f * info->getMargin() + 0.5f);
            EXPECT_NEAR(centreOf(paragraph).x, info->getContentSize().width / 2.0f, 0.5f);
        }

        // Each piece stands on the one below it.
        const float r = info->getButtonSize().height;
        const float buttonY = button->getPositionY();
        const float a = kind.picture;
        // Worked upwards with buttonY 50, u 10, a picture of 125 and paragraphs 40 and 60 high:
        // the second paragraph centres on 50 + 30 + 62.5 + 20 = 162.5, the picture on 162.5 + 20 +
        // 62.5 = 245 and the first paragraph on 245 + 62.5 + 30 = 337.5.
        EXPECT_NEAR(centreOf(second).y, buttonY + 3.0f * u + a / 2.0f + height(second) / 2.0f, 0.01f);
        EXPECT_NEAR(info->getPictureCentre().y, centreOf(second).y + height(second) / 2.0f + a / 2.0f, 0.01f);
        EXPECT_NEAR(centreOf(first).y, info->getPictureCentre().y + a / 2.0f + height(first) / 2.0f, 0.01f);
        EXPECT_LT(centreOf(first).y + height(first) / 2.0f, info->getContentSize().height);
        // The empty panel, the picture's room, one row for the button's room and one for the
        // button, and the two paragraphs.
        EXPECT_NEAR(info->getContentSize().height,
                    10.0f * u + kind.room + r + (r + 3.0f * u) + height(first) + height(second), 0.01f);

        // The release point is the button's own position turned into world coordinates, so the
        // press ends on the button and counts.
        button->press(false);
        button->release(false, button->getParent()->localToWorld(button->getPosition()));
        EXPECT_EQ(pressed, 1);
        EXPECT_FALSE(info->isClosing());
    }
}

TEST_F(ModeInfoPopUpsTest, TheCasualPictureIsThreeFilledRankBadges)
{
    const float t = LayoutMetrics::getInstance()->getTileSize(4);
    auto* info = new CasualModeInfoPopUp();
    ASSERT_TRUE(info->init(SkinType::tilvan1, nullptr));
    info->autorelease();
    std::vector<engine::Node*> badges;
    // Only direct children are searched, and they are matched by name, so renaming the badge nodes
    // would leave this list empty.
    for (engine::Node* each : info->getChildren())
        if (each->getName() == "rankNode")
            badges.push_back(each);
    ASSERT_EQ(badges.size(), 3u);
    // Listed in child order: the large middle badge, then left, then right. With a tile of 100 the
    // sizes are 100, 75 and 75 and the side centres lie 90 away; the half widths add up to 87.5,
    // which leaves a gap of 2.5.
    const struct {
        float size;
        float dx;
    } expected[] = {{t, 0.0f}, {0.75f * t, -0.9f * t}, {0.75f * t, 0.9f * t}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(badges[i]->getContentSize().width, expected[i].size, 1e-3);
        EXPECT_EQ(badges[i]->getPosition(), info->getPictureCentre() + engine::Vec2(expected[i].dx, 0.0f));
        // The plate's two fills under the plate and its emblem.
        EXPECT_EQ(badges[i]->getChildCount(), 4u);
    }
    // Child order is drawing order here: the two fills in tile colours 0 and 1, then the plate in
    // the panel's background colour. The casts are unchecked, so these children have to stay
    // sprites.
    EXPECT_EQ(static_cast<engine::Sprite*>(badges[0]->getChildren().at(0))->getColor(), info->getTileColor(0));
    EXPECT_EQ(static_cast<engine::Sprite*>(badges[0]->getChildren().at(1))->getColor(), info->getTileColor(1));
    EXPECT_EQ(static_cast<engine::Sprite*>(badges[0]->getChildren().at(2))->getColor(), info->getBackgroundColor());
}

TEST_F(ModeInfoPopUpsTest, TheTempoPictureIsTheHeadphonesInTheTracksColours)
{
    // The skin in use plays no part: the track's skin dresses the whole panel.
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan1, false);
    const TempoTrackType track = TempoTrackType::vesk2;
    const SkinType skin = getTrackInfo(track).skin;
    auto* info = new TempoModeInfoPopUp();
    ASSERT_TRUE(info->init(track, nullptr));
    info->autorelease();
    engine::Sprite* picture = info->getPicture();
    ASSERT_NE(picture, nullptr) << "the headphones picture is built";
    // Half the width left between the margins. It is taken from the finished panel, not from the
    // tile size as in kinds(), so the two tests reach the picture's size by separate routes.
    const float expected = (info->getContentSize().width - 2.0f * info->getMargin()) / 2.0f;
    EXPECT_NEAR(picture->getContentSize().height * picture->getScaleY(), expected, 0.01f);
    EXPECT_EQ(picture->getColor(), getSkinTileColor(skin, TileType::circle));
    EXPECT_EQ(centreOf(picture), info->getPictureCentre());

    // Filled in by drawCentred: the shift from the pop-up's coordinates to the frame's, needed to
    // find the picture among the pixels.
    engine::Vec2 offset;
    const engine::test::Frame frame = drawCentred(info, &offset);
    // A frame without width has no pixels to sample, so the test stops here.
    ASSERT_GT(frame.width, 0);
    const engine::Vec2 centre = offset + info->getPictureCentre();
    const int half = static_cast<int>(expected / 2.0f);
    int tinted = 0;
    // Counts the pixels near the tint in the square around the picture's centre. The threshold is
    // a sixteenth of that square, as the headphones cover only part of it: with half at 70, 1225
    // of 19600 pixels must be exceeded.
    for (int y = -half; y < half; ++y)
        for (int x = -half; x < half; ++x)
            tinted += showsColour(frame.fromBottom(static_cast<int>(centre.x) + x, static_cast<int>(centre.y) + y),
                                  getSkinTileColor(skin, TileType::circle), 10)
                          ? 1
                          : 0;
    EXPECT_GT(tinted, half * half / 4) << "the mask shows in tile colour 2";
}

TEST_F(ModeInfoPopUpsTest, LongParagraphsWrapAndGrowThePanelByTheirHeightsOnly)
{
    // Panel height less both paragraphs, per kind: the part that text must not change. It has to
    // be measured before useTable swaps in the long texts.
    std::vector<float> shortHeights;
    for (const Kind& kind : kinds()) {
        ModeInfoPopUp* info = kind.make(nullptr);
        shortHeights.push_back(info->getContentSize().height - height(info->getFirstParagraph()) -
                               height(info->getSecondParagraph()));
    }
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "many words ";
    // The tempo explanation gets no second text, so this pass also covers a panel with a single
    // paragraph.
    useTable({{"casual_modeInfo", longText}, {"casual_modeInfo2", longText}, {"tempo_modeInfo", longText},
              {"tempo_modeInfoSoundOn", nullptr}});
    std::size_t index = 0;
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        ModeInfoPopUp* info = kind.make(nullptr);
        engine::Label* first = info->getFirstParagraph();
        ASSERT_NE(first, nullptr);
        EXPECT_GT(height(first), 3.0f * info->getFontSize()) << "wrapped over several lines";
        EXPECT_LE(first->getContentSize().width, info->getContentSize().width - 2.0f * info->getMargin() + 0.5f);
        // A missing second paragraph counts as zero height, so the remainder matches the earlier
        // one only if its absence leaves no gap behind.
        const float rest = info->getContentSize().height - height(first) -
                           (info->getSecondParagraph() != nullptr ? height(info->getSecondParagraph()) : 0.0f);
        EXPECT_NEAR(rest, shortHeights[index++], 0.01f);
        EXPECT_LT(centreOf(first).y + height(first) / 2.0f, info->getContentSize().height);
    }
}

TEST_F(ModeInfoPopUpsTest, TheSoundPlaysTheFirstTimeItIsActiveOnly)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        ModeInfoPopUp* info = kind.make(nullptr);
        manager->pushPopUp(info, 0);
        seconds(1.0f);
        // The later check for silence needs this call to remove the line it returns; otherwise the
        // first sound would be found again.
        EXPECT_EQ(takeLines("sound 124"), Lines{"sound 124"});
        // Covering the explanation and popping the cover makes it active a second time, which is
        // the case that must stay quiet.
        push("above");
        seconds(1.0f);
        manager->popPopUp();
        seconds(1.0f);
        EXPECT_EQ(manager->getTopPopUp(), info);
        EXPECT_TRUE(info->isActive());
        EXPECT_TRUE(takeLines("sound 124").empty()) << "uncovered, it stays quiet";
        // Removes the explanation itself, so the next kind starts without it on the stack.
        manager->popPopUp();
        seconds(1.0f);
    }
}

}  // namespace
}  // namespace tilvan::test
