#pragma once

// A vertex stage that places the mesh by the transform buffer's entry when drawing instanced, else by the
// renderer's matrices, and passes vsColor on as "colour".
namespace VantorraTest
{

inline const char* const kInstancedColourVertexShader = R"glsl(#version 150
#include "gvn_shader_api.vert"
in vec3 vsPosition;
in vec4 vsColor;
out vec4 colour;
void main()
{
    mat4 objectToWorld;
    mat4 objectToView;
    mat4 objectToProjection;
    GetObjectTransforms(objectToWorld, objectToView, objectToProjection);
    gl_Position = vec4(vsPosition, 1.0) * objectToProjection;
    colour = vsColor;
}
)glsl";

} // namespace VantorraTest
