/*
 * Answers requests for built-in programs from the shared program cache.
 */
#include "engine/renderer/backend/Program.h"

#include "engine/renderer/ProgramCache.h"

namespace engine::backend {

Program* Program::getBuiltinProgram(ProgramType type)
{
    // CUSTOM and every value above it name no built-in.
    if (static_cast<uint32_t>(type) >= static_cast<uint32_t>(ProgramType::CUSTOM))
        return nullptr;
    return ProgramCache::getInstance()->getBuiltinProgram(type);
}

}  // namespace engine::backend
