#include "moravel/graphics/implementation/mvi_renderer_shaders.h"

namespace mvImplementation
{
namespace Renderer
{

// Positions are floored in object space so sprites and text moving by fractions of a pixel
// do not shimmer; the matrix is applied to a row vector. A batch of draws (uQuadBatch) brings each
// vertex's own transform, the numbers the uniform would hold but for its third row, which a point with
// z 0 never reads.
const char* const kVertexShader150 = R"(

#version 150
in vec2 vertexPosition;
in vec4 vertexColor;
in vec2 vertexTextureUV;
in vec4 vsBatchTransformRow0;
in vec4 vsBatchTransformRow1;
in vec4 vsBatchTransformRow3;
uniform mat4 uObjectToProjection;
uniform bool uQuadBatch;
out vec4 fragmentColor;
out vec2 fragmentUV;
void main()
{
    mat4 objectToProjection = uObjectToProjection;
    if (uQuadBatch)
    {
        objectToProjection =
            transpose(mat4(vsBatchTransformRow0, vsBatchTransformRow1, vec4(0.0), vsBatchTransformRow3));
    }
    gl_Position = vec4(floor(vertexPosition), 0.0, 1.0) * objectToProjection;
    fragmentColor = vec4(vertexColor.rgb * vertexColor.a, vertexColor.a);
    fragmentUV = vertexTextureUV;
}
)";

const char* const kVersion150 = "#version 150\n";
const char* const kVersionES100 = "#version 100\n";

// Compiled after a version line, and after kPlainColor for the program of the common case: an identity colour
// matrix and no tint, whose sum and product leave every sample as it is, or text's single-channel texels
// (uSingleChannel: white with the texel's one channel as alpha, what the single-channel colour matrix and tint
// make of it), so that text draws without a change of program. The plain program draws the same
// pixels with four fewer vector operations a pixel, which a software rasteriser pays dearly for; the clamp
// stays, for float textures.
const char* const kPlainColor = "#define PLAIN_COLOR\n";

const char* const kFragmentShader150 = R"(
precision highp float;
uniform sampler2D diffuseTexture;
uniform mat4 colorMatrix;
uniform vec4 colorTint;
#ifdef PLAIN_COLOR
uniform bool uSingleChannel;
#endif
in vec4 fragmentColor;
in vec2 fragmentUV;
out vec4 finalFragColor;
void main()
{
#ifdef PLAIN_COLOR
    vec4 result = texture(diffuseTexture, fragmentUV);
    if (uSingleChannel)
    {
        result = vec4(1.0, 1.0, 1.0, result.r);
    }
    result = clamp(result, 0.0, 1.0);
#else
    vec4 result = clamp(colorTint + colorMatrix * texture(diffuseTexture, fragmentUV), 0.0, 1.0);
#endif
    result *= fragmentColor;
    result.rgb *= result.a;
    if (result.a < 0.01)
    {
        discard;
    }
    finalFragColor = result;
}
)";

const char* const kVertexShaderES100 = R"(

#version 100
attribute vec2 vertexPosition;
attribute vec4 vertexColor;
attribute vec2 vertexTextureUV;
uniform mat4 uObjectToProjection;
varying vec4 fragmentColor;
varying vec2 fragmentUV;
void main()
{
    gl_Position = vec4(floor(vertexPosition), 0.0, 1.0) * uObjectToProjection;
    fragmentColor = vec4(vertexColor.rgb * vertexColor.a, vertexColor.a);
    fragmentUV = vertexTextureUV;
}
)";

const char* const kFragmentShaderES100 = R"(
precision highp float;
uniform sampler2D diffuseTexture;
uniform mat4 colorMatrix;
uniform vec4 colorTint;
#ifdef PLAIN_COLOR
uniform bool uSingleChannel;
#endif
varying vec4 fragmentColor;
varying vec2 fragmentUV;
void main()
{
#ifdef PLAIN_COLOR
    vec4 result = texture2D(diffuseTexture, fragmentUV);
    if (uSingleChannel)
    {
        result = vec4(1.0, 1.0, 1.0, result.a);
    }
    result = clamp(result, 0.0, 1.0);
#else
    vec4 result = clamp(colorTint + colorMatrix * texture2D(diffuseTexture, fragmentUV), 0.0, 1.0);
#endif
    result *= fragmentColor;
    result.rgb *= result.a;
    if (result.a < 0.01)
    {
        discard;
    }
    gl_FragColor = result;
}
)";

} // namespace Renderer
} // namespace mvImplementation
