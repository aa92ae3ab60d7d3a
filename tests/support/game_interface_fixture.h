#pragma once

// Set-up for tests of the game's menu and HUD pieces: a GL context with the 2D renderer, the working
// directory at the repository's root (the pieces read "data/..." as the game does), the interface
// sprite sheets and the audio event table loaded once per test binary, a 1920 x 1080 window size
// and clean keyboard, mouse and focus state. Error reports throw meanwhile.

#include "moravel/application/mv_key.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"

#include <gtest/gtest.h>

namespace VantorraTest
{

// Loads the interface events as the table "audio_events" (done once by the fixture).
void LoadInterfaceSounds();

class GameInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The window size the interface lays itself out in.
    static void SetWindowSize(int width, int height);

    // One frame of the platform's key and pointer state: changes made since the last frame show as
    // pressed or released until this call rolls them over.
    static void NextFrame();
    static void PressKey(const Moravel::Application::Key& key);
    static void ReleaseKey(const Moravel::Application::Key& key);
    static void MoveMouse(int x, int y);

private:
    ThrowOnErrorScope mThrowing;
};

} // namespace VantorraTest
