#version 440

// Rectangular glow: fully on inside the item, falling off towards its edges over a band
// of relativeSizeX item widths and relativeSizeY item heights. `spread` moves the fall-off
// inward and sharpens it; the factor is squared to soften the outer fringe.

layout(location = 0) in vec2 zu_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 zu_Matrix;
    float zu_Opacity;
    float relativeSizeX;
    float relativeSizeY;
    float spread;
    vec4 color;
} ubuf;

// Hermite fall-off from 0 at the edge to 1 at `band`. A band of no width (or less) has
// no fall-off at all: only the edge itself is dark. smoothstep is undefined there.
float falloff(float band, float d)
{
    return band > 0.0 ? smoothstep(0.0, band, d) : (d > 0.0 ? 1.0 : 0.0);
}

void main()
{
    // distance to the nearer edge, in item widths and heights
    float dx = 0.5 - abs(0.5 - zu_TexCoord0.x);
    float dy = 0.5 - abs(0.5 - zu_TexCoord0.y);
    float alpha = falloff(ubuf.relativeSizeX, dx) * falloff(ubuf.relativeSizeY, dy);

    // The ramp from `spread` up to 1 - spread. Once it has no width left (spread of 0.5
    // or more) it becomes a step: full where alpha exceeds spread, none elsewhere.
    float width = (1.0 - ubuf.spread) - ubuf.spread;
    float m = width > 0.0 ? clamp((alpha - ubuf.spread) / width, 0.0, 1.0)
                          : (alpha > ubuf.spread ? 1.0 : 0.0);

    fragColor = ubuf.color * ubuf.zu_Opacity * m * m;
}
