// A gauge: shows the picture from the bottom up to the fraction "clipPct". The fraction is
// measured over "texCoordRange" of the texture's height, centred, so art with a transparent
// margin fills visibly from its first to its last opaque row. Nothing shows at 0; the whole
// picture, margins included, shows at 1.
#ifdef GL_ES
precision mediump float;
#endif

uniform sampler2D u_texture;
uniform float clipPct;
uniform float texCoordRange;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    float range = clamp(texCoordRange, 0.0, 1.0);
    float bottom = 1.0 - 0.5 * (1.0 - range);
    float line = bottom - clamp(clipPct, 0.0, 1.0) * range;
    if (clipPct >= 1.0)
        line = -1.0;
    if (clipPct <= 0.0 || v_texCoord.y < line)
        discard;
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
