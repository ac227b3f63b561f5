#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class Program;

// The built-in programs, all compiled and linked together on first use so that no draw pays
// for a compilation later.
class ProgramCache : public Ref {
public:
    // Made, with every built-in program, on first use.
    static ProgramCache* getInstance();
    // Releases the cache's programs and empties the shader cache (also when there is no
    // program cache); a later getInstance builds a fresh set. Programs held elsewhere live on.
    static void destroyInstance();

    // The shared program, not retained for the caller; null for CUSTOM and unknown ids.
    Program* getBuiltinProgram(ProgramType type) const;

    // The light-count defines the 3D programs are compiled with.
    static std::string getShaderMacrosForLight();

private:
    ProgramCache() = default;
    ~ProgramCache() override;

    bool init();
    void addProgram(ProgramType type);

    std::unordered_map<uint32_t, Program*> _programs;
};

}  // namespace engine::backend
