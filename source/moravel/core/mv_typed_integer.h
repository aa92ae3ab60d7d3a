#pragma once

// An integer that carries a tag type, so indices of different containers cannot be mixed up by accident
// while still reading and comparing like the plain integer underneath.

namespace Moravel
{
namespace Core
{

template <typename Tag, auto kDefaultValue> class TypedInteger
{
public:
    using ValueType = decltype(kDefaultValue);

    constexpr TypedInteger() : mValue(kDefaultValue) {}
    constexpr TypedInteger(ValueType value) : mValue(value) {}

    constexpr operator ValueType() const { return mValue; }
    constexpr ValueType GetValue() const { return mValue; }

private:
    ValueType mValue;
};

} // namespace Core
} // namespace Moravel
