#include "moravel/core/mv_dynamic_structure.h"

#include <cmath>

namespace Moravel
{
namespace Core
{

namespace
{

using ReadResult = DynamicStructure::ReadResult;

// Missing, wrong type, or Taken for a scalar the implicit rules convert.
ReadResult CheckScalar(const DynamicStructure& value)
{
    if (value.IsArray() || value.IsStructure() || value.IsNilFromEmptyContainer())
    {
        return ReadResult::WrongType;
    }
    return value.IsNil() ? ReadResult::Missing : ReadResult::Taken;
}

template <typename T> ReadResult Store(T read, T minimum, T maximum, T& value)
{
    // Written so that NaN, which fails both comparisons, is out of range.
    if (!(read >= minimum && read <= maximum))
    {
        return ReadResult::OutOfRange;
    }
    value = read;
    return ReadResult::Taken;
}

} // namespace

DynamicStructure::ReadResult DynamicStructure::ReadInteger(int64 minimum, int64 maximum, int64& value) const
{
    const ReadResult check = CheckScalar(*this);
    if (check != ReadResult::Taken)
    {
        return check;
    }
    // A float beyond what an integer holds reads as the smallest integer, which no range of ours holds.
    return Store(AsInteger(), minimum, maximum, value);
}

DynamicStructure::ReadResult DynamicStructure::ReadFloat(float minimum, float maximum, float& value) const
{
    const ReadResult check = CheckScalar(*this);
    return check == ReadResult::Taken ? Store(AsFloat(), minimum, maximum, value) : check;
}

DynamicStructure::ReadResult DynamicStructure::ReadBoolean(bool& value) const
{
    const ReadResult check = CheckScalar(*this);
    if (check == ReadResult::Taken)
    {
        value = AsBoolean();
    }
    return check;
}

DynamicStructure::ReadResult DynamicStructure::ReadString(String& value) const
{
    const ReadResult check = CheckScalar(*this);
    if (check == ReadResult::Taken)
    {
        value = AsString();
    }
    return check;
}

String DynamicStructure::DescribeType() const
{
    switch (mValueType)
    {
    case IntegerType:
    case FloatType:
        return "a number";
    case BooleanType:
        return "a boolean";
    case StringType:
        return "a string";
    case ArrayType:
        return "an array";
    case StructureType:
        return "an object";
    default:
        if (IsNilFromEmptyContainer())
        {
            return mInteger == kEmptyArrayMark ? "an empty array" : "an empty object";
        }
        return "nothing";
    }
}

} // namespace Core
} // namespace Moravel
