/*
 * Converts loosely typed structure values into vectors and string lists, and makes random
 * hexadecimal text one byte at a time. The readers return normally on a value of the wrong type,
 * so a caller can't tell a zero vector from a failed read by the result alone.
 */
#include "core/game_utilities.h"

#include "moravel/core/mv_error_report.h"

#include <random>

namespace Vantorra
{

using Moravel::Core::DynamicStructure;
using Moravel::Math::Vector3;

Vector3 LoadVector3(const DynamicStructure& value)
{
    if (!value.IsArray())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Expected an array for loading vector3 from DynamicStructure.");
        return Vector3();
    }
    // A shorter array is reported by the element access, and the missing elements read as 0.
    return Vector3(value.GetArrayValue(0).GetFloat(true), value.GetArrayValue(1).GetFloat(true),
                   value.GetArrayValue(2).GetFloat(true));
}

void LoadStringArray(std::vector<std::string>& strings, const DynamicStructure& value)
{
    // Strings already in the list stay there in either case.
    if (!value.IsArray())
    {
        return;
    }
    for (const DynamicStructure& element : value.GetArray())
    {
        strings.push_back(element.GetString(true));
    }
}

int RandomByte()
{
    std::random_device device;
    std::mt19937 generator(device());
    return std::uniform_int_distribution<int>(0, 255)(generator);
}

std::string RandomHexString(int byteCount)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int count = 0; count < byteCount; ++count)
    {
        // The high half goes first: 47 (0x2F) gives "2f". A byteCount of zero or less gives an
        // empty text.
        const int byte = RandomByte();
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

} // namespace Vantorra
