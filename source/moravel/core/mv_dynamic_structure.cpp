#include "moravel/core/mv_dynamic_structure.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_string_conversion.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Moravel
{
namespace Core
{

namespace
{

// The single-precision constant nearest to 0.00001 (bit pattern 0x3727C5AC).
const float kEpsilon = 0.00001f;

const DynamicStructure::ArrayContainer& SharedEmptyArray()
{
    static const DynamicStructure::ArrayContainer empty;
    return empty;
}

const DynamicStructure::StructureContainer& SharedEmptyStructure()
{
    static const DynamicStructure::StructureContainer empty;
    return empty;
}

// Writable stand-ins handed out for a value of the wrong type. They are emptied each time so that
// whatever a caller put in one never shows up anywhere else.
DynamicStructure::ArrayContainer& ScratchArray()
{
    static DynamicStructure::ArrayContainer scratch;
    scratch.clear();
    return scratch;
}

DynamicStructure::StructureContainer& ScratchStructure()
{
    static DynamicStructure::StructureContainer scratch;
    scratch.clear();
    return scratch;
}

DynamicStructure& ScratchValue()
{
    static DynamicStructure scratch;
    scratch.Clear();
    return scratch;
}

} // namespace

const DynamicStructure& SharedNil()
{
    static const DynamicStructure nil;
    return nil;
}

DynamicStructure::DynamicStructure() : mValueType(NilType), mInteger(0) {}

DynamicStructure::DynamicStructure(int32 value) : mValueType(IntegerType), mInteger(value) {}

DynamicStructure::DynamicStructure(int64 value) : mValueType(IntegerType), mInteger(value) {}

DynamicStructure::DynamicStructure(uint64 value)
    : mValueType(IntegerType), mInteger(static_cast<int64>(value))
{
}

DynamicStructure::DynamicStructure(float value) : mValueType(FloatType), mInteger(0)
{
    mFloat = value;
}

DynamicStructure::DynamicStructure(bool value) : mValueType(BooleanType), mInteger(0)
{
    mBoolean = value ? 1 : 0;
}

DynamicStructure::DynamicStructure(const String& value) : mValueType(StringType), mString(new String(value))
{
}

DynamicStructure::DynamicStructure(const char* value) : mValueType(StringType), mString(new String(value)) {}

DynamicStructure::DynamicStructure(std::initializer_list<MemberPair> members)
    : mValueType(NilType), mInteger(0)
{
    for (const MemberPair& member : members)
    {
        AddMember(member.first, member.second);
    }
}

DynamicStructure::DynamicStructure(const DynamicStructure& other) : mValueType(NilType), mInteger(0)
{
    CopyFrom(other);
}


DynamicStructure& DynamicStructure::operator=(const DynamicStructure& other)
{
    if (this != &other)
    {
        // Copy first: the source may live inside this value's own payload.
        DynamicStructure copy(other);
        Clear();
        TakeFrom(copy);
    }
    return *this;
}

DynamicStructure DynamicStructure::NilFromEmptyContainer(bool isArray)
{
    DynamicStructure value;
    value.mInteger = isArray ? kEmptyArrayMark : kEmptyObjectMark;
    return value;
}

DynamicStructure DynamicStructure::EmptyArray()
{
    DynamicStructure value;
    value.mValueType = ArrayType;
    value.mArray = new ArrayContainer();
    return value;
}

DynamicStructure DynamicStructure::EmptyStructure()
{
    DynamicStructure value;
    value.mValueType = StructureType;
    value.mStructure = new StructureContainer();
    return value;
}

DynamicStructure DynamicStructure::Nil()
{
    return DynamicStructure();
}

void DynamicStructure::Clear()
{
    switch (mValueType)
    {
    case StringType:
        delete mString;
        break;
    case ArrayType:
        delete mArray;
        break;
    case StructureType:
        delete mStructure;
        break;
    default:
        break;
    }
    mValueType = NilType;
    mInteger = 0;
}

void DynamicStructure::CopyFrom(const DynamicStructure& other)
{
    switch (other.mValueType)
    {
    case NilType:
    case IntegerType:
    case FloatType:
    case BooleanType:
        mInteger = other.mInteger;
        break;
    case StringType:
        mString = new String(*other.mString);
        break;
    case ArrayType:
        mArray = new ArrayContainer(*other.mArray);
        break;
    case StructureType:
        mStructure = new StructureContainer(*other.mStructure);
        break;
    default:
        Error::ReportError(__FILE__, __LINE__, "mvInternalError: Unexpected value for mValueType.");
        return;
    }
    mValueType = other.mValueType;
}

void DynamicStructure::ReportUnexpectedType()
{
    Error::ReportError(__FILE__, __LINE__, "mvInternalError: Unexpected value for mValueType.");
}

void DynamicStructure::SetInteger(int32 value, bool implicitTypeChange)
{
    SetInteger(static_cast<int64>(value), implicitTypeChange);
}

void DynamicStructure::SetInteger(int64 value, bool implicitTypeChange)
{
    if (!implicitTypeChange && !IsNil() && !IsInteger())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "Expected NilType or IntegerType types in order to set a integer value.\n");
    }
    Clear();
    mValueType = IntegerType;
    mInteger = value;
}

