/*
 * Tests the Moravel unit test framework from within GoogleTest. Small probe cases with lambda
 * bodies are run by the framework's own runner, and its return value, results file, standard
 * output and counts are compared with what is expected. The runner is handed no list of cases: a
 * probe joins when it is built and leaves when it is destroyed, so it has to be alive during the
 * run and must be gone before a run that should not include it. The fixture gives each test a
 * scratch folder and resets the error mode afterwards.
 */
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_unit_test.h"
#include "support/log_capture.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using Moravel::Core::UnitTest::PrintLocatedResult;
using Moravel::Core::UnitTest::PrintLocatedResultIf;
using Moravel::Core::UnitTest::PrintResult;
using Moravel::Core::UnitTest::RunAllTests;
using Moravel::Core::UnitTest::RunMatchingTests;
using Moravel::Core::UnitTest::TestCaseInterface;
using VantorraTest::ReadTextFile;
using VantorraTest::ScratchFolder;
using VantorraTest::StandardOutputCapture;

namespace
{

// Checks with no message of their own: the format may be empty. Held in a
// string, as a literal "" would trip the compiler's format check.
const std::string kNoMessage;

// A registered test case whose body is given by the GoogleTest using it.
class ProbeTest : public TestCaseInterface
{
public:
    using Body = std::function<bool(ProbeTest&)>;

    // Building the base class registers the probe under this name, so declaring a local ProbeTest
    // is enough to put it into the next run.
    ProbeTest(const std::string& name, Body body) : TestCaseInterface(name), mBody(std::move(body)) {}

    using TestCaseInterface::ExpectArrayEqual;
    using TestCaseInterface::ExpectArrayNear;
    using TestCaseInterface::ExpectEqual;
    using TestCaseInterface::ExpectError;
    using TestCaseInterface::ExpectNear;
    using TestCaseInterface::ExpectNotEqual;
    using TestCaseInterface::FailIf;

    // Replaces the word "Test" in the failure lines that follow within the same run.
    void SetLabel(const std::string& label) { mLabel = label; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    // A weak case that passes is marked "--weak--" instead of "pass"; its checks still count
    // towards the total.
    void SetWeak(bool weak) { mWeak = weak; }

    // Gains one entry for each OnFinished call, so an empty vector shows that the case was never
    // run to its end.
    std::vector<bool> finishedWith;

protected:
    // Hands the probe itself to the body, so that a lambda can call the checks made public above.
    bool Run() override { return mBody(*this); }
    void OnFinished(bool passed) override { finishedWith.push_back(passed); }

private:
    Body mBody;
};

class UnitTestRunnerTest : public testing::Test
{
protected:
    // The throw mode outlives a single test. Switching it off here works even when a test that
    // enabled it stops early.
    void TearDown() override { Moravel::Core::Error::DisableThrowOnError(); }

    // Runs every registered case into a fresh results file and returns the
    // file, checking that standard output got the same text.
    std::string RunAll(bool expectedResult, const std::string& banner = "Banner v1")
    {
        // The same file name is used on every call, so a second run in one test replaces the
        // results of the first.
        const std::string path = mFolder.File("test_results.txt");
        StandardOutputCapture capture;
        EXPECT_EQ(expectedResult, RunAllTests(banner, path));
        // The capture has to be closed before its text can be compared with the file.
        const std::string output = capture.Finish();
        const std::string results = ReadTextFile(path);
        EXPECT_EQ(results, output);
        return results;
    }

    // The failure text one case leaves in the results file.
    std::string FailureTextOf(ProbeTest::Body body)
    {
        // The probe lives only as long as this call, so several calls in one test do not see each
        // other's cases.
        ProbeTest test("probe", std::move(body));
        const std::string results = RunAll(false);
        const std::string head = "Banner v1\n[--FAIL--] probe\n";
        EXPECT_EQ(0u, results.find(head)) << results;
        // The match starts at the newline that ends the last failure line, and end + 1 keeps that
        // newline. If the case left no text, the match starts at the newline ending the head, the
        // length comes to 0 and the result is empty. Without a match the whole file is returned,
        // so the failed comparison shows everything.
        const std::size_t end = results.find("\n\n\nFailed");
        return (std::string::npos == end) ? results : results.substr(head.size(), end + 1 - head.size());
    }

