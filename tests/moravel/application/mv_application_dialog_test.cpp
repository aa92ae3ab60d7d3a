/*
 * Drives dialogs through ApplicationDialog and checks the records that mvImplementation keeps for
 * them under the dialog identifier. A call on the dialog object changes a stored control,
 * Control() reads that record back, and the typed getters show how its text value turns into an
 * integer, a float or a string. The tested errors do not end a call: they arrive as texts in a
 * ReportRecorder, so tests check both the report and the result that is still given. The last
 * tests leave out the dialog object and call the registry and the checkbox and dropdown encodings
 * directly.
 */
#include "moravel/application/implementation/mvi_system_application_dialog.h"
#include "moravel/application/mv_application_dialog.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Application::ApplicationDialog;
using Moravel::Application::DialogIdentifier;
using VantorraTest::ReportRecorder;

// Every test uses its own dialog identifier and removes the dialog again.
class ApplicationDialogTest : public ::testing::Test
{
protected:
    // The settings 1 and 2 are read back in RowsCountUpPerColumn, so a change here has to be made
    // there too.
    ApplicationDialogTest() : mDialog(NextIdentifier()) { mDialog.SetDialogProperties(1, 2, true); }
    ~ApplicationDialogTest() override { mvImplementation::DestroyDialog(mDialog.GetDialogIdentifier()); }

    // The index is the position in the order of adding, not the control identifier: the fourth
    // control added is Control(3), whatever its identifier or column.
    const mvImplementation::DialogControl& Control(size_t index)
    {
        return mvImplementation::GetControlAtIndex(mDialog.GetDialogIdentifier(), index);
    }

    // The static counter lives as long as the process, so identifiers run on from 100 across
    // tests. The registry tests below use 60000 and 60001, far beyond what this counter reaches
    // here.
    static DialogIdentifier NextIdentifier()
    {
        static DialogIdentifier next = 100;
        return next++;
    }

    ApplicationDialog mDialog;
    // Built after mDialog but before the constructor body runs, so a report from
    // SetDialogProperties is recorded as well. It is also still alive while the destructor body
    // destroys the dialog.
    ReportRecorder mReports;
};

// A new control's row is the number of controls its column already holds, so "other" starts again
// at row 0 in column 1. With three controls in column 0 and one in column 1 the dialog's row count
// is 3, the longest column and not the total of 4. A column without controls, here 7, counts 0 and
// is not reported.
TEST_F(ApplicationDialogTest, RowsCountUpPerColumn)
{
    mDialog.AddLabelControl(1, "one", 0);
    mDialog.AddLabelControl(2, "two", 0);
    mDialog.AddLabelControl(3, "three", 0);
    mDialog.AddLabelControl(4, "other", 1);

    EXPECT_EQ(0, Control(0).row);
    EXPECT_EQ(1, Control(1).row);
    EXPECT_EQ(2, Control(2).row);
    EXPECT_EQ(0, Control(3).row);
    EXPECT_EQ(3, mvImplementation::GetRowCount(mDialog.GetDialogIdentifier()));
    EXPECT_EQ(1, mvImplementation::GetColumnRowCount(mDialog.GetDialogIdentifier(), 1));
    EXPECT_EQ(0, mvImplementation::GetColumnRowCount(mDialog.GetDialogIdentifier(), 7));
    EXPECT_EQ(1, mvImplementation::GetPrimarySetting(mDialog.GetDialogIdentifier()));
    EXPECT_EQ(2, mvImplementation::GetSecondarySetting(mDialog.GetDialogIdentifier()));
    EXPECT_TRUE(mReports.Messages().empty());
}

TEST_F(ApplicationDialogTest, NewControlsStartFullWidthWithBothViewFlags)
{
    mDialog.AddButtonControl(9, "Go", 2);
    const mvImplementation::DialogControl& control = Control(0);
    EXPECT_EQ(9, control.identifier);
    EXPECT_EQ(2, control.column);
    EXPECT_EQ(Moravel::Application::Button, control.type);
    EXPECT_EQ("Go", control.value);
    EXPECT_EQ(0, control.leftPercent);
    EXPECT_EQ(100, control.widthPercent);
    EXPECT_TRUE(control.firstViewFlag);
    EXPECT_TRUE(control.secondViewFlag);

    // SetControlViewFlag reaches the second flag and leaves the first as it was, so the two have
    // to be checked apart.
    mDialog.SetControlViewFlag(9, false);
    EXPECT_FALSE(Control(0).secondViewFlag);
    EXPECT_TRUE(Control(0).firstViewFlag);
}

