/*
 * Hands the application object's calls on to free functions of the platform layer and adds little
 * of its own. The handler given to the constructor is what opening, running and closing pass
 * along; the remaining calls pass no handler, since they act on the one window of the process. The
 * stored window record sits at file scope, so it belongs to the process and not to one object.
 */
#include "moravel/application/mv_realtime_application.h"

#include "moravel/application/implementation/mvi_platform.h"
#include "moravel/core/mv_string_conversion.h"

namespace
{

// The record last given to SetWindowProperties; resizes by the window
// manager do not change it.
Moravel::Application::WindowProperties sStoredWindowProperties;

// Drops one dot at most: ".sav" and "sav" both give "sav", and an empty extension comes back
// empty.
std::string WithoutLeadingDot(const std::string& extension)
{
    return (!extension.empty() && extension[0] == '.') ? extension.substr(1) : extension;
}

} // namespace

namespace Moravel
{
namespace Application
{

// The handler is kept by reference and called again in the destructor, so it must outlive this
// object. It gets the pointer before a derived class has finished its own construction.
RealtimeApplication::RealtimeApplication(ApplicationHandlerInterface& handler) : mHandler(handler)
{
    mHandler.SetApplication(this);
}

// Only unhooks the handler, so that it holds no pointer to a dead object; closing the window is
// left to Close.
RealtimeApplication::~RealtimeApplication()
{
    mHandler.SetApplication(nullptr);
}

void RealtimeApplication::Open()
{
    mvImplementation::OpenRealtimeApplication(mHandler);
}

void RealtimeApplication::Run()
{
    mvImplementation::RunRealtimeApplication(mHandler);
}

void RealtimeApplication::Close()
{
    mvImplementation::CloseRealtimeApplication(mHandler);
}

bool RealtimeApplication::IsOpen() const
{
    return mvImplementation::IsRealtimeApplicationOpen();
}

bool RealtimeApplication::IsDisplayAvailable()
{
    return mvImplementation::IsDisplayAvailable();
}

// A plain function pointer carries no captured state, so the action must reach whatever it saves
// through globals or statics.
void RealtimeApplication::SetDisplayLostAction(void (*action)())
{
    mvImplementation::SetDisplayLostAction(action);
}

// Returns a copy, so a change to it takes effect only when passed to SetWindowProperties. Before
// the first such call it holds the default record.
WindowProperties RealtimeApplication::GetWindowProperties() const
{
    return sStoredWindowProperties;
}

WindowProperties RealtimeApplication::GetResolutionOfPrimaryMonitor() const
{
    return mvImplementation::GetResolutionOfPrimaryMonitor();
}

void RealtimeApplication::SetWindowProperties(const WindowProperties& properties)
{
    // Stored before the platform call, so code that asks for the properties during the rebuild
    // already gets the new ones.
    sStoredWindowProperties = properties;
    mvImplementation::SetWindowProperties(properties);
}

void RealtimeApplication::ShowMouseCursor(bool show)
{
    mvImplementation::ShowMouseCursor(show);
}

void RealtimeApplication::SetWindowTitle(const std::string& title)
{
    mvImplementation::SetWindowTitle(title);
}

int RealtimeApplication::ShowMessageBox(const std::string& title, const std::string& message)
{
    return mvImplementation::ShowMessageBox(title, message, Core::ToString("Okay"), Core::ToString(""));
}

int RealtimeApplication::ShowConfirmationBox(const std::string& title, const std::string& message)
{
    return mvImplementation::ShowMessageBox(title, message, Core::ToString("Okay"), Core::ToString("Cancel"));
}

bool RealtimeApplication::OpenFileDialog(std::string& path, const std::string& extension)
{
    return mvImplementation::OpenFileDialog(path, WithoutLeadingDot(extension));
}

bool RealtimeApplication::SaveFileDialog(std::string& path, const std::string& extension)
{
    return mvImplementation::SaveFileDialog(path, WithoutLeadingDot(extension));
}

void RealtimeApplication::OpenDialog(const Core::uint16& dialogIdentifier)
{
    mvImplementation::OpenApplicationDialog(dialogIdentifier);
}

void RealtimeApplication::CloseDialog(const Core::uint16& dialogIdentifier)
{
    mvImplementation::CloseApplicationDialog(dialogIdentifier);
}

void RealtimeApplication::ShowDialog(const Core::uint16& dialogIdentifier)
{
    mvImplementation::ShowApplicationDialog(dialogIdentifier);
}

void RealtimeApplication::HideDialog(const Core::uint16& dialogIdentifier)
{
    mvImplementation::HideApplicationDialog(dialogIdentifier);
}

void RealtimeApplication::RefreshDialog(const Core::uint16& dialogIdentifier)
{
    mvImplementation::RefreshApplicationDialog(dialogIdentifier);
}

} // namespace Application
} // namespace Moravel
