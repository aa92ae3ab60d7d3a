#pragma once

// Path texts. Paths use '/' as separator; the splitters also accept a backslash, and CleanPath turns every
// backslash into '/'. Folder paths meant for joining end with '/'.

#include <string>

namespace Moravel
{
namespace System
{

std::string CleanPath(const std::string& path);
std::string NormalizePath(const std::string& path);
std::string& CleanPathInPlace(std::string& path);
bool IsCleanPath(const std::string& path);

// The path up to and including its last separator, with its own characters; empty when it has none.
std::string GetPathDirectory(const std::string& path);

// The part after the last separator; without keepExtension it is cut before its first '.'.
std::string GetFilename(const std::string& path, bool keepExtension);

// The text from the first '.' anywhere in the path (folder names included) to the end.
std::string GetFileExtension(const std::string& path);

} // namespace System
} // namespace Moravel
