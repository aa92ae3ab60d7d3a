#version 150
// Blur post-process: the unit quad covers the bound target; texture coordinates pass on.

in vec3 vsPosition;
in vec2 vsTextureUV;

out vec2 screenUV;

void main()
{
    gl_Position = vec4(vsPosition.xy, 0.0, 1.0);
    screenUV = vsTextureUV;
}
