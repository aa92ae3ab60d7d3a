#pragma once

namespace mvImplementation
{

// Whether a space-separated extension list (as glXQueryExtensionsString gives it) names the extension. Names
// match whole: "GLX_ARB_create_context" is not offered by a list holding only
// "GLX_ARB_create_context_profile". A null list offers nothing.
bool HasGlxExtension(const char* list, const char* name);

} // namespace mvImplementation
