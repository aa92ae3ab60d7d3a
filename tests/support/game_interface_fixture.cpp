/*
 * Puts the whole process into the state a menu or HUD piece expects, then hands each test the
 * input calls to play with. SetUp goes from the drawing check to the working directory, the data,
 * the window size and the input, and the data can't come before the directory because its paths
 * are relative. Sheets and sounds stay loaded from test to test, while window size, keys, pointer
 * and focus are process-wide and are set again for each test.
 */
#include "support/game_interface_fixture.h"

#include "moravel/application/mv_input.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/express/interface/mvx_interface_element.h"
#include "moravel/graphics/extensions/mv_texture_packer_loader.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/graphics/mv_text.h"
#include "support/test_paths.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

// The game's table without its music and race sounds, which take seconds to decode under the sanitizers:
// the interface events, from the game's own sound files. Unloaded at exit, before the audio manager
// and the log go.
void VantorraTest::LoadInterfaceSounds()
{
    // The process id keeps test binaries that run at the same time from overwriting each other's
    // table.
    const std::string table = "/tmp/vantorra-interface-sounds-" + std::to_string(getpid()) + ".json";
    // The unnamed stream closes at the end of this statement, so the table is complete on disk
    // before it is loaded.
    std::ofstream(table) << R"({ "version": 2, "root_path": "data/audio/", "audio_events": [
        { "name": "interface_select", "source": "interface_select.wav" },
        { "name": "interface_select_back", "source": "interface_select_back.wav" },
        { "name": "interface_focus", "source": "interface_focus.wav" },
        { "name": "interface_tab_focus", "source": "interface_tab_focus.wav" },
        { "name": "interface_race", "source": "interface_race.wav" } ] })";
    Moravel::Audio::theAudioManager.LoadEventTable("audio_events", table);
    std::remove(table.c_str());
    // Keeps a repeated call from registering a second unload.
    static bool unloadAtExit = false;
    if (!unloadAtExit)
    {
        unloadAtExit = true;
        std::atexit([] { Moravel::Audio::theAudioManager.UnloadEventTable("audio_events"); });
    }
}

namespace
{

void LoadInterfaceDataOnce()
{
    static bool loaded = false;
    if (loaded)
    {
        return;
    }
    loaded = true;
    // Texts rasterise only once their context exists, as in the game's window.
    Moravel::Graphics::Text::CreateGraphicsContext();
    for (const char* sheet : {"interface_sheet", "level_select_sheet", "game_icons_sheet"})
    {
        Moravel::Graphics::SpriteManager::LoadSpriteSheet(sheet,
                                                          std::string("data/interface/") + sheet + ".json");
    }
    Moravel::Graphics::LoadTexturePackerSpriteSheet("controls_sheet", "data/interface/controls_sheet.json");
    VantorraTest::LoadInterfaceSounds();
}

void ClearInput()
{
    namespace Input = Moravel::Application::Input;
    Input::ClearInputState();
    // The pointer goes to the corner before the roll-over below, so neither this move nor the
    // cleared keys show as changes in the next test's first frame.
    Input::OnMouseMove(0, 0);
    Input::UpdateInputState();
    // Focus is held outside the test, so the next one would otherwise inherit it.
    MoravelExpress::Interface::Unstable::SetFocusedElement(nullptr);
}

} // namespace

void VantorraTest::GameInterfaceTest::SetUp()
{
    VANTORRA_REQUIRE_DRAWING();
    // A failed assertion returns from SetUp here, before anything is read from the wrong folder.
    ASSERT_EQ(0, chdir(SourceDirectory().c_str()));
    LoadInterfaceDataOnce();
    SetWindowSize(1920, 1080);
    ClearInput();
}

void VantorraTest::GameInterfaceTest::TearDown()
{
    ClearInput();
}

void VantorraTest::GameInterfaceTest::SetWindowSize(int width, int height)
{
    mvImplementation::SetScreenSize(static_cast<Moravel::Graphics::PixelSpace>(width),
                                    static_cast<Moravel::Graphics::PixelSpace>(height));
}

void VantorraTest::GameInterfaceTest::NextFrame()
{
    Moravel::Application::Input::UpdateInputState();
}

void VantorraTest::GameInterfaceTest::PressKey(const Moravel::Application::Key& key)
{
    Moravel::Application::Input::SetKeyDown(key);
}

void VantorraTest::GameInterfaceTest::ReleaseKey(const Moravel::Application::Key& key)
{
    Moravel::Application::Input::SetKeyUp(key);
}

void VantorraTest::GameInterfaceTest::MoveMouse(int x, int y)
{
    Moravel::Application::Input::OnMouseMove(x, y);
}
