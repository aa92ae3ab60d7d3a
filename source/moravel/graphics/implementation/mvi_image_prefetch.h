#pragma once

// Image files decoded ahead, on a thread of their own, for a start-up that knows which pictures it will need
// before it can make their textures: the decoding, most of a large picture's loading, then runs on another
// core while the window opens and the first frames play, and the texture manager takes the pixels when it
// makes the texture. A file asked for whose decoding is under way is waited for; a file not asked for, or one
// the thread could not decode, the texture manager decodes itself as before, and reports from there. The
// pixels are those LoadImageFile gives. The thread ends when nothing is left to decode and starts again on
// the next request; StopImagePrefetch, and the program's exit, wait for it. Requests may come from any
// thread, takes and the stop from one (the main thread); the decoding touches no GL and reports nothing.

#include "moravel/core/mv_types.h"
#include "moravel/graphics/implementation/mvi_texture_data.h"

namespace mvImplementation
{

// Queues the file; a file already queued and not yet taken is not queued again. The thread starts with the
// first request.
void PrefetchImageFile(const Moravel::String& filename);

// The decoded pixels of a file asked for ahead, taken once; empty when it was not asked for or could not be
// decoded. Waits while it is being decoded.
PixelBuffer TakePrefetchedImage(const Moravel::String& filename);

// Waits for the thread and forgets every file not taken.
void StopImagePrefetch();

} // namespace mvImplementation