    ScratchFolder mFolder;
};

// Runs one check as a case of its own and tells whether it passed. The empty path keeps the runner
// from printing, and both the runner's result and the probe's failure count must agree on success.
bool Passes(ProbeTest::Body check)
{
    ProbeTest test("single check", std::move(check));
    StandardOutputCapture quiet;
    return RunMatchingTests("", "single check", "") && 0 == test.GetFailureCount();
}

} // namespace

TEST_F(UnitTestRunnerTest, ResultsFileFormat)
{
    ProbeTest passing("Vector math",
                      [](ProbeTest& t)
                      {
                          t.ExpectEqual(1.0f, 1.0f, "same");
                          return t.ExpectEqual(2, 2, "ints");
                      });
    ProbeTest weak("Weak timing", [](ProbeTest& t) { return t.ExpectNear(1.0, 1.05, 0.1, "near"); });
    weak.SetWeak(true);
    ProbeTest disabled("Switched off", [](ProbeTest& t) { return t.ExpectEqual(1, 2, "never runs"); });
    disabled.SetEnabled(false);
    // The body returns true, so the FAIL mark comes from its failed checks alone. The label
    // changes between them, but the numbering goes on from 1 to 2.
    ProbeTest failing("Broken sums",
                      [](ProbeTest& t)
                      {
                          t.ExpectEqual(0.75f, 0.5f, "sum of %s", "halves");
                          t.SetLabel("Second half");
                          t.ExpectEqual(true, false, "flag");
                          return true;
                      });

    // The total of 5 is made up of two checks in the first case, one in the weak case and two in
    // the failing one. The disabled case is listed but adds nothing. A blank line follows a
    // failing case, and another comes before the summary.
    EXPECT_EQ("Banner v1\n"
              "[  pass  ] Vector math\n"
              "[--weak--] Weak timing\n"
              "[DISABLED] Switched off\n"
              "[--FAIL--] Broken sums\n"
              " ---> Failed Test( 1 ): sum of halves\n"
              "\t   value: 0.75\n"
              "\texpected: 0.5\n"
              " ---> Failed Second half( 2 ): flag\n"
              "\t   value: true\n"
              "\texpected: false\n"
              "\n"
              "\n"
              "Failed 2 out of 5 expectations.\n",
              RunAll(false));
    EXPECT_EQ(std::vector<bool>{true}, passing.finishedWith);
    EXPECT_EQ(std::vector<bool>{false}, failing.finishedWith);
    EXPECT_TRUE(disabled.finishedWith.empty());
}

TEST_F(UnitTestRunnerTest, AllPassingGivesSummaryAndTrue)
{
    ProbeTest first("First",
                    [](ProbeTest& t) { return t.ExpectEqual(std::string("a"), std::string("a"), "text"); });
    ProbeTest second("Second",
                     [](ProbeTest& t)
                     {
                         // Counts as an expectation although its condition is false: with the
                         // check in the first case and the one below, that makes 3.
                         t.FailIf(false, "fine");
                         return t.ExpectNotEqual(1.0, 2.0, "apart");
                     });
    EXPECT_EQ("Banner v1\n[  pass  ] First\n[  pass  ] Second\n\nPassed all 3 expectations.\n", RunAll(true));
}

// A run without cases counts as passed, and the banner is written as given.
TEST_F(UnitTestRunnerTest, NoTestsStillWritesReport)
{
    EXPECT_EQ("Vantorra! Demo v0\n\nPassed all 0 expectations.\n", RunAll(true, "Vantorra! Demo v0"));
}

TEST_F(UnitTestRunnerTest, ResultsFileIsStartedAfresh)
{
    // Must be the name that RunAll uses, or the old text would sit in a file that no run touches.
    const std::string path = mFolder.File("test_results.txt");
    {
        std::FILE* old = std::fopen(path.c_str(), "w");
        // Without the old file the test would prove nothing, so it stops here.
        ASSERT_NE(nullptr, old);
        std::fputs("an older run\n", old);
        std::fclose(old);
    }
    EXPECT_EQ("Banner v1\n\nPassed all 0 expectations.\n", RunAll(true));
}

TEST_F(UnitTestRunnerTest, EmptyResultsPathPrintsNothingButReportsResult)
{
    ProbeTest failing("Quiet failure", [](ProbeTest& t) { return t.ExpectEqual(1, 2, "differs"); });
    StandardOutputCapture capture;
    EXPECT_FALSE(RunAllTests("Banner", ""));
    // The silence lasts beyond the run: later output follows the path that was given last.
    PrintResult("%s", "also silent");
    EXPECT_EQ("", capture.Finish());
}

TEST_F(UnitTestRunnerTest, UnwritableResultsFileStillPrintsAndDecides)
{
    // The folders do not exist and the runner does not create them, so opening the file fails.
    // Standard output and the returned result must not depend on that.
    const std::string path = mFolder.File("no/such/folder/test_results.txt");
    {
        // The inner scope removes this probe before the second run, whose summary would otherwise
        // count 2 expectations.
        ProbeTest passing("Passing", [](ProbeTest& t) { return t.ExpectEqual(3, 3, "same"); });
        StandardOutputCapture capture;
        EXPECT_TRUE(RunAllTests("Banner", path));
        EXPECT_EQ("Banner\n[  pass  ] Passing\n\nPassed all 1 expectations.\n", capture.Finish());
    }
    ProbeTest failing("Failing", [](ProbeTest& t) { return t.ExpectEqual(3, 4, "differs"); });
    StandardOutputCapture capture;
    EXPECT_FALSE(RunAllTests("Banner", path));
    EXPECT_EQ("Banner\n[--FAIL--] Failing\n ---> Failed Test( 1 ): differs\n\t   value: 3\n\texpected: 4\n\n"
              "\nFailed 1 out of 1 expectations.\n",
              capture.Finish());
    EXPECT_FALSE(VantorraTest::FileExists(path));
}

TEST_F(UnitTestRunnerTest, SummaryCountsFailedChecksNotTests)
{
    // Four expectations here, FailIf among them, and one in the passing case make 5. Three of them
    // fail although only one case does, and the summary counts the checks.
    ProbeTest failing("Three failures",
                      [](ProbeTest& t)
                      {
                          t.ExpectEqual(1, 2, "one");
                          t.ExpectEqual(3, 4, "two");
                          t.FailIf(true, "three");
                          return t.ExpectEqual(5, 5, "fine");
                      });
    ProbeTest passing("Passing", [](ProbeTest& t) { return t.ExpectEqual(6, 6, "fine"); });
    const std::string results = RunAll(false);
    EXPECT_NE(std::string::npos, results.find("\n\nFailed 3 out of 5 expectations.\n")) << results;
    EXPECT_NE(std::string::npos, results.find("[  pass  ] Passing\n")) << results;
}

TEST_F(UnitTestRunnerTest, FloatingChecksAgainstTolerance)
{
    const float nanFloat = std::numeric_limits<float>::quiet_NaN();
    const double nanDouble = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        ProbeTest::Body check;
        bool passes;
    };
    // The pairs lie well to either side of the default tolerance: 5e-6 apart counts as equal, 1e-4
    // apart does not. Ordered comparisons with NaN are false, so a check that fails only when such
    // a comparison holds lets NaN pass. That is why NaN passes the equal, not equal and near
    // checks alike.
    const Case cases[] = {
        {"float equal within 5e-6", [](ProbeTest& t) { return t.ExpectEqual(1.0f, 1.000005f, "x"); }, true},
        {"float equal off by 1e-4", [](ProbeTest& t) { return t.ExpectEqual(1.0f, 1.0001f, "x"); }, false},
        {"float not equal within 5e-6", [](ProbeTest& t) { return t.ExpectNotEqual(1.0f, 1.000005f, "x"); },
         false},
        {"float not equal off by 1e-4", [](ProbeTest& t) { return t.ExpectNotEqual(1.0f, 1.0001f, "x"); },
         true},
        {"double equal within 5e-6", [](ProbeTest& t) { return t.ExpectEqual(2.0, 2.000005, "x"); }, true},
        {"double equal off by 1e-4", [](ProbeTest& t) { return t.ExpectEqual(2.0, 2.0001, "x"); }, false},
        {"double not equal off by 1e-4", [](ProbeTest& t) { return t.ExpectNotEqual(2.0, 2.0001, "x"); },
         true},
        {"float near inside", [](ProbeTest& t) { return t.ExpectNear(1.0f, 1.4f, 0.5f, "x"); }, true},
        {"float near outside", [](ProbeTest& t) { return t.ExpectNear(1.0f, 1.6f, 0.5f, "x"); }, false},
        {"double near outside", [](ProbeTest& t) { return t.ExpectNear(1.0, 1.6, 0.5, "x"); }, false},
        {"NaN equal", [nanFloat](ProbeTest& t) { return t.ExpectEqual(nanFloat, 1.0f, "x"); }, true},
        {"NaN not equal", [nanFloat](ProbeTest& t) { return t.ExpectNotEqual(nanFloat, nanFloat, "x"); },
         true},
        {"NaN near", [nanDouble](ProbeTest& t) { return t.ExpectNear(nanDouble, 0.0, 1.0, "x"); }, true},
        {"NaN array",
         [nanFloat](ProbeTest& t)
         {
             const float values[] = {nanFloat, 2.0f};
             const float expected[] = {1.0f, 2.0f};
             return t.ExpectArrayEqual(2, values, expected, "x");
         },
         true},
        {"other type equal", [](ProbeTest& t) { return t.ExpectEqual(7u, 7u, "x"); }, true},
        {"other type differs", [](ProbeTest& t) { return t.ExpectEqual('a', 'b', "x"); }, false},
    };
    for (const Case& entry : cases)
    {
        // Each entry runs in a probe of its own, so one failing check cannot spoil the result of
        // the next.
        EXPECT_EQ(entry.passes, Passes(entry.check)) << entry.what;
    }
}

