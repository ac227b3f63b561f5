/*
 * Holds the GLSL sources for drawing textured geometry, as two vertex shaders and six fragment
 * shaders. Both vertex shaders move a_position by u_MVPMatrix and hand the texture coordinate on;
 * one of them also passes a colour per vertex. The stages are linked by the names of their
 * varyings, so a fragment shader that reads v_fragmentColor has to be paired with
 * positionTextureColorVert, while textureFrag works with either.
 */
#include "engine/renderer/shaders/BuiltinShaders.h"

namespace engine {

const char* const positionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

uniform mat4 u_MVPMatrix;

varying vec2 v_texCoord;

void main()
{
    v_texCoord = a_texCoord;
    gl_Position = u_MVPMatrix * a_position;
}
)";

const char* const positionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

uniform mat4 u_MVPMatrix;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
    gl_Position = u_MVPMatrix * a_position;
}
)";

const char* const textureFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform sampler2D u_texture;

varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const char* const textureColorFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform sampler2D u_texture;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

// A texel exactly at the threshold is dropped too, so a threshold of 0 clips away fully
// transparent texels.
const char* const alphaThresholdFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform float u_alpha_value;
uniform sampler2D u_texture;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 texel = texture2D(u_texture, v_texCoord);
    if (texel.a <= u_alpha_value)
        discard;
    gl_FragColor = texel * v_fragmentColor;
}
)";

// Colour comes from u_texture and alpha from the red channel of u_texture1; the alpha of u_texture
// itself is ignored. The colour is multiplied by that alpha, so the texel is premultiplied: a
// channel of 0.8 under a mask of 0.5 becomes 0.4 at alpha 0.5.
const char* const separateAlphaFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform sampler2D u_texture;
uniform sampler2D u_texture1;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    float alpha = texture2D(u_texture1, v_texCoord).r;
    vec4 texel = vec4(texture2D(u_texture, v_texCoord).rgb * alpha, alpha);
    gl_FragColor = texel * v_fragmentColor;
}
)";

// The tint goes in before the gray is taken, so it changes the brightness but leaves no hue.
const char* const separateAlphaGrayFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform sampler2D u_texture;
uniform sampler2D u_texture1;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    float alpha = texture2D(u_texture1, v_texCoord).r;
    vec4 colour = vec4(texture2D(u_texture, v_texCoord).rgb * alpha, alpha) * v_fragmentColor;
    float gray = dot(colour.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(gray, gray, gray, colour.a);
}
)";

// The weights add up to 1, so white stays 1, while pure red gives 0.2126 and pure green 0.7152.
// Alpha keeps its tinted value.
const char* const grayScaleFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform sampler2D u_texture;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 colour = v_fragmentColor * texture2D(u_texture, v_texCoord);
    float gray = dot(colour.rgb, vec3(0.2126, 0.7152, 0.0722));
    gl_FragColor = vec4(gray, gray, gray, colour.a);
}
)";

}  // namespace engine
