#pragma once

// The built-in start-up chime: a complete WAV image (PCM, mono, 44100 Hz, 16 bits)
// whose "fmt " chunk directly follows the RIFF header and is directly followed by
// the "data" chunk. The image is synthesised at build time by tools/jingle_generator.

#include <cstddef>

namespace mvImplementation
{

extern const unsigned char theJingleImage[];
extern const std::size_t theJingleImageSize;

} // namespace mvImplementation
