/*
 * Drives the power-up boxes, the board's power-up slots and the spinner reel through their public
 * state, then compares layers, colours, positions, distances and sounds with expected values. The
 * tests share a fixture that sets the frame size, drops the layout singleton on both sides of a
 * test, and holds a reference to the nodes a test makes until the test ends. The spin test steps
 * the reel by a fixed time and must read the audio manager's played sounds before updating it,
 * because that update starts a new frame's list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <vector>

#include "engine/content/Sprite.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/PowerUp.h"
#include "game/board/PowerUpSpinner.h"
#include "game/visual/PowerUpSwapAll.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/visual/SkinArtFixture.h"
#include "tests/support/FrameStep.h"

namespace engine::test {
namespace {

using tilvan::test::kFrameStep;

// Fixture with a 750 by 1334 canvas. Nodes handed to keep() stay alive across the whole test body
// and are given back in TearDown.
class PowerUpTest : public SkinArtTest<750, 1334> {
protected:
    void SetUp() override
    {
        SkinArtTest<750, 1334>::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here before going on.
        if (IsSkipped())
            return;
        this->useFrameSize(750, 1334);
        // The singleton may still hold metrics from an earlier test. Dropping it after the frame
        // size is set makes the next getInstance() start afresh.
        LayoutMetrics::destroyInstance();
    }

    // Runs even when SetUp skipped the test, in which case the list is simply empty. The nodes go
    // first, while the base fixture is still up.
    void TearDown() override
    {
        for (Node* node : kept)
            node->release();
        kept.clear();
        LayoutMetrics::destroyInstance();
        SkinArtTest<750, 1334>::TearDown();
    }

    // Takes one reference that TearDown releases. It hands back the same pointer with its type, so
    // a create call can be wrapped in place.
    template <typename T> T* keep(T* node)
    {
        node->retain();
        kept.push_back(node);
        return node;
    }

    static SkinType skin() { return LayoutMetrics::getInstance()->getCurrentSkin(); }

    // The layers of a box in drawing order: [diamond], shadow, background, icon, frame.
    static std::vector<Sprite*> layers(Node* box)
    {
        // A child that is not a Sprite would enter the list as null, so the size still counts the
        // children and the indices still match the drawing order.
        std::vector<Sprite*> sprites;
        for (Node* child : box->getChildren())
            sprites.push_back(dynamic_cast<Sprite*>(child));
        return sprites;
    }

    // The sounds of the list the manager played since its last frame.
    static std::set<int> played(std::initializer_list<int> ids)
    {
        // A sound counts as heard when the manager would refuse to play it again in this frame.
        // The result is a set, so it tells whether an id sounded, not how often.
        std::set<int> heard;
        for (int id : ids)
            if (AudioManager::getInstance()->shouldSkipSound(id))
                heard.insert(id);
        return heard;
    }

    std::vector<Node*> kept;
};

TEST_F(PowerUpTest, BoxesAreColouredByKind)
{
    const Color3B white(255, 255, 255);
    const Color3B black(0, 0, 0);
    const Color3B triangle = getSkinTileColor(skin(), TileType::triangle);
    const Color3B frame = getSkinBackgroundColor(skin());

    Sprite* icon = nullptr;
    Sprite* shadow = nullptr;
    Node* super = keep(PowerUp::createBoxIcon(static_cast<PowerUpType>(101), PowerUp::iconFileFor(static_cast<PowerUpType>(101)),
        &icon, &shadow, 0.0f));
    std::vector<Sprite*> superLayers = layers(super);
    // The super box has the extra diamond at index 0, which moves the shadow to 1, the background
    // to 2, the icon to 3 and the frame to 4.
    ASSERT_EQ(superLayers.size(), 5u);
    EXPECT_FLOAT_EQ(superLayers[0]->getRotation(), 45.0f) << "the diamond behind";
    EXPECT_EQ(superLayers[1], shadow);
    EXPECT_EQ(shadow->getColor(), black);
    EXPECT_EQ(shadow->getOpacity(), 89);
    EXPECT_EQ(superLayers[2]->getColor(), white);
    EXPECT_EQ(superLayers[3], icon);
    EXPECT_EQ(icon->getColor(), triangle);
    EXPECT_TRUE(shows(icon, "collectBoxTriangle.png"));
    EXPECT_EQ(superLayers[4]->getColor(), triangle);
    EXPECT_EQ(super->getContentSize(), superLayers[2]->getContentSize());

    // Cleared so that the pointer from the previous box cannot pass for this one's icon.
    icon = nullptr;
    // The shadow's out parameter may be null; the shadow layer is made all the same, which is why
    // four layers are expected below.
    Node* empty = keep(PowerUp::createBoxIcon(PowerUpType::none, PowerUp::iconFileFor(PowerUpType::none), &icon, nullptr, 0.0f));
    std::vector<Sprite*> emptyLayers = layers(empty);
    ASSERT_EQ(emptyLayers.size(), 4u) << "no diamond";
    EXPECT_EQ(icon->getColor(), white);
    EXPECT_EQ(emptyLayers[3]->getColor(), frame);

    struct Case {
        PowerUpType type;
        Color3B icon, background;
        float rotation;
    };
    const Case cases[] = {
        {PowerUpType::add, black, white, 0.0f},
        {PowerUpType::addAll, black, white, 0.0f},
        {PowerUpType::destroy, white, black, 0.0f},
        {PowerUpType::swapVertical, white, black, 0.0f},
        {PowerUpType::swapAll, white, black, 135.0f},
        {PowerUpType::circle, white, getSkinTileColor(skin(), TileType::circle), 0.0f},
        {static_cast<PowerUpType>(9), getSkinTileColor(skin(), TileType::cross), getSkinTileColor(skin(), TileType::cross), 0.0f},
    };
    for (const Case& c : cases) {
        icon = nullptr;
        Node* box = keep(PowerUp::createBoxIcon(c.type, PowerUp::iconFileFor(c.type), &icon, nullptr, 0.0f));
        const std::vector<Sprite*> boxLayers = layers(box);
        // Counted from the end because the diamond is optional: background, icon and frame are the
        // last three layers. With four layers the background is at 1, with five at 2.
        const std::size_t background = boxLayers.size() - 3;
        SCOPED_TRACE(static_cast<int>(c.type));
        // Stops before the dereferences below if the call left the icon pointer unset.
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getColor(), c.icon);
        EXPECT_EQ(boxLayers[background]->getColor(), c.background);
        EXPECT_FLOAT_EQ(icon->getRotation(), c.rotation);
    }
}

TEST_F(PowerUpTest, SlotsChargeAndSwapsPreviewTheirArrows)
{
    PowerUp* slot = keep(PowerUp::create(PowerUpType::swapHorizontal, 40.0f, 50.0f));
    EXPECT_FLOAT_EQ(slot->getScale(), 0.4f);
    EXPECT_EQ(slot->getPosition(), Vec2(40.0f, 50.0f));
    EXPECT_TRUE(slot->charged);
    slot->super = true;
    // Taking the charge away hides the slot and also drops its super state, which was set just
    // above to prove it.
    slot->setCharged(false);
    EXPECT_FALSE(slot->isVisible());
    EXPECT_FALSE(slot->super);

    slot->showSwapPreview(200.0f);
    ASSERT_NE(slot->arrowsNode, nullptr);
    EXPECT_FALSE(slot->boxNode->isVisible());
    // Refers to the children of arrowsNode, so it is read only before hideSwapPreview() drops that
    // node.
    const auto& arrows = slot->arrowsNode->getChildren();
    ASSERT_EQ(arrows.size(), 2u);
    // The two arrows sit half the given width to each side of the centre: a width of 200 gives
    // -100 and 100.
    EXPECT_EQ((*arrows.begin())->getPosition(), Vec2(-100.0f, 0.0f));
    EXPECT_EQ((*std::next(arrows.begin()))->getPosition(), Vec2(100.0f, 0.0f));
    // Starts a drag first, to show that hiding the preview ends it as well as bringing the box
    // back.
    slot->beginDrag();
    slot->hideSwapPreview();
    EXPECT_EQ(slot->arrowsNode, nullptr);
    EXPECT_TRUE(slot->boxNode->isVisible());
    EXPECT_FALSE(slot->dragging);

    PowerUp* add = keep(PowerUp::create(PowerUpType::add, 0.0f, 0.0f));
    add->showSwapPreview(200.0f);
    EXPECT_EQ(add->arrowsNode, nullptr) << "only swaps preview";
    // The same slot starts to preview once its type is a swap. Swapping all uses a single icon
    // instead of a pair of arrows.
    add->changeType(PowerUpType::swapAll);
    add->showSwapPreview(200.0f);
    ASSERT_NE(add->arrowIcon, nullptr);
    EXPECT_EQ(add->arrowsNode->getChildren().size(), 1u);

    auto* pick = new PowerUpSwapAll();
    ASSERT_TRUE(pick->init(add, 2, 3, 10.0f, 20.0f));
    // Gives up the reference that came with new; the one keep() takes next holds the node until
    // TearDown.
    pick->autorelease();
    keep(pick);
    EXPECT_EQ(pick->powerUp, add);
    EXPECT_EQ(pick->row, 2);
    EXPECT_EQ(pick->column, 3);
    EXPECT_NE(pick->icon, nullptr);
    EXPECT_FLOAT_EQ(pick->getScale(), 0.4f);
}

TEST_F(PowerUpTest, SpinnersKeepOneOrderAndSpinWholeTurnsToTheTarget)
{
    using T = PowerUpType;
    PowerUpSpinner* one = keep(PowerUpSpinner::create(T::add, {T::add}));
    ASSERT_NE(one, nullptr);
    // The reel ends with a copy of its first kind, so that it can wrap without a gap. A single
    // kind therefore appears twice.
    EXPECT_EQ(one->getKinds(), (std::vector<T>{T::add, T::add}));
    one->startSpin();
    const float h = one->getItemHeight();
    // The closing copy is not part of the length: two entries on the reel, but one item height.
    EXPECT_FLOAT_EQ(one->getTotalLength(), h);
    EXPECT_FLOAT_EQ(one->getDistance(), 3 * h + h);
    // The spin lasts its distance divided by 1300 units per second, here four item heights.
    EXPECT_FLOAT_EQ(one->getSpinTimer().duration, 4 * h / 1300.0f);

    const std::vector<T> six = {T::square, T::triangle, T::circle, T::hexagon, T::add, T::destroy};
    PowerUpSpinner* first = keep(PowerUpSpinner::create(T::circle, six));
    PowerUpSpinner* second = keep(PowerUpSpinner::create(T::circle, six));
    // Two reels built from the same list must agree, so the shuffle has to give a repeatable
    // order. The prediction of index 2 further down rests on this too.
    EXPECT_EQ(first->getKinds(), second->getKinds());
    EXPECT_EQ(first->getKinds().size(), 7u);
    EXPECT_EQ(first->getKinds().front(), first->getKinds().back());
    EXPECT_NE(std::vector<T>(first->getKinds().begin(), first->getKinds().end() - 1), six) << "shuffled";

    // A target on the sixth-kind reel at index 2: two turns and two items.
    std::vector<T> reel = six;
    // Repeats the reel's own shuffle on a copy, to learn which kind will stand at index 2 before
    // asking for it as the target.
    PowerUpSpinner::shuffle(reel);
    const T atTwo = reel[2];
    PowerUpSpinner* toTwo = keep(PowerUpSpinner::create(atTwo, six));
    ASSERT_EQ(toTwo->getTargetIndex(), 2);
    toTwo->startSpin();
    // With six kinds this is 2 * 6 + 2 = 14 item heights.
    EXPECT_FLOAT_EQ(toTwo->getDistance(), 2 * toTwo->getTotalLength() + 2 * toTwo->getItemHeight());
}

TEST_F(PowerUpTest, ATargetMissingFromTheListIsPutOnTheReel)
{
    using T = PowerUpType;
    PowerUpSpinner* none = keep(PowerUpSpinner::create(T::destroy, {}));
    ASSERT_NE(none, nullptr);
    // An empty list still gives a usable reel, made of the target and its closing copy.
    EXPECT_EQ(none->getKinds(), (std::vector<T>{T::destroy, T::destroy}));
    EXPECT_EQ(none->getTargetIndex(), 0);

    PowerUpSpinner* missing = keep(PowerUpSpinner::create(T::swapVertical, {T::add, T::square}));
    const std::vector<T>& kinds = missing->getKinds();
    // Two listed kinds, the added target and the closing copy make four. The target's index must
    // stay below 3, so it never names the copy.
    ASSERT_EQ(kinds.size(), 4u);
    ASSERT_LT(missing->getTargetIndex(), 3);
    EXPECT_EQ(kinds[static_cast<std::size_t>(missing->getTargetIndex())], T::swapVertical);
}

TEST_F(PowerUpTest, ASpinTicksPerItemAndLandsOnce)
{
    using T = PowerUpType;
    PowerUpSpinner* spinner =
        keep(PowerUpSpinner::create(T::add, {T::square, T::triangle, T::add, T::destroy, T::circle, T::hexagon}));
    spinner->startSpin();
    AudioManager* audio = AudioManager::getInstance();
    // Clears what was played before the loop, so the first frame hears only its own sounds.
    audio->update(0.0f);
    int ticks = 0;
    int lastItem = 0;
    int trueFrames = 0;
    int stopFrame = -1;
    int landedFrame = -1;
    const float h = spinner->getItemHeight();
    // Ends at the landing; the limit of 400 frames keeps a spin that never lands from hanging the
    // test.
    for (int frame = 0; frame < 400 && landedFrame < 0; ++frame) {
        // Read before the update, as the stop shows only as a change from spinning to not spinning
        // within one frame.
        const bool wasSpinning = spinner->isSpinning();
        const bool landed = spinner->updateSpin(kFrameStep);
        const std::set<int> heard = played({79, 80});
        if (spinner->isSpinning()) {
            const float p = spinner->getSpinTimer().getProgress();
            // Recomputes the item under the window from the eased progress, a cubic that slows
            // towards the end. Over 14 items, p = 0.5 gives 0.875 * 14 = 12.25, so item 12. A
            // frame that passes several items at once still ticks once.
            const int item = static_cast<int>(std::floor(
                spinner->getDistance() * ((p - 1) * (p - 1) * (p - 1) + 1) / h));
            EXPECT_EQ(heard.count(79), item != lastItem ? 1u : 0u) << "frame " << frame;
            ticks += heard.count(79);
            lastItem = item;
        }
        if (wasSpinning && !spinner->isSpinning()) {
            stopFrame = frame;
            EXPECT_EQ(heard.count(80), 1u);
        }
        if (landed) {
            ++trueFrames;
            landedFrame = frame;
        }
        // Must follow played(): it starts a new list, so that a tick is not heard again on the
        // next frame.
        audio->update(0.0f);
    }
    ASSERT_GE(stopFrame, 0);
    EXPECT_GT(ticks, 6);
    // The landing lasts 0.75 s: 48 frames, the first one on the frame the spin stops.
    EXPECT_EQ(landedFrame - stopFrame, 47);
    EXPECT_EQ(trueFrames, 1);
    // The loop left at the first landing, so this extra step is what shows that it is not reported
    // twice.
    EXPECT_FALSE(spinner->updateSpin(kFrameStep));
    EXPECT_NEAR(spinner->getWindow()->getScale(), spinner->getFrontBox()->getScale(), 1e-6f);
    // Whole turns drop out of the resting place: a target at index 2 leaves the reel at two item
    // heights.
    EXPECT_NEAR(spinner->getReel()->getPositionY(), spinner->getTargetIndex() * h, 1e-3f);
}

} // namespace
} // namespace engine::test
