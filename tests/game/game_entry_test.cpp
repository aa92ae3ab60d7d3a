/*
 * Checks how the game recognises the test argument and what running its built-in tests leaves
 * behind: exit status, report text and files. The fixture moves the process into a scratch folder,
 * and each test there constructs its own cases, runs an entry point with standard output captured,
 * then compares the results. The cases live on the test's stack, so they must be constructed
 * before the run and stay alive through it.
 */
#include "game/game_entry.h"
#include "moravel/core/mv_unit_test.h"
#include "support/log_capture.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using VantorraTest::FileExists;
using VantorraTest::ReadTextFile;
using VantorraTest::ScratchFolder;
using VantorraTest::StandardOutputCapture;

namespace
{

// A built-in test registered only while a GoogleTest runs.
class RegisteredCase : public Moravel::Core::UnitTest::TestCaseInterface
{
public:
    RegisteredCase(const std::string& name, int value) : TestCaseInterface(name), mValue(value) {}

protected:
    // The expected value is fixed at 4, so the constructor argument decides the outcome: 4 passes,
    // while 5 fails and reports "value is 5".
    bool Run() override { return ExpectEqual(mValue, 4, "value is %d", mValue); }

private:
    int mValue;
};

// Runs the test mode inside a scratch working directory.
class TestModeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mPreviousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
    }
    // Runs before the fixture's members are destroyed, so the process has left the scratch folder
    // by the time mFolder goes.
    void TearDown() override { std::filesystem::current_path(mPreviousDirectory); }

    int RunTestMode(std::string& output)
    {
        StandardOutputCapture capture;
        const int status = Vantorra::RunTestMode();
        // Ends the capture before the caller's expectations run, so their failure messages are not
        // swallowed.
        output = capture.Finish();
        return status;
    }

    std::vector<std::string> FilesInFolder() const
    {
        std::vector<std::string> names;
        // Looks at one level only and in no specified order. The callers expect no entry or a
        // single one, so they need no sorting.
        for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path()))
        {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    ScratchFolder mFolder;
    std::filesystem::path mPreviousDirectory;
};

} // namespace

// The argument must match in full, including case, but may stand at any position, even the first.
TEST(TestModeArgument, OnlyExactArgumentSelectsTestMode)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool testMode;
    };
    const Case cases[] = {
        {{"./vantorra"}, false},
        {{"./vantorra", "--test"}, true},
        {{"./vantorra", "--fullscreen", "--test"}, true},
        {{"--test"}, true},
        {{"./vantorra", "--tests"}, false},
        {{"./vantorra", "-test"}, false},
        {{"./vantorra", "--tes"}, false},
        {{"./vantorra", "--TEST"}, false},
        {{"./vantorra", " --test"}, false},
    };
    for (const Case& entry : cases)
    {
        // The vector holds no null pointer after its last argument, unlike a real argv, so the
        // count alone must bound the search.
        const bool selected =
            Vantorra::IsTestModeRequested(static_cast<int>(entry.arguments.size()), entry.arguments.data());
        EXPECT_EQ(entry.testMode, selected) << entry.arguments.back();
    }
}

TEST_F(TestModeTest, PassingTestsExitWithZero)
{
    RegisteredCase passing("Registered passing case", 4);
    std::string output;
    // Fills output as well, so this call has to come before the comparisons below.
    EXPECT_EQ(0, RunTestMode(output));
    const std::string expected = "Vantorra! Demo v0.4.8-internal2\n"
                                 "[  pass  ] Registered passing case\n"
                                 "\n"
                                 "Passed all 1 expectations.\n";
    EXPECT_EQ(expected, ReadTextFile("test_results.txt"));
    EXPECT_EQ(expected, output);
    // Test mode opens no log file.
    EXPECT_EQ(std::vector<std::string>{"test_results.txt"}, FilesInFolder());
}

