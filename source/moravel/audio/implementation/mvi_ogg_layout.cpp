/*
 * Walks an OGG file page by page from its headers alone and gives back either the first damage met
 * or the length of the sound in frames. ReadOggLayout opens the file, then for each page calls
 * ReadPageAt for the bytes and CheckOrder for its place after the page before. The page size that
 * ReadPageAt adds up is what leads to the next header, so the walk stops at the first page that
 * does not hold. Once the pages run out, the last one must carry the end flag and a usable granule
 * position.
 */
#include "moravel/audio/implementation/mvi_ogg_layout.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Moravel::Core::uint32;
using Moravel::Core::uint64;

namespace mvImplementation
{

namespace
{

const std::size_t kOggHeaderBytes = 27;
const unsigned char kBeginsStream = 0x02;
const unsigned char kEndsStream = 0x04;
const unsigned char kContinuesPacket = 0x01;
// A last page whose granule position is this has no packet ending on it, so no length to give.
const uint64 kNoGranule = ~uint64(0);

// Closes the file when the look ends, however it ends.
class OggFileDescriptor
{
public:
    explicit OggFileDescriptor(const std::string& path)
        : mDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~OggFileDescriptor()
    {
        if (mDescriptor >= 0)
        {
            close(mDescriptor);
        }
    }
    OggFileDescriptor(const OggFileDescriptor&) = delete;
    OggFileDescriptor& operator=(const OggFileDescriptor&) = delete;

