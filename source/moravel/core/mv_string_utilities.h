#pragma once

// The framework's text functions. Texts are byte strings; nothing here depends on the process locale:
// whitespace is space, tab, line feed, vertical tab, form feed and carriage return, letters are ASCII only,
// and bytes above 127 are never whitespace and never change case.

#include "moravel/core/mv_string_conversion.h"
#include "moravel/core/mv_time_text.h"
#include "moravel/core/mv_types.h"

#include <vector>

namespace Moravel
{
namespace Core
{

// The in-place forms change the text and return it; the constant forms return a changed copy.
String& TrimLeadingWhitespace(String& text);
String TrimLeadingWhitespace(const String& text);
String& TrimTrailingWhitespace(String& text);
String TrimTrailingWhitespace(const String& text);
String& TrimWhitespace(String& text);
String TrimWhitespace(const String& text);

String& ToLower(String& text);
String ToLower(const String& text);
String& ToUpper(String& text);
String ToUpper(const String& text);

// True when prefix is empty or text begins with it.
bool StartsWith(const String& text, const String& prefix);

// Splits text at every whole occurrence of token. A single empty piece at the end is dropped, so 'a,b,'
// gives ('a', 'b') while 'a,b,,' gives ('a', 'b', ''). An empty token is reported and the text comes back
// whole (an empty text as an empty list).
std::vector<String> SeparateString(const String& text, const String& token);

// Both report an empty token and a replacement equal to the token, then go on: ReplaceFirst with an empty
// token puts the replacement in front; ReplaceAll with an empty token returns the text unchanged.
String ReplaceFirst(const String& text, const String& token, const String& replacement);
String ReplaceAll(const String& text, const String& token, const String& replacement);

// Widens 8-bit Latin-1 text to UTF-8: bytes of 128 and above become two-byte sequences.
String ConvertLatin1ToUtf8(const String& text);

} // namespace Core
} // namespace Moravel
