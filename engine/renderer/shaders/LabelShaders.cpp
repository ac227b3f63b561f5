#include "engine/renderer/shaders/BuiltinShaders.h"

namespace engine {

// Glyph atlases hold coverage in alpha; the text colour carries the colour.
const char* const labelPlainFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform vec4 u_textColor;
uniform sampler2D u_texture;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    float coverage = texture2D(u_texture, v_texCoord).a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * coverage);
}
)";

// Outlined glyphs keep the glyph's coverage in alpha and the outlined glyph's coverage in
// red. One atlas serves three passes: 0 the text, 1 the outline ring around it, any other
// type the shadow of the whole outlined shape.
const char* const labelEffectsFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform vec4 u_effectColor;
uniform vec4 u_textColor;
uniform sampler2D u_texture;
uniform int u_effectType;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 texel = texture2D(u_texture, v_texCoord);
    float fontAlpha = texel.a;
    float outlineAlpha = texel.r;
    if (u_effectType == 0)
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * fontAlpha);
    else if (u_effectType == 1)
        gl_FragColor = v_fragmentColor *
                       vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha * (1.0 - fontAlpha));
    else
        gl_FragColor = v_fragmentColor * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha);
}
)";

// The atlas holds a distance field in alpha with the glyph's edge at 0.5; the edge is
// smoothed over 0.04 on either side.
const char* const labelDistanceFieldFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform vec4 u_textColor;
uniform sampler2D u_texture;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    float dist = texture2D(u_texture, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

const char* const labelDistanceFieldGlowFrag = R"(
#ifdef GL_ES
precision highp float;
#endif

uniform vec4 u_effectColor;
uniform vec4 u_textColor;
uniform sampler2D u_texture;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    float dist = texture2D(u_texture, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float glow = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 mixed = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(mixed.rgb, max(alpha, glow) * mixed.a);
}
)";

}  // namespace engine