void DynamicStructure::SetFloat(float value, bool implicitTypeChange)
{
    if (!implicitTypeChange && !IsNil() && !IsFloat())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "Expected NilType or FloatType types in order to set a float value.\n");
    }
    Clear();
    mValueType = FloatType;
    mFloat = value;
}

void DynamicStructure::SetBoolean(bool value, bool implicitTypeChange)
{
    if (!implicitTypeChange && !IsNil() && !IsBoolean())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "Expected NilType or BooleanType types in order to set a booelean value.\n");
    }
    Clear();
    mValueType = BooleanType;
    mBoolean = value ? 1 : 0;
}

void DynamicStructure::SetString(const String& value, bool implicitTypeChange)
{
    if (!implicitTypeChange && !IsNil() && !IsString())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "Expected NilType or StringType types in order to set a string value.\n");
    }
    // Copy before clearing: the text may be this value's own.
    String* copy = new String(value);
    Clear();
    mValueType = StringType;
    mString = copy;
}

bool DynamicStructure::GetBoolean(bool implicitTypeChange) const
{
    if (IsBoolean())
    {
        return mBoolean != 0;
    }
    if (!implicitTypeChange)
    {
        Error::ReportError(__FILE__, __LINE__,
                           "This is not an BooleanType, type-safety required without implicit conversion.\n");
    }
    return AsBoolean();
}

int64 DynamicStructure::GetInteger(bool implicitTypeChange) const
{
    if (IsInteger())
    {
        return mInteger;
    }
    if (!implicitTypeChange)
    {
        Error::ReportError(__FILE__, __LINE__,
                           "This is not an IntegerType, type-safety required without implicit conversion.\n");
    }
    return AsInteger();
}

float DynamicStructure::GetFloat(bool implicitTypeChange) const
{
    if (IsFloat())
    {
        return mFloat;
    }
    if (!implicitTypeChange)
    {
        Error::ReportError(__FILE__, __LINE__,
                           "This is not an FloatType, type-safety required without implicit conversion.\n");
    }
    return AsFloat();
}

String DynamicStructure::GetString(bool implicitTypeChange) const
{
    if (IsString())
    {
        return *mString;
    }
    if (!implicitTypeChange)
    {
        Error::ReportError(__FILE__, __LINE__,
                           "This is not an StringType, type-safety required without implicit conversion.\n");
    }
    return AsString();
}

// A container stands where a value was expected: no conversion makes a setting or a name of it, so every
// reader with a default keeps the default (the caller knows the key; typed reads tell it why).
template <typename T> T DynamicStructure::DefaultForContainer(T defaultValue) const
{
    LogInternal(1, "mvDataWarning: %s stands where a single value was expected; the default is used.",
                DescribeType().c_str());
    return defaultValue;
}

