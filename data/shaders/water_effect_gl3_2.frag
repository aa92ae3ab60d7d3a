#version 150
// Water: travelling waves shade the flat sea plane pixel by pixel. Deep and shallow blues mix by the view
// angle, the sky's reflection comes in by Fresnel, a sun highlight that shadows cut off, and a share of the
// material's texture. uWaterSettings = (time in seconds, level, clarity, texture share); the waves' settings
// ("uNoiseSettings") are turned into per-wave terms by the vertex program.
// Most of the sea lies where no caster's shadow can reach: the render queue draws those parts with the build
// that skips the lookup.
#define SHADOW_LOOKUP_SPLIT
#include "gvn_shader_api.frag"

uniform vec4 uWaterSettings;
// The waves up to the last with a height; those after it add nothing and are left out. A switch uniform: the
// program is built for the count.
uniform int uWaveCount;

in vec3 worldPosition;
in vec3 toCameraWorld;
in vec4 shadowCoordinates[4];
// Per wave i (component i): direction, wave number, the phase the time has moved it, height x wave number;
// and the direction towards the sun. Worked out by the vertex program, the same for the whole plane.
flat in vec4 waveDirectionX;
flat in vec4 waveDirectionY;
flat in vec4 waveNumber;
flat in vec4 waveTimePhase;
flat in vec4 waveStrength;
flat in vec3 sunDirection;

out vec4 finalFragColor;
out vec4 finalAmbientColor;

const vec3 kDeep = vec3(0.02, 0.12, 0.22);
const vec3 kShallow = vec3(0.05, 0.38, 0.46);
// The texture repeats this many times across a grid cell of the default plane (3.90625 units).
const float kTexturePerUnit = 8.0 / 3.90625;

// The slope of the sum of the waves at this pixel. A wave is a sine; averaged over the patch of sea a pixel
// covers it keeps exp(-w^2 / 2) of its strength, w being the phase it runs through across the pixel. Far
// away and at low angles, where a wave's crests come closer than a few pixels, it fades out instead of
// breaking into moire.
vec2 WaveSlope(vec2 position, out float kept)
{
    vec2 acrossX = dFdx(position);
    vec2 acrossY = dFdy(position);
    vec2 slope = vec2(0.0);
    float total = 0.0;
    kept = 0.0;
    int count = min(uWaveCount, 4);
    for (int i = 0; i < count; ++i)
    {
        vec2 direction = vec2(waveDirectionX[i], waveDirectionY[i]);
        float number = waveNumber[i];
        float phase = dot(direction, position) * number + waveTimePhase[i];
        float spread = number * max(abs(dot(direction, acrossX)), abs(dot(direction, acrossY)));
        float strength = waveStrength[i];
        float filtered = strength * exp(-0.5 * spread * spread);
        slope += filtered * cos(phase) * direction;
        total += abs(strength);
        kept += abs(filtered);
    }
    kept = total > 0.0 ? kept / total : 1.0;
    return slope;
}

// The sky the sea mirrors, as light before the exposure: pale towards the horizon, a deeper blue overhead.
// The environment cube is no mirror for the sea: it is captured once, from a point beside the start gate, so
// besides the sky it holds the gate, the road and the car there; mirrored in waves all over the sea it broke
// into grey and blue saw-teeth wherever the camera looked low enough to see it, which it does once the car
// drives.
const vec3 kSkyHorizon = vec3(0.36, 0.42, 0.46);
const vec3 kSkyZenith = vec3(0.12, 0.25, 0.42);

vec3 SkyLight(vec3 direction)
{
    return mix(kSkyHorizon, kSkyZenith, sqrt(clamp(direction.y, 0.0, 1.0)));
}

void main()
{
    float kept;
    vec2 slope = WaveSlope(worldPosition.xz, kept);
    vec3 N = normalize(vec3(-slope.x, 1.0, -slope.y));
    vec3 V = normalize(toCameraWorld);
    vec3 L = sunDirection;
    float ndv = max(dot(N, V), 0.0);
    float shadow = SampleShadowMapViewports(shadowCoordinates);

    float clarity = clamp(uWaterSettings.z, 0.0, 1.0);
    vec3 body = mix(kDeep, kShallow, ndv * ndv * clarity);
    vec2 surfaceUV = worldPosition.xz * kTexturePerUnit + vec2(uWaterSettings.x * 0.08, uWaterSettings.x * 0.032);
    vec3 texel = texture(sAlbedoTexture, surfaceUV).rgb * uMaterialColor.rgb;
    body = mix(body, body * texel * 2.0, clamp(uWaterSettings.w, 0.0, 1.0));
    body *= uAmbientLightColor.rgb * 0.6 + uSunLightColor.rgb * max(dot(N, L), 0.0) * shadow * 0.6;

    vec3 reflection = SkyLight(reflect(-V, N));
    float fresnel = schlick_ior_fresnel(1.33, ndv);

    // Where the waves are filtered out the sun's glint spreads over the patch, as on rougher water.
    vec3 H = normalize(V + L);
    float sharpness = mix(24.0, 180.0, kept);
    float highlight = pow(max(dot(N, H), 0.0), sharpness) * 4.0 * (sharpness / 180.0) * shadow;

    vec3 color = mix(body, reflection, fresnel) + uSunLightColor.rgb * highlight;
    finalFragColor = MakeFinalOutputColor(max(color, 0.0), 1.0);
    finalAmbientColor = vec4(0.0);
}