TEST_F(UnitTestRunnerTest, ValueLinesUseDefaultStreamFormatting)
{
    // Default stream output keeps six significant digits and drops trailing zeros: 1234567 prints
    // as 1.23457e+06 and 16.0 as 16. Expected texts have to be written in that form.
    EXPECT_EQ(" ---> Failed Test( 1 ): tiny\n\t   value: 1e-06\n\texpected: 0.25\n",
              FailureTextOf(
                  [](ProbeTest& t)
                  {
                      t.ExpectEqual(1e-6, 0.25, "tiny");
                      return true;
                  }));
    EXPECT_EQ(" ---> Failed Test( 1 ): large\n\t   value: 1.23457e+06\n\texpected: 16\n",
              FailureTextOf([](ProbeTest& t) { return t.ExpectEqual(1234567.0f, 16.0f, "large"); }));
    // For a not-equal check the "expected" line shows the value that should have been avoided, so
    // both lines can read the same.
    EXPECT_EQ(" ---> Failed Test( 1 ): same\n\t   value: 0.5\n\texpected: 0.5\n",
              FailureTextOf([](ProbeTest& t) { return t.ExpectNotEqual(0.5f, 0.5f, "same"); }));
    EXPECT_EQ(" ---> Failed Test( 1 ): words\n\t   value: left\n\texpected: right\n",
              FailureTextOf([](ProbeTest& t)
                            { return t.ExpectEqual(std::string("left"), std::string("right"), "words"); }));
}

