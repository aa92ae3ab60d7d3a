#pragma once

// Fixed-size integer names and the string type used across every layer.

#include <cstdint>
#include <string>

namespace Moravel
{
namespace Core
{

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using byte = std::uint8_t;

using String = std::string;

} // namespace Core

using Core::String;

} // namespace Moravel
