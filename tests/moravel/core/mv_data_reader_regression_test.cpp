/*
 * Runs the bytes of each regular file under the data fixture folder through both the JSON and the
 * binary reader checks, whatever format the file was meant for. The folder is walked at run time,
 * so a new fixture is covered without a change here.
 */
#include "support/data_fixtures.h"
#include "support/data_reader_checks.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Every committed data fixture, the hostile inputs and whatever the fuzzers found included.
std::vector<std::string> FixtureFiles()
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(VantorraTest::DataFixturePath("")))
    {
        if (entry.is_regular_file())
        {
            files.push_back(entry.path().string());
        }
    }
    return files;
}

} // namespace

TEST(DataReaderRegression, EveryFixtureKeepsTheReaderProperties)
{
    const std::vector<std::string> files = FixtureFiles();
    // Catches a wrong or nearly empty folder, with which the loop below would pass having checked
    // next to nothing.
    ASSERT_GE(files.size(), 10u);
    VantorraTest::ReportRecorder reports;
    for (const std::string& file : files)
    {
        const std::string bytes = VantorraTest::ReadTextFile(file);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        EXPECT_EQ("", VantorraTest::CheckJsonReader(data, bytes.size())) << file;
        EXPECT_EQ("", VantorraTest::CheckBinaryReader(data, bytes.size())) << file;
    }
}