bool DynamicStructure::GetBooleanWithDefault(bool defaultValue, bool implicitTypeChange) const
{
    if (IsBoolean())
    {
        return mBoolean != 0;
    }
    if (IsContainerForReads())
    {
        return DefaultForContainer(defaultValue);
    }
    return (IsNil() || !implicitTypeChange) ? defaultValue : AsBoolean();
}

int64 DynamicStructure::GetIntegerWithDefault(const int64& defaultValue, bool implicitTypeChange) const
{
    if (IsInteger())
    {
        return mInteger;
    }
    if (IsContainerForReads())
    {
        return DefaultForContainer(defaultValue);
    }
    return (IsNil() || !implicitTypeChange) ? defaultValue : AsInteger();
}

float DynamicStructure::GetFloatWithDefault(float defaultValue, bool implicitTypeChange) const
{
    if (IsFloat())
    {
        return mFloat;
    }
    if (IsContainerForReads())
    {
        return DefaultForContainer(defaultValue);
    }
    return (IsNil() || !implicitTypeChange) ? defaultValue : AsFloat();
}

String DynamicStructure::GetStringWithDefault(const String& defaultValue, bool implicitTypeChange) const
{
    if (IsString())
    {
        return *mString;
    }
    if (IsContainerForReads())
    {
        return DefaultForContainer(defaultValue);
    }
    return (IsNil() || !implicitTypeChange) ? defaultValue : AsString();
}

bool DynamicStructure::AsBoolean() const
{
    switch (mValueType)
    {
    case IntegerType:
        return mInteger != 0;
    case FloatType:
        // Written so that NaN, which fails both comparisons, counts as true.
        return !(mFloat > -kEpsilon && mFloat < kEpsilon);
    case BooleanType:
        return mBoolean != 0;
    case StringType:
        return *mString == "1" || *mString == "true";
    case ArrayType:
    case StructureType:
        Error::ReportError(__FILE__, __LINE__, "Cannot convert this type(%d) to a boolean.\n",
                           static_cast<int>(mValueType));
        return false;
    default:
        return false;
    }
}

int64 DynamicStructure::AsInteger() const
{
    switch (mValueType)
    {
    case IntegerType:
        return mInteger;
    case FloatType:
    {
        // 2^63 is exactly representable; anything at or beyond it (or NaN) has no int64 value.
        const float limit = 9223372036854775808.0f;
        if (!(mFloat < limit && mFloat >= -limit))
        {
            return std::numeric_limits<int64>::min();
        }
        return static_cast<int64>(mFloat);
    }
    case BooleanType:
        return mBoolean != 0 ? 1 : 0;
    case StringType:
        return FromString<int64>(*mString);
    case ArrayType:
    case StructureType:
        Error::ReportError(__FILE__, __LINE__, "Cannot convert this type(%d) to an integer.\n",
                           static_cast<int>(mValueType));
        return 0;
    default:
        return 0;
    }
}

float DynamicStructure::AsFloat() const
{
    switch (mValueType)
    {
    case IntegerType:
        return static_cast<float>(mInteger);
    case FloatType:
        return mFloat;
    case BooleanType:
        return mBoolean != 0 ? 1.0f : 0.0f;
    case StringType:
        return FromString<float>(*mString);
    case ArrayType:
    case StructureType:
        Error::ReportError(__FILE__, __LINE__, "Cannot convert this type(%d) to a float.\n",
                           static_cast<int>(mValueType));
        return 0.0f;
    default:
        return 0.0f;
    }
}