// Control 2 gets row 1 when added, as the second in column 0. Moving it to column 3 with row -1
// keeps that 1 and does not count again in the new column, which would give 0. Another row is
// stored as given, even 4 in a dialog of two controls.
TEST_F(ApplicationDialogTest, PlacementWithRowMinusOneKeepsTheRow)
{
    mDialog.AddLabelControl(1, "a", 0);
    mDialog.AddLabelControl(2, "b", 0);
    mDialog.SetControlPlacement(2, 3, 10, 50, -1);
    EXPECT_EQ(1, Control(1).row);
    EXPECT_EQ(3, Control(1).column);
    EXPECT_EQ(10, Control(1).leftPercent);
    EXPECT_EQ(50, Control(1).widthPercent);

    mDialog.SetControlPlacement(2, 3, 10, 50, 4);
    EXPECT_EQ(4, Control(1).row);
}

// A checkbox holds its state and its name in one text: a digit, 1 or 0, followed by the name. The
// integer accessors work on the digit and the string accessors on the rest, so each write has to
// keep the other part: "1Sound" becomes "0Sound", then "0Music".
TEST_F(ApplicationDialogTest, CheckboxKeepsStateAndNameApart)
{
    mDialog.AddCheckboxControl(5, "Sound", true, 0);
    EXPECT_EQ("1Sound", Control(0).value);
    EXPECT_EQ(1, mDialog.GetValueAsInteger(5));
    EXPECT_EQ("Sound", mDialog.GetValueAsString(5));
    // The box is checked at this point, yet a float read gives 0 without a report. Writing a
    // float, further down, is reported.
    EXPECT_FLOAT_EQ(0.0f, mDialog.GetValueAsFloat(5));

    mDialog.SetValueAsInteger(5, 0);
    EXPECT_EQ("0Sound", Control(0).value);
    mDialog.SetValueAsString(5, "Music");
    EXPECT_EQ("0Music", Control(0).value);
    EXPECT_TRUE(mReports.Messages().empty());

    // A number other than 0 or 1 is reported but still stored as checked: 7 turns "0Music" into
    // "1Music".
    mDialog.SetValueAsInteger(5, 7);
    ASSERT_EQ(1u, mReports.Messages().size());
    EXPECT_EQ("mvExternalError: Invalid input for paramater controlValue(7), expected 1 (checked) or 0 "
              "(unchecked).",
              mReports.Messages()[0]);
    EXPECT_EQ("1Music", Control(0).value);

    // Drops the report about the 7, so that the next one is again at index 0.
    mReports.Forget();
    mDialog.SetValueAsFloat(5, 1.0f);
    ASSERT_EQ(1u, mReports.Messages().size());
    EXPECT_EQ("mvExternalError: Value cannot be set as float for type: (2)", mReports.Messages()[0]);
}

TEST_F(ApplicationDialogTest, CheckboxWithoutNameIsReportedAndStillAdded)
{
    mDialog.AddCheckboxControl(5, "", false, 0);
    ASSERT_EQ(1u, mReports.Messages().size());
    EXPECT_EQ("mvExternalError: Expected controlName to be a valid, non-empty string.",
              mReports.Messages()[0]);
    // With no name the stored value is the state digit alone.
    EXPECT_EQ("0", Control(0).value);
}

TEST_F(ApplicationDialogTest, DropdownReadsButCannotBeWritten)
{
    mDialog.AddDropdownControl(6, {"a", "b", "c"}, 0);
    // The encoded text is the selected index followed by the items, with a colon before each. A
    // new dropdown selects index 0, so its string value is the first item, "a".
    EXPECT_EQ("0:a:b:c", Control(0).value);
    EXPECT_EQ(0, mDialog.GetValueAsInteger(6));
    EXPECT_EQ("a", mDialog.GetValueAsString(6));
    EXPECT_TRUE(mReports.Messages().empty());

    mDialog.SetValueAsInteger(6, 2);
    mDialog.SetValueAsString(6, "b");
    const std::vector<std::string> expected = {"mvInternalError: This is not yet implemented!",
                                               "mvExternalError: Value cannot be set as string for type: (4)",
                                               "mvInternalError: This is not yet implemented!"};
    EXPECT_EQ(expected, mReports.Messages());
    EXPECT_EQ("0:a:b:c", Control(0).value);
}

