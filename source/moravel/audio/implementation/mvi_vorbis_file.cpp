#include "moravel/audio/implementation/mvi_vorbis_file.h"

#include "moravel/audio/implementation/mvi_ogg_layout.h"
#include "moravel/audio/implementation/mvi_vorbis_errors.h"

#define STB_VORBIS_HEADER_ONLY
#include <cstdint>
#include <fstream>
#include <stb/stb_vorbis.h>

namespace mvImplementation
{

namespace
{

const std::size_t kPageHeaderSize = 27;
// Far beyond any comments a sound of the game carries; a header that runs on longer is not read further.
const std::size_t kLongestCommentPacket = 16u << 20;

std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// The file's second packet, the comment header, put together from its first pages: true when it is whole,
// false when the file ends or stops being pages first (packet then holds what there was of it) or the packet
// runs on too long.
bool ReadCommentPacket(std::istream& file, std::string& packet)
{
    int packetsDone = 0;
    while (packetsDone < 2)
    {
        std::string header(kPageHeaderSize, '\0');
        if (!file.read(&header[0], static_cast<std::streamsize>(kPageHeaderSize)) ||
            0 != header.compare(0, 4, "OggS"))
        {
            return false;
        }
        std::string lacing(static_cast<unsigned char>(header[26]), '\0');
        if (!file.read(&lacing[0], static_cast<std::streamsize>(lacing.size())))
        {
            return false;
        }
        for (const char value : lacing)
        {
            const std::size_t size = static_cast<unsigned char>(value);
            const std::size_t at = packet.size();
            packet.resize(at + size);
            if (packet.size() > kLongestCommentPacket)
            {
                return false;
            }
            if (!file.read(&packet[at], static_cast<std::streamsize>(size)))
            {
                // The decoder reads a cut packet as far as it goes: so does the look at it.
                packet.resize(at + static_cast<std::size_t>(file.gcount()));
                return false;
            }
            // A lacing value below 255 ends its packet.
            if (size < 255 && ++packetsDone == 1)
            {
                packet.clear();
            }
            else if (size < 255)
            {
                return true;
            }
        }
    }
    return false;
}

// Walks the vendor text and the comment list as the decoder will: every length must fit what is left.
bool CommentLengthsFit(const std::string& packet)
{
    std::size_t at = 7; // the packet type and "vorbis"
    const auto take = [&packet, &at](std::uint64_t bytes)
    {
        if (bytes > packet.size() - at)
        {
            return false;
        }
        at += static_cast<std::size_t>(bytes);
        return true;
    };
    if (packet.size() < at || !take(4) || !take(LittleEndian32(packet, at - 4)) || !take(4))
    {
        return false;
    }
    const std::uint32_t comments = LittleEndian32(packet, at - 4);
    for (std::uint32_t index = 0; index < comments; ++index)
    {
        if (!take(4) || !take(LittleEndian32(packet, at - 4)))
        {
            return false;
        }
    }
    return true;
}

} // namespace

bool VorbisCommentsFit(const std::string& filePath)
{
    std::ifstream file(filePath, std::ios::binary);
    std::string packet;
    const bool whole = ReadCommentPacket(file, packet);
    // The decoder reads the lengths only from a packet that starts as a comment header does; it refuses
    // anything else before.
    if (0 != packet.compare(0, 7, std::string("\x03vorbis", 7)))
    {
        return true;
    }
    return whole && CommentLengthsFit(packet);
}

stb_vorbis* OpenVorbisFile(const std::string& filePath, int& error, Moravel::Core::uint64* frames)
{
    const OggLayout layout = ReadOggLayout(filePath);
    if (layout.damage == OggDamage::Unreadable)
    {
        error = VORBIS_file_open_failure;
        return nullptr;
    }
    if (layout.damage != OggDamage::Whole)
    {
        error = OggDamageError(layout.damage);
        return nullptr;
    }
    if (frames != nullptr)
    {
        *frames = layout.frames;
    }
    if (!VorbisCommentsFit(filePath))
    {
        error = kVorbisBrokenComments;
        return nullptr;
    }
    error = 0;
    return stb_vorbis_open_filename(filePath.c_str(), &error, nullptr);
}

} // namespace mvImplementation
