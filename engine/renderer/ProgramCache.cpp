/*
 * Compiles the built-in shader pairs into programs and hands them out by type. getInstance makes
 * the cache and runs init, which calls addProgram for each id in a fixed list; addProgram looks up
 * the two sources, puts the needed defines in front and stores the linked program in a map. After
 * that getBuiltinProgram is a plain lookup. Building needs a Device, so a cache made without one
 * stays empty until a later getInstance finds a device.
 */
#include "engine/renderer/ProgramCache.h"

#include <cstdio>

#include "engine/base/Configuration.h"
#include "engine/renderer/ShaderCache.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/Program.h"
#include "engine/renderer/shaders/BuiltinShaders.h"

namespace engine::backend {
namespace {

ProgramCache* instance = nullptr;

// The leading newline puts the directive at the start of a line of its own, whatever text the
// prefix already holds.
constexpr const char* kNormalMapDefine = "\n#define USE_NORMAL_MAPPING 1 \n";

struct Sources {
    const char* vertex;
    const char* fragment;
    bool lights;
    bool normalMap;
};

// Pairs a type with its shader texts and says which defines they need. Many types share a stage,
// so a change to one shader text reaches every type listed with it.
Sources sourcesOf(ProgramType type)
{
    using T = ProgramType;
    switch (type) {
    case T::POSITION_COLOR_TEXCOORD_SMOOTH: return {smoothShapeVert, smoothShapeFrag, false, false};
    case T::POSITION_COLOR_POINT_SIZE: return {pointShapeVert, vertexColorFrag, false, false};
    case T::POSITION_COLOR: return {positionColorVert, vertexColorFrag, false, false};
    case T::POSITION_ONLY: return {positionVert, vertexColorFrag, false, false};
    case T::POSITION_UNIFORM_COLOR:
        return {positionUniformColorVert, uniformColorFrag, false, false};
    case T::POSITION_TEXTURE: return {positionTextureVert, textureFrag, false, false};
    case T::POSITION_TEXTURE_COLOR:
        return {positionTextureColorVert, textureColorFrag, false, false};
    case T::POSITION_TEXTURE_COLOR_ALPHA_THRESHOLD:
        return {positionTextureColorVert, alphaThresholdFrag, false, false};
    case T::LABEL_PLAIN: return {positionTextureColorVert, labelPlainFrag, false, false};
    case T::LABEL_EFFECTS: return {positionTextureColorVert, labelEffectsFrag, false, false};
    case T::LABEL_DISTANCE_FIELD_GLOW:
        return {positionTextureColorVert, labelDistanceFieldGlowFrag, false, false};
    case T::LABEL_DISTANCE_FIELD:
        return {positionTextureColorVert, labelDistanceFieldFrag, false, false};
    case T::RADIAL_GRADIENT: return {positionVert, radialGradientFrag, false, false};
    case T::SEPARATE_ALPHA_TEXTURE:
        return {positionTextureColorVert, separateAlphaFrag, false, false};
    case T::SEPARATE_ALPHA_TEXTURE_GRAY:
        return {positionTextureColorVert, separateAlphaGrayFrag, false, false};
    case T::GRAYSCALE_TEXTURE_COLOR:
        return {positionTextureColorVert, grayScaleFrag, false, false};
    case T::DEPTH_CLEAR: return {depthClearVert, depthClearFrag, false, false};
    case T::TERRAIN: return {terrainVert, terrainFrag, false, false};
    case T::POSITION3_COLOR: return {position3ColorVert, vertexColorFrag, false, false};
    case T::SKYBOX: return {skyboxVert, skyboxFrag, false, false};
    case T::SKINNED_TEXTURE: return {skinnedTextureVert, meshTextureFrag, false, false};
    case T::SKINNED_LIT_TEXTURE: return {skinnedLitMeshVert, litMeshTextureFrag, true, false};
    case T::LIT_TEXTURE: return {litMeshVert, litMeshTextureFrag, true, false};
    case T::LIT_COLOR: return {litMeshVert, litMeshColorFrag, true, false};
    case T::MESH_TEXTURE: return {meshTextureVert, meshTextureFrag, false, false};
    case T::MESH_COLOR: return {meshTextureVert, meshColorFrag, false, false};
    // The normal-mapped types use the same texts as LIT_TEXTURE and SKINNED_LIT_TEXTURE; the extra
    // define alone makes them different programs.
    case T::LIT_TEXTURE_NORMAL_MAP: return {litMeshVert, litMeshTextureFrag, true, true};
    case T::SKINNED_LIT_TEXTURE_NORMAL_MAP:
        return {skinnedLitMeshVert, litMeshTextureFrag, true, true};
    case T::PARTICLE_TEXTURE: return {particleVert, particleTextureFrag, false, false};
    case T::PARTICLE_COLOR: return {particleVert, particleColorFrag, false, false};
    // The null vertex source tells addProgram to skip the type.
    default: return {nullptr, nullptr, false, false};
    }
}

}  // namespace

ProgramCache* ProgramCache::getInstance()
{
    if (!instance) {
        instance = new ProgramCache();
        instance->init();
    } else if (instance->_programs.empty() && Device::getInstance() != nullptr) {
        // Asked for before there was a device (a node made ahead of the view), the cache was
        // left empty; kept so, every node made later would draw nothing.
        instance->init();
    }
    return instance;
}

void ProgramCache::destroyInstance()
{
    if (instance)
        instance->release();
    instance = nullptr;
    // Programs made by hand fill the shader cache too, with or without a program cache.
    ShaderCache::destroyInstance();
}

ProgramCache::~ProgramCache()
{
    // Gives back the one reference the cache took for each program in addProgram.
    for (auto& [type, program] : _programs)
        program->release();
    _programs.clear();
}

bool ProgramCache::init()
{
    // The order decides which program compiles a shared stage first.
    static constexpr uint32_t kOrder[] = {6,  13, 11, 8,  9,  10, 0,  1,  2,  3,
                                          12, 5,  7,  4,  14, 15, 18, 16, 19, 20,
                                          21, 22, 24, 25, 23, 26, 27, 17, 28, 29};
    // Ids 0 to 29 each appear once in the list. An id left out of it would not be built, even with
    // a case in sourcesOf, because getBuiltinProgram does not compile on demand. A program that
    // cannot be made is passed over and the rest still follow.
    for (uint32_t id : kOrder)
        addProgram(static_cast<ProgramType>(id));
    return true;
}

std::string ProgramCache::getShaderMacrosForLight()
{
    const Configuration* configuration = Configuration::getInstance();
    char text[255];
    // With 32-bit ints the three defines take at most 131 characters, so the buffer holds them
    // whole. The counts are read when the programs are built; a later change of the configuration
    // does not reach programs already compiled.
    std::snprintf(text, sizeof text,
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n"
                  "\n#define MAX_POINT_LIGHT_NUM %d \n"
                  "\n#define MAX_SPOT_LIGHT_NUM %d \n",
                  configuration->getMaxDirectionalLights(), configuration->getMaxPointLights(),
                  configuration->getMaxSpotLights());
    return text;
}

void ProgramCache::addProgram(ProgramType type)
{
    const Sources sources = sourcesOf(type);
    Device* device = Device::getInstance();
    // Skipping a type already in the map lets init run again: emplace would keep the old entry,
    // and the reference to a second program would be lost.
    if (!sources.vertex || !device || _programs.count(static_cast<uint32_t>(type)))
        return;
    std::string prefix;
    // The defines must stand in front of both stages, so that the vertex and the fragment text are
    // compiled with the same light counts.
    if (sources.lights)
        prefix = getShaderMacrosForLight();
    if (sources.normalMap)
        prefix += kNormalMapDefine;
    Program* program = device->newProgram(prefix + sources.vertex, prefix + sources.fragment);
    if (!program)
        return;
    program->setProgramType(type);
    _programs.emplace(static_cast<uint32_t>(type), program);
}

Program* ProgramCache::getBuiltinProgram(ProgramType type) const
{
    // A lookup with find, not operator[], which would add a null entry and make the map look
    // filled to getInstance.
    auto it = _programs.find(static_cast<uint32_t>(type));
    return it == _programs.end() ? nullptr : it->second;
}

}  // namespace engine::backend
