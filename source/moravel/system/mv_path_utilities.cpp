/*
 * Works on the text of a path alone and never asks the file system, so paths need not exist. The
 * cleaning functions all end in CleanPathInPlace, which swaps separators but leaves "..", "." and
 * doubled slashes as they are.
 */
#include "moravel/system/mv_path_utilities.h"

#include <algorithm>

namespace
{

std::string::size_type FindLastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

} // namespace

std::string Moravel::System::CleanPath(const std::string& path)
{
    std::string cleaned = path;
    return CleanPathInPlace(cleaned);
}

std::string Moravel::System::NormalizePath(const std::string& path)
{
    return CleanPath(path);
}

std::string& Moravel::System::CleanPathInPlace(std::string& path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool Moravel::System::IsCleanPath(const std::string& path)
{
    return path.find('\\') == std::string::npos;
}

std::string Moravel::System::GetPathDirectory(const std::string& path)
{
    const std::string::size_type separator = FindLastSeparator(path);
    if (separator == std::string::npos)
    {
        return std::string();
    }
    // "a/b/c.png" gives "a/b/", ready for a name to be appended.
    return path.substr(0, separator + 1);
}

std::string Moravel::System::GetFilename(const std::string& path, bool keepExtension)
{
    const std::string::size_type separator = FindLastSeparator(path);
    std::string name = (separator == std::string::npos) ? path : path.substr(separator + 1);
    if (!keepExtension)
    {
        // "a/b.tar.gz" gives "b", and ".config" gives an empty name. Without a dot, find returns
        // npos and substr keeps the whole name.
        name = name.substr(0, name.find('.'));
    }
    return name;
}

std::string Moravel::System::GetFileExtension(const std::string& path)
{
    // Searching from the front keeps compound extensions whole: "b.tar.gz" gives ".tar.gz".
    const std::string::size_type dot = path.find('.');
    if (dot == std::string::npos)
    {
        return std::string();
    }
    return path.substr(dot);
}
