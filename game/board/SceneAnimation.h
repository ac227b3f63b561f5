#pragma once

#include <functional>
#include <string>

// One named step of the board's animation list. The step advances by dt and answers true
// once it has ended; with finish set it takes that last step and ends whatever its clocks say.
struct SceneAnimation {
    std::string name;
    std::function<bool(float dt, bool finish)> step;
};