String DynamicStructure::AsString() const
{
    switch (mValueType)
    {
    case IntegerType:
        return std::to_string(mInteger);
    case FloatType:
    {
        // The C library writes "-nan" for a NaN with its sign bit set; every NaN reads as "nan" here.
        if (std::isnan(mFloat))
        {
            return "nan";
        }
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(mFloat));
        return buffer;
    }
    case BooleanType:
        return mBoolean != 0 ? "true" : "false";
    case StringType:
        return *mString;
    case ArrayType:
    case StructureType:
        Error::ReportError(__FILE__, __LINE__, "Cannot convert this type(%d) to a string.\n",
                           static_cast<int>(mValueType));
        return String();
    default:
        return String();
    }
}

size_t DynamicStructure::Size() const
{
    if (IsArray())
    {
        return mArray->size();
    }
    return IsStructure() ? mStructure->size() : 0;
}

size_t DynamicStructure::GetArraySize() const
{
    return IsArray() ? mArray->size() : 0;
}

size_t DynamicStructure::GetStructureSize() const
{
    return IsStructure() ? mStructure->size() : 0;
}

const DynamicStructure& DynamicStructure::GetArrayValue(uint64 index) const
{
    if (!IsArray())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "mvExternalError: Expected this DynamicStructure to be an ArrayType.\n");
        return SharedNil();
    }
    if (index >= mArray->size())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "mvExternalError: Expected index to be in bounds of array size.\n");
        return SharedNil();
    }
    return (*mArray)[index];
}

DynamicStructure& DynamicStructure::GetArrayValue(uint64 index)
{
    if (!IsArray())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "mvExternalError: Expected this DynamicStructure to be an ArrayType.\n");
        return ScratchValue();
    }
    if (index >= mArray->size())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "mvExternalError: Expected index to be in bounds of array size.\n");
        return ScratchValue();
    }
    return (*mArray)[index];
}

DynamicStructure& DynamicStructure::PushValue(const DynamicStructure& value)
{
    // Copy before growing: the pushed value may be one of this array's own elements.
    return PushValue(DynamicStructure(value));
}

DynamicStructure& DynamicStructure::PushValue(DynamicStructure&& value)
{
    if (!IsNil() && !IsArray())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "mvExternalError: Expected this DynamicStructure to be NilType or ArrayType.");
        Error::ReportError(__FILE__, __LINE__,
                           "mvExternalError: Expected this DynamicStructure to be an ArrayType.\n");
        return ScratchValue();
    }
    if (value.IsNil())
    {
        Error::ReportError(__FILE__, __LINE__, "Cannot push a Nil value into an array.\n");
    }

    DynamicStructure taken(std::move(value));
    if (IsNil())
    {
        mArray = new ArrayContainer();
        mValueType = ArrayType;
    }
    mArray->push_back(std::move(taken));
    return mArray->back();
}

const DynamicStructure::ArrayContainer& DynamicStructure::GetArray() const
{
    return IsArray() ? *mArray : SharedEmptyArray();
}

DynamicStructure::ArrayContainer& DynamicStructure::GetArray()
{
    return IsArray() ? *mArray : ScratchArray();
}

const DynamicStructure& DynamicStructure::GetMember(const String& name) const
{
    if (!IsStructure())
    {
        return SharedNil();
    }
    const auto found = mStructure->find(name);
    return found == mStructure->end() ? SharedNil() : found->second;
}

bool DynamicStructure::HasMember(const String& name) const
{
    if (IsNil())
    {
        return false;
    }
    if (!IsStructure())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "mvError: Expected this DynamicStructure to be a StructureType.\n");
        return false;
    }
    return mStructure->find(name) != mStructure->end();
}

bool DynamicStructure::IsNilOrStructure(const char* reportFile, int reportLine) const
{
    if (IsNil() || IsStructure())
    {
        return true;
    }
    Error::ReportError(reportFile, reportLine,
                       "mvExternalError: Expected this DynamicStructure to be NilType or StructureType.");
    return false;
}

void DynamicStructure::BecomeStructureIfNil()
{
    if (IsNil())
    {
        mStructure = new StructureContainer();
        mValueType = StructureType;
    }
}

