#include "moravel/core/mv_json_file.h"

#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_error_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace Moravel
{
namespace Core
{

namespace
{

bool CanOpenForReading(const String& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        return false;
    }
    std::fclose(file);
    return true;
}

} // namespace

DynamicStructure LoadJsonFile(const String& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        const int error = errno;
        Error::ReportError(__FILE__, __LINE__, "Was unable to load json file: %s\n\tbecause: %s",
                           path.c_str(), Error::ErrnoToString(error).c_str());
        return SharedNil();
    }

    // Read to the end; the size of a regular file only reserves room (pipes and folders have none).
    String contents;
    struct stat info;
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
    {
        contents.reserve(static_cast<size_t>(info.st_size));
    }
    char buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        contents.append(buffer, count);
    }
    std::fclose(file);

    // A zero byte ends the text.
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
