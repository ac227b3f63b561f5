#include "engine/renderer/shaders/BuiltinShaders.h"

namespace engine {

const char* const smoothShapeVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform float u_alpha;
uniform mat4 u_MVPMatrix;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    v_fragmentColor = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);
    v_texCoord = a_texCoord;
    gl_Position = u_MVPMatrix * a_position;
}
)";

// The coverage fades over one pixel at the edge of the unit circle. Where the coordinate
// does not change across the pixel there is no width to fade over, and the edge is hard.
const char* const smoothShapeFrag = R"(
#extension GL_OES_standard_derivatives : enable
#ifdef GL_ES
precision highp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    float inside = 1.0 - length(v_texCoord);
    float width = length(fwidth(v_texCoord));
    float coverage = width > 0.0 ? smoothstep(0.0, width, inside) : step(0.0, inside);
    gl_FragColor = v_fragmentColor * coverage;
}
)";

const char* const pointShapeVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform float u_alpha;
uniform mat4 u_MVPMatrix;

varying vec4 v_fragmentColor;

void main()
{
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = vec4(a_color.rgb * a_color.a * u_alpha, a_color.a * u_alpha);
    gl_Position = u_MVPMatrix * a_position;
}
)";

const char* const positionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

uniform mat4 u_MVPMatrix;

varying vec4 v_fragmentColor;

void main()
{
    v_fragmentColor = a_color;
    gl_Position = u_MVPMatrix * a_position;
}
)";

// Without a colour input of its own it hands on opaque white, so that every colour
// fragment stage it is paired with has its input.
const char* const positionVert = R"(
attribute vec4 a_position;

uniform mat4 u_MVPMatrix;

varying vec4 v_position;
varying vec4 v_fragmentColor;

void main()
{
    v_position = a_position;
    v_fragmentColor = vec4(1.0);
    gl_Position = u_MVPMatrix * a_position;
}
)";

const char* const positionUniformColorVert = R"(
attribute vec4 a_position;

uniform vec4 u_color;
uniform mat4 u_MVPMatrix;

varying vec4 v_fragmentColor;

void main()
{
    v_fragmentColor = u_color;
    gl_Position = u_MVPMatrix * a_position;
}
)";

const char* const vertexColorFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// One colour for the whole primitive, handed through by the vertex stage.
const char* const uniformColorFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

// The colour of the whole primitive.
varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

const char* const radialGradientFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform vec4 u_startColor;
uniform vec4 u_endColor;
uniform vec2 u_center;
uniform float u_radius;
uniform float u_expand;

varying vec4 v_position;

void main()
{
    float d = distance(v_position.xy, u_center) / u_radius;
    if (d <= u_expand)
        gl_FragColor = u_startColor;
    else if (d <= 1.0)
        gl_FragColor = mix(u_startColor, u_endColor, (d - u_expand) / (1.0 - u_expand));
    else
        gl_FragColor = vec4(0.0);
}
)";

const char* const depthClearVert = R"(
uniform float depth;

attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_Position = vec4(a_position.xy, depth, 1.0);
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Only the depth the vertex stage writes matters; the colour is the vertex colour.
const char* const depthClearFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

// The vertex colour, written under the cleared depth.
varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

}  // namespace engine
