#pragma once

// The framework's self-describing value: nil, integer, float, boolean, string, array or structure.
// Every JSON settings and content file is read into one of these and written back from one.
// A value owns its payload alone; copies are deep and moves hand the payload over.

#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_types.h"

#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

namespace Moravel
{
namespace Core
{

class DynamicStructure
{
public:
    enum ValueType : uint8
    {
        NilType = 0,
        IntegerType = 1,
        FloatType = 2,
        BooleanType = 3,
        StringType = 4,
        ArrayType = 5,
        StructureType = 6,
    };

    using ArrayContainer = std::vector<DynamicStructure>;
    // std::string compares as unsigned bytes, a prefix first: exactly the member order we need.
    using StructureContainer = std::map<String, DynamicStructure>;
    using MemberPair = std::pair<String, DynamicStructure>;

    DynamicStructure();
    DynamicStructure(int32 value);
    DynamicStructure(int64 value);
    DynamicStructure(uint64 value);
    DynamicStructure(float value);
    DynamicStructure(bool value);
    DynamicStructure(const String& value);
    DynamicStructure(const char* value);
    DynamicStructure(std::initializer_list<MemberPair> members);
    DynamicStructure(const DynamicStructure& other);
    DynamicStructure(DynamicStructure&& other) noexcept;
    ~DynamicStructure();

    DynamicStructure& operator=(const DynamicStructure& other);
    DynamicStructure& operator=(DynamicStructure&& other) noexcept;

    static DynamicStructure EmptyArray();
    static DynamicStructure EmptyStructure();
    static DynamicStructure Nil();
    // What the JSON reader makes of "[]" and "{}": Nil in every respect, but typed reads know it was a
    // container and do not take it for a missing value.
    static DynamicStructure NilFromEmptyContainer(bool isArray);
    bool IsNilFromEmptyContainer() const
    {
        return mValueType == NilType && (mInteger == kEmptyArrayMark || mInteger == kEmptyObjectMark);
    }

    void Clear();

    ValueType GetValueType() const { return mValueType; }
    bool IsNil() const { return mValueType == NilType; }
    bool IsInteger() const { return mValueType == IntegerType; }
    bool IsFloat() const { return mValueType == FloatType; }
    bool IsBoolean() const { return mValueType == BooleanType; }
    bool IsString() const { return mValueType == StringType; }
    bool IsArray() const { return mValueType == ArrayType; }
    bool IsStructure() const { return mValueType == StructureType; }

    void SetInteger(int32 value, bool implicitTypeChange);
    void SetInteger(int64 value, bool implicitTypeChange);
    void SetFloat(float value, bool implicitTypeChange);
    void SetBoolean(bool value, bool implicitTypeChange);
    void SetString(const String& value, bool implicitTypeChange);

    bool GetBoolean(bool implicitTypeChange) const;
    int64 GetInteger(bool implicitTypeChange) const;
    float GetFloat(bool implicitTypeChange) const;
    String GetString(bool implicitTypeChange) const;

    bool GetBooleanWithDefault(bool defaultValue, bool implicitTypeChange) const;
    int64 GetIntegerWithDefault(const int64& defaultValue, bool implicitTypeChange) const;
    float GetFloatWithDefault(float defaultValue, bool implicitTypeChange) const;
    String GetStringWithDefault(const String& defaultValue, bool implicitTypeChange) const;

    // Typed reads that say why a value could not be used, so that the caller can name its file and key: the
    // value is changed only when the result is Taken. Scalars convert by the implicit rules (a float in an
    // integer read is truncated, the text "12" reads as 12); an array or structure, an empty one too, is the
    // wrong type; a number outside [minimum, maximum] (NaN too) is out of range.
    enum class ReadResult : uint8
    {
        Taken,
        Missing,
        WrongType,
        OutOfRange,
    };
    ReadResult ReadInteger(int64 minimum, int64 maximum, int64& value) const;
    ReadResult ReadFloat(float minimum, float maximum, float& value) const;
    ReadResult ReadBoolean(bool& value) const;
    ReadResult ReadString(String& value) const;
    // "an array", "an object" (empty ones too), "a number", "a string", "a boolean" or "nothing".
    String DescribeType() const;

    template <typename T>
    T GetIntegerInRange(const String& message, T minimum, T maximum, bool implicitTypeChange) const;
    template <typename T>
    T GetIntegerInRangeWithDefault(const String& message, T defaultValue, T minimum, T maximum,
                                   bool implicitTypeChange) const;

    // Conversions by the fixed rules; only arrays and structures report.
    bool AsBoolean() const;
    int64 AsInteger() const;
    float AsFloat() const;
    String AsString() const;

    size_t Size() const;
    size_t GetArraySize() const;
    size_t GetStructureSize() const;

    const DynamicStructure& GetArrayValue(uint64 index) const;
    DynamicStructure& GetArrayValue(uint64 index);
    DynamicStructure& PushValue(const DynamicStructure& value);
    DynamicStructure& PushValue(DynamicStructure&& value);

