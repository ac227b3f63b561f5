#pragma once

namespace engine {

// What a script binding would implement. The engine ships none and nothing installs one;
// the interface marks where nodes, actions and components would report their events.
class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol();

    // 1 and 2 are the kinds whose hooks the scene graph would call; 0 means none.
    virtual int getScriptKind() const = 0;
};

} // namespace engine
