/*
 * Checks how a scene's cameras take shape from the director's window size and projection, convert
 * between world and window points, and take turns drawing the scene. Cases that depend on a window
 * set it through the fixture before creating a scene, so the default camera is built from those
 * settings. Draw order is observed through spy nodes, which append the visiting camera's name to a
 * list held by the test. The last case runs whole director frames with a physics world and a
 * navigation mesh attached, and counts their steps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakeDynamicsWorld.h"
#include "FlatNavMesh.h"
#include "engine/scene/Camera.h"
#include "engine/scene/NavigationAgent.h"
#include "engine/scene/NavigationMesh.h"
#include "engine/scene/PhysicsWorld3D.h"
#include "tests/engine/core/DirectorFixture.h"

namespace engine::test {
namespace {

using Projection = Director::Projection;

bool same(const Mat4& a, const Mat4& b)
{
    // Bitwise equality is stricter than comparing floats: 0.0f and -0.0f differ. It suits matrices
    // that the same builder makes from the same inputs, where no rounding tolerance is wanted.
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

// Writes the name of the camera that is visiting whenever it is drawn.
class CameraSpy : public Node {
public:
    static CameraSpy* create(std::vector<std::string>* seen)
    {
        auto* node = new CameraSpy();
        // The list is borrowed, so it has to outlive every draw of this node.
        node->_seen = seen;
        node->autorelease();
        return node;
    }

    void draw(Renderer*, const Mat4&, uint32_t) override
    {
        // Null means that no camera's pass is under way, which is logged as "none" so a stray draw
        // still shows up in the list.
        const Camera* camera = Camera::getVisitingCamera();
        _seen->push_back(camera != nullptr ? camera->getName() : "none");
    }

private:
    std::vector<std::string>* _seen = nullptr;
};

class CameraTest : public DirectorFixture {
protected:
    void TearDown() override
    {
        // Window size and projection are held by the director rather than by the test, so they are
        // put back before the base fixture tears down.
        director->setProjection(Projection::_3D);
        director->setWinSizeInPoints(Size(0.0f, 0.0f));
        DirectorFixture::TearDown();
    }

    void useWindow(float width, float height, Projection projection)
    {
        // The size goes in first, so that the projection is applied with the new window already in
        // place.
        director->setWinSizeInPoints(Size(width, height));
        director->setProjection(projection);
    }

    static Camera* namedCamera(const char* name, int8_t depth)
    {
        Camera* camera = Camera::create();
        camera->setName(name);
        camera->setDepth(depth);
        return camera;
    }

    // Keeps the order of the list, so a comparison checks the render order as well as which
    // cameras are present.
    static std::vector<std::string> namesOf(const std::vector<Camera*>& cameras)
    {
        std::vector<std::string> names;
        for (const Camera* camera : cameras) {
            names.push_back(camera->getName());
        }
        return names;
    }
};

// The 3D camera sits at the eye distance over the window centre looking down at it; the 2D
// camera looks straight along -z from the origin. Either way the window's design plane
// fills the view exactly.
TEST_F(CameraTest, DefaultCameraFollowsTheDirectorsProjection)
{
    struct Row {
        float width, height;
        Projection projection;
        // Half the window height over tan(30°), half of the 60 degree field of view: 240 / 0.57735
        // = 415.692 for a height of 480. The 2D row's 0 is not read.
        float zeye;
    };
    const Row rows[] = {
        {320.0f, 480.0f, Projection::_3D, 415.692f},
        {750.0f, 1334.0f, Projection::_3D, 1155.28f},
        {750.0f, 1334.0f, Projection::_2D, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.width << " x " << row.height << " projection "
                                          << static_cast<int>(row.projection));
        useWindow(row.width, row.height, row.projection);
        Camera* camera = Scene::create()->getDefaultCamera();
        ASSERT_NE(camera, nullptr);
        const float w = row.width, h = row.height;
        Mat4 expected;
        if (row.projection == Projection::_3D) {
            EXPECT_EQ(camera->getType(), Camera::Type::PERSPECTIVE);
            EXPECT_NEAR(director->getZEye(), row.zeye, 0.01f);
            EXPECT_FLOAT_EQ(camera->getNearPlane(), 10.0f);
            // The far plane lies half a window height beyond the design plane at z = 0: for a
            // height of 480 that is 415.692 + 240 = 655.692 from the eye.
            EXPECT_FLOAT_EQ(camera->getFarPlane(), director->getZEye() + h / 2.0f);
            EXPECT_FLOAT_EQ(camera->getFieldOfView(), 60.0f);
            const Vec3 position = camera->getPosition3D();
            EXPECT_FLOAT_EQ(position.x, w / 2.0f);
            EXPECT_FLOAT_EQ(position.y, h / 2.0f);
            EXPECT_NEAR(position.z, row.zeye, 0.01f);
            Mat4::createPerspective(60.0f, w / h, 10.0f, director->getZEye() + h / 2.0f, &expected);
        } else {
            EXPECT_EQ(camera->getType(), Camera::Type::ORTHOGRAPHIC);
            EXPECT_FLOAT_EQ(camera->getNearPlane(), -1024.0f);
            EXPECT_FLOAT_EQ(camera->getFarPlane(), 1024.0f);
            EXPECT_EQ(camera->getPosition3D(), Vec3(0.0f, 0.0f, 0.0f));
            Mat4::createOrthographicOffCenter(0.0f, w, 0.0f, h, -1024.0f, 1024.0f, &expected);
        }
        // Exact comparison works only because the expected matrix comes from the same Mat4 builder
        // with the same arguments; passing a rounded eye distance such as row.zeye would break it.
        EXPECT_TRUE(same(camera->getProjectionMatrix(), expected));

        // Centre and two opposite corners of the plane z = 0. World and window coordinates are
        // equal there, so y keeps its direction and (0, 0) stays (0, 0) in both projections.
        const struct {
            Vec3 world;
            Vec2 window;
        } points[] = {
            {Vec3(w / 2.0f, h / 2.0f, 0.0f), Vec2(w / 2.0f, h / 2.0f)},
            {Vec3(0.0f, 0.0f, 0.0f), Vec2(0.0f, 0.0f)},
            {Vec3(w, h, 0.0f), Vec2(w, h)},
        };
        for (const auto& point : points) {
            const Vec2 projected = camera->project(point.world);
            EXPECT_NEAR(projected.x, point.window.x, 0.05f);
            EXPECT_NEAR(projected.y, point.window.y, 0.05f);
        }
    }
}

TEST_F(CameraTest, ProjectionChangeRebuildsTheDefaultCameraOfEveryLiveScene)
{
    // Neither scene is entered or run here: being alive is enough for the projection change to
    // reach its default camera.
    useWindow(320.0f, 480.0f, Projection::_3D);
    Scene* first = Scene::create();
    Scene* second = Scene::create();
    ASSERT_EQ(first->getDefaultCamera()->getType(), Camera::Type::PERSPECTIVE);

    director->setProjection(Projection::_2D);
    for (Scene* scene : {first, second}) {
        Camera* camera = scene->getDefaultCamera();
        EXPECT_EQ(camera->getType(), Camera::Type::ORTHOGRAPHIC);
        EXPECT_EQ(camera->getPosition3D(), Vec3(0.0f, 0.0f, 0.0f));
    }
    director->setProjection(Projection::_3D);
    // Half the window width of 320. Going back to 3D must move the camera off the origin where the
    // 2D projection had put it.
    EXPECT_EQ(second->getDefaultCamera()->getPosition3D().x, 160.0f);
}

// A point unprojected at two depths gives two points of one ray through the eye, and both
// project back onto the window point.
TEST_F(CameraTest, UnprojectedPointsLieOnTheRayThroughTheWindowPoint)
{
    useWindow(320.0f, 480.0f, Projection::_3D);
    Camera* camera = Scene::create()->getDefaultCamera();
    const Vec3 eye = camera->getPosition3D();
    for (const Vec2& point : {Vec2(40.0f, 400.0f), Vec2(160.0f, 240.0f), Vec2(300.0f, 10.0f)}) {
        const Vec3 nearPoint = camera->unproject(Vec3(point.x, point.y, -1.0f));
        const Vec3 farPoint = camera->unproject(Vec3(point.x, point.y, 1.0f));
        // Guards the ray check below: two coinciding points would pass it without showing that
        // depth has an effect.
        EXPECT_GT((nearPoint - farPoint).length(), 1.0f);
        Vec3 toNear = nearPoint - eye, toFar = farPoint - eye, across;
        // The cross product of two unit vectors has the sine of their angle as its length, so a
        // value near 0 means that eye, near point and far point lie on one line.
        Vec3::cross(toNear.getNormalized(), toFar.getNormalized(), &across);
        EXPECT_NEAR(across.length(), 0.0f, 1e-3f);
        for (const Vec3& world : {nearPoint, farPoint}) {
            const Vec2 back = camera->project(world);
            EXPECT_NEAR(back.x, point.x, 0.05f);
            EXPECT_NEAR(back.y, point.y, 0.05f);
        }
    }
}

TEST_F(CameraTest, CamerasJoinOnEntryAndRenderByDepthThenArrival)
{
    useWindow(320.0f, 480.0f, Projection::_2D);
    Scene* scene = Scene::create();
    Camera* defaultCamera = scene->getDefaultCamera();
    defaultCamera->setName("default");
    EXPECT_TRUE(scene->getCameras().empty()) << "a scene that has not entered renders nothing";

    // Entering is what puts the default camera in the list, ahead of cameras added as children
    // afterwards.
    scene->onEnter();
    EXPECT_EQ(namesOf(scene->getCameras()), (std::vector<std::string>{"default"}));
    EXPECT_EQ(defaultCamera->getRenderOrder(), 32512);

    // Added as 0, -1, 0: "behind" moves to the front for its lower depth, while "late" and "later"
    // keep their order of arrival after the default camera.
    scene->addChild(namedCamera("late", 0));
    scene->addChild(namedCamera("behind", -1));
    scene->addChild(namedCamera("later", 0));
    EXPECT_EQ(namesOf(scene->getCameras()),
              (std::vector<std::string>{"behind", "default", "late", "later"}));
    // A hidden camera gets no pass, so "later" is missing from the draws expected below.
    scene->getChildByName("later")->setVisible(false);

    // Each visible camera draws the whole scene; a node only shows to cameras whose flag
    // meets its mask.
    std::vector<std::string> seen;
    scene->addChild(CameraSpy::create(&seen));
    Node* masked = CameraSpy::create(&seen);
    // Of the three visible cameras only "late" meets this mask, since its flag becomes 3 and 3 & 2
    // = 2. It draws both spies and is logged twice; "behind" and "default" draw just the unmasked
    // one.
    masked->setCameraMask(2);
    scene->addChild(masked);
    static_cast<Camera*>(scene->getChildByName("late"))->setCameraFlag(3);
    // The spies ignore the renderer they are handed, so null will do.
    scene->render(nullptr, Mat4::IDENTITY, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"behind", "default", "late", "late"}));
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);

    // The default camera survives as the single remaining child, while the cameras added above
    // leave both the child list and the camera list.
    scene->removeAllChildren();
    ASSERT_EQ(scene->getChildCount(), 1u);
    EXPECT_EQ(scene->getChildren().at(0), defaultCamera);
    EXPECT_EQ(namesOf(scene->getCameras()), (std::vector<std::string>{"default"}));
    scene->onExit();
    EXPECT_TRUE(scene->getCameras().empty());
}

TEST_F(CameraTest, DefaultCameraIsTheRunningScenes)
{
    EXPECT_EQ(Camera::getDefaultCamera(), nullptr) << "no scene runs";
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    // The check comes after one frame, once the director has had a turn to run the scene handed to
    // it.
    frame();
    EXPECT_EQ(Camera::getDefaultCamera(), scene->getDefaultCamera());
}

// Attached worlds are stepped once a frame with the frame's time step; without them the
// scene runs as it always does.
TEST_F(CameraTest, RunningSceneStepsItsSimulationWorldsEachFrame)
{
    Scene* scene = Scene::create();
    NavigationMesh* mesh = makeFlatMesh(false);
    ASSERT_NE(mesh, nullptr);
    Node* walker = Node::create();
    // Start and goal both lie on the 20 by 20 square and share z = 2, so the walk is a straight 8
    // units along x.
    walker->setPosition3D(Vec3(2.0f, 0.0f, 2.0f));
    scene->addChild(walker);
    NavigationAgent* agent = NavigationAgent::create(NavigationAgentParam());
    walker->addComponent(agent);
    mesh->addNavMeshAgent(agent);
    int walkedSteps = 0;
    agent->move(Vec3(10.0f, 0.0f, 2.0f), [&walkedSteps](NavigationAgent*, float) { ++walkedSteps; });

    auto fake = std::make_unique<FakeDynamicsWorld>();
    // The raw pointer is taken before the move, because the physics world owns the fake afterwards
    // and the test still has to read its recorded steps.
    FakeDynamicsWorld* dynamics = fake.get();
    PhysicsWorld3D* world = PhysicsWorld3D::create(std::move(fake));
    scene->setNavMesh(mesh);
    scene->setPhysics3DWorld(world);
    director->runWithScene(scene);
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    // One step for each of the four frames, so the scene's first frame already counts.
    EXPECT_EQ(dynamics->steps.size(), 4u);
    // The move starts on the first step and is reported from the second on.
    EXPECT_EQ(walkedSteps, 3);
    EXPECT_GT(walker->getPosition3D().x, 2.0f);
}

} // namespace
} // namespace engine::test
