#pragma once

// What a fatal error leaves for the rest of the program. After it nothing is saved: a state the error may have
// broken must never be written over the player's files, so every write of mv_binary_file_contents.h fails
// from then on. The message window and the end of the program belong to the main thread: it owns the game's
// window and the Xlib state, and the code of another thread that met an error may hold locks the main thread
// would wait for. Such a thread hands the error over and waits to be ended; the main thread picks it up at its
// next frame, or in any wait for another thread (the thread it waits for may be the one that stopped), shows
// it and ends the program.

#include <chrono>
#include <string>

namespace Moravel
{
namespace Core
{
namespace Error
{

// How often the main thread looks for a handed-over error while it waits for another thread.
constexpr std::chrono::milliseconds kHandOverCheckInterval{20};

// Whether the calling thread is the process's main thread (the one whose thread id is the process id).
bool IsMainThread();

// For good, on every thread.
void StopSaving();
bool IsSavingStopped();

// Shows a fatal error's text and ends the program; never returns. Run on the main thread.
using FatalErrorEnding = void (*)(const std::string& text);

// For a thread other than the main thread. In one step, saving stops and the text and the way to end are left
// for the main thread (the first error handed over is the one shown, the text of a later one is dropped).
// Then the thread lets go of the log entries it has open and waits to be ended. Other locks it holds stay
// held: the main thread's way out needs none of them. Called on the main thread, it ends the program at once.
[[noreturn]] void HandOverToMainThread(FatalErrorEnding ending, const std::string& text);

// On the main thread, when an error was handed over: ends the program the way it asked (never returns).
// Otherwise, and on any other thread, returns at once.
void EndIfErrorHandedOver();

// The text of the first error handed over; empty while none was.
std::string GetHandedOverError();

} // namespace Error
} // namespace Core
} // namespace Moravel