    const ArrayContainer& GetArray() const;
    ArrayContainer& GetArray();
    ArrayContainer::const_iterator ArrayBegin() const { return GetArray().begin(); }
    ArrayContainer::const_iterator ArrayEnd() const { return GetArray().end(); }
    ArrayContainer::iterator ArrayBegin() { return GetArray().begin(); }
    ArrayContainer::iterator ArrayEnd() { return GetArray().end(); }

    const DynamicStructure& GetMember(const String& name) const;
    bool HasMember(const String& name) const;
    DynamicStructure& AddMember(const String& name, const DynamicStructure& value);
    DynamicStructure& AddMember(const String& name, DynamicStructure&& value);
    DynamicStructure& SetMember(const String& name, const DynamicStructure& value);
    DynamicStructure& operator[](const String& name);
    void RemoveMember(const String& name);

    const StructureContainer& GetStructure() const;
    StructureContainer& GetStructure();
    StructureContainer::const_iterator MemberBegin() const { return GetStructure().begin(); }
    StructureContainer::const_iterator MemberEnd() const { return GetStructure().end(); }
    StructureContainer::iterator MemberBegin() { return GetStructure().begin(); }
    StructureContainer::iterator MemberEnd() { return GetStructure().end(); }

    bool operator==(const DynamicStructure& other) const;
    bool operator!=(const DynamicStructure& other) const;

    // JSON text (defined with the JSON writer).
    static std::ostream& WriteJson(std::ostream& stream, const DynamicStructure& value);
    static String ToJsonString(const DynamicStructure& value, bool pretty);

    // Binary form (defined with the binary reader and writer).
    void WriteBinary(std::ostream& stream) const;
    static DynamicStructure ReadBinary(std::istream& stream);

private:
    void CopyFrom(const DynamicStructure& other);
    void TakeFrom(DynamicStructure& other);
    static void ReportUnexpectedType();
    bool IsNilOrStructure(const char* reportFile, int reportLine) const;
    void BecomeStructureIfNil();
    static DynamicStructure ReadBinaryValue(std::istream& stream, int depth);
    bool IsContainerForReads() const { return IsArray() || IsStructure() || IsNilFromEmptyContainer(); }
    template <typename T> T DefaultForContainer(T defaultValue) const;

    // The payload of a Nil read from an empty array or object.
    static constexpr int64 kEmptyArrayMark = 1;
    static constexpr int64 kEmptyObjectMark = 2;

    ValueType mValueType;
    union
    {
        int64 mInteger;
        float mFloat;
        uint8 mBoolean;
        String* mString;
        ArrayContainer* mArray;
        StructureContainer* mStructure;
    };
};

// Moves and destruction are inline: loading a document moves and destroys every value in it.
inline DynamicStructure::DynamicStructure(DynamicStructure&& other) noexcept : mValueType(NilType), mInteger(0)
{
    TakeFrom(other);
}

inline DynamicStructure::~DynamicStructure()
{
    if (mValueType >= StringType)
    {
        Clear();
    }
}

inline DynamicStructure& DynamicStructure::operator=(DynamicStructure&& other) noexcept
{
    if (this != &other)
    {
        DynamicStructure taken(std::move(other));
        Clear();
        TakeFrom(taken);
    }
    return *this;
}

inline void DynamicStructure::TakeFrom(DynamicStructure& other)
{
    if (other.mValueType > StructureType)
    {
        ReportUnexpectedType();
        return;
    }
    mValueType = other.mValueType;
    mInteger = other.mInteger;
    other.mValueType = NilType;
    other.mInteger = 0;
}

// The shared Nil that lookups of absent members return.
const DynamicStructure& SharedNil();

template <typename T>
T DynamicStructure::GetIntegerInRange(const String& message, T minimum, T maximum,
                                      bool implicitTypeChange) const
{
    static_assert(std::is_integral<T>::value, "GetIntegerInRange needs an integer target type.");
    const int64 value = GetInteger(implicitTypeChange);
    if (std::is_unsigned<T>::value && value < 0)
    {
        Error::ReportError(__FILE__, __LINE__,
                           "%s (Expected _value(%d) to be greater than 0 for unsigned ranges.",
                           message.c_str(), static_cast<int>(value));
    }

    bool outside = false;
    if (std::is_unsigned<T>::value && sizeof(T) == sizeof(uint64))
    {
        const uint64 asUnsigned = static_cast<uint64>(value);
        outside = asUnsigned < static_cast<uint64>(minimum) || asUnsigned > static_cast<uint64>(maximum);
    }
    else
    {
        outside = value < static_cast<int64>(minimum) || value > static_cast<int64>(maximum);
    }
    if (outside)
    {
        Error::ReportError(__FILE__, __LINE__, "%s (Expected: %d <= _value(%d)_ <= %d", message.c_str(),
                           static_cast<int>(minimum), static_cast<int>(value), static_cast<int>(maximum));
    }
    return static_cast<T>(value);
}

template <typename T>
T DynamicStructure::GetIntegerInRangeWithDefault(const String& message, T defaultValue, T minimum, T maximum,
                                                 bool implicitTypeChange) const
{
    if (IsNil() || (!IsInteger() && !implicitTypeChange))
    {
        return defaultValue;
    }
    return GetIntegerInRange<T>(message, minimum, maximum, implicitTypeChange);
}

} // namespace Core
} // namespace Moravel
