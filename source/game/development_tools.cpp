/*
 * Writes a splits file for a speed-run timer, switches the window size by hotkey and turns the
 * diagnostics key on or off. The parts do not call one another. The splits text is put together
 * from fixed pieces around the escaped segment names and written in one call. The hotkeys are
 * file-level input actions which HandleResolutionHotkeys asks about each time it is called.
 */
#include "game/development_tools.h"

#include "game/gameplay_log.h"
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/game/diagnostics/mv_diagnostic_tool.h"
#include "moravel/game/mv_input_action.h"

#include <array>

namespace
{

using Moravel::Application::Key;
using Moravel::Core::uint16;

struct ResolutionHotkey
{
    Moravel::Game::InputAction action;
    uint16 width;
    uint16 height;
};

// The order is the priority: with F2 and F4 pressed in one frame the loop stops at F2 and sets
// 1680x1050.
std::array<ResolutionHotkey, 6> sResolutionHotkeys = {{
    {Moravel::Game::InputAction(Key::F1), 1920, 1080},
    {Moravel::Game::InputAction(Key::F2), 1680, 1050},
    {Moravel::Game::InputAction(Key::F3), 1440, 900},
    {Moravel::Game::InputAction(Key::F4), 1280, 1024},
    {Moravel::Game::InputAction(Key::F5), 1280, 720},
    {Moravel::Game::InputAction(Key::F6), 1024, 768},
}};
Moravel::Game::InputAction sControlAction(Key::Control);
Moravel::Game::InputAction sShiftAction(Key::Shift);

// Stops after the opening Segments tag without a line break, so the first segment follows on the
// same line, which XML allows.
const char* const kSplitsHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<Run version=\"1.7.0\">\n"
                                "  <GameIcon />\n"
                                "  <GameName>Vantorra</GameName>\n"
                                "  <CategoryName>100%</CategoryName>\n"
                                "  <Metadata>\n"
                                "    <Run id=\"\" />\n"
                                "    <Platform usesEmulator=\"False\">\n"
                                "    </Platform>\n"
                                "    <Region>\n"
                                "    </Region>\n"
                                "    <Variables />\n"
                                "  </Metadata>\n"
                                "  <Offset>00:00:00</Offset>\n"
                                "  <AttemptCount>0</AttemptCount>\n"
                                "  <AttemptHistory />\n"
                                "  <Segments>";

const char* const kSegmentTail = "      <Icon />\n"
                                 "      <SplitTimes>\n"
                                 "        <SplitTime name=\"Personal Best\" />\n"
                                 "      </SplitTimes>\n"
                                 "      <BestSegmentTime />\n"
                                 "      <SegmentHistory />\n"
                                 "    </Segment>";

const char* const kSplitsTail = "  </Segments>\n"
                                "  <AutoSplitterSettings />\n"
                                "</Run>";

// Goes over the source once, so the "&" it inserts is not escaped again: "A&B" becomes "A&amp;B".
// Other bytes pass unchanged, which keeps UTF-8 names whole.
std::string EscapeXmlText(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char character : text)
    {
        switch (character)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

} // namespace

Vantorra::ControllerTool::ControllerTool(const std::string& toolName) : name("Controller Tool: " + toolName)
{
}

void Vantorra::ControllerTool::ClearPoints()
{
    points.clear();
}

void Vantorra::ControllerTool::AddPoint(float x, float y)
{
    points.emplace_back(x, y);
}

// With no names the file still has its Segments element, just empty.
bool Vantorra::WriteSpeedrunSplits(const std::string& filePath, const std::vector<std::string>& segmentNames)
{
    std::string text = kSplitsHead;
    for (const std::string& segmentName : segmentNames)
    {
        text += "    <Segment>      <Name>" + EscapeXmlText(segmentName) + "</Name>" + kSegmentTail;
    }
    text += kSplitsTail;

    if (!Moravel::Core::WriteFileContents(filePath, text))
    {
        LogGameplay("Error: Unable to write the splits file \"" + filePath + "\"; the old file is kept.");
        return false;
    }
    return true;
}

void Vantorra::HandleResolutionHotkeys(Moravel::Application::RealtimeApplication& application)
{
    // Filled in before the keys are looked at; width, height and mode are replaced below, while
    // position (0, 0) and vertical sync 0 go to the window with whichever hotkey is used.
    Moravel::Application::WindowProperties properties;
    properties.width = 1280;
    properties.height = 720;
    properties.positionX = 0;
    properties.positionY = 0;
    properties.windowMode = 0;
    properties.verticalSync = 0;

    if (!sControlAction.IsDown())
    {
        return;
    }
    properties.windowMode = sShiftAction.IsDown() ? 1 : 0;
    for (const ResolutionHotkey& hotkey : sResolutionHotkeys)
    {
        // Asks for the press and not for the key being down, so a key held for several frames sets
        // the window once.
        if (hotkey.action.IsPressed())
        {
            properties.width = hotkey.width;
            properties.height = hotkey.height;
            application.SetWindowProperties(properties);
            return;
        }
    }
}

const Moravel::Application::Key Vantorra::kDiagnosticToolsKey = Moravel::Application::F1;

void Vantorra::ApplyDeveloperSwitch(const UserSettings& settings)
{
    namespace Diagnostics = Moravel::Game::Diagnostics;
    // Setting the key on both paths takes away one set earlier when the switch goes off.
    Diagnostics::SetToolsKey(settings.developer ? kDiagnosticToolsKey : Moravel::Application::InvalidKey);
    // ToggleTools flips the state, so it is called just when the tools are visible; otherwise a
    // second call with the switch off would show them again. With the switch on their visibility
    // is left as it is.
    if (!settings.developer && Diagnostics::AreToolsVisible())
    {
        Diagnostics::ToggleTools();
    }
}
