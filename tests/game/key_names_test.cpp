/*
 * Checks the table that gives each key code a short name for display and a long name for stored
 * bindings. The first test looks at the table as a whole, the second at single lookups and their
 * fallbacks. The last sends the long names through the lookup, the display name, the validity
 * check and the creation of an action, so a name added to the table must also work in the binding
 * grammar.
 */
#include "game/input_bindings.h"
#include "game/key_names.h"
#include "moravel/game/mv_input_action.h"

#include <gtest/gtest.h>
#include <set>

namespace
{

using Moravel::Application::Key;

TEST(KeyNameTable, EveryCodeHasOneEntryAndNamesAreUnique)
{
    const Vantorra::KeyNameTable& table = Vantorra::GetKeyNameTable();
    std::set<int> codes;
    std::set<std::string> shortNames;
    std::set<std::string> longNames;
    for (const Vantorra::KeyNameEntry& entry : table)
    {
        codes.insert(entry.key);
        shortNames.insert(entry.shortName);
        longNames.insert(entry.longName);
    }
    // The set has dropped duplicates, so 110 different whole numbers with 0 as the smallest and
    // 109 as the largest leave no gap in the codes.
    EXPECT_EQ(110u, table.size());
    EXPECT_EQ(110u, codes.size());
    EXPECT_EQ(0, *codes.begin());
    EXPECT_EQ(109, *codes.rbegin());
    EXPECT_EQ(110u, shortNames.size());
    EXPECT_EQ(110u, longNames.size());
}

TEST(KeyNameTable, LookupsAndTheirFallbacks)
{
    const struct
    {
        // Kept as a plain number so that rows can also hold codes outside the table: 110 and -1
        // lie just past its two ends and expect the fallback names.
        int key;
        const char* shortName;
        const char* longName;
    } rows[] = {
        {52, "Up", "UpArrow"},
        {10, "NP0", "Numpad0"},
        {24, "NPEnter", "NumpadEnter"},
        {58, "Esc", "Escape"},
        {77, "NumLock", "NumberLock"},
        {79, "CapsLockModifier", "CapsLockModifier"},
        {80, "NumLockModifier", "NumberLockModifier"},
        {84, "F1", "F1"},
        {95, "F12", "F12"},
        {99, "/", "Slash"},
        {100, "\\", "Backslash"},
        {106, "'", "Quote"},
        {107, "LMB", "LeftMouse"},
        {109, "Mouse3", "Mouse3"},
        {110, "---", "InvalidKey"},
        {-1, "---", "InvalidKey"},
    };
    for (const auto& row : rows)
    {
        const Key key = static_cast<Key>(row.key);
        EXPECT_EQ(row.shortName, Vantorra::GetKeyShortName(key)) << row.key;
        EXPECT_EQ(row.longName, Vantorra::GetKeyLongName(key)) << row.key;
    }

    EXPECT_EQ(Key::Slash, Vantorra::GetKeyFromLongName("Slash"));
    EXPECT_EQ(Key::Backslash, Vantorra::GetKeyFromLongName("Backslash"));
    // The way back from a name is exact: another letter case, a short name or an empty text gives
    // InvalidKey.
    EXPECT_EQ(Key::InvalidKey, Vantorra::GetKeyFromLongName("slash"));
    EXPECT_EQ(Key::InvalidKey, Vantorra::GetKeyFromLongName("Up"));
    EXPECT_EQ(Key::InvalidKey, Vantorra::GetKeyFromLongName(""));
}

// Every key the table names is written, shown, checked and bound through its long name.
TEST(KeyNameTable, EveryLongNameRoundTripsThroughTheBindingGrammar)
{
    auto& registry = mvImplementation::GetInputActionRegistry();
    for (const Vantorra::KeyNameEntry& entry : Vantorra::GetKeyNameTable())
    {
        const Key key = static_cast<Key>(entry.key);
        EXPECT_EQ(key, Vantorra::GetKeyFromLongName(Vantorra::GetKeyLongName(key)));
        EXPECT_EQ(entry.shortName, Vantorra::GetBindingDisplayName(entry.longName));
        EXPECT_TRUE(Vantorra::IsValidBinding(entry.longName)) << entry.longName;

        const Moravel::Game::InputAction action =
            Vantorra::CreateInputActionFromBinding(entry.longName, true);
        // Refers into the entry just registered, so it is fetched anew on each pass, after the
        // action is created.
        const std::vector<mvImplementation::InputBinding>& bindings = registry.back()->bindings;
        ASSERT_EQ(1u, bindings.size()) << entry.longName;
        EXPECT_EQ(mvImplementation::KeyBinding, bindings[0].kind);
        EXPECT_EQ(entry.key, bindings[0].key);
    }
}

} // namespace
