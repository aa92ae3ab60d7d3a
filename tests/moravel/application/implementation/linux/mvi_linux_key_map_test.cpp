// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "moravel/application/implementation/linux/mvi_linux_key_map.h"

#include <X11/keysym.h>
#include <set>

namespace
{

using Moravel::Application::Key;

// Checks the table that turns X key symbols into the framework's keys. The fixture has BuildKeyMap
// fill a new map before each test, so no test sees another's changes. Most tests walk rows of
// symbols and compare what Lookup finds with the expected key; the others go through the map's
// entries to check its size, the validity of its keys and the keys that must be absent.
class LinuxKeyMapTest : public ::testing::Test
{
protected:
    void SetUp() override { mvImplementation::BuildKeyMap(mKeyMap); }

    Key Lookup(KeySym symbol) const
    {
        // Uses find, so asking for an unknown symbol adds nothing to the map. InvalidKey then
        // means "not mapped", which is unambiguous only because the first test rules it out as a
        // stored value.
        const mvImplementation::LinuxKeyMap::const_iterator found = mKeyMap.find(symbol);
        return (found != mKeyMap.end()) ? found->second : Key::InvalidKey;
    }

    mvImplementation::LinuxKeyMap mKeyMap;
};

TEST_F(LinuxKeyMapTest, HoldsEveryEntryOnceAndOnlyValidKeys)
{
    // The exact number of symbols, not of keys, as several symbols may share a key. Whoever adds
    // or removes a symbol has to change it here and below.
    EXPECT_EQ(158u, mKeyMap.size());
    for (const auto& entry : mKeyMap)
    {
        EXPECT_TRUE(Moravel::Application::IsValidKey(entry.second)) << entry.first;
    }
    // Building again over a filled map must change nothing; a container that kept duplicates would
    // now hold 316.
    mvImplementation::BuildKeyMap(mKeyMap);
    EXPECT_EQ(158u, mKeyMap.size());
}

TEST_F(LinuxKeyMapTest, ShiftedSymbolsMapToTheUnshiftedKey)
{
    // The pairs follow the US layout, where @ sits on the 2 key. The map goes by symbol alone, so
    // @ gives Key2 even on a keyboard that has it elsewhere.
    const struct
    {
        KeySym plain;
        KeySym shifted;
        Key key;
    } rows[] = {
        {XK_1, XK_exclam, Key::Key1},
        {XK_2, XK_at, Key::Key2},
        {XK_3, XK_numbersign, Key::Key3},
        {XK_4, XK_dollar, Key::Key4},
        {XK_5, XK_percent, Key::Key5},
        {XK_6, XK_asciicircum, Key::Key6},
        {XK_7, XK_ampersand, Key::Key7},
        {XK_8, XK_asterisk, Key::Key8},
        {XK_9, XK_parenleft, Key::Key9},
        {XK_0, XK_parenright, Key::Key0},
        {XK_a, XK_A, Key::A},
        {XK_z, XK_Z, Key::Z},
        {XK_minus, XK_underscore, Key::Minus},
        {XK_equal, XK_plus, Key::Plus},
        {XK_bracketleft, XK_braceleft, Key::LeftBracket},
        {XK_bracketright, XK_braceright, Key::RightBracket},
        {XK_backslash, XK_bar, Key::Backslash},
        {XK_grave, XK_asciitilde, Key::Tilde},
        {XK_comma, XK_less, Key::Comma},
        {XK_period, XK_greater, Key::Period},
        {XK_slash, XK_question, Key::Slash},
        {XK_semicolon, XK_colon, Key::Colon},
        {XK_apostrophe, XK_quotedbl, Key::Quote},
    };
    for (const auto& row : rows)
    {
        // A failure prints the symbol as a decimal number, so XK_1 shows as 49.
        EXPECT_EQ(row.key, Lookup(row.plain)) << row.plain;
        EXPECT_EQ(row.key, Lookup(row.shifted)) << row.shifted;
    }
}

TEST_F(LinuxKeyMapTest, KeypadAnswersWithNumLockOnAndOff)
{
    // X reports a different symbol for the same keypad key depending on Num Lock: the 7 key sends
    // XK_KP_7 or XK_KP_Home. Both must give Numpad7, or toggling the lock would change which key
    // the program sees.
    const struct
    {
        KeySym numLockOn;
        KeySym numLockOff;
        Key key;
    } rows[] = {
        {XK_KP_0, XK_KP_Insert, Key::Numpad0},
        {XK_KP_1, XK_KP_End, Key::Numpad1},
        {XK_KP_2, XK_KP_Down, Key::Numpad2},
        {XK_KP_3, XK_KP_Next, Key::Numpad3},
        {XK_KP_4, XK_KP_Left, Key::Numpad4},
        {XK_KP_5, XK_KP_Begin, Key::Numpad5},
        {XK_KP_6, XK_KP_Right, Key::Numpad6},
        {XK_KP_7, XK_KP_Home, Key::Numpad7},
        {XK_KP_8, XK_KP_Up, Key::Numpad8},
        {XK_KP_9, XK_KP_Prior, Key::Numpad9},
        {XK_KP_Decimal, XK_KP_Delete, Key::NumpadPeriod},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.key, Lookup(row.numLockOn)) << row.numLockOn;
        EXPECT_EQ(row.key, Lookup(row.numLockOff)) << row.numLockOff;
    }
}

