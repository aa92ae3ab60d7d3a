#version 150
// World sky: the unit quad at the far plane; each pixel keeps its view ray.
#include "gvn_shader_api.vert"

in vec3 vsPosition;

out vec4 viewRay;

void main()
{
    gl_Position = vec4(vsPosition.xy, 1.0, 1.0);
    viewRay = vec4(vsPosition.xy, 1.0, 1.0) * inverse(uObjectToProjection);
}