// 64 items pass without a report and 65 are reported; at the lower end one item is too few. The
// reports do not keep a dropdown out: the final count of 3 includes both reported ones.
TEST_F(ApplicationDialogTest, DropdownItemCountLimits)
{
    std::vector<std::string> items;
    for (int i = 0; i < 64; ++i)
    {
        items.push_back("item" + std::to_string(i));
    }
    mDialog.AddDropdownControl(1, items, 0);
    EXPECT_TRUE(mReports.Messages().empty());

    items.push_back("one too many");
    mDialog.AddDropdownControl(2, items, 0);
    mDialog.AddDropdownControl(3, {"alone"}, 0);
    const std::vector<std::string> expected = {
        "mvExternalError: Expected less than 64 items to create a dropdown control.",
        "mvExternalError: Expected at least 2 items to create a dropdown control."};
    EXPECT_EQ(expected, mReports.Messages());
    EXPECT_EQ(3u, mvImplementation::GetControlCount(mDialog.GetDialogIdentifier()));
}

// A text field stores plain text and converts on each read. An empty text reads as zero in both
// number types without a report.
TEST_F(ApplicationDialogTest, TextFieldConvertsBothWays)
{
    mDialog.AddTextControl(7, "", 0);
    EXPECT_EQ(0, mDialog.GetValueAsInteger(7));
    EXPECT_FLOAT_EQ(0.0f, mDialog.GetValueAsFloat(7));

    mDialog.SetValueAsInteger(7, 12);
    EXPECT_EQ("12", mDialog.GetValueAsString(7));
    EXPECT_EQ(12, mDialog.GetValueAsInteger(7));
    EXPECT_FLOAT_EQ(12.0f, mDialog.GetValueAsFloat(7));

    mDialog.SetValueAsInteger(7, -3);
    EXPECT_EQ("-3", mDialog.GetValueAsString(7));

    // The texts have six significant digits, no trailing zeros, and an exponent once the number
    // needs more digits: 3.0 becomes "3" and 1234567 becomes "1.23457e+06". A large float
    // therefore does not survive being written and read back exactly.
    const struct
    {
        float number;
        const char* text;
    } floats[] = {{0.25f, "0.25"}, {0.5f, "0.5"}, {3.0f, "3"}, {1234567.0f, "1.23457e+06"}};
    for (const auto& row : floats)
    {
        mDialog.SetValueAsFloat(7, row.number);
        EXPECT_EQ(row.text, mDialog.GetValueAsString(7));
    }

    // Integer reads skip leading spaces, take a sign and digits and stop at the first other
    // character: "7abc" gives 7 and "  -42" gives -42. Text without leading digits gives 0 and no
    // report, so a caller cannot tell "abc" from "0".
    mDialog.SetValueAsString(7, "7abc");
    EXPECT_EQ(7, mDialog.GetValueAsInteger(7));
    mDialog.SetValueAsString(7, "  -42");
    EXPECT_EQ(-42, mDialog.GetValueAsInteger(7));
    mDialog.SetValueAsString(7, "abc");
    EXPECT_EQ(0, mDialog.GetValueAsInteger(7));
    EXPECT_TRUE(mReports.Messages().empty());
}

// Reading a number from a label quietly gives zero, while writing one is reported and leaves the
// text "Name" unchanged.
TEST_F(ApplicationDialogTest, LabelReadsAsZeroAndRefusesNumbers)
{
    mDialog.AddLabelControl(8, "Name", 0);
    EXPECT_EQ(0, mDialog.GetValueAsInteger(8));
    EXPECT_FLOAT_EQ(0.0f, mDialog.GetValueAsFloat(8));
    EXPECT_TRUE(mReports.Messages().empty());

    mDialog.SetValueAsInteger(8, 1);
    ASSERT_EQ(1u, mReports.Messages().size());
    EXPECT_EQ("mvExternalError: Value cannot be set as integer for type: (0)", mReports.Messages()[0]);
    EXPECT_EQ("Name", mDialog.GetValueAsString(8));
}

