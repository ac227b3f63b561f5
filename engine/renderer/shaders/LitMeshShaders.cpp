/*
 * Builds the GLSL texts of skinned and lit meshes from shared pieces, joined into constant arrays
 * that the public pointers at the end expose. A lit vertex stage optionally blends joint matrices,
 * moves the vertex to eye space and lets passLighting write the light varyings; the fragment stage
 * rebuilds a unit normal and multiplies the surface colour by lightSum. Both stages of a lit
 * program need the same light counts and the same normal-map define in front, because these decide
 * which varyings exist and how long their arrays are. A count of zero must be defined too: GLSL ES
 * does not read an undefined name in #if as 0.
 */
#include <array>
#include <cstddef>

#include "engine/renderer/shaders/BuiltinShaders.h"

namespace engine {
namespace {

// Joins texts at compile time, so the sources that share a piece are still constants.
template <std::size_t... N>
constexpr auto join(const char (&... parts)[N])
{
    // Each N counts its literal's terminating zero, so one is taken off per part and a single one
    // added back: "ab" and "c" have sizes 3 and 2, giving 5 - 2 + 1 = 4 chars. The braces zero the
    // array, which constant evaluation needs and which leaves the last char as the terminator.
    std::array<char, (N + ...) - sizeof...(N) + 1> text{};
    std::size_t at = 0;
    // The write position is captured by reference, so each part continues where the previous one
    // ended.
    auto append = [&](const char* part, std::size_t size) {
        // Stops one short of the size to leave out the part's own terminator; a zero copied into
        // the middle would end the source there for anyone reading it as a C string.
        for (std::size_t i = 0; i + 1 < size; ++i)
            text[at++] = part[i];
    };
    (append(parts, N), ...);
    // Returned by value, so the caller has to keep the array in static storage before handing out
    // a pointer into it.
    return text;
}

// Rows 3i, 3i+1 and 3i+2 of the palette are the top three rows of joint i's matrix. The
// first influence always counts; the others are read until the first zero weight.
constexpr char kSkinning[] = R"(
#define SKINNING_JOINT_COUNT 60

attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;

uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

void addJoint(float index, float weight, inout vec4 row0, inout vec4 row1, inout vec4 row2)
{
    int row = int(index) * 3;
    row0 += u_matrixPalette[row] * weight;
    row1 += u_matrixPalette[row + 1] * weight;
    row2 += u_matrixPalette[row + 2] * weight;
}

void skinningRows(out vec4 row0, out vec4 row1, out vec4 row2)
{
    row0 = vec4(0.0);
    row1 = vec4(0.0);
    row2 = vec4(0.0);
    addJoint(a_blendIndex.x, a_blendWeight.x, row0, row1, row2);
    if (a_blendWeight.y > 0.0) {
        addJoint(a_blendIndex.y, a_blendWeight.y, row0, row1, row2);
        if (a_blendWeight.z > 0.0) {
            addJoint(a_blendIndex.z, a_blendWeight.z, row0, row1, row2);
            if (a_blendWeight.w > 0.0)
                addJoint(a_blendIndex.w, a_blendWeight.w, row0, row1, row2);
        }
    }
}

vec3 skin(vec4 value, vec4 row0, vec4 row1, vec4 row2)
{
    return vec3(dot(value, row0), dot(value, row1), dot(value, row2));
}
)";

// What the lit fragment stages need of each light: the vector from the vertex to every
// point and spot light, and the normal, in eye space. With normal mapping the normal comes
// from the normal map, so the light vectors and directions are handed over in the surface's
// tangent frame instead.
constexpr char kLightingVertex[] = R"(
uniform mat4 u_MVMatrix;
uniform mat4 u_PMatrix;
uniform mat3 u_NormalMatrix;

#if MAX_POINT_LIGHT_NUM > 0
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM > 0
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif

#ifdef USE_NORMAL_MAPPING
#if MAX_DIRECTIONAL_LIGHT_NUM > 0
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM > 0
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#else
varying vec3 v_normal;
#endif

varying vec2 v_texCoord;

void passLighting(vec4 eyePosition, vec3 normal, vec3 tangent, vec3 binormal)
{
#ifdef USE_NORMAL_MAPPING
    vec3 t = normalize(u_NormalMatrix * tangent);
    vec3 b = normalize(u_NormalMatrix * binormal);
    vec3 n = normalize(u_NormalMatrix * normal);
#if MAX_DIRECTIONAL_LIGHT_NUM > 0
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        vec3 d = u_DirLightSourceDirection[i];
        v_dirLightDirection[i] = vec3(dot(t, d), dot(b, d), dot(n, d));
    }
#endif
#if MAX_POINT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 v = u_PointLightSourcePosition[i] - eyePosition.xyz;
        v_vertexToPointLightDirection[i] = vec3(dot(t, v), dot(b, v), dot(n, v));
    }