    int Get() const { return mDescriptor; }

private:
    int mDescriptor;
};

// Reads exactly count bytes at offset.
bool ReadAt(int file, unsigned char* bytes, std::size_t count, uint64 offset)
{
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped. Zero
    // (the end of the file) or an error fails the whole read, as a partly filled header must not
    // be parsed.
    while (count > 0)
    {
        const ssize_t got = pread(file, bytes, count, static_cast<off_t>(offset));
        if (got <= 0)
        {
            return false;
        }
        bytes += got;
        count -= static_cast<std::size_t>(got);
        offset += static_cast<uint64>(got);
    }
    return true;
}

uint64 LittleEndianValue(const unsigned char* bytes, int count)
{
    uint64 value = 0;
    // Starts at the highest byte and shifts it up as the lower ones follow: 44 AC 00 00 (hex)
    // gives 0, 0, AC, then AC44, which is 44100. A count above 8 would push bytes out of the
    // result.
    for (int index = count - 1; index >= 0; --index)
    {
        value = value << 8 | bytes[index];
    }
    return value;
}

// One page's header as read from the file.
struct OggPageHeader
{
    unsigned char flags = 0;
    uint64 granule = 0;
    uint32 serial = 0;
    uint32 sequence = 0;
    uint64 size = 0;
};

// Reads the page at offset: Whole with the header, or the damage found there. One read takes the header and
// the largest segment table there can be, a few hundred bytes of a page of a few kilobytes.
OggDamage ReadPageAt(int file, uint64 offset, uint64 fileSize, OggPageHeader& page)
{
    unsigned char header[kOggHeaderBytes + 255];
    // The offset must lie below fileSize, or this unsigned subtraction wraps round to a huge
    // number.
    const uint64 left = fileSize - offset;
    // Near the end of the file fewer than 282 bytes may be left; asking for more would make ReadAt
    // fail and turn a short last page into Unreadable.
    const std::size_t wanted = left < sizeof(header) ? static_cast<std::size_t>(left) : sizeof(header);
    if (!ReadAt(file, header, wanted, offset))
    {
        return OggDamage::Unreadable;
    }
    const OggDamage broken = offset == 0 ? OggDamage::NotOgg : OggDamage::PageBroken;
    // With fewer than 4 bytes left only those are compared, so a file that ends in "Og" passes
    // here and is reported as CutShort below, not as overwritten.
    if (std::memcmp(header, "OggS", wanted < 4 ? wanted : 4) != 0)
    {
        return broken;
    }
    if (wanted < kOggHeaderBytes)
    {
        return OggDamage::CutShort;
    }
    if (header[4] != 0)
    {
        return broken;
    }
    page.flags = header[5];
    page.granule = LittleEndianValue(header + 6, 8);
    page.serial = static_cast<uint32>(LittleEndianValue(header + 14, 4));
    page.sequence = static_cast<uint32>(LittleEndianValue(header + 18, 4));
    const std::size_t segments = header[26];
    if (wanted < kOggHeaderBytes + segments)
    {
        return OggDamage::CutShort;
    }
    // Each table entry is the length of one segment, so the entries add up to the page's body.
    // Three entries of 255, 255 and 10 give 27 + 3 + 520 = 550 bytes. The size is at least 27, so
    // the caller's walk moves forward with each page.
    page.size = kOggHeaderBytes + segments;
    for (std::size_t index = 0; index < segments; ++index)
    {
        page.size += header[kOggHeaderBytes + index];
    }
    return page.size > left ? OggDamage::CutShort : OggDamage::Whole;
}

// How a page follows the one before it: in order, or the start of the next stream of a chained file.
OggDamage CheckOrder(const OggPageHeader& page, const OggPageHeader* previous)
{
    const bool startsStream =
        (page.flags & kBeginsStream) != 0 && page.sequence == 0 && (page.flags & kContinuesPacket) == 0;
    if (previous == nullptr)
    {
        return startsStream ? OggDamage::Whole : OggDamage::StartMissing;
    }
    // A new serial is accepted only where the old stream has ended and the new one properly
    // begins; a foreign page in the middle of a stream counts as overwritten.
    if (page.serial != previous->serial)
    {
        return startsStream && (previous->flags & kEndsStream) != 0 ? OggDamage::Whole
                                                                    : OggDamage::PageBroken;
    }
    // Within one stream the numbers rise by one: page 5 after page 3 means that page 4 is gone. A
    // repeated number fails here too.
    return page.sequence == previous->sequence + 1 ? OggDamage::Whole : OggDamage::PartMissing;
}

} // namespace

OggLayout ReadOggLayout(const std::string& filePath)
{
    OggLayout layout;
    const OggFileDescriptor file(filePath);
    struct stat status = {};
    // The descriptor is tested first, so fstat never gets a negative one. Anything but a regular
    // file, such as a directory, is refused, because the walk relies on st_size being the length
    // of the content.
    if (file.Get() < 0 || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
    {
        layout.damage = OggDamage::Unreadable;
        return layout;
    }
    const uint64 size = static_cast<uint64>(status.st_size);
    if (size == 0)
    {
        layout.damage = OggDamage::Empty;
        return layout;
    }
    OggPageHeader previous;
    bool first = true;
    for (uint64 offset = 0; offset < size;)
    {
        OggPageHeader page;
        layout.damage = ReadPageAt(file.Get(), offset, size, page);
        if (layout.damage == OggDamage::Whole)
        {
            layout.damage = CheckOrder(page, first ? nullptr : &previous);
        }
        if (layout.damage != OggDamage::Whole)
        {
            // Leaves with frames still 0, whatever the pages before this one said.
            return layout;
        }
        offset += page.size;
        previous = page;
        first = false;
    }
    // Reached when the pages fill the file exactly. A file cut right between two pages has only
    // whole pages in order, and just the absent end flag gives it away.
    if ((previous.flags & kEndsStream) == 0)
    {
        layout.damage = OggDamage::CutShort;
    }
    else if (previous.granule == kNoGranule)
    {
        layout.damage = OggDamage::PageBroken;
    }
    else
    {
        layout.frames = previous.granule;
    }
    return layout;
}

const char* DescribeOggDamage(OggDamage damage)
{
    switch (damage)
    {
    case OggDamage::Whole:
        return "is whole";
    case OggDamage::Unreadable:
        return "cannot be opened";
    case OggDamage::Empty:
        return "is damaged: it is empty";
    case OggDamage::NotOgg:
        return "is damaged, or is no OGG Vorbis file: its start is not the start of one";
    case OggDamage::StartMissing:
        return "is damaged: its start is missing";
    case OggDamage::PageBroken:
        return "is damaged: a page of it is overwritten";
    case OggDamage::PartMissing:
        return "is damaged: a part of it is missing";
    case OggDamage::CutShort:
        return "is damaged: it is cut short, its end is missing";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new enumerator lacks its text.
    return "is damaged";
}

} // namespace mvImplementation
