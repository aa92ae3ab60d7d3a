#pragma once

// Properties every input must keep when it goes through the data-file readers, shared by the
// fuzz targets and the regression tests that replay what the fuzzers found. Each check returns
// an empty text when the property holds, else what went wrong.

#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_json_file.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace VantorraTest
{

// Whatever the reader makes of the bytes writes out in a form that reads back to the same bytes.
inline std::string CheckBinaryReader(const std::uint8_t* data, std::size_t size)
{
    using Moravel::Core::DynamicStructure;
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    const DynamicStructure value = DynamicStructure::ReadBinary(input);

    std::ostringstream first;
    value.WriteBinary(first);
    std::istringstream written(first.str());
    const DynamicStructure reread = DynamicStructure::ReadBinary(written);
    if (written.fail())
    {
        return "the binary form written from a read value did not read back completely";
    }
    if (written.peek() != std::istringstream::traits_type::eof())
    {
        return "reading back the written binary form left bytes over";
    }
    std::ostringstream second;
    reread.WriteBinary(second);
    return second.str() == first.str() ? std::string()
                                       : "the binary form changed when read and written again";
}

// Whatever the parser makes of the text writes out as JSON that parses back to the same text,
// in both layouts.
inline std::string CheckJsonReader(const std::uint8_t* data, std::size_t size)
{
    using Moravel::Core::DynamicStructure;
    const DynamicStructure value =
        Moravel::Core::ParseJson(std::string(reinterpret_cast<const char*>(data), size));
    for (bool pretty : {false, true})
    {
        const std::string written = DynamicStructure::ToJsonString(value, pretty);
        const DynamicStructure reread = Moravel::Core::ParseJson(written);
        if (DynamicStructure::ToJsonString(reread, pretty) != written)
        {
            return "JSON written from a parsed document did not parse back to the same text";
        }
    }
    return std::string();
}

} // namespace VantorraTest