#endif
#if MAX_SPOT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 v = u_SpotLightSourcePosition[i] - eyePosition.xyz;
        v_vertexToSpotLightDirection[i] = vec3(dot(t, v), dot(b, v), dot(n, v));
        vec3 d = u_SpotLightSourceDirection[i];
        v_spotLightDirection[i] = vec3(dot(t, d), dot(b, d), dot(n, d));
    }
#endif
#else
    v_normal = u_NormalMatrix * normal;
#if MAX_POINT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - eyePosition.xyz;
#endif
#if MAX_SPOT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - eyePosition.xyz;
#endif
#endif
}
)";

// The position is left to each vertex stage, since the plain one takes a vec4 and the skinned one
// a vec3. Tangent and binormal exist only with normal mapping, so a main function may name them
// only under the same #ifdef.
constexpr char kMeshAttributes[] = R"(
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif
)";

// The ambient light plus every directional, point and spot light, for a unit normal.
// Point and spot lights fade to nothing at their range; spot lights also between their
// outer and inner cone.
constexpr char kLightingFragment[] = R"(
#define HAS_LIGHTS (MAX_DIRECTIONAL_LIGHT_NUM > 0 || MAX_POINT_LIGHT_NUM > 0 || MAX_SPOT_LIGHT_NUM > 0)

uniform vec3 u_AmbientLightSourceColor;

#if MAX_DIRECTIONAL_LIGHT_NUM > 0
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#else
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if MAX_POINT_LIGHT_NUM > 0
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if MAX_SPOT_LIGHT_NUM > 0
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#else
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif

float rangeAttenuation(vec3 toLight, float rangeInverse)
{
    vec3 scaled = toLight * rangeInverse;
    return clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
}

vec4 lightSum(vec3 normal)
{
    vec4 light = vec4(u_AmbientLightSourceColor, 1.0);
#if MAX_DIRECTIONAL_LIGHT_NUM > 0
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
#ifdef USE_NORMAL_MAPPING
        vec3 direction = v_dirLightDirection[i];
#else
        vec3 direction = u_DirLightSourceDirection[i];
#endif
        light.rgb += u_DirLightSourceColor[i] * max(dot(normal, -normalize(direction)), 0.0);
    }
#endif
#if MAX_POINT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 toLight = v_vertexToPointLightDirection[i];
        float attenuation = rangeAttenuation(toLight, u_PointLightSourceRangeInverse[i]);
        light.rgb += u_PointLightSourceColor[i] * max(dot(normal, normalize(toLight)), 0.0) *
                     attenuation;
    }
#endif
#if MAX_SPOT_LIGHT_NUM > 0
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 toLight = v_vertexToSpotLightDirection[i];
        vec3 toLightUnit = normalize(toLight);
#ifdef USE_NORMAL_MAPPING
        vec3 spotDirection = normalize(v_spotLightDirection[i]);
#else
        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i]);
#endif
        float cone = smoothstep(u_SpotLightSourceOuterAngleCos[i],
                                u_SpotLightSourceInnerAngleCos[i],
                                dot(spotDirection, -toLightUnit));
        float attenuation = clamp(
            rangeAttenuation(toLight, u_SpotLightSourceRangeInverse[i]) * cone, 0.0, 1.0);
        light.rgb += u_SpotLightSourceColor[i] * max(dot(normal, toLightUnit), 0.0) *
                     attenuation;
    }
#endif
    return light;
}
)";

// GLSL ES gives floats no default precision in fragment stages, so this has to stand before the
// first float declaration, including those in kLightingFragment. The #ifdef hides the statement
// from compilers that are not GLSL ES.
constexpr char kFragmentPrecision[] = R"(
#ifdef GL_ES
precision highp float;
#endif
)";

// The matrices are blended row by row before the vertex is transformed once. With weights 0.75 and
// 0.25 and x translations 4 and 8, row0.w is 0.75 * 4 + 0.25 * 8 = 5. Nothing divides by the
// weight sum, so weights must add up to 1 or the mesh shrinks or grows. The position goes in with
// w = 1 to pick up that translation, and w is set to 1 again for the projection. Joint indices run
// from 0 to 59, the last using rows 177 to 179.
constexpr auto kSkinnedTextureVert = join(R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;

uniform mat4 u_MVPMatrix;

varying vec2 v_texCoord;
)", kSkinning, R"(
void main()
{
    vec4 row0, row1, row2;
    skinningRows(row0, row1, row2);
    vec4 position = vec4(skin(vec4(a_position, 1.0), row0, row1, row2), 1.0);
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = u_MVPMatrix * position;
}
)");

