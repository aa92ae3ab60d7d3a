#pragma once

// A second connection to the test's X server that plays the user: it finds
// the application window, moves the pointer and presses keys and buttons
// through XTest, and sends window-manager messages. A display that cannot be
// opened fails the test with the reason.

#include <X11/Xlib.h>
#include <functional>
#include <string>
#include <vector>

namespace VantorraTest
{

class X11TestDisplay
{
public:
    X11TestDisplay();
    ~X11TestDisplay();
    X11TestDisplay(const X11TestDisplay&) = delete;
    X11TestDisplay& operator=(const X11TestDisplay&) = delete;

    Display* Get() const { return mDisplay; }
    bool IsOpen() const { return mDisplay != nullptr; }

    // Top-level windows with this name, newest last; 0 when there is none.
    Window FindWindow(const std::string& name) const;
    std::string WindowName(Window window) const;

    // Screen coordinates.
    void MovePointer(int x, int y);
    void Key(KeySym symbol, bool down);
    void Button(unsigned int button, bool down);
    void SendDeleteWindow(Window window);
    // Waits until the server has handled everything sent so far.
    void Sync();

private:
    Display* mDisplay;
};

// One step of a scripted window session: the action runs once, then the
// step waits (one check per loop pass) until done() holds.
struct ScriptStep
{
    std::string name;
    std::function<void()> action;
    std::function<bool()> done;
};

// Runs script steps from the application's per-frame update. A step that
// does not finish within the hang limit fails the test and ends the script.
class WindowScript
{
public:
    explicit WindowScript(std::vector<ScriptStep> steps);

    // Called once per pass; false once the script is over.
    bool Advance();
    bool TimedOut() const { return mTimedOut; }

private:
    std::vector<ScriptStep> mSteps;
    size_t mIndex;
    bool mStarted;
    bool mTimedOut;
    double mDeadline;
};

// Runs body in a child process of its own (one application may be opened
// per process) with an X server of its own, and expects it to finish
// without a failed check.
void RunInOwnProcess(const std::function<void()>& body);
// The same with more arguments for the X server (for one, "-terminate": the server ends when its last client
// leaves).
void RunInOwnProcess(const std::function<void()>& body, const std::vector<std::string>& serverArguments);

// The same in a process started afresh (RunInFreshChildProcess), for the game's own start and its content
// loaded as at a player's start.
void RunInOwnFreshProcess(const std::function<void()>& body,
                          const std::vector<std::string>& serverArguments = {});

// Inside RunInOwnProcess: ends the process's own X server as a desktop's log-out does, and waits until it has
// gone. Every connection of the test itself must be closed first.
void EndOwnXServer();

} // namespace VantorraTest
