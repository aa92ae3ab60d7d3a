#pragma once

// Until the error report header is available on this branch, the math headers declare the one entry they use.

namespace Moravel
{
namespace Core
{
namespace Error
{

void ReportError(const char* file, int line, const char* format, ...);

} // namespace Error
} // namespace Core
} // namespace Moravel
