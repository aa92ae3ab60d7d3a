#include "support/game_interface_fixture.h"
#include "user_interface/letter_picker.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

using Vantorra::Interface::LetterPicker;

class LetterPickerTest : public VantorraTest::GameInterfaceTest
{
};

// What each entry does to a name: Delete takes the last character (never the first), Clear empties, a letter
// is added while the name is shorter than the limit.
TEST_F(LetterPickerTest, EachEntryEditsTheEndOfTheName)
{
    const struct
    {
        int steps; // from "A"
        const char* name;
        size_t longest;
        const char* result;
    } rows[] = {
        {-2, "AB", 32, "A"},   // Delete
        {-2, "ABC", 32, "AB"}, // Delete
        {-2, "", 32, ""},      // Delete on nothing
        {-1, "ABC", 32, ""},   // Clear
        {1, "AB", 32, "ABB"},  // "B"
        {27, "A", 32, "A1"},   // "1"
        {1, "ABC", 3, "ABC"},  // full
    };
    for (const auto& row : rows)
    {
        LetterPicker picker;
        picker.Step(row.steps);
        EXPECT_EQ(row.result, picker.Apply(row.name, row.longest)) << row.steps << " on " << row.name;
    }
}

TEST_F(LetterPickerTest, StepsGoRoundBothWaysAndTheCaptionShowsTheEntry)
{
    LetterPicker picker;
    EXPECT_EQ('A', picker.GetLetter());
    picker.Step(-1);
    EXPECT_EQ(LetterPicker::Entry::Clear, picker.GetEntry());
    EXPECT_EQ("<  Clear  >", picker.GetCaption().GetText());
    picker.Step(-1);
    EXPECT_EQ(LetterPicker::Entry::Delete, picker.GetEntry());
    EXPECT_EQ('\0', picker.GetLetter());
    picker.Step(3);
    EXPECT_EQ('B', picker.GetLetter());
    EXPECT_EQ("<  B  >", picker.GetCaption().GetText());
    picker.Step(38 * 2);
    EXPECT_EQ('B', picker.GetLetter()) << "38 entries round";
}

} // namespace
