#include "moravel/application/mv_message_window.h"

#include "moravel/application/implementation/mvi_platform.h"

namespace Moravel
{
namespace Application
{

namespace
{

bool sMessageWindowsEnabled = false;

// Splits a word that alone is wider than the line into pieces that fit (at least one character each).
void AppendCutWord(const std::string& word, int maxWidth,
                   const std::function<int(const std::string&)>& widthOf, std::vector<std::string>& lines)
{
    std::string piece;
    for (const char character : word)
    {
        if (!piece.empty() && widthOf(piece + character) > maxWidth)
        {
            lines.push_back(piece);
            piece.clear();
        }
        piece += character;
    }
    lines.push_back(piece);
}

void WrapParagraph(const std::string& paragraph, int maxWidth,
                   const std::function<int(const std::string&)>& widthOf, std::vector<std::string>& lines)
{
    std::string line;
    size_t start = 0;
    while (start <= paragraph.size())
    {
        size_t end = paragraph.find(' ', start);
        if (end == std::string::npos)
        {
            end = paragraph.size();
        }
        const std::string word = paragraph.substr(start, end - start);
        start = end + 1;
        if (word.empty() && !line.empty())
        {
            continue;
        }
        const std::string longer = line.empty() ? word : line + " " + word;
        if (widthOf(longer) <= maxWidth)
        {
            line = longer;
            continue;
        }
        if (!line.empty())
        {
            lines.push_back(line);
        }
        line.clear();
        if (widthOf(word) <= maxWidth)
        {
            line = word;
            continue;
        }
        AppendCutWord(word, maxWidth, widthOf, lines);
        line = lines.back();
        lines.pop_back();
    }
    lines.push_back(line);
}

} // namespace

void EnableMessageWindows(bool enable)
{
    sMessageWindowsEnabled = enable;
}

bool AreMessageWindowsEnabled()
{
    return sMessageWindowsEnabled;
}

bool ShowMessageWindow(const std::string& title, const std::string& message)
{
    if (!sMessageWindowsEnabled)
    {
        return false;
    }
    return mvImplementation::RunMessageWindow(title, message, {"Okay"}) != 0;
}

std::vector<std::string> WrapMessageLines(const std::string& message, int maxWidth,
                                          const std::function<int(const std::string&)>& widthOf)
{
    // A core font draws a tab or a carriage return as a box: a tab counts as a space, a return as nothing.
    std::string text;
    for (const char character : message)
    {
        if (character != '\r')
        {
            text += (character == '\t') ? ' ' : character;
        }
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        WrapParagraph(text.substr(start, end - start), maxWidth, widthOf, lines);
        start = end + 1;
    }
    // A message that ends with line breaks would leave an empty band above the button.
    while (lines.size() > 1 && lines.back().empty())
    {
        lines.pop_back();
    }
    return lines;
}

} // namespace Application
} // namespace Moravel
