#pragma once

// Sources of the built-in 2D program: a GLSL 1.50 pair and a GLSL ES 1.00 pair with the
// same contract (floored object-space positions, premultiplied vertex colour, colour matrix). The
// 1.50 pair also draws batches, with a transform per vertex. The fragment stages come without their version
// line, which is compiled first; after kPlainColor they leave out the colour matrix and the tint.

namespace mvImplementation
{
namespace Renderer
{

extern const char* const kVertexShader150;
extern const char* const kFragmentShader150;
extern const char* const kVertexShaderES100;
extern const char* const kFragmentShaderES100;
extern const char* const kVersion150;
extern const char* const kVersionES100;
extern const char* const kPlainColor;

} // namespace Renderer
} // namespace mvImplementation
