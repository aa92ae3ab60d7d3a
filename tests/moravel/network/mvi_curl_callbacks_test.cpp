/*
 * Calls the libcurl callbacks directly, with the block size, count and user pointer libcurl would
 * pass, so no transfer is needed. Two of them collect incoming data, one into a byte vector and
 * one into a list of header lines, while the third hands out upload contents from a request
 * record. The return value matters as much as the stored data: for received data, a count other
 * than the one offered tells libcurl to abort, and for uploads zero means the end.
 */
#include "moravel/network/implementation/mvi_curl_callbacks.h"
#include "moravel/network/implementation/mvi_request_record.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using mvImplementation::kMaximumBodySize;
using mvImplementation::ReadUploadContents;
using mvImplementation::ReceiveBody;
using mvImplementation::ReceiveHeaderLine;
using mvImplementation::RequestRecord;
using ByteVector = std::vector<Moravel::Core::uint8>;

// Takes the text by value because the callback wants a pointer to writable characters.
size_t Feed(ByteVector& body, std::string data)
{
    return ReceiveBody(&data[0], 1, data.size(), &body);
}

TEST(BodyReceiver, KeepsOneZeroByteAfterTheData)
{
    ByteVector body;
    EXPECT_EQ(3u, Feed(body, "abc"));
    EXPECT_EQ((ByteVector{'a', 'b', 'c', 0}), body);
    EXPECT_EQ(2u, Feed(body, "de"));
    // The second block starts over the old zero, giving six bytes; appending after it would leave
    // a zero between "c" and "d".
    EXPECT_EQ((ByteVector{'a', 'b', 'c', 'd', 'e', 0}), body);
}

TEST(BodyReceiver, StopsTakingBytesAtTheLimit)
{
    ByteVector body;
    // Leaves room for exactly 10 bytes, so the 20 offered next are cut in half.
    std::string block(kMaximumBodySize - 10, 'x');
    EXPECT_EQ(block.size(), Feed(body, block));

    // Only the room left is taken, which makes libcurl end the transfer.
    EXPECT_EQ(10u, Feed(body, std::string(20, 'y')));
    // The extra byte is the closing zero, which does not count towards the limit.
    EXPECT_EQ(kMaximumBodySize + 1, body.size());
    EXPECT_EQ('y', body[kMaximumBodySize - 1]);
    EXPECT_EQ(0, body.back());
    EXPECT_EQ(0u, Feed(body, "z"));
    EXPECT_EQ(kMaximumBodySize + 1, body.size());
}

TEST(HeaderReceiver, StoresLinesWithoutTheirEndsAndDropsTheBlankOne)
{
    std::vector<std::string> lines;
    std::string status = "HTTP/1.1 200 OK\r\n";
    std::string padded = "X-Name: value \t\r\n";
    std::string blank = "\r\n";
    std::string embeddedZero("A: b\0c\r\n", 8);

    EXPECT_EQ(status.size(), ReceiveHeaderLine(&status[0], 1, status.size(), &lines));
    EXPECT_EQ(padded.size(), ReceiveHeaderLine(&padded[0], 1, padded.size(), &lines));
    // The blank line is not stored, yet its full size is returned so that the transfer goes on.
    EXPECT_EQ(blank.size(), ReceiveHeaderLine(&blank[0], 1, blank.size(), &lines));
    // Storage stops at the zero after "b", but all 8 bytes are reported as consumed.
    EXPECT_EQ(embeddedZero.size(), ReceiveHeaderLine(&embeddedZero[0], 1, embeddedZero.size(), &lines));
    EXPECT_EQ((std::vector<std::string>{"HTTP/1.1 200 OK", "X-Name: value", "A: b"}), lines);
}

TEST(HeaderReceiver, RefusesEmptyOrOversizedInput)
{
    std::vector<std::string> lines;
    char data[] = "A: b\r\n";
    EXPECT_EQ(0u, ReceiveHeaderLine(data, 0, 6, &lines));
    EXPECT_EQ(0u, ReceiveHeaderLine(data, 1, 0, &lines));
    EXPECT_EQ(0u, ReceiveHeaderLine(nullptr, 1, 6, &lines));
    EXPECT_EQ(0u, ReceiveHeaderLine(data, 1, 6, nullptr));
    // Claims more than a header line may be; never read.
    EXPECT_EQ(0u, ReceiveHeaderLine(data, 2, 1073741824, &lines));
    EXPECT_TRUE(lines.empty());
}

TEST(UploadReader, HandsOutTheContentsInPiecesThenEnds)
{
    RequestRecord record("http://127.0.0.1/", 0);
    const std::string contents = "0123456789";
    record.AddFileContents(contents.data(), contents.size());

    // Smaller than the ten bytes of contents, so at least three reads are needed and the position
    // must carry over between them.
    char buffer[4];
    std::string sent;
    for (size_t count; (count = ReadUploadContents(buffer, 1, sizeof(buffer), &record)) > 0;)
    {
        sent.append(buffer, count);
    }
    EXPECT_EQ(contents, sent);
    EXPECT_EQ(contents.size(), record.uploadPosition);
    EXPECT_EQ(0u, ReadUploadContents(buffer, 1, sizeof(buffer), &record));
}

} // namespace
