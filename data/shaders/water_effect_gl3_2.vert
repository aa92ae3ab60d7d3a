#version 150
// Water: the sea plane, raised into travelling waves. uWaterSettings = (time in seconds, level, clarity,
// texture share); each column of uNoiseSettings is one wave: (height, wave number, speed, direction as a
// fraction of a turn).
#include "gvn_shader_api.vert"

uniform vec4 uWaterSettings;
uniform mat4 uNoiseSettings;

in vec3 vsPosition;
in vec3 vsNormal;
in vec2 vsTextureUV;

out vec3 worldPosition;
out vec3 worldNormal;
out vec3 toCameraWorld;
out vec2 surfaceUV;
out vec4 shadowCoordinates[4];

const float kTau = 6.28318530718;

void main()
{
    mat4 objectToWorld;
    mat4 objectToView;
    mat4 objectToProjection;
    GetObjectTransforms(objectToWorld, objectToView, objectToProjection);
    vec3 world = (vec4(vsPosition, 1.0) * objectToWorld).xyz;

    // Sum of directional waves: the height and its slope along x and z.
    float height = 0.0;
    vec2 slope = vec2(0.0);
    for (int i = 0; i < 4; ++i)
    {
        vec4 wave = uNoiseSettings[i];
        float amplitude = wave.x * 0.25;
        float number = wave.y * 25.0;
        vec2 direction = vec2(cos(wave.w * kTau), sin(wave.w * kTau));
        float phase = dot(direction, world.xz) * number + uWaterSettings.x * wave.z * 1.5;
        height += amplitude * sin(phase);
        slope += amplitude * number * cos(phase) * direction;
    }
    world.y += height;

    mat4 viewToWorld = inverse(uWorldToView);
    vec3 camera = (vec4(0.0, 0.0, 0.0, 1.0) * viewToWorld).xyz;
    worldPosition = world;
    worldNormal = normalize(vec3(-slope.x, 1.0, -slope.y));
    toCameraWorld = camera - world;
    surfaceUV = vsTextureUV + vec2(uWaterSettings.x * 0.01, uWaterSettings.x * 0.004);
    gl_Position = vec4(world, 1.0) * uWorldToView * uViewToProjection;
    // The shadow coordinates of the raised point: it is handed over as a world position.
    shadowCoordinates = PrepareShadowCoordinates(world, worldNormal, mat4(1.0));
}
