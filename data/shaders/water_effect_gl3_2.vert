#version 150
// Water: the sea plane. It stays flat: its vertices lie a grid cell (a 32nd of the plane) apart, wider than
// the waves are long, so waves raised at the vertices would be sampled too coarsely and break into
// triangles. The waves are worked out for every pixel instead (see the fragment program).
#include "gvn_shader_api.vert"

uniform vec4 uWaterSettings;

in vec3 vsPosition;
in vec3 vsNormal;
in vec2 vsTextureUV;

out vec3 worldPosition;
out vec3 toCameraWorld;
out vec4 shadowCoordinates[4];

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
}