TEST_F(LinuxKeyMapTest, NamedKeys)
{
    // Prior and Next are X's names for Page Up and Page Down. They are separate from XK_KP_Prior
    // and XK_KP_Next, which belong to Numpad9 and Numpad3, just as Return and the keypad's Enter
    // stay two keys.
    const struct
    {
        KeySym symbol;
        Key key;
    } rows[] = {
        {XK_F1, Key::F1},
        {XK_F12, Key::F12},
        {XK_Prior, Key::PageUp},
        {XK_Next, Key::PageDown},
        {XK_Return, Key::Enter},
        {XK_KP_Enter, Key::NumpadEnter},
        {XK_Escape, Key::Escape},
        {XK_Tab, Key::Tab},
        {XK_Shift_R, Key::RightShift},
        {XK_Control_L, Key::LeftControl},
        {XK_Alt_R, Key::RightAlt},
        {XK_Caps_Lock, Key::CapsLock},
        {XK_Num_Lock, Key::NumberLock},
        {XK_Scroll_Lock, Key::ScrollLock},
        {XK_Pause, Key::Pause},
        {XK_KP_Divide, Key::NumpadDivide},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.key, Lookup(row.symbol)) << row.symbol;
    }
}

TEST_F(LinuxKeyMapTest, DerivedKeysAndPrintScreenHaveNoSymbol)
{
    // The map is searched by symbol, so the keys are gathered here to ask whether any symbol leads
    // to a given one.
    std::set<Key> mapped;
    for (const auto& entry : mKeyMap)
    {
        mapped.insert(entry.second);
    }
    // X has symbols for the left and right Shift but none for either of them, and mouse buttons
    // arrive as button events without a symbol.
    const Key unmapped[] = {Key::Shift,
                            Key::Control,
                            Key::Alt,
                            Key::CapsLockModifier,
                            Key::NumberLockModifier,
                            Key::ScrollLockModifier,
                            Key::PrintScreen,
                            Key::LeftMouse,
                            Key::RightMouse,
                            Key::Mouse3};
    for (const Key& key : unmapped)
    {
        EXPECT_EQ(0u, mapped.count(key)) << key;
    }
    // Asks from the symbol's side too: XK_Print exists but must lead to no key at all, not just to
    // something other than PrintScreen.
    EXPECT_EQ(Key::InvalidKey, Lookup(XK_Print));
}

} // namespace
