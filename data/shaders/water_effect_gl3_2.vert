#version 150
// Water: the sea plane. It stays flat: its vertices lie a grid cell (a 64th of the plane, about 8 units)
// apart, too far for the shorter waves, so waves raised at the vertices would be sampled too coarsely and
// break into triangles. The waves are worked out for every pixel instead (see the fragment program).
#include "gvn_shader_api.vert"

uniform vec4 uWaterSettings;
uniform mat4 uNoiseSettings;

in vec3 vsPosition;
in vec3 vsNormal;
in vec2 vsTextureUV;

out vec3 worldPosition;
out vec3 toCameraWorld;
out vec4 shadowCoordinates[4];
// What the fragment program's waves and light need that does not change across the plane, worked out once
// per vertex instead of for every pixel; component i belongs to wave i.
flat out vec4 waveDirectionX;
flat out vec4 waveDirectionY;
flat out vec4 waveNumber;
flat out vec4 waveTimePhase;
flat out vec4 waveStrength;
flat out vec3 sunDirection;

const float kTau = 6.28318530718;

void main()
{
    mat4 objectToWorld;
    mat4 objectToView;
    mat4 objectToProjection;
    GetObjectTransforms(objectToWorld, objectToView, objectToProjection);
    vec3 world = (vec4(vsPosition, 1.0) * objectToWorld).xyz;

    mat4 viewToWorld = inverse(uWorldToView);
    vec3 camera = (vec4(0.0, 0.0, 0.0, 1.0) * viewToWorld).xyz;
    worldPosition = world;
    toCameraWorld = camera - world;
    gl_Position = vec4(world, 1.0) * uWorldToView * uViewToProjection;
    // Handed over as a world position, so the plane's own transform is not applied twice.
    shadowCoordinates = PrepareShadowCoordinates(world, vec3(0.0, 1.0, 0.0), mat4(1.0));

    // Each column of uNoiseSettings is one wave: (height, wave number, speed, direction as a fraction of a turn).
    for (int i = 0; i < 4; ++i)
    {
        vec4 wave = uNoiseSettings[i];
        float amplitude = wave.x * 0.25;
        float number = wave.y * 25.0;
        waveDirectionX[i] = cos(wave.w * kTau);
        waveDirectionY[i] = sin(wave.w * kTau);
        waveNumber[i] = number;
        waveTimePhase[i] = uWaterSettings.x * wave.z * 1.5;
        waveStrength[i] = amplitude * number;
    }
    sunDirection = normalize(uSunLightDirection.xyz);
}
