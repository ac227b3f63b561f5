/*
 * Checks the geometry a node derives from position, anchor, rotation, scale and an extra matrix,
 * and what visit() does with it. The first tests read boxes and matrices straight from the
 * getters; the later ones change a tree, visit it and read the draw order and flags that the
 * recording nodes kept. Matrices hold the X axis from m[0], the Y axis from m[4] and the
 * translation from m[12]. The director's matrix stack and the visiting camera are shared between
 * tests, so they have to be left as they were found.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Mat4.h"
#include "engine/core/Director.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Node.h"
#include "tests/engine/scene/RecordingNode.h"

using engine::Mat4;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// Leaves room for the rounding of sines, cosines and matrix products in float.
constexpr float kTolerance = 1e-4f;

void expectRect(const Rect& actual, float x, float y, float w, float h, const std::string& label)
{
    EXPECT_NEAR(actual.origin.x, x, kTolerance) << label;
    EXPECT_NEAR(actual.origin.y, y, kTolerance) << label;
    EXPECT_NEAR(actual.size.width, w, kTolerance) << label;
    EXPECT_NEAR(actual.size.height, h, kTolerance) << label;
}

void expectMatrix(const Mat4& actual, const Mat4& expected, const std::string& label)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], kTolerance) << label << " element " << i;
    }
}

TEST_F(SceneGraphTest, BoundingBoxFollowsAnchorCornerModeRotationAndScale)
{
    struct Case {
        const char* label;
        Vec2 anchor;
        Vec2 position;
        bool byCorner;
        float rotation;
        float scale;
        Rect expected;
    };
    // The node is 100 x 50, so a middle anchor lies at (50, 25) and position (10, 20) puts the
    // corner at (-40, -5). A clockwise quarter turn takes (100, 50) to (50, -100), so the box
    // spans x 0 to 50 and y -100 to 0. Scaling by 2 about the middle doubles the distances of 50
    // and 25 to the corner.
    const Case cases[] = {
        {"anchored in the middle", {0.5f, 0.5f}, {10, 20}, false, 0, 1, {-40, -5, 100, 50}},
        {"placed by its corner", {0.5f, 0.5f}, {10, 20}, true, 0, 1, {10, 20, 100, 50}},
        {"positive rotation turns clockwise", {0, 0}, {0, 0}, false, 90, 1, {0, -100, 50, 100}},
        {"rotation about the anchor", {0.5f, 0.5f}, {0, 0}, false, 90, 1, {-25, -50, 50, 100}},
        {"scale about the anchor", {0.5f, 0.5f}, {0, 0}, false, 0, 2, {-100, -50, 200, 100}},
    };
    for (const Case& c : cases) {
        Node* node = Node::create();
        node->setContentSize(Size(100, 50));
        node->setAnchorPoint(c.anchor);
        node->setPosition(c.position);
        node->setPositionByCorner(c.byCorner);
        node->setRotation(c.rotation);
        node->setScale(c.scale);
        expectRect(node->getBoundingBox(), c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
                   c.expected.size.height, c.label);
    }
}

TEST_F(SceneGraphTest, RotationSkewPairSkewsOnlyWhenTheAnglesDiffer)
{
    Node* rotated = Node::create();
    rotated->setRotation(30);
    Node* pair = Node::create();
    // Two equal angles describe a plain rotation, so the matrix must match that of
    // setRotation(30).
    pair->setRotationSkewX(30);
    pair->setRotationSkewY(30);
    expectMatrix(pair->getTransformToParent(), rotated->getTransformToParent(), "equal pair");

    Node* skewed = Node::create();
    skewed->setRotationSkewX(30);
    const Mat4& m = skewed->getTransformToParent();
    // The X axis keeps its direction while the Y axis turns by 30 degrees clockwise.
    EXPECT_NEAR(m.m[0], 1.0f, kTolerance);
    EXPECT_NEAR(m.m[1], 0.0f, kTolerance);
    // The factor turns degrees into radians. The Y axis ends at about (0.5, 0.866), leaning to the
    // right, which is what clockwise means here.
    EXPECT_NEAR(m.m[4], std::sin(30 * 0.017453292f), kTolerance);
    EXPECT_NEAR(m.m[5], std::cos(30 * 0.017453292f), kTolerance);
    // With the pair at 30 and 0, getRotation() reports the X angle.
    EXPECT_FLOAT_EQ(skewed->getRotation(), 30);
}

TEST_F(SceneGraphTest, QuaternionRoundTripGivesTheAnglesBack)
{
    // The angles cover both signs, a turn beyond 90 degrees on either side and zero, so a lost
    // sign or a wrong quadrant shows.
    for (float angle : {45.0f, -120.0f, 170.0f, 0.0f}) {
        Node* source = Node::create();
        source->setRotation(angle);
        Node* copy = Node::create();
        copy->setRotationQuat(source->getRotationQuat());
        // The tolerance is wider than elsewhere because these are degrees that went through a
        // quaternion and back.
        EXPECT_NEAR(copy->getRotationSkewX(), angle, 1e-3f) << angle;
        EXPECT_NEAR(copy->getRotationSkewY(), angle, 1e-3f) << angle;
        expectMatrix(copy->getTransformToParent(), source->getTransformToParent(), std::to_string(angle));
    }
    Node* tilted = Node::create();
    // Three different angles, one of them negative, show up swapped axes or signs. They stay well
    // under 90 degrees, since Euler angles read back from a quaternion are unique only within a
    // limited range.
    tilted->setRotation3D({20, -35, 60});
    Node* copy = Node::create();
    copy->setRotationQuat(tilted->getRotationQuat());
    EXPECT_NEAR(copy->getRotation3D().x, 20, 1e-3f);
    EXPECT_NEAR(copy->getRotation3D().y, -35, 1e-3f);
    EXPECT_NEAR(copy->getRotation3D().z, 60, 1e-3f);
}

TEST_F(SceneGraphTest, RelativePositionFollowsTheParentsSize)
{
    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    Node* child = Node::create();
    parent->addChild(child);
    child->setRelativePosition(Vec2(0.5f, 0.5f));

    // The fraction becomes a position during the visit: 0.5 x 200 = 100 and 0.5 x 100 = 50. The
    // identity matrix and zero flags stand for a parent above in which nothing changed.
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(100, 50));

    parent->setContentSize(Size(400, 100));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(200, 50));

    child->setPosition(Vec2(200, 50)); // the same position: the mode stays on
    parent->setContentSize(Size(400, 300));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // The height went from 100 to 300, so y follows to 150, which shows that the equal
    // setPosition() did not end the mode.
    EXPECT_EQ(child->getPosition(), Vec2(200, 150));

    child->setPosition(Vec2(1, 2)); // a new position ends the mode
    parent->setContentSize(Size(10, 10));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // Were the mode still on, the 10 x 10 parent would have put the child at (5, 5).
    EXPECT_EQ(child->getPosition(), Vec2(1, 2));

    Node* orphan = Node::create();
    orphan->setRelativePosition(Vec2(0.5f, 0.5f));
    orphan->visit(nullptr, Mat4::IDENTITY, 0); // no parent to be relative to: it waits
    EXPECT_EQ(orphan->getPosition(), Vec2(0, 0));
}

TEST_F(SceneGraphTest, WorldAndNodeSpaceConvertBothWays)
{
    // The root both moves and scales, so a conversion that applies the levels in the wrong order
    // gives other numbers.
    Node* root = Node::create();
    root->setPosition(100, 50);
    root->setScale(2);
    Node* child = Node::create();
    child->setPosition(10, 10);
    child->setRotation(90);
    Node* leaf = Node::create();
    leaf->setPosition(5, 0);
    root->addChild(child);
    child->addChild(leaf);

    // (1, 0) in the child turns to (0, -1), lands at (10, 9) in the root and at (120, 68).
    Vec2 world = child->localToWorld(Vec2(1, 0));
    EXPECT_NEAR(world.x, 120, kTolerance);
    EXPECT_NEAR(world.y, 68, kTolerance);
    Vec2 back = child->worldToLocal(world);
    EXPECT_NEAR(back.x, 1, kTolerance);
    EXPECT_NEAR(back.y, 0, kTolerance);

    expectMatrix(leaf->getTransformToAncestor(root),
                 child->getTransformToParent() * leaf->getTransformToParent(), "up to the root, excluded");
    engine::AffineTransform affine = leaf->getAffineTransformToWorld();
    Mat4 full = leaf->getTransformToWorld();
    // The affine form has to agree with the full matrix on where the node's origin lands.
    EXPECT_NEAR(affine.tx, full.m[12], kTolerance);
    EXPECT_NEAR(affine.ty, full.m[13], kTolerance);
    engine::AffineTransform inverse = leaf->getAffineTransformFromWorld();
    // Sends the node's world origin through the inverse by hand; its x has to come back as 0.
    EXPECT_NEAR(inverse.a * affine.tx + inverse.c * affine.ty + inverse.tx, 0, kTolerance);

    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setContentSize(Size(4, 2));
    // The two conversions cancel out, whatever the new anchor did to the transform, and leave (3,
    // 1). The anchor of the 4 x 2 node lies at (2, 1), so the anchored result is (1, 0).
    Vec2 anchored = child->worldToLocalAnchored(child->localToWorld(Vec2(3, 1)));
    EXPECT_NEAR(anchored.x, 1, kTolerance);
    EXPECT_NEAR(anchored.y, 0, kTolerance);
}

TEST_F(SceneGraphTest, AdditionalTransformIsAppliedAfterTheLocalOneAndCanBeRemoved)
{
    Node* node = Node::create();
    node->setPosition(10, 0);
    Mat4 scale;
    Mat4::createScale(2, 2, 1, &scale);
    node->setAdditionalTransform(scale);
    Mat4 plain;
    Mat4::createTranslation(10, 0, 0, &plain);
    // The extra matrix is the right-hand factor, as a child's is, so a point is scaled first and
    // moved second: x = 1 goes to 2 and then to 12, not to 22.
    expectMatrix(node->getTransformToParent(), plain * scale, "with the extra matrix");
    // The inverse has to follow the extra matrix too: scale 2 turns into 0.5. A stale cached
    // inverse would still hold 1.
    EXPECT_NEAR(node->getTransformFromParent().m[0], 0.5f, kTolerance);

    node->setAdditionalTransform(nullptr);
    expectMatrix(node->getTransformToParent(), plain, "after removal");
    EXPECT_NEAR(node->getTransformFromParent().m[0], 1.0f, kTolerance);
}

// Visit flags: 1 = transform changed here or above, 2 = content size changed here or above.
TEST_F(SceneGraphTest, VisitHandsDownTheFlagsOfWhatChanged)
{
    struct Case {
        const char* label;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(Node* parent, Node* child);
        uint32_t parentFlags;
        uint32_t childFlags;
    };
    // A resize sets both bits, 1 + 2 = 3. Changes pass downwards only, so the parent reports 0
    // when just the child was touched. Hiding and showing again marks the transform even though
    // the position is the same.
    const Case cases[] = {
        {"nothing changed", [](Node*, Node*) {}, 0, 0},
        {"parent moved", [](Node* p, Node*) { p->setPosition(3, 4); }, 1, 1},
        {"parent resized", [](Node* p, Node*) { p->setContentSize(Size(7, 7)); }, 3, 3},
        {"child moved", [](Node*, Node* c) { c->setPosition(3, 4); }, 0, 1},
        {"child resized", [](Node*, Node* c) { c->setContentSize(Size(7, 7)); }, 0, 3},
        {"child shown again", [](Node*, Node* c) { c->setVisible(false); c->setVisible(true); }, 0, 1},
    };
    for (const Case& c : cases) {
        auto* parent = make("p");
        auto* child = make("c");
        parent->addChild(child);
        // This first visit uses up the dirt of the new nodes; without it the cases below would
        // read 3 whatever they changed.
        parent->visit(nullptr, Mat4::IDENTITY, 0);
        EXPECT_EQ(parent->drawFlags.back(), 3u) << "a new node is dirty in both ways";
        c.change(parent, child);
        parent->visit(nullptr, Mat4::IDENTITY, 0);
        EXPECT_EQ(parent->drawFlags.back(), c.parentFlags) << c.label;
        EXPECT_EQ(child->drawFlags.back(), c.childFlags) << c.label;
    }
}

TEST_F(SceneGraphTest, VisitDrawsNegativeZBeforeTheParentAndSkipsHiddenSubtrees)
{
    auto* parent = make("p");
    auto* behind = make("behind");
    auto* front = make("front");
    auto* hidden = make("hidden");
    // The front child is added before the one behind, so the expected order can come only from z
    // and not from arrival.
    parent->addChild(front, 0);
    parent->addChild(behind, -1);
    parent->addChild(hidden, 1);
    hidden->addChild(make("under-hidden"));
    hidden->setVisible(false);
    log.clear();

    parent->visit(nullptr, Mat4::IDENTITY, 0);

    // Neither the hidden node nor the child under it appears, so the visit does not go into a
    // hidden subtree.
    EXPECT_EQ(log, (std::vector<std::string>{"draw behind", "draw p", "draw front"}));
}

TEST_F(SceneGraphTest, VisitComposesModelViewAndRestoresTheDirectorStack)
{
    engine::Director* director = engine::Director::getInstance();
    // Taken as a copy, because the stack changes during the visit and the value is needed
    // afterwards for comparison.
    const Mat4 before = director->getMatrix(engine::Director::MatrixStackType::MODELVIEW);
    auto* parent = make("p");
    parent->setPosition(10, 20);
    auto* child = make("c");
    child->setPosition(1, 2);
    parent->addChild(child);

    // Without arguments the visit starts from the director's current model-view matrix, which is
    // why the expected result begins with it.
    parent->visit();

    Mat4 expected;
    Mat4::createTranslation(11, 22, 0, &expected);
    expectMatrix(child->getModelViewTransform(), before * expected, "child model-view");
    expectMatrix(director->getMatrix(engine::Director::MatrixStackType::MODELVIEW), before, "stack restored");
}

TEST_F(SceneGraphTest, CameraMaskHidesTheNodeButNotItsChildren)
{
    engine::Camera* camera = engine::Camera::create();
    camera->setCameraFlag(1);
    auto* parent = make("p");
    auto* child = make("c");
    parent->addChild(child);
    // The mask 2 shares no bit with the camera's flag 1, so the parent is not drawn. Passing false
    // keeps the mask from the child.
    parent->setCameraMask(2, false);
    parent->setPosition(5, 5);
    log.clear();

    engine::Camera::setVisitingCamera(camera);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    // The visiting camera is static state. Left set, it would hide the parent in the next visit
    // and reach into other tests.
    engine::Camera::setVisitingCamera(nullptr);

    EXPECT_EQ(log, std::vector<std::string>{"draw c"});
    EXPECT_EQ(child->drawFlags.back(), 3u) << "the hidden parent's flags pass through unchanged";

    // With no visiting camera the mask hides nothing. The parent now draws with 3, so the earlier
    // visit did not use up its flags.
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(parent->drawFlags.back(), 3u) << "a node hidden from the camera keeps its dirty flags";

    // Without the second argument the mask is passed on to the children.
    parent->setCameraMask(3);
    EXPECT_EQ(child->getCameraMask(), 3);
}

} // namespace
