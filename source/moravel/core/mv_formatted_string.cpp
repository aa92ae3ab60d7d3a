/*
 * Measures a printf-style text with a first formatting pass, allocates exactly that much and fills
 * it with a second. Both formatting constructors go through Format. Release resets pointer and
 * length together, so a null pointer goes with length 0 and marks the empty state. Copies own
 * separate buffers; moves hand the buffer over.
 */
#include "moravel/core/mv_formatted_string.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace Moravel
{
namespace Core
{

namespace
{
const char kEmptyText[] = "";
}

FormattedString::FormattedString() : mText(nullptr), mBufferLength(0) {}

FormattedString::FormattedString(const char* format, ...) : mText(nullptr), mBufferLength(0)
{
    va_list arguments;
    va_start(arguments, format);
    Format(format, arguments);
    va_end(arguments);
}

FormattedString::FormattedString(const char* format, va_list arguments) : mText(nullptr), mBufferLength(0)
{
    Format(format, arguments);
}

FormattedString::FormattedString(const FormattedString& other) : mText(nullptr), mBufferLength(0)
{
    if (other.mBufferLength > 0)
    {
        mText = new char[other.mBufferLength];
        std::memcpy(mText, other.mText, other.mBufferLength);
        mBufferLength = other.mBufferLength;
    }
}

FormattedString::FormattedString(FormattedString&& other) noexcept
    : mText(std::exchange(other.mText, nullptr)), mBufferLength(std::exchange(other.mBufferLength, 0))
{
}

FormattedString& FormattedString::operator=(const FormattedString& other)
{
    if (this == &other)
    {
        return *this;
    }
    if (other.mBufferLength == 0)
    {
        Release();
        return *this;
    }
    // A buffer that is already large enough is kept along with its length: a 4-byte text assigned
    // over a 10-byte buffer leaves GetBufferLength at 10.
    if (mBufferLength < other.mBufferLength)
    {
        // Emptied before allocating, so that a throwing new leaves a valid empty object and no
        // dangling pointer.
        Release();
        mText = new char[other.mBufferLength];
        mBufferLength = other.mBufferLength;
    }
    std::memcpy(mText, other.mText, other.mBufferLength);
    return *this;
}

FormattedString& FormattedString::operator=(FormattedString&& other) noexcept
{
    // Moving onto itself would otherwise free the text before taking it.
    if (this != &other)
    {
        Release();
        mText = std::exchange(other.mText, nullptr);
        mBufferLength = std::exchange(other.mBufferLength, 0);
    }
    return *this;
}

FormattedString::~FormattedString()
{
    Release();
}

const char* FormattedString::CString() const
{
    return (nullptr == mText) ? kEmptyText : mText;
}

// Expects an empty object, since it overwrites mText without freeing it. The second pass uses up
// the caller's argument list.
void FormattedString::Format(const char* format, va_list arguments)
{
    // The first pass only measures, so it needs its own copy of the arguments.
    va_list measureArguments;
    va_copy(measureArguments, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measureArguments);
    va_end(measureArguments);

    // A format the C library rejects leaves the text empty.
    if (length < 0)
    {
        return;
    }

    // vsnprintf counts without the terminating zero: "abc" measures 3 and needs 4 bytes.
    const uint64 bufferLength = static_cast<uint64>(length) + 1;
    mText = new char[bufferLength];
    mBufferLength = bufferLength;
    if (std::vsnprintf(mText, bufferLength, format, arguments) < 0)
    {
        mText[0] = '\0';
    }
}

void FormattedString::Release()
{
    delete[] mText;
    mText = nullptr;
    mBufferLength = 0;
}

} // namespace Core
} // namespace Moravel