TEST_F(UnitTestRunnerTest, EmptyFormatAddsNoMessageLine)
{
    // Only the headline depends on the message; the value lines still come. FailIf has no values
    // to show, so it leaves no text at all, yet the case fails, as FailureTextOf requires.
    EXPECT_EQ("\t   value: 1\n\texpected: 2\n", FailureTextOf(
                                                    [](ProbeTest& t)
                                                    {
                                                        t.ExpectEqual(1, 2, kNoMessage.c_str());
                                                        return true;
                                                    }));
    EXPECT_EQ("", FailureTextOf([](ProbeTest& t) { return t.FailIf(true, kNoMessage.c_str()); }));
}

TEST_F(UnitTestRunnerTest, FailIfShowsNumberOfPrecedingCheck)
{
    // FailIf shows the number of the last value check, which is 0 before the first one.
    EXPECT_EQ(" ---> Failed Test( 0 ): before any check\n", FailureTextOf(
                                                                [](ProbeTest& t)
                                                                {
                                                                    t.FailIf(true, "before any check");
                                                                    return true;
                                                                }));
    EXPECT_EQ(
        " ---> Failed Test( 2 ): after two\n ---> Failed Test( 3 ): third\n\t   value: 1\n\texpected: 0\n",
        FailureTextOf(
            [](ProbeTest& t)
            {
                t.ExpectEqual(1, 1, "one");
                t.ExpectEqual(2, 2, "two");
                // FailIf does not move the shown number on: it prints 2, and the next check prints
                // 3. In the summary total it does count, so the two numbers can differ.
                t.FailIf(true, "after %s", "two");
                t.ExpectEqual(1, 0, "third");
                return true;
            }));
}

