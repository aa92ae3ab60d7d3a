/*
 * Writes a float as text with a chosen number of decimals: 2.5 at precision 2 gives "2.50", at
 * precision 0 no point.
 */
#include "moravel/core/mv_string_conversion.h"

#include <iomanip>

namespace Moravel
{
namespace Core
{

String ToString(float value, int precision)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    if (precision >= 0)
    {
        stream << std::fixed << std::setprecision(precision);
    }
    stream << static_cast<double>(value);
    return stream.str();
}

} // namespace Core
} // namespace Moravel
