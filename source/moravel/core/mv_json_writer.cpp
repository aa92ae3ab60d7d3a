/*
 * Turns a DynamicStructure tree into JSON text by recursion: WriteValue writes a value by its type
 * and calls itself one level deeper for elements and members, while small helpers handle tabs and
 * separators. WriteJson starts it at depth 0 with the layout flag that all threads share;
 * ToJsonString sets that flag first and collects the text in a string. Strings and member names
 * pass through EscapeJsonString, which keeps quotes and control characters from breaking the
 * document.
 */
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_json_file.h"

#include <atomic>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace Moravel
{
namespace Core
{

namespace
{

// Set by SaveJsonFile and ToJsonString and kept, so that a later WriteJson follows the last choice.
std::atomic<bool> sPrettyPrint{true};

void WriteIndentation(std::ostream& stream, bool pretty, int depth)
{
    if (pretty)
    {
        for (int i = 0; i < depth; ++i)
        {
            stream.put('\t');
        }
    }
}

// JSON allows no comma after the last item, so that one gets only the space or line break before
// the closing bracket: two integers in compact layout give [ 1, 2 ].
void WriteSeparator(std::ostream& stream, bool pretty, bool isLast)
{
    if (isLast)
    {
        stream << (pretty ? "\n" : " ");
    }
    else
    {
        stream << (pretty ? ",\n" : ", ");
    }
}

void WriteFloat(std::ostream& stream, float value)
{
    // Five fixed decimals: 2 becomes 2.00000, which the parser reads as a float again and not as
    // an integer. Magnitudes below 0.000005 come out as zero.
    stream << std::fixed << std::setprecision(5);
    if (!std::isfinite(value))
    {
        // "nan" or "inf" would make the whole document unreadable; keep the rest of it.
        LogInternal(2, "mvDataWarning: A non-finite float was written to JSON as 0.\n");
        stream << 0.0;
        return;
    }
    stream << static_cast<double>(value);
}

void WriteValue(std::ostream& stream, const DynamicStructure& value, bool pretty, int depth)
{
    switch (value.GetValueType())
    {
    case DynamicStructure::NilType:
        // ParseJson reads an empty structure as Nil, so the value survives a round trip.
        stream << "{ }";
        break;
    case DynamicStructure::IntegerType:
        stream << value.GetInteger(false);
        break;
    case DynamicStructure::FloatType:
        WriteFloat(stream, value.GetFloat(false));
        break;
    case DynamicStructure::BooleanType:
        stream << std::boolalpha << value.GetBoolean(false);
        break;
    case DynamicStructure::StringType:
        stream << '"' << EscapeJsonString(value.GetString(false)) << '"';
        break;
    case DynamicStructure::ArrayType:
    {
        stream << (pretty ? "[\n" : "[ ");
        const DynamicStructure::ArrayContainer& elements = value.GetArray();
        for (size_t i = 0; i < elements.size(); ++i)
        {
            WriteIndentation(stream, pretty, depth + 1);
            WriteValue(stream, elements[i], pretty, depth + 1);
            WriteSeparator(stream, pretty, i + 1 == elements.size());
        }
        WriteIndentation(stream, pretty, depth);
        stream << ']';
        break;
    }
    case DynamicStructure::StructureType:
    {
        stream << (pretty ? "{\n" : "{ ");
        const DynamicStructure::StructureContainer& members = value.GetStructure();
        size_t written = 0;
        for (const auto& member : members)
        {
            WriteIndentation(stream, pretty, depth + 1);
            // Names are escaped like strings so that any name reads back as itself.
            stream << '"' << EscapeJsonString(member.first) << "\":";
            WriteValue(stream, member.second, pretty, depth + 1);
            // Counted by hand because map iterators give no index. The increment comes first, so
            // the last of 3 members compares 3 == 3.
            WriteSeparator(stream, pretty, ++written == members.size());
        }
        WriteIndentation(stream, pretty, depth);
        stream << '}';
        break;
    }
    }
}

} // namespace

std::ostream& DynamicStructure::WriteJson(std::ostream& stream, const DynamicStructure& value)
{
    WriteValue(stream, value, sPrettyPrint, 0);
    return stream;
}

String DynamicStructure::ToJsonString(const DynamicStructure& value, bool pretty)
{
    // Stored before WriteJson runs, since that takes its layout from the flag and not from a
    // parameter.
    sPrettyPrint = pretty;
    std::ostringstream stream;
    WriteJson(stream, value);
    return stream.str();
}

// Works out the escaped length first, so that text with nothing to escape is returned as it is and
// other text is built with a single reservation. Bytes from 0x80 up, as in UTF-8, pass through
// unchanged.
String EscapeJsonString(const String& text)
{
    static const char kHexDigits[] = "0123456789abcdef";

    size_t escapedLength = text.size();
    for (const char c : text)
    {
        // Where char is signed, a byte of 0x80 or more is negative and would be taken for a
        // control character below 0x20.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == '\b' || byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == '"' ||
            byte == '\\')
        {
            escapedLength += 1;
        }
        else if (byte < 0x20)
        {
            escapedLength += 5;
        }
    }
    // Every escape lengthens the text, so an equal length means there is none.
    if (escapedLength == text.size())
    {
        return text;
    }

    String escaped;
    escaped.reserve(escapedLength);
    for (const char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (byte)
        {
        case '\b':
            escaped += "\\b";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\f':
            escaped += "\\f";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '"':
            escaped += "\\\"";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        default:
            if (byte < 0x20)
            {
                escaped += "\\u00";
                escaped += kHexDigits[byte >> 4];
                escaped += kHexDigits[byte & 0x0F];
            }
            else
            {
                escaped += c;
            }
            break;
        }
    }
    return escaped;
}

} // namespace Core
} // namespace Moravel
