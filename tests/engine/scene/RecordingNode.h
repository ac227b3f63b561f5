#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/scene/Node.h"
#include "engine/scene/ProtectedNode.h"

// Writes "<event> <name>" into a shared log for every lifecycle call, draw, update and its
// own destruction, so tests see what ran and in which order. Extra state seen at the moment
// of a call (the parent's running flag, the visit flags) is recorded alongside.
template <class Base>
class Recording : public Base {
public:
    static Recording* create(const std::string& name, std::vector<std::string>* log)
    {
        auto* node = new Recording(log);
        node->setName(name);
        node->autorelease();
        return node;
    }

    ~Recording() override { record("dead"); }

    void onEnter() override
    {
        parentRunningAtEnter = this->getParent() != nullptr && this->getParent()->isRunning();
        record("enter");
        Base::onEnter();
    }
    void onExit() override
    {
        record("exit");
        Base::onExit();
    }
    void onTransitionOutStarted() override
    {
        record("out");
        Base::onTransitionOutStarted();
    }
    void cleanup() override
    {
        record("cleanup");
        Base::cleanup();
    }
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override
    {
        drawFlags.push_back(flags);
        record("draw");
        Base::draw(renderer, transform, flags);
    }
    void update(float dt) override
    {
        updates.push_back(dt);
        Base::update(dt);
    }

    bool parentRunningAtEnter = false;
    std::vector<uint32_t> drawFlags;
    std::vector<float> updates;

private:
    explicit Recording(std::vector<std::string>* log) : _log(log) {}
    void record(const char* event)
    {
        if (_log != nullptr) {
            _log->push_back(std::string(event) + " " + this->getName());
        }
    }

    std::vector<std::string>* _log;
};

using RecordingNode = Recording<engine::Node>;
using RecordingProtectedNode = Recording<engine::ProtectedNode>;

// Drains the autorelease pool after each test, as the frame would, so every node a test made
// and did not keep dies before the leak check.
class SceneGraphTest : public ::testing::Test {
protected:
    void TearDown() override { drain(); }
    static void drain() { engine::PoolManager::getInstance()->getCurrentPool()->clear(); }

    RecordingNode* make(const std::string& name) { return RecordingNode::create(name, &log); }

    std::vector<std::string> log;
};
