#pragma once

// The application object: forwards to the platform layer, which owns the one
// window and runs the realtime loop. It keeps only its handler and the window
// properties last given to SetWindowProperties.

#include "moravel/application/mv_application_handler_interface.h"
#include "moravel/application/mv_window_properties.h"
#include "moravel/core/mv_noncopyable.h"
#include "moravel/core/mv_types.h"

#include <string>

namespace Moravel
{
namespace Application
{

class RealtimeApplication : private Core::Noncopyable
{
public:
    explicit RealtimeApplication(ApplicationHandlerInterface& handler);
    virtual ~RealtimeApplication();

    void Open();
    void Run();
    void Close();
    // False before Open, after Close, and when Open found no display to open the window on.
    bool IsOpen() const;
    // Whether a window could be opened at all: false, with Open's report, when there is no display.
    // A program checks this before it touches the disk.
    static bool IsDisplayAvailable();
    // What the program saves when the window system goes away under it (the X server ends, or the window is
    // destroyed where it cannot be closed cleanly). The program then ends at once with status 1; the action
    // runs just before, on the main thread, and must make no call to the window, the display or GL.
    static void SetDisplayLostAction(void (*action)());

    WindowProperties GetWindowProperties() const;
    // The size of the screen the window opens on (x = y = 0), while the application is open.
    WindowProperties GetResolutionOfPrimaryMonitor() const;
    // Stores the record and rebuilds the window and its GL context.
    void SetWindowProperties(const WindowProperties& properties);

    void ShowMouseCursor(bool show);
    void SetWindowTitle(const std::string& title);

    // Message boxes with "Okay", and with "Okay" and "Cancel": the number of the button chosen. Shown only
    // where the program turned message windows on (mv_message_window.h); else nothing is shown and the
    // result is 1.
    int ShowMessageBox(const std::string& title, const std::string& message);
    int ShowConfirmationBox(const std::string& title, const std::string& message);

    // The path is both the starting value and the result; a leading "." of
    // the extension is dropped. Linux has no file dialog: false, path kept.
    bool OpenFileDialog(std::string& path, const std::string& extension);
    bool SaveFileDialog(std::string& path, const std::string& extension);

    // Application dialogs by identifier; no effect on Linux.
    void OpenDialog(const Core::uint16& dialogIdentifier);
    void CloseDialog(const Core::uint16& dialogIdentifier);
    void ShowDialog(const Core::uint16& dialogIdentifier);
    void HideDialog(const Core::uint16& dialogIdentifier);
    void RefreshDialog(const Core::uint16& dialogIdentifier);

private:
    ApplicationHandlerInterface& mHandler;
};

} // namespace Application
} // namespace Moravel
