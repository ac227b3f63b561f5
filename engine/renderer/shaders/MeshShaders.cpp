/*
 * Holds complete GLSL texts for coloured and textured meshes, terrain, the sky box and particles.
 * A vertex stage and a fragment stage fit together when the vertex stage writes every varying the
 * fragment stage reads, under the same name and type. The header has to be included here: its
 * extern declarations give these const pointers external linkage, which they would otherwise lack.
 */
#include "engine/renderer/shaders/BuiltinShaders.h"

namespace engine {

// Takes three position components and sets w to 1 itself. The colour is handed on as given, not
// multiplied by its alpha, so the blend mode has to suit the vertex data.
const char* const position3ColorVert = R"(
attribute vec3 a_position;
attribute vec4 a_color;

uniform mat4 u_MVPMatrix;

varying vec4 v_fragmentColor;

void main()
{
    v_fragmentColor = a_color;
    gl_Position = u_MVPMatrix * vec4(a_position, 1.0);
}
)";

// The normal is not transformed, so u_lightDir in terrainFrag must be given in the terrain's own
// space. Texture coordinates are not flipped here, unlike those of the mesh stages.
const char* const terrainVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

uniform mat4 u_MVPMatrix;

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    v_texCoord = a_texCoord;
    v_normal = a_normal;
    gl_Position = u_MVPMatrix * a_position;
}
)";

// Without an alpha map the terrain is its first texture; with one, the alpha map's four
// channels weight four detail textures, each tiled by its own detail size.
const char* const terrainFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform vec4 u_color;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];
uniform vec3 u_lightDir;

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    vec4 lightColor = u_has_light_map <= 0 ? vec4(1.0) : texture2D(u_lightMap, v_texCoord);
    float lightFactor = dot(-u_lightDir, v_normal);
    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor * lightFactor;
        return;
    }
    vec4 blend = texture2D(u_alphaMap, v_texCoord);
    vec4 sum = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blend.r +
               texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blend.g +
               texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blend.b +
               texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - blend.a);
    gl_FragColor = vec4(sum.rgb * lightColor.rgb * lightFactor, 1.0);
}
)";

// The box is drawn at the far end of the depth range, behind everything else.
const char* const skyboxVert = R"(
uniform mat4 u_cameraRot;

attribute vec3 a_position;

varying vec3 v_reflect;

void main()
{
    v_reflect = (u_cameraRot * vec4(a_position, 1.0)).xyz;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// A cube lookup uses only the direction of v_reflect, so its length does not matter. The fragments
// arrive at the far depth, so over a buffer cleared to that depth the test must accept equal
// values; a strict less would drop the whole sky.
const char* const skyboxFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform samplerCube u_Env;
uniform vec4 u_color;

varying vec3 v_reflect;

void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// Mesh texture coordinates count from the bottom of the image.
const char* const meshTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

uniform mat4 u_MVPMatrix;

varying vec2 v_texCoord;

void main()
{
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = u_MVPMatrix * a_position;
}
)";

// Expects v_texCoord already flipped, as meshTextureVert and skinnedTextureVert write it. u_color
// scales alpha too: a texel alpha of 0.8 under a colour alpha of 0.5 gives 0.4.
const char* const meshTextureFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform vec4 u_color;
uniform sampler2D u_texture;

varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord) * u_color;
}
)";

// Reads no varying, so it can follow a vertex stage that writes texture coordinates; unread
// outputs are allowed.
const char* const meshColorFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)";

// Particles arrive in world space, so only the projection applies.
const char* const particleVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform mat4 u_PMatrix;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    v_fragmentColor = a_color;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = u_PMatrix * a_position;
}
)";

// Texture, particle colour and u_color multiply in all four channels, so alphas of 0.5, 0.5 and 1
// leave 0.25.
const char* const particleTextureFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform vec4 u_color;
uniform sampler2D u_texture;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_fragmentColor * u_color;
}
)";

// Also pairs with particleVert, whose v_texCoord simply goes unread.
const char* const particleColorFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform vec4 u_color;

varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor * u_color;
}
)";

}  // namespace engine
