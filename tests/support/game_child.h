#pragma once

// The game as a player starts it, through the program's start-up (RunLoggedGame), in a child process of its
// own with its output in a file. It runs in the working folder, which must hold the content, and with the
// environment of the process that makes it, on that process's X server; a second connection to the server
// finds its window and plays the desktop.

#include "support/log_capture.h"
#include "support/x11_test_display.h"

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>

namespace VantorraTest
{

// The folders a game child starts in: the scratch folder becomes the working folder and holds the build's
// content, and the game's user folder (made) lies below it. Gives the user folder.
void PrepareGameFolders(const ScratchFolder& scratch, std::string& userFolder);

// How a child ended: with a status, or by a signal (the status is then 128 + the signal, as a shell says).
struct ChildEnd
{
    bool ended = false;
    bool bySignal = false;
    int status = -1;
};

class GameChild
{
public:
    explicit GameChild(const std::string& outputPath);
    // A child still running is killed.
    ~GameChild();
    GameChild(const GameChild&) = delete;
    GameChild& operator=(const GameChild&) = delete;

    // Waits until the game's window is on the screen with the game's title, which the game gives it once it
    // has started its services and before its first frame. A window of another title is a message the game
    // shows instead (a refused start, an error): the wait fails at once, as it does when the game has ended.
    bool WaitUntilRunning();

    // Closes the game's window as a window manager would and gives the status the game ends with.
    int Close();

    // Waits at most limit for the game to end; what names the event it ends after, for the failure that says
    // it did not.
    ChildEnd WaitForEnd(std::chrono::seconds limit, const std::string& what);

    pid_t Pid() const { return mPid; }
    Window GameWindow() const { return mWindow; }
    Display* Desktop() const { return mPlayer->Get(); }
    // Lets go of the connection to the X server, before the server is ended under the game.
    void CloseDesktop() { mPlayer.reset(); }

    std::string Output() const;

private:
    std::string mOutputPath;
    pid_t mPid = -1;
    std::unique_ptr<X11TestDisplay> mPlayer;
    Window mWindow = 0;
};

} // namespace VantorraTest