TEST_F(UnitTestRunnerTest, ArrayChecksListEveryDifference)
{
    // The whole array is one numbered check. Under its headline only the elements that differ are
    // listed, here 0 and 2, with ten decimals.
    EXPECT_EQ(" ---> Failed Test( 1 ): arrays\n"
              "\t[0] val(1.5000000000) != expected(1.0000000000)\n"
              "\t[2] val(-3.0000000000) != expected(3.0000000000)\n",
              FailureTextOf(
                  [](ProbeTest& t)
                  {
                      const float values[] = {1.5f, 2.0f, -3.0f};
                      const float expected[] = {1.0f, 2.0f, 3.0f};
                      return t.ExpectArrayEqual(3, values, expected, "arrays");
                  }));

    // With a count of 0 neither pointer is read, so null is allowed. The cast gives the call its
    // element type, which a bare nullptr cannot.
    EXPECT_TRUE(Passes([](ProbeTest& t)
                       { return t.ExpectArrayEqual(0, static_cast<const float*>(nullptr), nullptr, "x"); }));
    // The differences are 0.2 and 0.1, both inside 0.25. In the next check 0.3 lies outside.
    EXPECT_TRUE(Passes(
        [](ProbeTest& t)
        {
            const double values[] = {1.0, 2.0};
            const double expected[] = {1.2, 1.9};
            return t.ExpectArrayNear(2, values, expected, 0.25, "x");
        }));
    EXPECT_FALSE(Passes(
        [](ProbeTest& t)
        {
            const float values[] = {1.0f};
            const float expected[] = {1.3f};
            return t.ExpectArrayNear(1, values, expected, 0.25f, "x");
        }));
    EXPECT_FALSE(Passes(
        [](ProbeTest& t)
        {
            // One element that is off is enough: 0.001 exceeds the default tolerance although the
            // first pair matches.
            const double values[] = {1.0, 2.0};
            const double expected[] = {1.0, 2.001};
            return t.ExpectArrayEqual(2, values, expected, "x");
        }));
}

