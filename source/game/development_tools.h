#pragma once

// Small tools for the game's developers; nothing in the game calls them.
//   ControllerTool          a named list of 2D points
//   WriteSpeedrunSplits     a speed-run timer's splits file (XML), one segment per name
//   HandleResolutionHotkeys Control+F1..F6 switch the window to a fixed size, full screen with Shift too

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

} // namespace Vantorra
