#pragma once

// The random identifier of one installation, sent with every web leaderboard post: 16 bytes handled as two
// 64-bit halves (first, second, in that order in memory; the player profile stores the bytes as they lie) in
// the shape of a version-4 random identifier.

#include "moravel/core/mv_types.h"

#include <string>

namespace Fennick
{
namespace QuillmossService
{

struct MachineIdentifier
{
    Moravel::Core::uint64 first = 0;
    Moravel::Core::uint64 second = 0;
};

static_assert(sizeof(MachineIdentifier) == 16, "the profile stores the identifier as 16 bytes");

// Both halves from the system's non-deterministic random device, with the version (4) and variant bits set.
MachineIdentifier CreateMachineIdentifier();

// 36 lower-case characters shaped 8-4-4-4-12, halves written from their most significant digit down.
std::string ToString(const MachineIdentifier& identifier);

} // namespace QuillmossService
} // namespace Fennick
