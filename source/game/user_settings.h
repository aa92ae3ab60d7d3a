#pragma once

// The player's preferences: one process-wide record kept in "user_settings.cfg" (pretty JSON, one member per
// field). A copy of the file in the folder the game was started from (GetStartFolder; the working directory
// until start-up sets it) wins over the one in the user-data folder, and a run that read it also saves there.
// Member names are the file's keys. Main thread only.

#include "moravel/core/mv_types.h"

#include <string>

namespace Vantorra
{

struct UserSettings
{
    // Driving bindings (binding strings) and their inversions; one flag inverts both steering bindings.
    std::string control_throttle;
    bool control_throttle_invert = false;
    std::string control_brake;
    bool control_brake_invert = false;
    std::string control_steer_left;
    std::string control_steer_right;
    bool control_steering_invert = false;
    std::string control_reset;
    bool control_reset_invert = false;
    float control_steering_deadzone = 0.0f;
    // A gamepad binding of each driving control beside its key: standard names by default
    // ("pad_righttrigger"), raw numbers for pads the mapping database does not know; empty for none.
    std::string control_throttle_pad;
    std::string control_brake_pad;
    std::string control_steer_left_pad;
    std::string control_steer_right_pad;
    std::string control_reset_pad;

    // Camera-controller axes.
    std::string camcontrol_x1;
    bool camcontrol_x1_invert = false;
    std::string camcontrol_y1;
    bool camcontrol_y1_invert = false;
    std::string camcontrol_x2;
    bool camcontrol_x2_invert = false;
    std::string camcontrol_y2;
    bool camcontrol_y2_invert = false;
    std::string camcontrol_t1;
    bool camcontrol_t1_invert = false;
    std::string camcontrol_t2;
    bool camcontrol_t2_invert = false;

    // Camera-controller buttons.
    std::string camcontrol_leftbumper;
    std::string camcontrol_rightbumper;
    std::string camcontrol_leftstick;
    std::string camcontrol_rightstick;
    std::string camcontrol_a;
    std::string camcontrol_b;
    std::string camcontrol_x;
    std::string camcontrol_y;
    std::string camcontrol_lock;

    // Window in pixels; a position of 65535 lets the window system place the window.
    Moravel::Core::uint16 window_position_x = 0;
    Moravel::Core::uint16 window_position_y = 0;
    Moravel::Core::uint16 window_width = 0;
    Moravel::Core::uint16 window_height = 0;
    Moravel::Core::uint16 super_sampling = 0;

    float field_of_view = 0.0f;
    float effect_volume = 0.0f;
    float music_volume = 0.0f;
    float shake_intensity = 0.0f;

    bool vertical_sync = false;
    bool fullscreen = false;
    bool show_shadows = false;
    bool blur_effect = false;
    bool single_pass_shadows = false;
    bool show_particles = false;
    bool show_hud = false;
    bool use_controller = false;
    bool show_ghost = false;
    bool post_to_leaderboards = false;
    bool developer = false;
};

extern const char* const kUserSettingsFileName;

UserSettings& GetUserSettings();

void ResetUserSettingsToDefaults();

// Defaults overlaid by the file: values out of range are clamped, bindings that are not usable keep their
// default (logged), a file that does not parse leaves the defaults (logged). A file from before the
// gamepad bindings loads unchanged: a control whose binding there is a gamepad's keeps it alone (its new
// gamepad binding is empty), every other control gets the default gamepad binding.
void LoadUserSettings();

// Replaces the file in one step (a new file renamed over the old one); false, with a log line, when the file
// could not be written.
bool SaveUserSettings();

// A running total and the best it reached; nothing in the game uses them.
void ResetRunningTotal(bool resetBest);
void ResetBestTotal();
Moravel::Core::uint32 GetRunningTotal();
Moravel::Core::uint32 GetBestTotal();
// Adds modulo 2^32, raises the best when the new total is above it and returns the new total.
Moravel::Core::uint32 AddToRunningTotal(const Moravel::Core::uint32& amount);

} // namespace Vantorra
