#pragma once

// Builds the dynamic structures the reader and writer tests compare against.

#include "moravel/core/mv_dynamic_structure.h"

#include <initializer_list>

namespace VantorraTest
{

// An array holding the elements in order (a braced list alone would make an object or a scalar).
inline Moravel::Core::DynamicStructure
ArrayOf(std::initializer_list<Moravel::Core::DynamicStructure> elements)
{
    Moravel::Core::DynamicStructure array = Moravel::Core::DynamicStructure::EmptyArray();
    for (const Moravel::Core::DynamicStructure& element : elements)
    {
        array.GetArray().push_back(element);
    }
    return array;
}

} // namespace VantorraTest
