/*
 * Lets tests check the life of an action as an ordered list of strings. Starting, stopping and
 * stepping still go through the base class, so the timing stays that of an interval action, while
 * update only records the value it gets. Several actions can share one log, which shows how their
 * calls interleave.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/StringUtils.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/ActionInterval.h"

// An interval action that writes "<name> start", "<name> update <t>" and "<name> stop" into a
// shared log, can run a hook inside its step, and notes its own destruction.
class RecordingAction : public engine::ActionInterval {
public:
    static RecordingAction* create(const std::string& name, float duration, std::vector<std::string>* log) {
        auto* action = new RecordingAction(name, log);
        action->initWithDuration(duration);
        action->autorelease();
        return action;
    }
    ~RecordingAction() override { write("dead"); }

    // The clone writes to the same log under the same name, but does not get the onStep hook.
    RecordingAction* clone() const override { return create(_name, _duration, _log); }
    void startWithTarget(engine::Node* target) override {
        write("start");
        ActionInterval::startWithTarget(target);
    }
    void stop() override {
        write("stop");
        ActionInterval::stop();
    }
    // The hook comes after the base step, so it sees the result of that step.
    void step(float dt) override {
        ActionInterval::step(dt);
        if (onStep) {
            onStep();
        }
    }
    void update(float t) override {
        lastT = t;
        write(engine::StringUtils::format("update %g", static_cast<double>(t)));
    }

    std::function<void()> onStep;
    // Stays at -1 until the first update.
    float lastT = -1.0f;

private:
    RecordingAction(std::string name, std::vector<std::string>* log) : _name(std::move(name)), _log(log) {}
    void write(const std::string& event) {
        if (_log != nullptr) {
            _log->push_back(_name + " " + event);
        }
    }

    std::string _name;
    // Not owned and may be null. The log must outlive the action, because the destructor still
    // writes to it.
    std::vector<std::string>* _log;
};
