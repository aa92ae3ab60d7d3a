#include "game/game_entry.h"

#include "game/game_version.h"
#include "moravel/core/mv_unit_test.h"

#include <cstring>

namespace Vantorra
{

bool IsTestModeRequested(int argc, const char* const* argv)
{
    for (int i = 0; i < argc; ++i)
    {
        if (nullptr != argv[i] && 0 == std::strcmp(argv[i], "--test"))
        {
            return true;
        }
    }
    return false;
}

int RunTestMode()
{
    return Moravel::Core::UnitTest::RunAllTests(GetVersionBanner(), "test_results.txt") ? 0 : 1;
}

} // namespace Vantorra