// Model-view and projection are applied separately because passLighting needs the position in eye
// space, where the light positions must be given as well. Without normal mapping the zero tangent
// and binormal only fill the parameters; that branch never reads them. v_texCoord and the matrices
// are declared in kLightingVertex, so that piece must come before main.
constexpr auto kLitMeshVert = join(R"(
attribute vec4 a_position;
)", kMeshAttributes, kLightingVertex, R"(
void main()
{
    vec4 eyePosition = u_MVMatrix * a_position;
#ifdef USE_NORMAL_MAPPING
    passLighting(eyePosition, a_normal, a_tangent, a_binormal);
#else
    passLighting(eyePosition, a_normal, vec3(0.0), vec3(0.0));
#endif
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = u_PMatrix * eyePosition;
}
)");

// Skinning comes first, so the model-view and normal matrices see the posed mesh. Normal, tangent
// and binormal go in with w = 0 to keep the joints' translation out: for row0 = (1, 0, 0, 5) the
// normal (1, 0, 0) keeps x = 1, where w = 1 would make it 6.
constexpr auto kSkinnedLitMeshVert = join(R"(
attribute vec3 a_position;
)", kMeshAttributes, kSkinning, kLightingVertex, R"(
void main()
{
    vec4 row0, row1, row2;
    skinningRows(row0, row1, row2);
    vec4 position = vec4(skin(vec4(a_position, 1.0), row0, row1, row2), 1.0);
    vec3 normal = skin(vec4(a_normal, 0.0), row0, row1, row2);
    vec4 eyePosition = u_MVMatrix * position;
#ifdef USE_NORMAL_MAPPING
    vec3 tangent = skin(vec4(a_tangent, 0.0), row0, row1, row2);
    vec3 binormal = skin(vec4(a_binormal, 0.0), row0, row1, row2);
    passLighting(eyePosition, normal, tangent, binormal);
#else
    passLighting(eyePosition, normal, vec3(0.0), vec3(0.0));
#endif
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = u_PMatrix * eyePosition;
}
)");

// A normal-map texel is stretched from 0..1 to -1..1, so (0.5, 0.5, 1.0) becomes (0, 0, 1), the
// surface's own normal. It is normalised because filtering changes its length, as interpolation
// does to v_normal. The light vectors keep their length for the range fade: with an inverse range
// of 0.1, a light 5 away counts 1 - 0.25 = 0.75 and one 10 away nothing. lightSum has alpha 1, so
// lighting leaves opacity alone. With all three counts zero the ambient colour is not applied
// either.
constexpr auto kLitMeshTextureFrag = join(kFragmentPrecision, R"(
uniform vec4 u_color;
uniform sampler2D u_texture;
#ifdef USE_NORMAL_MAPPING
uniform sampler2D u_normalTex;
#else
varying vec3 v_normal;
#endif

varying vec2 v_texCoord;
)", kLightingFragment, R"(
void main()
{
    vec4 colour = texture2D(u_texture, v_texCoord) * u_color;
#if HAS_LIGHTS
#ifdef USE_NORMAL_MAPPING
    vec3 normal = normalize(2.0 * texture2D(u_normalTex, v_texCoord).xyz - 1.0);
#else
    vec3 normal = normalize(v_normal);
#endif
    gl_FragColor = colour * lightSum(normal);
#else
    gl_FragColor = colour;
#endif
}
)");

// Without a texture there is no normal map either.
constexpr auto kLitMeshColorFrag = join(R"(
#undef USE_NORMAL_MAPPING
)", kFragmentPrecision, R"(
uniform vec4 u_color;

varying vec3 v_normal;
)", kLightingFragment, R"(
void main()
{
#if HAS_LIGHTS
    gl_FragColor = u_color * lightSum(normalize(v_normal));
#else
    gl_FragColor = u_color;
#endif
}
)");

}  // namespace

// The array has static storage, so the pointer stays valid for the whole run. This text has no
// light code and compiles without the light-count defines.
const char* const skinnedTextureVert = kSkinnedTextureVert.data();
const char* const litMeshVert = kLitMeshVert.data();
// Writes the same varyings as litMeshVert, so both lit fragment stages can follow either one; the
// mesh must also supply a_blendWeight and a_blendIndex.
const char* const skinnedLitMeshVert = kSkinnedLitMeshVert.data();
const char* const litMeshTextureFrag = kLitMeshTextureFrag.data();
// The #undef reaches only this stage. The vertex stage paired with it must be compiled without
// USE_NORMAL_MAPPING, or nothing writes the v_normal read here.
const char* const litMeshColorFrag = kLitMeshColorFrag.data();

}  // namespace engine
