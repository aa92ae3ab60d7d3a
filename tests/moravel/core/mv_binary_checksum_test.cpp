/*
 * Holds the CRC-32 functions to known check values and to the meaning of their last argument, the
 * checksum to continue from. Passing the result of one block as the start of the next gives the
 * checksum of both together, and the file version must agree with the buffer version for any start
 * value tried here.
 */
#include "moravel/core/mv_binary_checksum.h"
#include "support/log_capture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Core::ComputeCrc32;
using Moravel::Core::ComputeFileCrc32;
using Moravel::Core::uint8;

namespace
{

std::vector<uint8> BytesOf(const std::string& text)
{
    return std::vector<uint8>(text.begin(), text.end());
}

} // namespace

TEST(Crc32, StandardCheckValue)
{
    EXPECT_EQ(0xCBF43926u, ComputeCrc32(BytesOf("123456789"), 0));
    EXPECT_EQ(0x414FA339u, ComputeCrc32(BytesOf("The quick brown fox jumps over the lazy dog"), 0));
    EXPECT_EQ(0xD202EF8Du, ComputeCrc32(std::vector<uint8>{0x00}, 0));
}

TEST(Crc32, EmptyInputReturnsTheInitialValue)
{
    // With no bytes to add, the start value comes back unchanged; a null pointer is accepted when
    // the length is zero.
    EXPECT_EQ(5u, ComputeCrc32(std::vector<uint8>{}, 5));
    EXPECT_EQ(0u, ComputeCrc32(nullptr, 0, 0));
}

TEST(Crc32, ContinuingOverTheSecondHalfEqualsTheWhole)
{
    const std::vector<uint8> whole = BytesOf("Vantorra keeps its saves safe.");
    // Both ends are included, so either half may be empty.
    for (size_t split = 0; split <= whole.size(); ++split)
    {
        const uint32_t first = ComputeCrc32(whole.data(), split, 0);
        EXPECT_EQ(ComputeCrc32(whole, 0), ComputeCrc32(whole.data() + split, whole.size() - split, first))
            << "split at " << split;
    }
}

TEST(Crc32, FileChecksumMatchesTheBufferChecksum)
{
    VantorraTest::ScratchFolder folder;
    std::vector<uint8> bytes;
    for (int i = 0; i < 200000; ++i)
    {
        // The largest product, 199999 * 7919 = 1583792081, still fits a 32-bit int.
        bytes.push_back(static_cast<uint8>((i * 7919) >> 3));
    }
    const std::string path = folder.File("data.bin");
    {
        // The inner scope closes the stream, so the bytes are in the file before it is read.
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(ComputeCrc32(bytes, 0), ComputeFileCrc32(path, 0));
    EXPECT_EQ(ComputeCrc32(bytes, 77), ComputeFileCrc32(path, 77));

    const std::string empty = folder.File("empty.bin");
    std::ofstream(empty).close();
    EXPECT_EQ(9u, ComputeFileCrc32(empty, 9));
    // A missing file gives the start value, just as an empty one does, so the result alone cannot
    // tell them apart.
    EXPECT_EQ(9u, ComputeFileCrc32(folder.File("missing.bin"), 9));
}
