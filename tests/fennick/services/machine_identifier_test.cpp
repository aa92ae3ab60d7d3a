/*
 * Pins down the text form and byte layout of the machine identifier, and the shape of freshly made
 * ones. The first test works from two known halves, the second looks at generated identifiers
 * through their text alone.
 */
#include "fennick/services/machine_identifier.h"
#include "fennick/services/quillmoss_service.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace
{

using Fennick::QuillmossService::MachineIdentifier;

TEST(MachineIdentifier, TextFormShowsBothHalvesFromTheTopDigitDown)
{
    MachineIdentifier identifier;
    EXPECT_EQ("00000000-0000-0000-0000-000000000000", Fennick::QuillmossService::ToString(identifier));
    identifier.first = 0x0123456789abcdefull;
    identifier.second = 0xfedcba9876543210ull;
    EXPECT_EQ("01234567-89ab-cdef-fedc-ba9876543210", Fennick::QuillmossService::ToString(identifier));

    // The profile stores the 16 bytes as they lie: first half, then second.
    unsigned char bytes[16];
    std::memcpy(bytes, &identifier, sizeof(bytes));
    Moravel::Core::uint64 first = 0;
    std::memcpy(&first, bytes, 8);
    EXPECT_EQ(identifier.first, first);
}

TEST(MachineIdentifier, FreshIdentifiersAreRandomVersionFour)
{
    std::set<std::string> seen;
    // The one made before the program's entry ran has the same shape.
    seen.insert(Fennick::QuillmossService::ToString(Fennick::QuillmossService::GetMachineIdentifier()));
    for (int i = 0; i < 64; ++i)
    {
        seen.insert(
            Fennick::QuillmossService::ToString(Fennick::QuillmossService::CreateMachineIdentifier()));
    }
    // 64 new ones and the process's own: a set drops duplicates, so one repeat would leave 64.
    EXPECT_EQ(65u, seen.size());
    for (const std::string& text : seen)
    {
        ASSERT_EQ(36u, text.size());
        // In 8-4-4-4-12 text, index 14 opens the third group and holds the version; index 19 opens
        // the fourth, where the variant bits leave 8, 9, a or b.
        EXPECT_EQ('4', text[14]) << text;
        EXPECT_NE(std::string::npos, std::string("89ab").find(text[19])) << text;
        EXPECT_EQ(std::string::npos, text.find_first_not_of("0123456789abcdef-")) << text;
    }
}

} // namespace
