#pragma once

#include <string>

#include "engine/scene/Node.h"

// The completion banner: an achievement's title across the top of the running scene for two
// seconds, then gone. It takes no input.
class GameCenterBanner : public engine::Node {
public:
    static constexpr float kDuration = 2.0f;

    static GameCenterBanner* create(const std::string& title);

    void onEnter() override;
    void update(float dt) override;

protected:
    bool initWithTitle(const std::string& title);

private:
    float _remaining = kDuration;
};
