#pragma once

// Argument checks shared by the pointer-style math functions.

#include "moravel/core/mv_error_report.h"

#include <initializer_list>

namespace Moravel
{
namespace Math
{
namespace Implementation
{

struct NamedPointer
{
    const void* pointer;
    const char* name;
};

// Reports every null argument, in the order given; true when all may be used.
inline bool CheckPointers(std::initializer_list<NamedPointer> arguments)
{
    bool valid = true;
    for (const NamedPointer& argument : arguments)
    {
        if (nullptr == argument.pointer)
        {
            Core::Error::ReportError(__FILE__, __LINE__,
                                     "mvExternalError: Invalid parameter for %s, expected valid pointer.",
                                     argument.name);
            valid = false;
        }
    }
    return valid;
}

} // namespace Implementation
} // namespace Math
} // namespace Moravel
