#pragma once

// Small tools for the game's developers.
//   ControllerTool          a named list of 2D points
//   WriteSpeedrunSplits     a speed-run timer's splits file (XML), one segment per name
//   HandleResolutionHotkeys Control+F1..F6 switch the window to a fixed size, full screen with Shift too
//   ApplyDeveloperSwitch    F1 shows and hides the diagnostics tools while the settings' developer switch is on
// Only ApplyDeveloperSwitch has callers in the game: the scene manager's creation and the settings screen.

#include "game/user_settings.h"
#include "moravel/application/mv_key.h"
#include "moravel/application/mv_realtime_application.h"
#include "moravel/math/mv_vector.h"

#include <string>
#include <vector>

namespace Vantorra
{

struct ControllerTool
{
    // The name becomes "Controller Tool: " + name.
    explicit ControllerTool(const std::string& name);

    void ClearPoints();
    void AddPoint(float x, float y);

    std::string name;
    std::vector<Moravel::Math::Vector2> points;
};

// Replaces the file in one step (a new file renamed over the old one); false, with a log line and the old
// file kept, when it could not be written. Segment names are escaped for XML (& < > "), so any name keeps the
// file well-formed.
bool WriteSpeedrunSplits(const std::string& filePath, const std::vector<std::string>& segmentNames);

// Once per frame: while Control is held, the first of F1 to F6 pressed this frame sets the window to
// 1920x1080, 1680x1050, 1440x900, 1280x1024, 1280x720 or 1024x768 at (0, 0), full screen while Shift is
// held too.
void HandleResolutionHotkeys(Moravel::Application::RealtimeApplication& application);

// The key that shows and hides the diagnostics tools (the frame profiler) in every scene. No default driving
// or menu binding uses it.
extern const Moravel::Application::Key kDiagnosticToolsKey;

// With the developer switch on, the diagnostics tools key works in every scene from the next frame; with it
// off there is no tools key and the tools are hidden, so the game is as a player knows it.
void ApplyDeveloperSwitch(const UserSettings& settings);

} // namespace Vantorra
