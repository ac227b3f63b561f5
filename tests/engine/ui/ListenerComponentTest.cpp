/*
 * Checks that a listener component calls back with its link when a touch ends inside its renderer,
 * and stops once the renderer is gone.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/ListenerComponent.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace engine::test {
namespace {

using ui::ListenerComponent;
using Code = EventTouch::EventCode;

using ListenerComponentTest = UiSceneFixture;

TEST_F(ListenerComponentTest, OpensTheLinkForTouchesThatEndInsideWhereverTheyBegan)
{
    Node* renderer = Node::create();
    renderer->setContentSize(Size(100.0f, 40.0f));
    renderer->setPosition(Vec2(50.0f, 50.0f));
    scene->addChild(renderer);
    std::vector<std::string> opened;
    ASSERT_TRUE(renderer->addComponent(
        ListenerComponent::create(renderer, "http://a", [&](const std::string& url) { opened.push_back(url); })));
    EXPECT_NE(renderer->getComponent(ListenerComponent::COMPONENT_NAME), nullptr);

    // The renderer covers x 50 to 150 and y 50 to 90. This touch begins outside it and ends just
    // within its far corner.
    Touch* inside = touchAt(10.0f, 10.0f, 1);
    send(inside, Code::BEGAN);
    moveTo(inside, 149.0f, 89.0f);
    send(inside, Code::ENDED);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://a"}));

    Touch* outside = touchAt(60.0f, 95.0f, 2);
    send(outside, Code::BEGAN);
    send(outside, Code::ENDED);
    EXPECT_EQ(opened.size(), 1u);

    // The component leaves the dispatcher with its renderer.
    renderer->removeFromParent();
    // Drains the autoreleased references, so that the renderer and its component can be destroyed
    // before the last touch.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Lies where the renderer was, so only a departed listener keeps the count at one.
    Touch* late = touchAt(60.0f, 60.0f, 3);
    send(late, Code::BEGAN);
    send(late, Code::ENDED);
    EXPECT_EQ(opened.size(), 1u);
}

} // namespace
} // namespace engine::test
