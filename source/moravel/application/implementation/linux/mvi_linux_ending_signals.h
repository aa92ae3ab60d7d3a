#pragma once

// The signals that ask the program to end: Ctrl+C (SIGINT), the end of the desktop session or of the system
// (SIGTERM) and a closed terminal (SIGHUP). One handler takes them for the whole run, from before the game's
// window shows to the program's end, and is never swapped for another, so no signal is lost while the program
// goes from one wait to the next. It only notes the request: the realtime loop closes the application at its
// next pass (which saves what the player has), and a message window closes as its close button would (the
// program then ends as it does when the player closes it).

namespace mvImplementation
{

// Takes the three signals, once; later calls change nothing.
void InstallEndingSignalHandlers();

// Whether one of them came since the request was last forgotten.
bool IsEndingRequested();

// The application the request was made to has closed: a later application does not inherit it.
void ForgetEndingRequest();

// A descriptor that becomes readable when a request comes, for a wait that must wake for it (-1 before the
// handlers are installed).
int EndingRequestDescriptor();

} // namespace mvImplementation
