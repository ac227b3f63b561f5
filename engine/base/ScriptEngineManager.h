#pragma once

namespace engine {

class ScriptEngineProtocol;

// Holder of the optional script engine. There is no way to install one, so every script hook
// of the scene graph stays inert: the engine is always null and the script kind always 0.
class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    // The Director's teardown calls this; a later use makes a fresh, empty holder.
    static void destroyInstance();

    // The kind that nodes, actions and components store at construction: the installed
    // engine's kind, else 0. Does not create the holder.
    static int currentScriptKind();

    ScriptEngineProtocol* getScriptEngine() const { return _engine; }

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();

    ScriptEngineProtocol* _engine = nullptr;

    static ScriptEngineManager* s_instance;
};

} // namespace engine
