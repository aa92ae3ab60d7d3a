/*
 * Walks a byte string page by page from offset 0, taking each page's length from its own header,
 * and stops at the first page that lacks the "OggS" mark or runs past the end. The sound offset
 * search reuses that walk, so it sees only whole pages.
 */
#include "support/ogg_pages.h"

namespace VantorraTest
{

namespace
{

const std::size_t kPageHeaderSize = 27;

// Goes from the last byte down so the first ends up lowest: bytes 0x34, 0x12 give 0x1234. The cast
// keeps bytes above 0x7F from sign-extending.
unsigned long long LittleEndian(const std::string& bytes, std::size_t at, int count)
{
    unsigned long long value = 0;
    for (int index = count - 1; index >= 0; --index)
    {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(index)]);
    }
    return value;
}

} // namespace

std::vector<OggPage> ReadOggPages(const std::string& bytes)
{
    std::vector<OggPage> pages;
    std::size_t at = 0;
    while (at + kPageHeaderSize <= bytes.size() && 0 == bytes.compare(at, 4, "OggS"))
    {
        const std::size_t segments = static_cast<unsigned char>(bytes[at + 26]);
        // The segment table must lie wholly inside the bytes before the loop below reads it.
        if (at + kPageHeaderSize + segments > bytes.size())
        {
            break;
        }
        std::size_t size = kPageHeaderSize + segments;
        for (std::size_t segment = 0; segment < segments; ++segment)
        {
            // Each table entry is the length of one segment: entries 255 and 10 give 27 + 2 + 255
            // + 10 = 294.
            size += static_cast<unsigned char>(bytes[at + kPageHeaderSize + segment]);
        }
        if (at + size > bytes.size())
        {
            break;
        }
        pages.push_back({at, size, LittleEndian(bytes, at + 6, 8)});
        at += size;
    }
    return pages;
}

std::size_t FirstSoundPageOffset(const std::string& bytes)
{
    for (const OggPage& page : ReadOggPages(bytes))
    {
        if (page.granule != 0)
        {
            return page.offset;
        }
    }
    return 0;
}

} // namespace VantorraTest