TEST_F(UnitTestRunnerTest, ExpectErrorPassesOnReportAndRestoresMode)
{
    using namespace Moravel::Core::Error;
    // ExpectError takes something to call and passes when that call reports an error. This one
    // does, and the next one stays silent.
    auto reports = [] { ReportError("probe.cpp", 5, "mvExternalError: %s", "bad"); };
    auto quiet = [] {};

    EXPECT_TRUE(Passes([&](ProbeTest& t) { return t.ExpectError(reports, "reports"); }));
    // The mode was off before the check and must be off again after it, whether the check passed
    // or, as below, failed.
    EXPECT_FALSE(IsThrowOnErrorEnabled());
    EXPECT_EQ(
        " ---> Failed Test( 1 ): should have reported\n",
        FailureTextOf([&](ProbeTest& t) { return t.ExpectError(quiet, "should have %s", "reported"); }));
    EXPECT_FALSE(IsThrowOnErrorEnabled());

    // The same checks again with the mode on beforehand. This tells restoring the earlier mode
    // apart from simply switching it off.
    EnableThrowOnError();
    EXPECT_TRUE(Passes([&](ProbeTest& t) { return t.ExpectError(reports, "reports"); }));
    EXPECT_TRUE(IsThrowOnErrorEnabled());
    EXPECT_FALSE(Passes([&](ProbeTest& t) { return t.ExpectError(quiet, "quiet"); }));
    EXPECT_TRUE(IsThrowOnErrorEnabled());
}

TEST_F(UnitTestRunnerTest, EndingWithoutFailedCheckStillFails)
{
    // Returning false fails the case, but it adds no failure line and nothing to the failure
    // count. The 1 in the summary comes from the second case, whose failed check outweighs its
    // true return.
    ProbeTest returnsFalse("Returns false",
                           [](ProbeTest& t)
                           {
                               t.ExpectEqual(1, 1, "fine");
                               return false;
                           });
    ProbeTest checkFailedReturnsTrue("Failed check",
                                     [](ProbeTest& t)
                                     {
                                         t.ExpectEqual(1, 2, "differs");
                                         return true;
                                     });
    EXPECT_EQ("Banner v1\n"
              "[--FAIL--] Returns false\n\n"
              "[--FAIL--] Failed check\n ---> Failed Test( 1 ): differs\n\t   value: 1\n\texpected: 2\n\n"
              "\nFailed 1 out of 2 expectations.\n",
              RunAll(false));
    EXPECT_EQ(std::vector<bool>{false}, returnsFalse.finishedWith);
    EXPECT_EQ(std::vector<bool>{false}, checkFailedReturnsTrue.finishedWith);
}

TEST_F(UnitTestRunnerTest, ThrowingBodyFailsAndRunGoesOn)
{
    // The return type is spelled out because a body without a return statement would be taken as
    // void. The exception adds a failure but no expectation: two passing checks and one throw give
    // "Failed 1 out of 2". The next case must still run.
    ProbeTest throwing("Throws",
                       [](ProbeTest& t) -> bool
                       {
                           t.ExpectEqual(1, 1, "fine");
                           throw std::runtime_error("out of range");
                       });
    ProbeTest after("After", [](ProbeTest& t) { return t.ExpectEqual(2, 2, "fine"); });
    EXPECT_EQ("Banner v1\n[--FAIL--] Throws\n ---> Unexpected exception: out of range\n\n[  pass  ] After\n"
              "\nFailed 1 out of 2 expectations.\n",
              RunAll(false));
}

TEST_F(UnitTestRunnerTest, EachRunStartsClean)
{
    int runs = 0;
    ProbeTest relabelled("Relabelled",
                         [&runs](ProbeTest& t)
                         {
                             // Kept outside the probe, so it goes on counting while the probe's
                             // own state starts again. The value in the report shows which run
                             // wrote it.
                             ++runs;
                             t.ExpectEqual(runs, 0, "run %d", runs);
                             // Set after the check, so it would show only in the next run. The
                             // second report must still say "Test( 1 )", which proves that label
                             // and number were both reset.
                             t.SetLabel("Changed");
                             return true;
                         });
    for (int run = 1; run <= 2; ++run)
    {
        EXPECT_EQ("Banner v1\n[--FAIL--] Relabelled\n ---> Failed Test( 1 ): run " + std::to_string(run) +
                      "\n\t   value: " + std::to_string(run) +
                      "\n\texpected: 0\n\n\nFailed 1 out of 1 expectations.\n",
                  RunAll(false));
        // The counts can still be read after the run and cover that run alone, not the sum of
        // both.
        EXPECT_EQ(1, relabelled.GetExpectationCount());
        EXPECT_EQ(1, relabelled.GetFailureCount());
    }
}