DynamicStructure& DynamicStructure::AddMember(const String& name, const DynamicStructure& value)
{
    return AddMember(name, DynamicStructure(value));
}

DynamicStructure& DynamicStructure::AddMember(const String& name, DynamicStructure&& value)
{
    if (!IsNilOrStructure(__FILE__, __LINE__))
    {
        return ScratchValue();
    }
    DynamicStructure taken(std::move(value));
    BecomeStructureIfNil();
    const auto found = mStructure->find(name);
    if (found != mStructure->end())
    {
        Error::ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Expected not to find a member with name \"%s\" already existing.",
            name.c_str());
        return found->second;
    }
    return mStructure->emplace(name, std::move(taken)).first->second;
}

DynamicStructure& DynamicStructure::SetMember(const String& name, const DynamicStructure& value)
{
    if (!IsNilOrStructure(__FILE__, __LINE__))
    {
        return ScratchValue();
    }
    DynamicStructure copy(value);
    BecomeStructureIfNil();
    DynamicStructure& member = (*mStructure)[name];
    member = std::move(copy);
    return member;
}

DynamicStructure& DynamicStructure::operator[](const String& name)
{
    if (!IsNil() && !IsStructure())
    {
        Error::ReportError(__FILE__, __LINE__, "Expected this DynamicStructure to be a StructureType.\n");
        return ScratchValue();
    }
    BecomeStructureIfNil();
    return (*mStructure)[name];
}

void DynamicStructure::RemoveMember(const String& name)
{
    if (IsNil() || !IsNilOrStructure(__FILE__, __LINE__))
    {
        return;
    }
    mStructure->erase(name);
}

const DynamicStructure::StructureContainer& DynamicStructure::GetStructure() const
{
    return IsStructure() ? *mStructure : SharedEmptyStructure();
}

DynamicStructure::StructureContainer& DynamicStructure::GetStructure()
{
    return IsStructure() ? *mStructure : ScratchStructure();
}

bool DynamicStructure::operator==(const DynamicStructure& other) const
{
    if (mValueType != other.mValueType)
    {
        return false;
    }
    switch (mValueType)
    {
    case NilType:
        return true;
    case IntegerType:
        return mInteger == other.mInteger;
    case FloatType:
        return std::fabs(mFloat - other.mFloat) <= kEpsilon;
    case BooleanType:
        return mBoolean == other.mBoolean;
    case StringType:
        return *mString == *other.mString;
    case ArrayType:
    {
        if (mArray->size() != other.mArray->size())
        {
            return false;
        }
        for (size_t i = 0; i < mArray->size(); ++i)
        {
            if ((*mArray)[i] != (*other.mArray)[i])
            {
                return false;
            }
        }
        return true;
    }
    case StructureType:
    {
        // Both maps are sorted by name, so equal structures line up member for member,
        // names included.
        if (mStructure->size() != other.mStructure->size())
        {
            return false;
        }
        auto right = other.mStructure->begin();
        for (const auto& left : *mStructure)
        {
            if (left.first != right->first || !(left.second == right->second))
            {
                return false;
            }
            ++right;
        }
        return true;
    }
    default:
        Error::ReportError(__FILE__, __LINE__, "Cannot test equality for this type(%d).\n",
                           static_cast<int>(mValueType));
        return false;
    }
}

bool DynamicStructure::operator!=(const DynamicStructure& other) const
{
    if (mValueType > StructureType)
    {
        Error::ReportError(__FILE__, __LINE__, "Cannot test inequality for this type(%d).\n",
                           static_cast<int>(mValueType));
        return false;
    }
    if (mValueType == FloatType && other.mValueType == FloatType)
    {
        // A NaN on either side is neither equal nor unequal.
        return std::fabs(mFloat - other.mFloat) > kEpsilon;
    }
    return !(*this == other);
}

} // namespace Core
} // namespace Moravel