TEST_F(TestModeTest, FailingTestExitsWithOne)
{
    RegisteredCase passing("Registered passing case", 4);
    // Constructed second and reported second. Each case makes one expectation, hence "1 out of 2"
    // in the summary.
    RegisteredCase failing("Registered failing case", 5);
    std::string output;
    EXPECT_EQ(1, RunTestMode(output));
    const std::string expected = "Vantorra! Demo v0.4.8-internal2\n"
                                 "[  pass  ] Registered passing case\n"
                                 "[--FAIL--] Registered failing case\n"
                                 " ---> Failed Test( 1 ): value is 5\n"
                                 "\t   value: 5\n"
                                 "\texpected: 4\n"
                                 "\n"
                                 "\n"
                                 "Failed 1 out of 2 expectations.\n";
    EXPECT_EQ(expected, ReadTextFile("test_results.txt"));
    EXPECT_EQ(expected, output);
}

TEST_F(TestModeTest, UnwritableResultsFileKeepsExitStatus)
{
    // A folder in place of the results file makes it impossible to open.
    std::filesystem::create_directory("test_results.txt");
    RegisteredCase failing("Registered failing case", 5);
    std::string output;
    // The status still reflects the failed case, and the report still reaches standard output.
    EXPECT_EQ(1, RunTestMode(output));
    EXPECT_NE(std::string::npos, output.find("[--FAIL--] Registered failing case\n")) << output;
    EXPECT_NE(std::string::npos, output.find("\nFailed 1 out of 1 expectations.\n")) << output;
}

// "--test" of a program: its data must be beside the program, which takes the report too; the folder the
// program was started from receives nothing.
TEST_F(TestModeTest, BuiltInTestsRunBesideTheProgramAndWriteNothingWhereStarted)
{
    // A second folder stands for the program's own, separate from the working directory in
    // mFolder, so a file written to the wrong one shows up.
    ScratchFolder program;
    std::filesystem::create_directories(program.File("data/development/unit_test"));
    RegisteredCase passing("Registered passing case", 4);
    std::FILE* err = std::tmpfile();
    ASSERT_NE(nullptr, err);
    StandardOutputCapture capture;
    const int status = Vantorra::RunBuiltInTests(program.Path() + "/", err);
    capture.Finish();
    EXPECT_EQ(0, status);
    // Position 0 means that nothing was written to the error stream.
    EXPECT_EQ(0L, std::ftell(err));
    std::fclose(err);
    EXPECT_NE(std::string::npos,
              ReadTextFile(program.File("test_results.txt")).find("Passed all 1 expectations."));
    EXPECT_EQ(std::vector<std::string>{}, FilesInFolder());
}

TEST_F(TestModeTest, BuiltInTestsWithoutTheirDataAreRefusedInOneLine)
{
    ScratchFolder program;
    // Content without the development data, as an installed game has it.
    std::filesystem::create_directories(program.File("data/tracks"));
    // This case would pass and give 0 if it ran, so status 2 below shows that the run was refused.
    RegisteredCase passing("Registered passing case", 4);
    std::FILE* err = std::tmpfile();
    ASSERT_NE(nullptr, err);
    StandardOutputCapture capture;
    const int status = Vantorra::RunBuiltInTests(program.Path() + "/", err);
    EXPECT_EQ("", capture.Finish());
    EXPECT_EQ(2, status);
    // A stream open for both needs repositioning between writing and reading; this also returns to
    // the start of the message.
    std::rewind(err);
    std::string said;
    // An int keeps EOF distinct from every byte value.
    for (int c = std::fgetc(err); EOF != c; c = std::fgetc(err))
    {
        said += static_cast<char>(c);
    }
    std::fclose(err);
    EXPECT_EQ(
        "vantorra: --test needs the built-in tests' data (data/development/unit_test/ beside the program), "
        "which only the game built in its repository has\n",
        said);
    EXPECT_FALSE(FileExists(program.File("test_results.txt")));
    EXPECT_EQ(std::vector<std::string>{}, FilesInFolder());
    // A refused run must also leave the working directory as it was.
    EXPECT_EQ(std::filesystem::path(mFolder.Path()), std::filesystem::current_path());
}
