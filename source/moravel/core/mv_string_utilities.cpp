/*
 * Edits, splits and re-encodes byte strings. The trimming and case functions do their work on the
 * caller's string, and their constant forms reach the same code through EditCopy. Splitting and
 * replacing leave their input alone and walk it with find, resuming behind the last match. Bad
 * tokens are reported first, after which each function still returns a usable result. Nothing is
 * shared between calls.
 */
#include "moravel/core/mv_string_utilities.h"

#include "moravel/core/mv_error_report.h"

namespace Moravel
{
namespace Core
{
namespace
{

// Plain comparisons also accept negative char values, for which std::isspace has no defined
// result.
bool IsWhitespace(char c)
{
    return ' ' == c || '\t' == c || '\n' == c || '\v' == c || '\f' == c || '\r' == c;
}

// The arithmetic runs in int, hence the cast back: 'G' is 71, and 71 - 65 + 97 gives 103, which is
// 'g'.
char LowerCase(char c)
{
    return ('A' <= c && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char UpperCase(char c)
{
    return ('a' <= c && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

String& ChangeEachCharacter(String& text, char (*change)(char))
{
    for (char& c : text)
    {
        c = change(c);
    }
    return text;
}

// Each copying form runs its in-place form on a copy.
template <String& (*Edit)(String&)> String EditCopy(const String& text)
{
    String copy(text);
    // The template parameter's type picks the String& overload of each edit function. Edit returns
    // a reference to the local copy, so the result must leave here by value.
    return Edit(copy);
}

// Both replace functions share these checks; both reports are made when both apply.
void CheckReplaceParameters(const String& token, const String& replacement)
{
    if (token.empty())
    {
        Error::ReportError(__FILE__, __LINE__, "Invalid Paramenter: The token string is empty.");
    }
    if (token == replacement)
    {
        Error::ReportError(__FILE__, __LINE__,
                           "Invalid Paramenter: The replacement string is identical to token.");
    }
}

} // namespace

String& TrimLeadingWhitespace(String& text)
{
    String::size_type first = 0;
    while (first < text.size() && IsWhitespace(text[first]))
    {
        ++first;
    }
    // For a text of whitespace only, first equals the size and the whole text goes.
    text.erase(0, first);
    return text;
}

String TrimLeadingWhitespace(const String& text)
{
    return EditCopy<TrimLeadingWhitespace>(text);
}

String& TrimTrailingWhitespace(String& text)
{
    String::size_type end = text.size();
    // Testing end > 0 first keeps end - 1 from wrapping around on an empty text.
    while (end > 0 && IsWhitespace(text[end - 1]))
    {
        --end;
    }
    text.erase(end);
    return text;
}

String TrimTrailingWhitespace(const String& text)
{
    return EditCopy<TrimTrailingWhitespace>(text);
}

String& TrimWhitespace(String& text)
{
    // Trimming the end first leaves fewer characters to move when the front is erased.
    return TrimLeadingWhitespace(TrimTrailingWhitespace(text));
}

String TrimWhitespace(const String& text)
{
    return EditCopy<TrimWhitespace>(text);
}

String& ToLower(String& text)
{
    return ChangeEachCharacter(text, LowerCase);
}

String ToLower(const String& text)
{
    return EditCopy<ToLower>(text);
}

String& ToUpper(String& text)
{
    return ChangeEachCharacter(text, UpperCase);
}

String ToUpper(const String& text)
{
    return EditCopy<ToUpper>(text);
}

bool StartsWith(const String& text, const String& prefix)
{
    return text.size() >= prefix.size() && 0 == text.compare(0, prefix.size(), prefix);
}

std::vector<String> SeparateString(const String& text, const String& token)
{
    std::vector<String> pieces;
    if (token.empty())
    {
        // An empty token matches everywhere without advancing; hand the text back whole.
        Error::ReportError(__FILE__, __LINE__, "Invalid Parameter: The token string cannot be empty.");
        if (!text.empty())
        {
            pieces.push_back(text);
        }
        return pieces;
    }

    // With "a,b," and token ",", matches at 1 and 3 give "a" and "b" and leave position at 4, the
    // text's size, where substr still validly returns an empty piece.
    String::size_type position = 0;
    for (String::size_type found = text.find(token); String::npos != found;
         found = text.find(token, position))
    {
        pieces.push_back(text.substr(position, found - position));
        position = found + token.size();
    }
    pieces.push_back(text.substr(position));

    // At least one piece was pushed above, so back() is valid. An empty text therefore ends as an
    // empty list.
    if (pieces.back().empty())
    {
        pieces.pop_back();
    }
    return pieces;
}

String ReplaceFirst(const String& text, const String& token, const String& replacement)
{
    CheckReplaceParameters(token, replacement);

    String result(text);
    // An empty token is found at 0, and replacing zero characters there inserts the replacement in
    // front.
    const String::size_type found = result.find(token);
    if (String::npos != found)
    {
        result.replace(found, token.size(), replacement);
    }
    return result;
}

String ReplaceAll(const String& text, const String& token, const String& replacement)
{
    CheckReplaceParameters(token, replacement);

    String result(text);
    // An empty token would match again after each insertion, so the loop below would never end.
    if (token.empty() || result.empty())
    {
        return result;
    }

    // Searching resumes after the inserted text, so a replacement containing the token cannot loop.
    for (String::size_type found = result.find(token); String::npos != found;
         found = result.find(token, found + replacement.size()))
    {
        // Replacing "a" by "aa" in "aab" matches at 0, then at 2, and ends with "aaaab".
        result.replace(found, token.size(), replacement);
    }
    return result;
}

String ConvertLatin1ToUtf8(const String& text)
{
    String result;
    result.reserve(text.size() * 2);
    for (const char c : text)
    {
        // Where char is signed, bytes from 0x80 up are negative and would wrongly pass the test
        // below without this cast.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
        {
            result.push_back(c);
        }
        else
        {
            // The top two bits go into the lead byte, the low six into the second: 0xE9 gives 0xC3
            // 0xA9.
            result.push_back(static_cast<char>(0xC0 + (byte >> 6)));
            result.push_back(static_cast<char>(0x80 + (byte & 0x3F)));
        }
    }
    return result;
}

} // namespace Core
} // namespace Moravel
