#pragma once

// Include expansion for GLSL sources: each `#include "name"` is replaced by the named text, framed by
// #line directives so that compiler messages point back into the including text: an included text counts
// from line 1, and the text after a directive keeps the including text's own line numbers (following the
// #line rule of the source's GLSL version). Two names come from texts built into the engine (the shader API
// of the vertex and of the fragment stage); every other name is a file read relative to the working folder.

#include <cstddef>
#include <string>

namespace gvnImplementation
{

std::string ProcessIncludes(const std::string& source);

// The built-in text whose name the argument contains, else the file's content (empty when unreadable).
std::string LoadIncludeText(const std::string& name);

// The number of newline characters.
size_t CountLines(const std::string& text);

// The built-in shader API texts, included as "gvn_shader_api.vert" and "gvn_shader_api.frag".
const std::string& GetVertexShaderApiText();
const std::string& GetFragmentShaderApiText();

// A switch uniform of the programs that define SHADOW_LOOKUP_SPLIT: true, their lookup reads "lit" at once.
constexpr const char* kShadowLookupSkippedSwitch = "uShadowLookupSkipped";

// The shadow lookup's Poisson disk has this many taps; a lookup takes the first ones.
constexpr int kPoissonDiskTaps = 16;
// The largest distance of the first `samples` taps from the lookup's point, in units of the lookup's scale
// (a tap lies at the point plus its offset divided by the scale); infinite beyond the disk's taps.
float GetPoissonDiskReach(int samples);

// True for a fragment text (includes expanded) that includes the fragment shader API and calls its shadow
// lookup; a name in a comment is no call.
bool UsesShadowLookup(const std::string& fragmentText);
// The text with the shadow lookup's sample count fixed at compile time (0: built for scenes without a shadow
// map, the lookup returns "lit"); texts without the fragment shader API come back unchanged.
std::string FixShadowLookupSamples(const std::string& fragmentText, int samples);

} // namespace gvnImplementation
