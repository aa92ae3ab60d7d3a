/*
 * Recognises the test switch and runs the built-in tests from the program's own folder. The exit
 * code tells how it went: 0 for passed, 1 for failed tests or a folder that cannot be entered, 2
 * for missing data.
 */
#include "game/game_entry.h"

#include "game/game_version.h"
#include "moravel/core/mv_unit_test.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace Vantorra
{

namespace
{

const char* const kBuiltInTestData = "data/development/unit_test";
const char* const kTestResults = "test_results.txt";

} // namespace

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

bool HasBuiltInTestData(const std::string& folder)
{
    // With an error code the check gives false for an unreadable path instead of throwing.
    std::error_code error;
    return std::filesystem::is_directory(folder + kBuiltInTestData, error);
}

int RunTestMode()
{
    return Moravel::Core::UnitTest::RunAllTests(GetVersionBanner(), kTestResults) ? 0 : 1;
}

int RunBuiltInTests(const std::string& programFolder, std::FILE* err)
{
    if (!HasBuiltInTestData(programFolder))
    {
        std::fprintf(
            err,
            "vantorra: --test needs the built-in tests' data (%s/ beside the program), which only the "
            "game built in its repository has\n",
            kBuiltInTestData);
        std::fflush(err);
        return 2;
    }
    // Must come before the run: the results file has a relative path, so it lands wherever the
    // working folder is.
    std::error_code error;
    std::filesystem::current_path(programFolder, error);
    if (error)
    {
        std::fprintf(err, "vantorra: --test could not enter %s: %s\n", programFolder.c_str(),
                     error.message().c_str());
        std::fflush(err);
        return 1;
    }
    return RunTestMode();
}

} // namespace Vantorra