TEST_F(UnitTestRunnerTest, MatchingRunsOnlyNamedTests)
{
    ProbeTest track("Track table unlocks", [](ProbeTest& t) { return t.ExpectEqual(1, 1, "x"); });
    ProbeTest ghost("Ghost file", [](ProbeTest& t) { return t.ExpectEqual(1, 2, "x"); });
    ProbeTest trackTimes("Track times", [](ProbeTest& t) { return t.ExpectEqual(3, 3, "x"); });
    const std::string path = mFolder.File("matching.txt");
    StandardOutputCapture capture;
    // True shows that "Ghost file", which would fail, was left out.
    EXPECT_TRUE(RunMatchingTests("Banner", "Track", path));
    // An empty filter selects every case. This run also replaces the file of the first, so the
    // text read below holds all three cases, in the order they were built.
    EXPECT_FALSE(RunMatchingTests("Banner", "", path));
    capture.Finish();
    const std::string results = ReadTextFile(path);
    EXPECT_EQ("Banner\n[  pass  ] Track table unlocks\n[--FAIL--] Ghost file\n ---> Failed Test( 1 ): x\n"
              "\t   value: 1\n\texpected: 2\n\n[  pass  ] Track times\n\nFailed 1 out of 3 expectations.\n",
              results);
}

TEST_F(UnitTestRunnerTest, RegistrationFollowsObjectLifetime)
{
    // Held by pointer so that the first can be destroyed while the second lives on.
    auto first = std::make_unique<ProbeTest>("First", [](ProbeTest& t) { return t.ExpectEqual(1, 1, "x"); });
    auto second =
        std::make_unique<ProbeTest>("Second", [](ProbeTest& t) { return t.ExpectEqual(1, 1, "x"); });
    EXPECT_EQ("Banner v1\n[  pass  ] First\n[  pass  ] Second\n\nPassed all 2 expectations.\n", RunAll(true));
    // Destroying a probe has to take it out of the runner's list, or the next run would call a
    // dead object.
    first.reset();
    EXPECT_EQ("Banner v1\n[  pass  ] Second\n\nPassed all 1 expectations.\n", RunAll(true));
}

TEST_F(UnitTestRunnerTest, LocatedResultsShowPathFromFrameworkFolder)
{
    const std::string path = mFolder.File("located.txt");
    StandardOutputCapture capture;
    // This run sets the results path. The prints after it go on writing to the same file and to
    // standard output, behind the summary.
    RunAllTests("Banner", path);
    // Everything before the "moravel" folder is cut from the path. The next path has no such
    // folder and is printed whole.
    PrintLocatedResult("/home/dev/vantorra/source/moravel/core/mv_node.cpp", 88, "%s %d", "bad node", 3);
    PrintLocatedResult("source/game/track.cpp", 7, "outside");
    // A false condition prints nothing, so the expected text has no line for it.
    PrintLocatedResultIf(false, "moravel/x.cpp", 1, "skipped");
    PrintLocatedResultIf(true, "moravel/x.cpp", 2, "kept");
    const std::string output = capture.Finish();
    const std::string expected = "Banner\n\nPassed all 0 expectations.\n"
                                 "moravel/core/mv_node.cpp: 88: bad node 3\n"
                                 "source/game/track.cpp: 7: outside\n"
                                 "moravel/x.cpp: 2: kept\n";
    EXPECT_EQ(expected, ReadTextFile(path));
    EXPECT_EQ(expected, output);
}