TEST_F(ApplicationDialogTest, SafeToDuplicateIdentifiersAddQuietlyButCannotBeAddressed)
{
    // Marking the same identifier twice is harmless. The mark is made through a free function and
    // not through this dialog, so it is not tied to mDialog; 900 is used by no other test here.
    Moravel::Application::SetSafeToDuplicate(900);
    Moravel::Application::SetSafeToDuplicate(900);
    mDialog.AddLabelControl(900, "first", 0);
    mDialog.AddLabelControl(900, "second", 0);
    EXPECT_TRUE(mReports.Messages().empty());

    // This single read makes both reports expected below and still returns the first control's
    // text.
    EXPECT_EQ("first", mDialog.GetValueAsString(900));
    const std::string message =
        "mvExternalError: Cannot access the dialog control with id: (900) as it is safe to duplicate.";
    EXPECT_EQ(std::vector<std::string>({message, message}), mReports.Messages());
}

// Without the mark from SetSafeToDuplicate the second control is reported when it is added, but it
// is added all the same. The dialog then holds two controls with identifier 3, and a read by
// identifier finds the earlier one.
TEST_F(ApplicationDialogTest, DuplicateIdentifierIsReportedAndLookupsFindTheFirst)
{
    mDialog.AddLabelControl(3, "first", 0);
    mDialog.AddLabelControl(3, "second", 0);
    ASSERT_EQ(1u, mReports.Messages().size());
    EXPECT_EQ("mvExternalError: controlIdentifier(3) already exists and is not safe to duplicate.",
              mReports.Messages()[0]);
    EXPECT_EQ(2u, mvImplementation::GetControlCount(mDialog.GetDialogIdentifier()));
    EXPECT_EQ("first", mDialog.GetValueAsString(3));
}

TEST_F(ApplicationDialogTest, MissingControlIsReportedAndReadsEmpty)
{
    EXPECT_EQ("", mDialog.GetValueAsString(44));
    EXPECT_EQ(0, mDialog.GetValueAsInteger(44));
    mDialog.SetValueAsString(44, "ignored");
    // Two reads and one write make three reports, one for each call.
    ASSERT_EQ(3u, mReports.Messages().size());
    EXPECT_EQ("mvExternalError: Dialog Control id (44) was not found.", mReports.Messages()[0]);
}

TEST_F(ApplicationDialogTest, LayoutQueriesGiveZerosOnThisPlatform)
{
    mDialog.AddLabelControl(1, "a", 0);
    mDialog.SetControlPlacement(1, 0, 25, 50, 0);
    mvImplementation::DialogRectangle rectangle;
    // Starts from 99 so that the zeros below prove the call wrote the fields. The placement of 25
    // and 50 percent would not give a width of zero by itself in a dialog with a size.
    rectangle.left = rectangle.top = rectangle.width = rectangle.height = 99;
    mvImplementation::ComputeControlRectangle(rectangle, Control(0));
    EXPECT_EQ(0, rectangle.left);
    EXPECT_EQ(0, rectangle.top);
    EXPECT_EQ(0, rectangle.width);
    EXPECT_EQ(0, rectangle.height);

    int extra = 99;
    rectangle.width = rectangle.height = 99;
    mvImplementation::ComputeDialogSize(rectangle, extra, mDialog.GetDialogIdentifier());
    EXPECT_EQ(0, rectangle.width);
    EXPECT_EQ(0, rectangle.height);
    EXPECT_EQ(0, extra);
    EXPECT_TRUE(mReports.Messages().empty());
}

TEST(SystemDialogRegistry, QueriesOnMissingDialogReportAndAnswerEmpty)
{
    ReportRecorder reports;
    const DialogIdentifier missing = 60000;
    EXPECT_EQ(0, mvImplementation::GetPrimarySetting(missing));
    EXPECT_EQ(0, mvImplementation::GetRowCount(missing));
    EXPECT_EQ(0u, mvImplementation::GetControlCount(missing));
    const std::vector<std::string> expected = {
        "mvInternalError: Dialog not found for identifier: 60000",
        "mvInternalError: Dialog not found for identifier: 60000",
        "mvInternalError: Trying to count controls for dialog that does not exist: 60000"};
    EXPECT_EQ(expected, reports.Messages());

    reports.Forget();
    mvImplementation::DialogRectangle rectangle;
    int extra = 0;
    // One size query on a missing dialog makes three reports, so a caller must not expect one
    // report per call.
    mvImplementation::ComputeDialogSize(rectangle, extra, missing);
    EXPECT_EQ(3u, reports.Messages().size());
}

