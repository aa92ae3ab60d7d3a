#pragma once

// Sources of the built-in 2D program: a GLSL 1.50 pair and a GLSL ES 1.00 pair with the
// same contract (floored object-space positions, premultiplied vertex colour, colour matrix). The
// 1.50 pair also draws batches, with a transform per vertex. Each fragment stage has a plain twin without
// the colour matrix, for draws whose matrix is the identity and whose tint is zero.

namespace mvImplementation
{
namespace Renderer
{

extern const char* const kVertexShader150;
extern const char* const kFragmentShader150;
extern const char* const kVertexShaderES100;
extern const char* const kFragmentShaderES100;
extern const char* const kPlainFragmentShader150;
extern const char* const kPlainFragmentShaderES100;

} // namespace Renderer
} // namespace mvImplementation
