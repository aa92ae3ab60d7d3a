#pragma once

// Whether the GL context draws its pixels on a graphics processor or on the main processor. A saving that
// trades processor work for fewer fragments pays only where a software rasteriser shades every fragment on
// the processor; elsewhere the same work is a cost. Judged once per context as it is set up, from the
// renderer's name; the program may override the judgement ("software" or "hardware": for tests and for a
// driver that is misjudged) before the context is set up. Main thread only.

namespace Moravel
{
namespace Graphics
{

enum class RendererKind
{
    Hardware,
    Software,
};

// The kind the renderer's name (GL_RENDERER) gives, unless the override names one: Mesa's software
// rasterisers (llvmpipe, softpipe, the old swrast), SwiftShader and Windows' basic render driver behind
// Mesa's D3D12 layer draw on the processor; every other name (a missing one too) is a graphics processor.
// An override other than "software" or "hardware", or none, leaves the judgement to the name.
RendererKind JudgeRendererKind(const char* rendererName, const char* override);

// The kind of the current context; Hardware before the first context is set up.
RendererKind GetRendererKind();

// The override the next contexts are judged with: "software", "hardware", or null (or anything else) for
// the renderer's name alone. The text is copied.
void SetRendererKindOverride(const char* override);

} // namespace Graphics
} // namespace Moravel

namespace mvImplementation
{

// Judges the current context's kind from its renderer and the override, keeps it and logs it.
void JudgeRendererKindOfContext();

} // namespace mvImplementation
