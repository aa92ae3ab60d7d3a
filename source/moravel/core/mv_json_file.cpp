#include "moravel/core/mv_json_file.h"

#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace Moravel
{
namespace Core
{

namespace
{

// Only a regular file counts: a FIFO or a device in its place is never opened in a way that could wait.
bool CanOpenForReading(const String& path)
{
    FileReadResult problem;
    const int fd = OpenRegularFile(path, problem);
    if (fd < 0)
    {
        return false;
    }
    close(fd);
    return true;
}

// JSON files are settings and content of a few megabytes at most; a larger one is no file of ours.
const size_t kLargestJsonFile = 64u * 1024u * 1024u;

} // namespace

DynamicStructure LoadJsonFile(const String& path)
{
    const FileReadResult file = ReadRegularFile(path, kLargestJsonFile);
    if (file.status != FileReadStatus::Read)
    {
        Error::ReportError(__FILE__, __LINE__, "Was unable to load json file: %s\n\tbecause: %s",
                           path.c_str(), file.reason.c_str());
        return SharedNil();
    }
    // A zero byte ends the text.
    String contents(file.bytes.begin(), file.bytes.end());
    contents.resize(std::strlen(contents.c_str()));
    return ParseJson(contents);
}

bool SaveJsonFile(const String& path, const DynamicStructure& data, bool pretty)
{
    const String text = DynamicStructure::ToJsonString(data, pretty) + "\n";
    switch (mvImplementation::ReplaceFileContents(path, text.data(), text.size()))
    {
    case mvImplementation::FileReplaceResult::Replaced:
        return true;
    case mvImplementation::FileReplaceResult::OpenFailed:
        Error::ReportError(__FILE__, __LINE__, "mvDataError: Was unable to open file \"%s\" for writing.",
                           path.c_str());
        return false;
    case mvImplementation::FileReplaceResult::WriteFailed:
        Error::ReportError(__FILE__, __LINE__,
                           "mvDataError: Was unable to write file \"%s\"; it was left unchanged.",
                           path.c_str());
        return false;
    }
    return false;
}

bool IsWellFormedJson(const String& text)
{
    return nlohmann::json::accept(text);
}

String DescribeJsonError(const String& text)
{
    try
    {
        const nlohmann::json parsed = nlohmann::json::parse(text);
        static_cast<void>(parsed);
    }
    catch (const nlohmann::json::exception& error)
    {
        // The parser's own tag ("[json.exception.parse_error.101] ") means nothing to a player.
        const String message = error.what();
        const size_t tagEnd = message.find("] ");
        String text = (message.rfind("[json.exception.", 0) == 0 && tagEnd != String::npos)
                          ? message.substr(tagEnd + 2)
                          : message;
        // The message quotes what it read last, which may be the very bytes that are not text.
        for (char& character : text)
        {
            if (static_cast<unsigned char>(character) < 0x20 || static_cast<unsigned char>(character) > 0x7e)
            {
                character = '?';
            }
        }
        return text;
    }
    return String();
}

String DirectoryOfPath(const String& path)
{
    const size_t separator = path.find_last_of("/\\");
    return separator == String::npos ? String() : path.substr(0, separator + 1);
}

bool DoesJsonFileExist(const String& path)
{
    return CanOpenForReading(path);
}

String ResolveJsonPath(const String& basePath, const String& name)
{
    if (CanOpenForReading(name))
    {
        return name;
    }
    const String besideBase = DirectoryOfPath(basePath) + name;
    return CanOpenForReading(besideBase) ? besideBase : String();
}

} // namespace Core
} // namespace Moravel
