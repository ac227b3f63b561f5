// Motion blur along the picture's height for sprites that move fast up or down (the power-up
// reel). "blurRadius" is the reach in texels, "sampleNum" how many texels are averaged; with a
// radius of 0 the picture is drawn as it is. GLSL ES 1.00 loops need a fixed bound, so the
// sample count is capped at 32.
#ifdef GL_ES
precision mediump float;
#endif

uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 colour = texture2D(u_texture, v_texCoord);
    float samples = clamp(floor(sampleNum), 1.0, 32.0);
    if (blurRadius > 0.0 && samples > 1.0 && resolution.y > 0.0) {
        float step = blurRadius / resolution.y / (samples - 1.0);
        float start = -0.5 * blurRadius / resolution.y;
        vec4 sum = vec4(0.0);
        for (int i = 0; i < 32; ++i) {
            if (float(i) >= samples)
                break;
            sum += texture2D(u_texture, v_texCoord + vec2(0.0, start + step * float(i)));
        }
        colour = sum / samples;
    }
    gl_FragColor = v_fragmentColor * colour;
}
