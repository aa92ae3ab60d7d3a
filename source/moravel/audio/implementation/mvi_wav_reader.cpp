/*
 * Walks the chunks of a RIFF WAVE stream and leaves the stream at the first sample byte, so the
 * caller can go on reading from there. ReadWavHeader sends its reads through one BoundedReader,
 * which counts what is left of the source, and looks for "fmt " and then "data" with the same
 * forward search. The format values are checked once both chunks are found, and only then is the
 * data size cut to whole frames. Failure travels up as false.
 */
#include "moravel/audio/implementation/mvi_wav_reader.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"

#include <algorithm>
#include <cstring>
#include <limits>

using Moravel::Core::uint16;
using Moravel::Core::uint32;
using Moravel::Core::uint64;
using Moravel::Core::uint8;

namespace mvImplementation
{
namespace
{

constexpr uint16 kPcmFormatTag = 1;
constexpr uint32 kFormatBodySize = 16;
constexpr uint32 kUnknownDataSize = 0xFFFFFFFFu;

uint32 ReadUint32(const uint8* bytes)
{
    // Least significant byte first: 44 AC 00 00 gives 0x0000AC44, which is 44100. Each byte is
    // widened before its shift, since a byte of 0x80 or more shifted by 24 would not fit a signed
    // int.
    return uint32(bytes[0]) | (uint32(bytes[1]) << 8) | (uint32(bytes[2]) << 16) | (uint32(bytes[3]) << 24);
}

uint16 ReadUint16(const uint8* bytes)
{
    return static_cast<uint16>(bytes[0] | (bytes[1] << 8));
}

// Sequential reads that never go past the end of the source.
class BoundedReader
{
public:
    BoundedReader(std::istream& input, uint64 size) : mInput(input), mSize(size) {}

    uint64 Remaining() const { return mSize - mPosition; }

    bool Read(uint8* destination, uint64 count)
    {
        if (count > Remaining())
        {
            return false;
        }
        mInput.read(reinterpret_cast<char*>(destination), static_cast<std::streamsize>(count));
        // The size given to the reader can promise more than the stream delivers, so the count
        // really read decides. mPosition moves only after a full read.
        if (static_cast<uint64>(mInput.gcount()) != count)
        {
            return false;
        }
        mPosition += count;
        return true;
    }

    // Moves the read position; a stream that cannot seek fails here.
    bool Skip(uint64 count)
    {
        if (count > Remaining())
        {
            return false;
        }
        // A skip of zero bytes makes no seek, so an empty chunk can be passed over even on a
        // stream that cannot seek.
        if (count > 0 && !mInput.seekg(static_cast<std::streamoff>(count), std::ios::cur))
        {
            return false;
        }
        mPosition += count;
        return true;
    }

    // Reads and drops bytes inside a chunk that is being read.
    bool Discard(uint64 count)
    {
        if (count > Remaining())
        {
            return false;
        }
        mInput.ignore(static_cast<std::streamsize>(count));
        if (static_cast<uint64>(mInput.gcount()) != count)
        {
            return false;
        }
        mPosition += count;
        return true;
    }

    // RIFF pads chunks of odd size with one byte; a file may end without it.
    uint64 PaddedSize(uint32 chunkSize) const
    {
        // Widened first, so 0xFFFFFFFF plus its pad byte does not wrap to 0. A chunk of 5 bytes
        // gives 6 when 6 or more remain and 5 when only 5 do; with 3 left it still gives 5, so
        // Skip refuses it.
        const uint64 padded = uint64(chunkSize) + (chunkSize & 1u);
        return std::min(padded, std::max<uint64>(chunkSize, Remaining()));
    }

private:
    std::istream& mInput;
    uint64 mSize;
    uint64 mPosition = 0;
};

struct ChunkHeader
{
    char id[4];
    uint32 size;
};

bool ReadChunkHeader(BoundedReader& reader, ChunkHeader& header)
{
    uint8 bytes[8];
    if (!reader.Read(bytes, sizeof(bytes)))
    {
        return false;
    }
    std::memcpy(header.id, bytes, 4);
    header.size = ReadUint32(bytes + 4);
    return true;
}

// Leaves the reader at the body of the first chunk with that id.
bool FindChunk(BoundedReader& reader, const char* id, ChunkHeader& header)
{
    // The search starts at the current position and does not go back, so a "data" chunk that
    // stands before "fmt " is not found later. It ends when fewer than 8 bytes are left for
    // another header.
    while (ReadChunkHeader(reader, header))
    {
        if (std::memcmp(header.id, id, 4) == 0)
        {
            return true;
        }
        if (!reader.Skip(reader.PaddedSize(header.size)))
        {
            return false;
        }
    }
    return false;
}

bool ReadFormatChunk(BoundedReader& reader, uint32 chunkSize, uint8 (&body)[kFormatBodySize])
{
    if (chunkSize != kFormatBodySize)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Expected \"fmt \" sub-chunk size to be 16 bytes.");
    }
    std::memset(body, 0, sizeof(body));
    if (chunkSize > reader.Remaining())
    {
        return false;
    }
    // A shorter body leaves the rest zero; a longer one is read past.
    const uint64 padded = reader.PaddedSize(chunkSize);
    // A chunk of 18 bytes fills the 16 of body and drops the other 2. With 14 bytes the sample
    // depth at offset 14 stays 0, which CheckPlayable rejects.
    const uint32 bodyBytes = std::min(chunkSize, kFormatBodySize);
    return reader.Read(body, bodyBytes) && reader.Discard(padded - bodyBytes);
}

