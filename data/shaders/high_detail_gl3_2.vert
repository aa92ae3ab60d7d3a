#version 150
// World high detail: surfaces with normal, metalness and roughness maps, shadows and the environment.
#include "gvn_shader_api.vert"

in vec3 vsPosition;
in vec3 vsNormal;
in vec4 vsColor;
in vec2 vsTextureUV;

out vec4 surfaceColor;
out vec2 surfaceUV;
out mat3 viewFrame;
out mat3 worldFrame;
out vec3 viewSun;
out vec3 toCamera;
out mat3 viewToWorld;
out vec3 worldPosition;
out vec3 cameraPosition;
out vec4 shadowCoordinates[4];

// (tangent, bitangent, normal) as columns, from the normal alone.
mat3 FrameFromNormal(vec3 n)
{
    vec3 tangent = vec3(n.z, n.y, -n.x);
    return mat3(tangent, cross(n, tangent), n);
}

void main()
{
    mat4 objectToWorld;
    mat4 objectToView;
    mat4 objectToProjection;
    GetObjectTransforms(objectToWorld, objectToView, objectToProjection);
    vec3 worldNormal = NormalFromObjectToWorld(vsNormal, objectToWorld);

    gl_Position = vec4(vsPosition, 1.0) * objectToProjection;
    mat4 viewToWorldFull = inverse(uWorldToView);
    viewToWorld = mat3(viewToWorldFull);
    viewSun = (vec4(uSunLightDirection.xyz, 0.0) * uWorldToView).xyz;
    toCamera = -(vec4(vsPosition, 1.0) * objectToView).xyz;
    worldPosition = (vec4(vsPosition, 1.0) * objectToWorld).xyz;
    cameraPosition = (vec4(0.0, 0.0, 0.0, 1.0) * viewToWorldFull).xyz;
    shadowCoordinates = PrepareShadowCoordinates(vsPosition, worldNormal, objectToWorld);
    viewFrame = FrameFromNormal(worldNormal * mat3(uWorldToView));
    worldFrame = FrameFromNormal(worldNormal);
    surfaceColor = vsColor;
    surfaceUV = vsTextureUV;
}
