#pragma once

// The platform layer behind RealtimeApplication and the input state. One
// implementation per platform lives below implementation/<platform>/.

#include "moravel/application/mv_application_handler_interface.h"
#include "moravel/application/mv_window_properties.h"
#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_pixel_space.h"

#include <string>
#include <vector>

namespace mvImplementation
{

void OpenRealtimeApplication(Moravel::Application::ApplicationHandlerInterface& handler);
void RunRealtimeApplication(Moravel::Application::ApplicationHandlerInterface& handler);
void CloseRealtimeApplication(Moravel::Application::ApplicationHandlerInterface& handler);
// True from a successful open to the close (false when no X display could be opened).
bool IsRealtimeApplicationOpen();
// Opens and closes the display once; false, with the report an open would give, when there is none.
bool IsDisplayAvailable();
// See RealtimeApplication::SetDisplayLostAction.
void SetDisplayLostAction(void (*action)());

void SetWindowProperties(const Moravel::Application::WindowProperties& properties);
void SetWindowTitle(const std::string& title);
Moravel::Application::WindowProperties GetResolutionOfPrimaryMonitor();
void SetMousePosition(int x, int y);
void ShowMouseCursor(bool show);
void SetViewportWhenContextCurrent(const Moravel::Graphics::PixelSpace& width,
                                   const Moravel::Graphics::PixelSpace& height);

int ShowMessageBox(const std::string& title, const std::string& message, const std::string& firstButton,
                   const std::string& secondButton);
// A window of its own that shows the message with one button per label and waits until the player closes it:
// the number of the button chosen (1 for the first; Enter chooses the first, Escape and the window's close
// button the last), 0 when no window could be shown (no display).
int RunMessageWindow(const std::string& title, const std::string& message,
                     const std::vector<std::string>& labels);
bool OpenFileDialog(std::string& path, const std::string& extension);
bool SaveFileDialog(std::string& path, const std::string& extension);

void OpenApplicationDialog(const Moravel::Core::uint16& dialogIdentifier);
void CloseApplicationDialog(const Moravel::Core::uint16& dialogIdentifier);
void ShowApplicationDialog(const Moravel::Core::uint16& dialogIdentifier);
void HideApplicationDialog(const Moravel::Core::uint16& dialogIdentifier);
void RefreshApplicationDialog(const Moravel::Core::uint16& dialogIdentifier);

} // namespace mvImplementation
