/*
 * Copies the modifier and lock state of X into the derived keys of the input state. Configure has
 * to run first, as it finds the Num Lock bit and the Scroll Lock indicator the other methods use.
 * ReadFromServer passes the current modifiers through ApplyEventState and then sets Scroll Lock
 * apart, from its indicator.
 */
#include "moravel/application/implementation/linux/mvi_linux_modifier_state.h"

#include "moravel/application/mv_input.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace
{

using Moravel::Application::Key;
namespace Input = Moravel::Application::Input;

void SetHeld(const Key& key, bool held)
{
    if (held)
    {
        Input::SetKeyDown(key);
    }
    else
    {
        Input::SetKeyUp(key);
    }
}

// The modifier bit a key symbol's key is mapped to, 0 when it is on none.
unsigned int ModifierMaskOf(Display* display, KeySym symbol)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XModifierKeymap* map = XGetModifierMapping(display);
    // Code 0 must stop here: unused slots of the modifier map hold 0 and would match it. The map
    // may exist even so, and is freed on this path too.
    if (code == 0 || map == nullptr)
    {
        if (map != nullptr)
        {
            XFreeModifiermap(map);
        }
        return 0;
    }
    unsigned int mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier)
    {
        for (int index = 0; index < map->max_keypermod; ++index)
        {
            // Each modifier owns max_keypermod consecutive slots: with 4 of them, modifier 4 and
            // index 1 give slot 17, and a match there sets 1 << 4, which is Mod2Mask.
            if (map->modifiermap[modifier * map->max_keypermod + index] == code)
            {
                mask |= 1u << modifier;
            }
        }
    }
    XFreeModifiermap(map);
    return mask;
}

} // namespace

namespace mvImplementation
{

void LinuxModifierState::Configure(Display* display)
{
    mNumLockMask = ModifierMaskOf(display, XK_Num_Lock);
    // True looks up an existing atom without creating one; on None, ReadFromServer leaves the
    // Scroll Lock key as it was.
    mScrollLockIndicator = XInternAtom(display, "Scroll Lock", True);
}

void LinuxModifierState::ApplyEventState(unsigned int state) const
{
    SetHeld(Key::Shift, (state & ShiftMask) != 0);
    SetHeld(Key::Control, (state & ControlMask) != 0);
    SetHeld(Key::Alt, (state & Mod1Mask) != 0);
    SetHeld(Key::CapsLockModifier, (state & LockMask) != 0);
    SetHeld(Key::NumberLockModifier, mNumLockMask != 0 && (state & mNumLockMask) != 0);
}

void LinuxModifierState::ReadFromServer(Display* display) const
{
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) == Success)
    {
        ApplyEventState(state.mods);
    }
    Bool scrollLock = False;
    if (mScrollLockIndicator != None &&
        XkbGetNamedIndicator(display, mScrollLockIndicator, nullptr, &scrollLock, nullptr, nullptr))
    {
        SetHeld(Key::ScrollLockModifier, scrollLock != False);
    }
}

} // namespace mvImplementation
