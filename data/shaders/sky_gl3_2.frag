#version 150
// World sky: a bright horizon fading to a deeper zenith, a warm glow around the sun and the sun's disc. The
// sky's luminance scales the whole, its turbidity widens the glow.
#include "gvn_shader_api.frag"

uniform mat4 uObjectToView;
uniform float uSkyLuminance;
uniform float uSkyTurbidity;

in vec4 viewRay;

out vec4 finalFragColor;
out vec4 finalAmbientColor;

const vec3 kZenith = vec3(0.11, 0.32, 0.72);
const vec3 kHorizon = vec3(0.62, 0.78, 0.92);
const vec3 kBelow = vec3(0.20, 0.28, 0.36);
const vec3 kGlow = vec3(1.0, 0.86, 0.62);

void main()
{
    vec4 eye = vec4(0.0, 0.0, 0.0, 1.0) * inverse(uObjectToView);
    vec3 d = normalize(viewRay.xyz / viewRay.w - eye.xyz / eye.w);
    vec3 sun = normalize(uSunLightDirection.xyz);

    float height = d.y;
    vec3 color = height >= 0.0 ? mix(kHorizon, kZenith, pow(height, 0.45)) : mix(kHorizon, kBelow, sqrt(-height));
    float sunCosine = max(dot(d, sun), 0.0);
    float glowWidth = clamp(uSkyTurbidity, 1.0, 32.0);
    color += kGlow * pow(sunCosine, 64.0 / glowWidth) * 0.6;
    color += uSunLightColor.rgb * smoothstep(0.9995, 0.9998, sunCosine) * 8.0;
    color *= max(uSkyLuminance, 0.0);

    finalFragColor = MakeFinalOutputColor(ToLinear(color), 1.0);
    finalAmbientColor = vec4(0.0);
}