// Adding a control under an unknown identifier reports it, then creates the dialog record and puts
// the control in it. The secondary setting of such a record is 5, as no SetDialogProperties call
// has set it.
TEST(SystemDialogRegistry, ControlWithoutDialogIsReportedAndCreatesTheRecord)
{
    ReportRecorder reports;
    const DialogIdentifier dialog = 60001;
    mvImplementation::AddControl(dialog, 1, Moravel::Application::Label, "x", 0);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvInternalError: Dialog not found for identifier: 60001", reports.Messages()[0]);
    EXPECT_EQ(5, mvImplementation::GetSecondarySetting(dialog));
    EXPECT_EQ(1u, mvImplementation::GetControlCount(dialog));
    // No fixture cleans up here, so the record created by AddControl has to be removed by hand.
    mvImplementation::DestroyDialog(dialog);
}

TEST(DialogValueEncoding, DropdownRoundTripAndMalformedTexts)
{
    ReportRecorder reports;
    EXPECT_EQ("2:x:y", mvImplementation::EncodeDropdownValue(2, {"x", "y"}));

    int index = -1;
    std::vector<std::string> items;
    // An empty item between two colons is kept as an item when decoding, without a report;
    // encoding one is reported, as the end of this test shows.
    mvImplementation::DecodeDropdownValue("0:a::c", index, items);
    EXPECT_EQ(0, index);
    EXPECT_EQ(std::vector<std::string>({"a", "", "c"}), items);
    EXPECT_TRUE(reports.Messages().empty());

    // The index is not checked against the items: 3 comes back although there is one item. The
    // list also shows that decoding replaces the old contents of items, which held three texts
    // before.
    mvImplementation::DecodeDropdownValue("3:only", index, items);
    EXPECT_EQ(3, index);
    EXPECT_EQ(std::vector<std::string>({"only"}), items);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvInternalError: Expected to find delimiter to separate first dropdown option.",
              reports.Messages()[0]);

    reports.Forget();
    // With no colon at all the whole text serves twice, as index 5 and as the single item "5", and
    // both missing delimiters are reported.
    mvImplementation::DecodeDropdownValue("5", index, items);
    EXPECT_EQ(5, index);
    EXPECT_EQ(std::vector<std::string>({"5"}), items);
    EXPECT_EQ(2u, reports.Messages().size());
    EXPECT_EQ("mvInternalError: Expected to find delimiter to separate selectedIndex.",
              reports.Messages()[0]);

    reports.Forget();
    // The encoder reports the empty value and the colon inside a value, yet writes both. Decoding
    // "0::a:b" would give the three items "", "a" and "b" instead of the two put in.
    EXPECT_EQ("0::a:b", mvImplementation::EncodeDropdownValue(0, {"", "a:b"}));
    const std::vector<std::string> expected = {
        "mvExternalError: Expected each value to be a valid, non empty string.",
        "mvInternalError with input of dropdown control values, don't use : in values."};
    EXPECT_EQ(expected, reports.Messages());
}

// The limit of 64 is held against the items that a further colon follows, so the last one is not
// counted: 65 items pass and 66 are reported. The surplus item is still returned, so the list can
// be longer than the limit.
TEST(DialogValueEncoding, DropdownDecodeCountsItemsBeforeTheLast)
{
    ReportRecorder reports;
    std::string text = "0";
    for (int i = 0; i < 65; ++i)
    {
        text += ":i" + std::to_string(i);
    }
    int index = 0;
    std::vector<std::string> items;
    mvImplementation::DecodeDropdownValue(text, index, items);
    EXPECT_EQ(65u, items.size());
    EXPECT_TRUE(reports.Messages().empty());

    mvImplementation::DecodeDropdownValue(text + ":extra", index, items);
    EXPECT_EQ(66u, items.size());
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvInternalError: Expected dropdown size to be less than maximum available items: 64",
              reports.Messages()[0]);
}

TEST(DialogValueEncoding, CheckboxDecode)
{
    ReportRecorder reports;
    bool checked = false;
    std::string name;
    // The length 9 is given because a string built from the literal alone would end at the zero
    // character. The decoder has to stop there itself: the name is "Fog", without "tail".
    mvImplementation::DecodeCheckboxValue(std::string("1Fog\0tail", 9), checked, name);
    EXPECT_TRUE(checked);
    EXPECT_EQ("Fog", name);

    // A lone state digit is reported but still decoded, and the name is emptied, not left at "Fog"
    // from the call before.
    mvImplementation::DecodeCheckboxValue("0", checked, name);
    EXPECT_FALSE(checked);
    EXPECT_EQ("", name);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvInternalError: Expected input length to contain a char and a string.",
              reports.Messages()[0]);
}

} // namespace
