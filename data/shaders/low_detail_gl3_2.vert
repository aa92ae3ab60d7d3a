#version 150
// World low detail: the cheap lit surface for distant and small things; no maps and no shadow maps.
#include "gvn_shader_api.vert"

in vec3 vsPosition;
in vec3 vsNormal;
in vec4 vsColor;
in vec2 vsTextureUV;

out vec4 surfaceColor;
out vec2 surfaceUV;
out vec3 viewNormal;
out vec3 worldNormal;
out vec3 viewSun;
out vec3 toCamera;
out vec3 worldPosition;
out vec3 cameraPosition;
out mat3 viewToWorld;

void main()
{
    mat4 objectToWorld;
    mat4 objectToView;
    mat4 objectToProjection;
    GetObjectTransforms(objectToWorld, objectToView, objectToProjection);
    gl_Position = vec4(vsPosition, 1.0) * objectToProjection;
    worldNormal = NormalFromObjectToWorld(vsNormal, objectToWorld);
    viewNormal = worldNormal * mat3(uWorldToView);
    viewSun = (vec4(uSunLightDirection.xyz, 0.0) * uWorldToView).xyz;
    toCamera = -(vec4(vsPosition, 1.0) * objectToView).xyz;
    mat4 viewToWorldFull = inverse(uWorldToView);
    viewToWorld = mat3(viewToWorldFull);
    worldPosition = (vec4(vsPosition, 1.0) * objectToWorld).xyz;
    cameraPosition = (vec4(0.0, 0.0, 0.0, 1.0) * viewToWorldFull).xyz;
    surfaceColor = vsColor;
    surfaceUV = vsTextureUV;
}