// ReadWavHeader's frame arithmetic depends on these checks: 1 or 2 channels of 8 or 16 bits make a
// frame of 1, 2 or 4 bytes, so its remainder is never taken by zero.
bool CheckPlayable(const std::string& name, uint16 formatTag, const WavFormat& format)
{
    using Moravel::Core::Error::ReportError;
    if (formatTag != kPcmFormatTag)
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Audio file \"%s\" is not an uncompressed PCM WAV file (format tag %u).",
                    name.c_str(), static_cast<unsigned>(formatTag));
        return false;
    }
    if (format.channels != 1 && format.channels != 2)
    {
        ReportError(__FILE__, __LINE__, "mvDataError: Audio file \"%s\" is not a mono or stereo WAV file.",
                    name.c_str());
        return false;
    }
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
    {
        ReportError(__FILE__, __LINE__, "mvDataError: Audio file \"%s\" is not a 8bit or 16bit WAV file.",
                    name.c_str());
        return false;
    }
    // OpenAL takes the rate as an int and refuses anything below 1.
    if (format.frequency < 1 || format.frequency > static_cast<uint32>(std::numeric_limits<int>::max()))
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Audio file \"%s\" has the sample rate %u, which cannot be played.",
                    name.c_str(), static_cast<unsigned>(format.frequency));
        return false;
    }
    return true;
}

} // namespace

bool ReadWavHeader(std::istream& input, uint64 sourceSize, const std::string& name, WavFormat& format)
{
    using Moravel::Core::Error::ReportError;
    BoundedReader reader(input, sourceSize);

    uint8 riff[12];
    if (!reader.Read(riff, sizeof(riff)) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
    {
        ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Failed to process audio file, \"%s\", audio file is not a supported WAV file.",
            name.c_str());
        return false;
    }

    ChunkHeader header;
    uint8 body[kFormatBodySize];
    if (!FindChunk(reader, "fmt ", header) || !ReadFormatChunk(reader, header.size, body))
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Was unable to find 'fmt ' chunk in wave file.");
        return false;
    }
    // Offsets inside the "fmt " body; bytes 8 to 13 are not used. The caller's format is filled
    // before the checks, so after a false return it may hold rejected values.
    const uint16 formatTag = ReadUint16(body + 0);
    format.channels = ReadUint16(body + 2);
    format.frequency = ReadUint32(body + 4);
    format.bitsPerSample = ReadUint16(body + 14);

    if (!FindChunk(reader, "data", header))
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Was unable to find data chunk in wave file.");
        return false;
    }
    if (!CheckPlayable(name, formatTag, format))
    {
        return false;
    }

    // A file cut short holds less than its header says; a writer that did not know the length when it began
    // (a recording sent through a pipe) claims the most there can be instead.
    if (header.size > reader.Remaining() && header.size != kUnknownDataSize)
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Audio file \"%s\" is damaged: it is cut short, its end is missing.",
                    name.c_str());
        return false;
    }
    // Whole sample frames only, and never more than the source holds.
    const uint32 frameBytes = format.channels * (format.bitsPerSample / 8);
    // For a header size of 0xFFFFFFFF this is normally all that remains of the source. A 16-bit
    // stereo frame is 4 bytes, so 1003 bytes become 1000 and the partial frame at the end is
    // dropped.
    uint64 dataSize = std::min<uint64>(header.size, reader.Remaining());
    dataSize -= dataSize % frameBytes;
    if (dataSize != header.size)
    {
        Moravel::Core::LogInternal(
            2, "mvDataWarning: Audio file \"%s\" claims %u bytes of samples; %u are used.\n", name.c_str(),
            static_cast<unsigned>(header.size), static_cast<unsigned>(dataSize));
    }
    // The value fits 32 bits, as it is never above header.size.
    format.dataSize = static_cast<uint32>(dataSize);
    return true;
}

} // namespace mvImplementation
