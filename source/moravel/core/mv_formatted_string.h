#pragma once

// An owned printf-style text, formatted into a buffer of exactly the needed
// size. The log and the built-in test runner format every line with it.

#include "moravel/core/mv_types.h"

#include <cstdarg>

namespace Moravel
{
namespace Core
{

class FormattedString
{
public:
    FormattedString();
    explicit FormattedString(const char* format, ...) __attribute__((format(printf, 2, 3)));
    FormattedString(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));
    FormattedString(const FormattedString& other);
    FormattedString(FormattedString&& other) noexcept;
    FormattedString& operator=(const FormattedString& other);
    FormattedString& operator=(FormattedString&& other) noexcept;
    ~FormattedString();

    // The text, or a shared empty text when nothing is held.
    const char* CString() const;

    // Bytes of the held buffer including its terminating zero; 0 while empty.
    uint64 GetBufferLength() const { return mBufferLength; }

private:
    void Format(const char* format, va_list arguments);
    void Release();

    char* mText;
    uint64 mBufferLength;
};

} // namespace Core
} // namespace Moravel
