/*
 * Builds HTTP responses by hand from a status, body bytes and header lines, then checks what their
 * accessors report, so no transfer runs. The body is readable both as raw bytes and as text, and
 * the two may differ in length. Header lines are looked up whole or by index, and an index past
 * the end goes through the error report, which one test temporarily turns into an exception.
 */
#include "moravel/core/mv_error_report.h"
#include "moravel/network/mv_http_response.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Network::HTTP::Response;
using ErroredException = mvImplementation::ExceptionalErrorHandler::ErroredException;

std::vector<Moravel::Core::uint8> Bytes(const std::string& text)
{
    // The iterator range copies zero bytes too, where going through a C string would stop at the
    // first one.
    return std::vector<Moravel::Core::uint8>(text.begin(), text.end());
}

TEST(HttpResponse, TextStopsAtTheFirstZeroByte)
{
    // The explicit length 6 keeps the zero after "hello" in the string, so the body has six bytes
    // but the text five characters.
    const Response hello(200, Bytes(std::string("hello\0", 6)), {});
    EXPECT_EQ(6u, hello.GetBody().size());
    EXPECT_EQ("hello", hello.GetBodyAsString());

    const Response cut(200, Bytes(std::string("abc\0def\0", 8)), {});
    EXPECT_EQ("abc", cut.GetBodyAsString());
    EXPECT_EQ(8u, cut.GetBody().size());

    const Response empty(204, {}, {});
    EXPECT_TRUE(empty.GetBody().empty());
    EXPECT_TRUE(empty.GetBodyAsString().empty());
}

TEST(HttpResponse, OnlyStatus200IsSuccess)
{
    for (int status : {0, 199, 201, 204, 301, 404, 500})
    {
        EXPECT_FALSE(Response(status, {}, {}).IsSuccess()) << status;
    }
    EXPECT_TRUE(Response(200, {}, {}).IsSuccess());
    EXPECT_EQ(404, Response(404, {}, {}).GetStatusCode());

    const Response failure = Response::Failure();
    EXPECT_EQ(0, failure.GetStatusCode());
    EXPECT_TRUE(failure.GetBody().empty());
    EXPECT_EQ(0u, failure.GetNumberOfHeaders());
}

TEST(HttpResponse, HeaderLinesMatchExactly)
{
    const Response response(200, {}, {"HTTP/1.1 200 OK", "Content-Type: text/plain"});
    EXPECT_TRUE(response.HasHeader("HTTP/1.1 200 OK"));
    EXPECT_FALSE(response.HasHeader("http/1.1 200 ok"));
    // A match needs the same case, no line ending and the full line, so a bare header name finds
    // nothing.
    EXPECT_FALSE(response.HasHeader("HTTP/1.1 200 OK\r\n"));
    EXPECT_FALSE(response.HasHeader("Content-Type"));
    EXPECT_EQ(2u, response.GetNumberOfHeaders());
    EXPECT_EQ("Content-Type: text/plain", response.GetHeader(1));
    EXPECT_EQ(response.GetHeaders()[0], response.GetHeader(0));

    const Response copy = response;
    EXPECT_EQ(response.GetHeaders(), copy.GetHeaders());
}

TEST(HttpResponse, HeaderIndexPastTheEndIsReported)
{
    const Response response(200, {}, {"HTTP/1.1 200 OK"});

    Moravel::Core::Error::EnableThrowOnError();
    EXPECT_THROW(response.GetHeader(response.GetNumberOfHeaders()), ErroredException);
    // Throwing must be off again before the next check, which relies on the report returning.
    Moravel::Core::Error::DisableThrowOnError();

    // When the report returns, the caller gets an empty line.
    EXPECT_EQ("", response.GetHeader(5));
}

} // namespace
