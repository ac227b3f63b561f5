/*
 * Creates the single holder on first use and deletes it, together with the engine it owns, on
 * teardown. Neither step takes a lock, so calls must not overlap across threads.
 */
#include "engine/base/ScriptEngineManager.h"

#include <new>

#include "engine/base/ScriptEngineProtocol.h"

namespace engine {

ScriptEngineManager* ScriptEngineManager::s_instance = nullptr;

ScriptEngineManager::~ScriptEngineManager() {
    delete _engine;
}

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (s_instance == nullptr) {
        s_instance = new (std::nothrow) ScriptEngineManager();
    }
    return s_instance;
}

void ScriptEngineManager::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

int ScriptEngineManager::currentScriptKind() {
    if (s_instance == nullptr || s_instance->_engine == nullptr) {
        return 0;
    }
    return s_instance->_engine->getScriptKind();
}

} // namespace engine
