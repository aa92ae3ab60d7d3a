#pragma once

// The page layout of an OGG file, for tests that damage a file in a chosen place: its header (the pages
// before the first one that carries sound) or the sound data after it.

#include <cstddef>
#include <string>
#include <vector>

namespace VantorraTest
{

struct OggPage
{
    std::size_t offset = 0;
    std::size_t size = 0;
    // The page's granule position: the last sample frame finished on it, 0 on header pages.
    unsigned long long granule = 0;
};

// The pages from the start of the bytes up to the first one that is broken or cut short.
std::vector<OggPage> ReadOggPages(const std::string& bytes);

// Where the first page that carries sound begins; 0 when there is none.
std::size_t FirstSoundPageOffset(const std::string& bytes);

} // namespace VantorraTest
