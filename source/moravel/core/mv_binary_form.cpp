#include "moravel/core/mv_binary_form.h"

#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/math/mv_casts.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

namespace Moravel
{
namespace Core
{

namespace
{

template <typename T> void WriteLittleEndian(std::ostream& stream, T value)
{
    char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
    {
        bytes[i] = static_cast<char>(static_cast<uint64>(value) >> (8 * i));
    }
    stream.write(bytes, sizeof(T));
}

// False, with the stream failed, when the input ends before all the bytes are there.
template <typename T> bool ReadLittleEndian(std::istream& stream, T& value)
{
    unsigned char bytes[sizeof(T)];
    stream.read(reinterpret_cast<char*>(bytes), sizeof(T));
    if (stream.gcount() != static_cast<std::streamsize>(sizeof(T)))
    {
        return false;
    }
    uint64 bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
    {
        bits |= static_cast<uint64>(bytes[i]) << (8 * i);
    }
    value = static_cast<T>(bits);
    return true;
}

void WriteStringBody(std::ostream& stream, const String& text)
{
    const size_t length = std::min<size_t>(text.size(), kMaxBinaryStringLength);
    WriteVarUInt(length, stream);
    stream.write(text.data(), static_cast<std::streamsize>(length));
    // The byte after the stored text: the terminating zero, or the next character of a cut text.
    stream.put(text.c_str()[length]);
}

bool ReadStringBody(std::istream& stream, String& text)
{
    text.clear();
    const uint64 storedLength = ReadVarUInt(stream);
    if (stream.fail())
    {
        return false;
    }
    const uint32 length = RangedCast<uint32>(storedLength);
    if (length >= 1 && length <= kMaxBinaryStringLength)
    {
        // Read in slices so that a length the input cannot back never allocates for it.
        char slice[65536];
        uint32 remaining = length;
        while (remaining > 0)
        {
            const uint32 wanted = std::min<uint32>(remaining, sizeof(slice));
            stream.read(slice, wanted);
            text.append(slice, static_cast<size_t>(stream.gcount()));
            if (stream.gcount() != static_cast<std::streamsize>(wanted))
            {
                return false;
            }
            remaining -= wanted;
        }
    }
    stream.get();
    return !stream.fail();
}

} // namespace

void WriteVarUInt(uint64 value, std::ostream& stream)
{
    while (value >= 0x80)
    {
        stream.put(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    stream.put(static_cast<char>(value));
}

uint64 ReadVarUInt(std::istream& stream)
{
    uint64 value = 0;
    unsigned shift = 0;
    for (;;)
    {
        const std::istream::int_type byte = stream.get();
        if (byte == std::istream::traits_type::eof())
        {
            return value;
        }
        // Groups beyond the 64th bit have nowhere to go; they are read and dropped.
        if (shift < 64)
        {
            value |= static_cast<uint64>(byte & 0x7F) << shift;
            shift += 7;
        }
        if ((byte & 0x80) == 0)
        {
            return value;
        }
    }
}

void DynamicStructure::WriteBinary(std::ostream& stream) const
{
    stream.put(static_cast<char>(mValueType));
    switch (mValueType)
    {
    case IntegerType:
        WriteLittleEndian<uint64>(stream, static_cast<uint64>(mInteger));
        break;
    case FloatType:
    {
        uint32 bits = 0;
        std::memcpy(&bits, &mFloat, sizeof(bits));
        WriteLittleEndian<uint32>(stream, bits);
        break;
    }
    case BooleanType:
        stream.put(static_cast<char>(mBoolean));
        break;
    case StringType:
        WriteStringBody(stream, *mString);
        break;
    case ArrayType:
        WriteLittleEndian<uint32>(stream, RangedCast<uint32>(mArray->size()));
        for (const DynamicStructure& element : *mArray)
        {
            element.WriteBinary(stream);
        }
        break;
    case StructureType:
        WriteLittleEndian<uint32>(stream, RangedCast<uint32>(mStructure->size()));
        for (const auto& member : *mStructure)
        {
            WriteStringBody(stream, member.first);
            member.second.WriteBinary(stream);
        }
        break;
    default:
        break;
    }
}

DynamicStructure DynamicStructure::ReadBinary(std::istream& stream)
{
    return ReadBinaryValue(stream, 0);
}

// Input that ends early leaves the stream failed and gives Nil for a scalar or string, or the
// array or structure with the elements and members read before the end.
DynamicStructure DynamicStructure::ReadBinaryValue(std::istream& stream, int depth)
{
    DynamicStructure value;
    const std::istream::int_type tag = stream.get();
    switch (tag)
    {
    case IntegerType:
    {
        uint64 bits = 0;
        if (ReadLittleEndian(stream, bits))
        {
            value = DynamicStructure(bits);
        }
        break;
    }
    case FloatType:
    {
        uint32 bits = 0;
        if (ReadLittleEndian(stream, bits))
        {
            float number = 0.0f;
            std::memcpy(&number, &bits, sizeof(number));
            value = DynamicStructure(number);
        }
        break;
    }
    case BooleanType:
    {
        const std::istream::int_type byte = stream.get();
        if (byte != std::istream::traits_type::eof())
        {
            value = DynamicStructure(byte != 0);
        }
        break;
    }
    case StringType:
    {
        String text;
        if (ReadStringBody(stream, text))
        {
            value = DynamicStructure(text);
        }
        break;
    }
    case ArrayType:
    case StructureType:
    {
        uint32 count = 0;
        if (!ReadLittleEndian(stream, count))
        {
            break;
        }
        if (depth >= kMaxBinaryNestingDepth)
        {
            stream.setstate(std::ios::failbit);
            break;
        }
        if (tag == ArrayType)
        {
            value = EmptyArray();
            // Every element takes at least one byte, so the count is only trusted as far as the
            // input goes: elements are added as they are read.
            for (uint32 i = 0; i < count; ++i)
            {
                DynamicStructure element = ReadBinaryValue(stream, depth + 1);
                if (stream.fail())
                {
                    break;
                }
                value.mArray->push_back(std::move(element));
            }
        }
        else
        {
            value.mStructure = new StructureContainer();
            value.mValueType = StructureType;
            for (uint32 i = 0; i < count; ++i)
            {
                String name;
                if (!ReadStringBody(stream, name))
                {
                    break;
                }
                DynamicStructure member = ReadBinaryValue(stream, depth + 1);
                if (stream.fail())
                {
                    break;
                }
                // A repeated name keeps its first value.
                value.mStructure->emplace(std::move(name), std::move(member));
            }
        }
        break;
    }
    default:
        break;
    }
    return value;
}

} // namespace Core
} // namespace Moravel
