#pragma once

// The player at a message window, in a process of its own (the program under test waits in the window's
// loop): waits for a window of the given title to be mapped, drawn and focused, then closes it as the row
// says.

#include <string>
#include <sys/types.h>

namespace VantorraTest
{

enum class MessageWindowAnswer
{
    Return,
    KeypadEnter,
    Escape,
    // The one button of a message window.
    ClickOnlyButton,
    // The buttons of a window with two.
    ClickFirstOfTwo,
    ClickSecondOfTwo,
    CloseButton,
    // Another program destroys the window (xdotool windowclose).
    Destroyed,
    // Another program kills the window's connection to the X server (xkill).
    Killed,
    // The program showing the window is asked to end by a signal (a log-out, kill, Ctrl+C, a closed
    // terminal).
    Terminated,
    HungUp,
    Interrupted,
};

// Forks the player. Its exit status says what it saw: 0 done; 2 no such window within the hang limit; 3 the
// window showed no text (a few dark pixels above the buttons); 4 the window never took the keyboard focus; 5
// the text reached into the margin above the buttons. A signal goes to the program given (the player's parent
// when none is).
pid_t StartMessageWindowPlayer(const std::string& title, MessageWindowAnswer answer, pid_t program = 0);

// Waits for the player and gives its exit status (-1 when it did not exit normally).
int WaitForPlayer(pid_t player);

} // namespace VantorraTest
