/*
 * Joins two separate 64-bit random draws into one identifier and prints it as text. The fixed
 * version and variant bits are stamped over the draws at creation, so printing only splits digits
 * and places dashes.
 */
#include "fennick/services/machine_identifier.h"

#include <random>

namespace
{

using Moravel::Core::uint64;

const uint64 kVersionMask = 0xF000ull;
const uint64 kVersionFour = 0x4000ull;
const uint64 kVariantMask = 0xC000000000000000ull;
const uint64 kVariantBits = 0x8000000000000000ull;

uint64 RandomHalf()
{
    thread_local std::random_device device("default");
    thread_local std::uniform_int_distribution<uint64> distribution;
    return distribution(device);
}

// The 16 hex digits of the value, a "-" after each digit count listed in dashesAfter.
void AppendHex(std::string& text, uint64 value, std::initializer_list<int> dashesAfter)
{
    static const char kDigits[] = "0123456789abcdef";
    for (int digit = 1; digit <= 16; ++digit)
    {
        // The shift runs from 60 for digit 1 down to 0 for digit 16, so leading zeros are written
        // too.
        text += kDigits[(value >> (64 - 4 * digit)) & 0xF];
        for (const int dash : dashesAfter)
        {
            if (dash == digit)
            {
                text += '-';
            }
        }
    }
}

} // namespace

Fennick::QuillmossService::MachineIdentifier Fennick::QuillmossService::CreateMachineIdentifier()
{
    MachineIdentifier identifier;
    // Clearing before setting matters: low bits 0xABCD become 0x4BCD, making the text's 13th hex
    // digit 4.
    identifier.first = (RandomHalf() & ~kVersionMask) | kVersionFour;
    identifier.second = (RandomHalf() & ~kVariantMask) | kVariantBits;
    return identifier;
}

std::string Fennick::QuillmossService::ToString(const MachineIdentifier& identifier)
{
    std::string text;
    text.reserve(36);
    // The dash after digit 16 joins the two halves.
    AppendHex(text, identifier.first, {8, 12, 16});
    AppendHex(text, identifier.second, {4});
    return text;
}
