/*
 * Checks the grids of squares that light up in waves behind the game, in the plain form and the
 * shaped form. A matrix takes its layout from the shared LayoutMetrics, so the fixture sets that
 * before a matrix is made and destroys it afterwards. A test then calls flash() to start a wave,
 * steps update() with chosen times, and reads the squares' opacity, colour and visibility, or
 * draws the matrix and reads pixels. Many expected values follow from the grid: with grid unit 8,
 * centres lie at 20, 60, 100 and so on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/visual/BackgroundMatrix.h"
#include "game/visual/LightMatrix.h"
#include "game/visual/LightMatrixShapes.h"
#include "tests/support/BuiltArtFrame.h"

namespace engine::test {
namespace {

class BackgroundMatrixTest : public BuiltArtFrameTest<160, 160> {
protected:
    void SetUp() override
    {
        BuiltArtFrameTest<160, 160>::SetUp();
        useLayout(Size(640, 960), 8.0f);
    }

    void TearDown() override
    {
        LayoutMetrics::destroyInstance();
        BuiltArtFrameTest<160, 160>::TearDown();
    }

    // Changes the shared metrics, so it has to run before make() for the new matrix to follow it.
    static void useLayout(const Size& frame, float gridUnit)
    {
        LayoutMetrics* metrics = LayoutMetrics::getInstance();
        metrics->screenSize = frame;
        metrics->gridUnit = gridUnit;
    }

    template <class Matrix>
    static Matrix* make(const Rect& exclusion)
    {
        auto* matrix = new Matrix();
        matrix->autorelease();
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_TRUE(matrix->init(exclusion));
        return matrix;
    }

    // A square inside the drawable is bright.
    static bool litInView(Node* matrix)
    {
        // Only squares whose centre is within the frame count, since the layout of 640 x 960 is
        // far larger than the 160 x 160 drawable.
        const auto& squares = matrix->getChildren();
        return std::any_of(squares.begin(), squares.end(), [](const Node* square) {
            return square->isVisible() && square->getOpacity() > 100 && square->getPositionX() < kWidth &&
                   square->getPositionY() < kHeight;
        });
    }

    // Looks at opacity alone: a square may be at zero and still be marked visible.
    static bool opacitiesAllZero(Node* matrix)
    {
        const auto& squares = matrix->getChildren();
        return std::all_of(squares.begin(), squares.end(), [](const Node* square) { return square->getOpacity() == 0; });
    }

    // Square opacities by position.
    static std::map<std::pair<int, int>, int> opacities(Node* matrix)
    {
        std::map<std::pair<int, int>, int> result;
        for (Node* square : matrix->getChildren())
            result[{static_cast<int>(square->getPositionX()), static_cast<int>(square->getPositionY())}] =
                square->getOpacity();
        return result;
    }
};

TEST_F(BackgroundMatrixTest, SquaresLieOnTheirPitchOutsideTheExclusionEdgesIncluded)
{
    // Grid unit 8: 20-point squares every 40 points, 16 columns and 24 rows over 640 x 960. The
    // exclusion's edges run through the centres of a 3 x 3 block of squares.
    LightMatrix* matrix = make<LightMatrix>(Rect(60, 60, 80, 80));
    // The exclusion reaches from 60 to 140 both ways and takes the centres 60, 100 and 140, edges
    // included: 384 - 9 = 375 squares.
    EXPECT_EQ(matrix->getChildCount(), 16u * 24u - 9u);
    const auto squares = opacities(matrix);
    for (const auto& [x, y] : {std::pair{60, 60}, std::pair{140, 140}, std::pair{100, 140}})
        EXPECT_EQ(squares.count({x, y}), 0u) << x << ", " << y;
    // The first square, the first one right of the exclusion, and the last: 20 + 15 * 40 = 620 and
    // 20 + 23 * 40 = 940.
    for (const auto& [x, y] : {std::pair{20, 20}, std::pair{180, 60}, std::pair{620, 940}})
        EXPECT_EQ(squares.count({x, y}), 1u) << x << ", " << y;
    Node* first = matrix->getChildren().at(0);
    EXPECT_EQ(first->getContentSize(), Size(20, 20));
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->getOpacity(), 0);

    // One row has its centres exactly at 100, the split itself, and takes the second colour.
    matrix->setSplitColors(Color3B(1, 1, 1), Color3B(2, 2, 2), 100);
    for (Node* square : matrix->getChildren())
        EXPECT_EQ(square->getColor(), square->getPositionY() < 100 ? Color3B(1, 1, 1) : Color3B(2, 2, 2));
    // No centre lies below 0, so the second colour covers the whole grid.
    matrix->setSplitColors(Color3B(1, 1, 1), Color3B(3, 3, 3), 0);
    for (Node* square : matrix->getChildren())
        EXPECT_EQ(square->getColor(), Color3B(3, 3, 3));
}

TEST_F(BackgroundMatrixTest, AWaveLastsLongerInAWideWindowAndThenEveryOpacityDecays)
{
    struct Case {
        int width, height;
        int waveFrames;  // of 1/8 s
    };
    // 12 frames of 1/8 s are a wave of 1.5 s in the wide window, 8 are 1 s in the tall one.
    for (const Case& c : {Case{64, 32, 12}, Case{32, 64, 8}}) {
        useFrameSize(c.width, c.height);
        // An empty rectangle below the first centre at 20, so no square is left out.
        LightMatrix* matrix = make<LightMatrix>(Rect(-1, -1, 0, 0));
        matrix->flash(0, Color3B(255, 255, 255), 0, 0);
        // Stops one frame short, so that the next update is the last of the wave.
        for (int i = 0; i < c.waveFrames - 1; ++i)
            matrix->update(0.125f);
        auto before = opacities(matrix);
        matrix->update(0.125f);  // the wave's last frame still follows the ring
        auto last = opacities(matrix);
        EXPECT_NE(before, last) << c.width << " x " << c.height;
        matrix->update(0.125f);
        const auto after = opacities(matrix);
        int lit = 0;
        for (const auto& [at, opacity] : last) {
            // After the wave each update keeps 1 - 0.75 * 0.125 = 0.90625 of the opacity, cut to a
            // whole number: 200 becomes 181.
            EXPECT_EQ(after.at(at), static_cast<int>((1.0f - 0.75f * 0.125f) * static_cast<float>(opacity)));
            lit += opacity > 0 ? 1 : 0;
        }
        // With every square dark, the decay check would pass without proving anything.
        EXPECT_GT(lit, 0);
    }
}

TEST_F(BackgroundMatrixTest, ASlowDeviceKeepsOnlyTheOddSquaresForLaterFlashes)
{
    struct Case {
        float dt;
        bool thinned;
    };
    // The two times stand for 50 and 60 frames a second; only the first counts as slow.
    for (const Case& c : {Case{0.02f, true}, Case{1.0f / 60.0f, false}}) {
        for (int kind = 0; kind < 2; ++kind) {
            BackgroundVFX* matrix = kind == 0 ? static_cast<BackgroundVFX*>(make<LightMatrix>(Rect(-1, -1, 0, 0)))
                                              : make<LightMatrixShapes>(Rect(-1, -1, 0, 0));
            // The matrix has to see many frames before the flash, for its choice rests on the
            // times it was given.
            for (int frame = 0; frame < 200; ++frame)
                matrix->update(c.dt);
            matrix->flash(2, Color3B(255, 255, 255), 0, 0);
            for (Node* square : matrix->getChildren()) {
                // Turns a centre back into its grid index: (60 - 20) / 40 = 1.
                const int column = static_cast<int>(square->getPositionX() - 20) / 40;
                const int row = static_cast<int>(square->getPositionY() - 20) / 40;
                // Both indices must be odd, which leaves a quarter of the grid, 8 * 12 = 96 of 384
                // squares.
                const bool odd = column % 2 == 1 && row % 2 == 1;
                EXPECT_EQ(square->isVisible(), odd || !c.thinned) << "dt " << c.dt << " kind " << kind;
            }
        }
    }
}

TEST_F(BackgroundMatrixTest, AShapedSquareKeepsItsPeakForTheHoldAndThenFades)
{
    LightMatrixShapes* matrix = make<LightMatrixShapes>(Rect(-1, -1, 0, 0));
    matrix->flash(2, Color3B(255, 255, 255), 20, 20);
    Node* square = nullptr;
    // Picks the square 240 points to the right of the flash, so the wave needs some time to arrive
    // there.
    for (Node* candidate : matrix->getChildren())
        if (candidate->getPosition() == Vec2(260, 20))
            square = candidate;
    ASSERT_NE(square, nullptr);
    const float frame = 1.0f / 64.0f;
    std::vector<int> seen;
    for (int i = 0; i < 64; ++i) {
        matrix->update(frame);
        seen.push_back(square->getOpacity());
    }
    // Finds the first frame with the highest value, which is where the hold begins.
    const auto peak = std::max_element(seen.begin(), seen.end());
    ASSERT_GT(*peak, 0);
    const auto peakAt = static_cast<std::size_t>(peak - seen.begin());
    // Keeps the reads below, up to peakAt + 31, inside the recorded frames.
    ASSERT_LT(peakAt + 32, seen.size());
    // Fainter parts of the wave pass during the hold and change nothing.
    for (std::size_t i = peakAt; i < peakAt + 16; ++i)
        EXPECT_EQ(seen[i], *peak) << "frame " << i;
    // Then it fades over half a second as the square of what is left: a quarter at half way.
    EXPECT_EQ(seen[peakAt + 16], static_cast<int>(*peak * (31.0f / 32.0f) * (31.0f / 32.0f)));
    // The hold takes 16 frames and the fade 32. Index peakAt + 16 is the first fade step, so this
    // is the sixteenth: half is left, and 0.5 squared is 0.25.
    EXPECT_EQ(seen[peakAt + 31], static_cast<int>(*peak * 0.25f));
}

TEST_F(BackgroundMatrixTest, ShapedWavesCentreOnTheScreenExceptTheCircleOnTheFlash)
{
    // A 160 x 160 layout with grid unit 2: 5-point squares every 10 points, read back.
    useLayout(Size(160, 160), 2.0f);
    for (int shape : {0, 1, 2, 3}) {
        LightMatrixShapes* matrix = make<LightMatrixShapes>(Rect(-1, -1, 0, 0));
        // Well off the screen's middle at (80, 80), so the two possible centres give different
        // pictures.
        matrix->flash(shape, Color3B(255, 255, 255), 25, 45);
        matrix->update(0.1f);
        const Frame frame = drawFrame(
            [matrix](Renderer* renderer) { matrix->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY); },
            Color4F(0, 0, 0, 1));
        // Red alone is enough, as the light is white on a black background.
        auto at = [&frame](int x, int y) { return frame.fromBottom(x, y)[0]; };
        SCOPED_TRACE("shape " + std::to_string(shape));
        int lit = 0;
        // Samples the centre of every square: 5, 15, 25 and so on.
        for (int x = 5; x < 160; x += 10)
            for (int y = 5; y < 160; y += 10)
                lit += at(x, y) > 0 ? 1 : 0;
        EXPECT_GT(lit, 0);
        if (shape == 2) {
            // A circle about (25, 45): equal distances, equal light; not mirrored about the middle.
            EXPECT_NEAR(at(45, 45), at(25, 65), 1);
            // All four points lie 20 away from (25, 45), so they get the same light.
            EXPECT_NEAR(at(5, 45), at(25, 25), 1);
            // (115, 45) mirrors (45, 45) about x = 80; a wave centred on the screen would light
            // both equally.
            EXPECT_GT(at(45, 45), at(115, 45) + 50);
        } else {
            // Each dx gives two square centres at equal distance from x = 80, such as 75 and 85
            // for 5.
            for (int dx : {5, 25, 45, 65})
                for (int y : {15, 45, 85, 125})
                    EXPECT_NEAR(at(80 - dx, y), at(80 + dx, y), 1) << dx << ", " << y;
        }
    }
}

TEST_F(BackgroundMatrixTest, TheFactoryPicksTheShapedMatrixOnlyWhenAskedAndSupported)
{
    BackgroundVFX* plain = createBackgroundMatrix(Rect(-1, -1, 0, 0), false);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(dynamic_cast<LightMatrix*>(plain), nullptr);
    EXPECT_GT(plain->getChildCount(), 0u);
    BackgroundVFX* asked = createBackgroundMatrix(Rect(-1, -1, 0, 0), true);
    ASSERT_NE(asked, nullptr);
    // Support depends on the device running the test, so the expected type is asked for instead of
    // fixed.
    EXPECT_EQ(dynamic_cast<LightMatrixShapes*>(asked) != nullptr, IOSUtilities::supportsGpuFamilyApple3());
}

// A wave lights squares and dies away; then the matrix draws nothing at all, every square hidden,
// until the next flash lights it again, on both kinds of matrix.
TEST_F(BackgroundMatrixTest, AMatrixAtRestDrawsNothingUntilTheNextFlash)
{
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "plain" : "shaped");
        BackgroundVFX* matrix = kind == 0 ? static_cast<BackgroundVFX*>(make<LightMatrix>(Rect(-1, -1, 0, 0)))
                                          : make<LightMatrixShapes>(Rect(-1, -1, 0, 0));
        const int pixels = kWidth * kHeight;
        // The second round shows that squares hidden at rest come back with the next flash.
        for (int flash = 0; flash < 2; ++flash) {
            matrix->flash(2, Color3B(255, 255, 255), 20, 20);
            // Steps until the wave shows in the frame; the limit ends the loop if it never does.
            for (int wave = 0; wave < 120 && !litInView(matrix); ++wave)
                matrix->update(1.0f / 60.0f);
            const Frame lit = draw({matrix});
            EXPECT_LT(lit.count(kBlue), pixels) << "flash " << flash << ": the wave shows";
            int frames = 0;
            for (; frames < 6000 && !opacitiesAllZero(matrix); ++frames)
                matrix->update(1.0f / 60.0f);
            // One more step after the last opacity reaches zero gives the matrix an update in
            // which it can hide its squares.
            matrix->update(1.0f / 60.0f);
            const Frame dark = draw({matrix});
            EXPECT_EQ(dark.count(kBlue), pixels) << "flash " << flash << ", after " << frames << " frames";
            // Pixels alone would not tell hidden squares from fully transparent ones, which still
            // cost vertices.
            EXPECT_EQ(dark.vertices, 0u);
            for (Node* square : matrix->getChildren())
                EXPECT_FALSE(square->isVisible());
        }
    }
}

}  // namespace
}  // namespace engine::test
