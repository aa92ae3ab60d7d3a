#include "game/user_settings.h"

#include "game/content_folder.h"
#include "game/gameplay_log.h"
#include "game/input_bindings.h"
#include "game/key_names.h"
#include "game/user_files.h"
#include "game/user_folders.h"
#include "moravel/application/mv_window_properties.h"
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_json_file.h"
#include "moravel/core/mv_player_file.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace
{

using Moravel::Core::DynamicStructure;
using Moravel::Core::uint16;
using Moravel::Core::uint32;
using Vantorra::LogGameplay;

Vantorra::UserSettings theUserSettings;
bool sSettingsFromWorkingDirectory = false;
uint32 sRunningTotal = 0;
uint32 sBestTotal = 0;

// Any 16-bit position: 65535 is "the system places the window".
const uint16 kPositionMinimum = 0;
const uint16 kPositionMaximum = 65535;

// A missing value keeps the field's default (the dead zone too: a file without it reads 0.125, not 0).
enum class MissingValue
{
    KeepsField,
};

// Read after the key bindings: a file from before the gamepad bindings that bound a control to a gamepad
// in its one binding keeps that alone.
struct PadBindingField
{
    std::string& field;
    const std::string& keyBinding;
};

// "control_throttle_pad_owner": the identity of the pad a raw gamepad binding belongs to, empty for none.
std::string OwnerKey(const char* key)
{
    return std::string(key) + "_owner";
}

// RawButton or RawAxis for raw numbers, Unbound for anything else.
Vantorra::ParsedBinding::Kind RawKind(const std::string& binding)
{
    Vantorra::ParsedBinding parsed;
    if (Vantorra::ParseBinding(binding, parsed) &&
        (Vantorra::ParsedBinding::RawButton == parsed.kind || Vantorra::ParsedBinding::RawAxis == parsed.kind))
    {
        return parsed.kind;
    }
    return Vantorra::ParsedBinding::Unbound;
}

// Every setting in the file's read and save order, with its key and load rule.
template <typename Visitor> void VisitSettings(Visitor& visit, Vantorra::UserSettings& s)
{
    visit.Integer("window_position_x", s.window_position_x, kPositionMinimum, kPositionMaximum);
    visit.Integer("window_position_y", s.window_position_y, kPositionMinimum, kPositionMaximum);
    visit.Integer("window_width", s.window_width, 128, 11520);
    visit.Integer("window_height", s.window_height, 128, 2160);
    visit.Switch("fullscreen", s.fullscreen);
    visit.Switch("vertical_sync", s.vertical_sync);
    visit.Integer("super_sampling", s.super_sampling, 1, 4);
    visit.Float("music_volume", s.music_volume, 0.0f, 1.0f, MissingValue::KeepsField);
    visit.Float("effect_volume", s.effect_volume, 0.0f, 1.0f, MissingValue::KeepsField);
    visit.Float("shake_intensity", s.shake_intensity, 0.0f, 1.0f, MissingValue::KeepsField);
    visit.Switch("show_shadows", s.show_shadows);
    visit.Switch("blur_effect", s.blur_effect);
    visit.Switch("single_pass_shadows", s.single_pass_shadows);
    visit.Switch("show_hud", s.show_hud);
    visit.Switch("show_particles", s.show_particles);
    visit.Float("field_of_view", s.field_of_view, 45.0f, 178.0f, MissingValue::KeepsField);
    visit.Switch("use_controller", s.use_controller);
    visit.Switch("show_ghost", s.show_ghost);
    visit.Switch("post_to_leaderboards", s.post_to_leaderboards);
    visit.Switch("developer", s.developer);
    visit.Binding("control_throttle", s.control_throttle);
    visit.Switch("control_throttle_invert", s.control_throttle_invert);
    visit.Binding("control_brake", s.control_brake);
    visit.Switch("control_brake_invert", s.control_brake_invert);
    visit.Binding("control_steer_left", s.control_steer_left);
    visit.Binding("control_steer_right", s.control_steer_right);
    visit.Switch("control_steering_invert", s.control_steering_invert);
    visit.Binding("control_reset", s.control_reset);
    visit.Switch("control_reset_invert", s.control_reset_invert);
    visit.Float("control_steering_deadzone", s.control_steering_deadzone, 0.0f, 0.25f,
                MissingValue::KeepsField);
    visit.PadBinding("control_throttle_pad", PadBindingField{s.control_throttle_pad, s.control_throttle});
    visit.PadBinding("control_brake_pad", PadBindingField{s.control_brake_pad, s.control_brake});
    visit.PadBinding("control_steer_left_pad", PadBindingField{s.control_steer_left_pad, s.control_steer_left});
    visit.PadBinding("control_steer_right_pad", PadBindingField{s.control_steer_right_pad, s.control_steer_right});
    visit.PadBinding("control_reset_pad", PadBindingField{s.control_reset_pad, s.control_reset});
    visit.Binding("camcontrol_x1", s.camcontrol_x1);
    visit.Switch("camcontrol_x1_invert", s.camcontrol_x1_invert);
    visit.Binding("camcontrol_y1", s.camcontrol_y1);
    visit.Switch("camcontrol_y1_invert", s.camcontrol_y1_invert);
    visit.Binding("camcontrol_x2", s.camcontrol_x2);
    visit.Switch("camcontrol_x2_invert", s.camcontrol_x2_invert);
    visit.Binding("camcontrol_y2", s.camcontrol_y2);
    visit.Switch("camcontrol_y2_invert", s.camcontrol_y2_invert);
    visit.Binding("camcontrol_t1", s.camcontrol_t1);
    visit.Switch("camcontrol_t1_invert", s.camcontrol_t1_invert);
    visit.Binding("camcontrol_t2", s.camcontrol_t2);
    visit.Switch("camcontrol_t2_invert", s.camcontrol_t2_invert);
    visit.Binding("camcontrol_lock", s.camcontrol_lock);
    visit.Binding("camcontrol_leftbumper", s.camcontrol_leftbumper);
    visit.Binding("camcontrol_rightbumper", s.camcontrol_rightbumper);
    visit.Binding("camcontrol_leftstick", s.camcontrol_leftstick);
    visit.Binding("camcontrol_rightstick", s.camcontrol_rightstick);
    visit.Binding("camcontrol_a", s.camcontrol_a);
    visit.Binding("camcontrol_b", s.camcontrol_b);
    visit.Binding("camcontrol_x", s.camcontrol_x);
    visit.Binding("camcontrol_y", s.camcontrol_y);
}

// Overlays the record with the members of the file. A value the game cannot use (out of its field's range, a
// container where a value belongs, a binding that names no input) keeps the field's default and is reported
// with the file, the key and the value; the caller keeps the file as it was before a save writes over it.
class SettingsReader
{
public:
    SettingsReader(const DynamicStructure& file, const std::string& path) : mFile(file), mPath(path) {}

    void Integer(const char* key, uint16& field, uint16 minimum, uint16 maximum)
    {
        Moravel::Core::int64 value = field;
        const DynamicStructure& member = mFile.GetMember(key);
        if (Check(key, member.ReadInteger(minimum, maximum, value), "a number", minimum, maximum,
                  std::to_string(field)))
        {
            field = static_cast<uint16>(value);
        }
    }

    void Float(const char* key, float& field, float minimum, float maximum, MissingValue)
    {
        const DynamicStructure& member = mFile.GetMember(key);
        Check(key, member.ReadFloat(minimum, maximum, field), "a number", minimum, maximum, Number(field));
    }

    void Switch(const char* key, bool& field)
    {
        Check(key, mFile.GetMember(key).ReadBoolean(field), "true or false", 0, 0, field ? "true" : "false");
    }

    // A binding the game could not use keeps its default, so a hand-edited file cannot break the controls.
    void Binding(const char* key, std::string& field)
    {
        std::string value = field;
        if (!Check(key, mFile.GetMember(key).ReadString(value), "a binding", 0, 0, "\"" + field + "\""))
        {
            return;
        }
        if (Vantorra::IsValidBinding(value))
        {
            field = value;
            return;
        }
        Report("Ignored the binding \"" + value + "\" of " + key + " in " + Vantorra::kUserSettingsFileName +
               "; kept \"" + field + "\".");
    }

    // Missing: the default, or nothing beside a gamepad binding in the key's place. Empty: no binding.
    void PadBinding(const char* key, const PadBindingField& binding)
    {
        const DynamicStructure& member = mFile.GetMember(key);
        std::string value = binding.field;
        const DynamicStructure::ReadResult read = member.ReadString(value);
        if (read == DynamicStructure::ReadResult::Missing)
        {
            if (Vantorra::IsGamepadBinding(binding.keyBinding))
            {
                binding.field.clear();
            }
            return;
        }
        if (!Check(key, read, "a binding", 0, 0, "\"" + binding.field + "\""))
        {
            return;
        }
        if (value.empty() || Vantorra::IsValidBinding(value))
        {
            binding.field = WithOwner(key, value);
            return;
        }
        Report("Ignored the binding \"" + value + "\" of " + key + " in " + Vantorra::kUserSettingsFileName +
               "; kept \"" + binding.field + "\".");
    }

    int Problems() const { return mProblems; }

private:
    // The pad a raw binding belongs to is kept beside it, so builds that do not know owners read the
    // binding itself as before.
    std::string WithOwner(const char* key, const std::string& value) const
    {
        const DynamicStructure& owner = mFile.GetMember(OwnerKey(key));
        if (!owner.IsString() || Vantorra::ParsedBinding::Unbound == RawKind(value))
        {
            return value;
        }
        return Vantorra::WithPadOwner(value, owner.GetStringWithDefault(std::string(), true));
    }

    // True when the value was taken; a value that is there but unusable is reported.
    template <typename T>
    bool Check(const char* key, DynamicStructure::ReadResult read, const char* belongs, T minimum, T maximum,
               const std::string& kept)
    {
        using ReadResult = DynamicStructure::ReadResult;
        if (read == ReadResult::Taken || read == ReadResult::Missing)
        {
            return read == ReadResult::Taken;
        }
        const DynamicStructure& member = mFile.GetMember(key);
        const std::string why = (read == ReadResult::OutOfRange)
                                    ? "it must be from " + Number(minimum) + " to " + Number(maximum)
                                    : member.DescribeType() + " stands where " + belongs + " belongs";
        Report("Ignored " + std::string(key) + " " + ValueText(member) + " in \"" + mPath + "\": " + why +
               "; kept " + kept + ".");
        return false;
    }

    template <typename T> static std::string Number(T value)
    {
        std::ostringstream text;
        text << +value;
        return text.str();
    }

    static std::string ValueText(const DynamicStructure& member)
    {
        if (member.IsNilFromEmptyContainer())
        {
            return member.DescribeType() == "an empty array" ? "[]" : "{}";
        }
        std::string text = DynamicStructure::ToJsonString(member, false);
        const size_t kLongest = 60;
        return text.size() > kLongest ? text.substr(0, kLongest) + "..." : text;
    }

    // On stderr too: a player who starts the game from a terminal sees why a setting did not take.
    void Report(const std::string& text)
    {
        LogGameplay(text);
        std::fprintf(stderr, "%s\n", text.c_str());
        ++mProblems;
    }

    const DynamicStructure& mFile;
    const std::string mPath;
    int mProblems = 0;
};

// Why a settings file that read as nothing could not be read: empty when it is simply empty JSON ("{}").
std::string WhyUnreadable(const std::string& text)
{
    const std::string error = Moravel::Core::DescribeJsonError(text);
    return error.empty() ? std::string() : "it is not JSON: " + error;
}

class SettingsWriter
{
public:
    void Integer(const char* key, const uint16& field, uint16, uint16)
    {
        mFile.AddMember(key, DynamicStructure(static_cast<Moravel::Core::int32>(field)));
    }
    void Float(const char* key, const float& field, float, float, MissingValue)
    {
        mFile.AddMember(key, DynamicStructure(field));
    }
    void Switch(const char* key, const bool& field) { mFile.AddMember(key, DynamicStructure(field)); }
    void Binding(const char* key, const std::string& field) { mFile.AddMember(key, DynamicStructure(field)); }
    void PadBinding(const char* key, const PadBindingField& binding)
    {
        mFile.AddMember(key, DynamicStructure(Vantorra::WithoutPadOwner(binding.field)));
        const std::string owner = Vantorra::GetPadOwner(binding.field);
        if (!owner.empty())
        {
            mFile.AddMember(OwnerKey(key).c_str(), DynamicStructure(owner));
        }
    }

    const DynamicStructure& File() const { return mFile; }

private:
    DynamicStructure mFile;
};

// A settings file is a few kilobytes; a megabyte is no settings file of ours.
Moravel::Core::PlayerFile SettingsFile(const std::string& path)
{
    return Moravel::Core::PlayerFile{path, "Settings", 1024u * 1024u};
}

std::string SettingsFilePath()
{
    const std::string name = Vantorra::kUserSettingsFileName;
    return sSettingsFromWorkingDirectory ? Vantorra::GetStartFolder() + name : Vantorra::GetUserDataFolder() + name;
}

} // namespace

const char* const Vantorra::kUserSettingsFileName = "user_settings.cfg";

Vantorra::UserSettings& Vantorra::GetUserSettings()
{
    return theUserSettings;
}

void Vantorra::ResetUserSettingsToDefaults()
{
    using Moravel::Application::Key;
    UserSettings& s = theUserSettings;
    s.control_throttle = GetKeyLongName(Key::UpArrow);
    s.control_brake = GetKeyLongName(Key::DownArrow);
    s.control_steer_left = GetKeyLongName(Key::LeftArrow);
    s.control_steer_right = GetKeyLongName(Key::RightArrow);
    s.control_reset = GetKeyLongName(Key::R);
    s.control_throttle_invert = s.control_brake_invert = s.control_steering_invert = s.control_reset_invert =
        false;
    s.control_steering_deadzone = 0.125f;
    // Right trigger throttle, left trigger brake and reverse, the left stick steers, Y resets (A and B
    // choose and back out in the pause overlay, where the reset button also restarts).
    s.control_throttle_pad = "pad_righttrigger";
    s.control_brake_pad = "pad_lefttrigger";
    s.control_steer_left_pad = "pad_leftx-";
    s.control_steer_right_pad = "pad_leftx+";
    s.control_reset_pad = "pad_y";

    s.camcontrol_x1 = "axis0_0";
    s.camcontrol_y1 = "axis0_1";
    s.camcontrol_x2 = "axis0_2";
    s.camcontrol_y2 = "axis0_3";
    s.camcontrol_t1 = "axis0_4";
    s.camcontrol_t2 = "axis0_5";
    s.camcontrol_x1_invert = s.camcontrol_y1_invert = s.camcontrol_x2_invert = false;
    s.camcontrol_t1_invert = s.camcontrol_t2_invert = false;
    s.camcontrol_y2_invert = true;
    s.camcontrol_lock = "j0_5";
    s.camcontrol_leftbumper = "j0_8";
    s.camcontrol_rightbumper = "j0_9";
    s.camcontrol_leftstick = "j0_6";
    s.camcontrol_rightstick = "j0_7";
    s.camcontrol_a = "j0_10";
    s.camcontrol_b = "j0_11";
    s.camcontrol_x = "j0_12";
    s.camcontrol_y = "j0_13";

    // The window layer's "system places it" (-1) held in 16 bits.
    const Moravel::Application::WindowProperties window;
    s.window_position_x = static_cast<uint16>(window.positionX);
    s.window_position_y = static_cast<uint16>(window.positionY);
    s.window_width = 1280;
    s.window_height = 720;
    s.super_sampling = 1;

    s.field_of_view = 90.0f;
    s.effect_volume = 0.5f;
    s.music_volume = 0.4f;
    s.shake_intensity = 0.85f;

    s.vertical_sync = s.show_shadows = s.blur_effect = s.single_pass_shadows = true;
    s.show_particles = s.show_hud = s.show_ghost = s.post_to_leaderboards = true;
    s.fullscreen = s.use_controller = s.developer = false;
}

void Vantorra::LoadUserSettings()
{
    ResetUserSettingsToDefaults();

    // The copy in the folder the player started from, not in the content folder the game runs in. Whatever
    // stands there counts, so a copy the game cannot read is never passed over for the other (and the run's
    // saves, which would go there, are refused).
    std::vector<Moravel::Core::uint8> bytes;
    Moravel::Core::PlayerFileOutcome outcome =
        Moravel::Core::ReadPlayerFile(SettingsFile(GetStartFolder() + kUserSettingsFileName), bytes);
    sSettingsFromWorkingDirectory = outcome != Moravel::Core::PlayerFileOutcome::Missing;
    const std::string path = SettingsFilePath();
    if (!sSettingsFromWorkingDirectory)
    {
        outcome = Moravel::Core::ReadPlayerFile(SettingsFile(path), bytes);
    }
    if (outcome != Moravel::Core::PlayerFileOutcome::Read)
    {
        return;
    }

    // A zero byte ends the text, as for every JSON file.
    std::string text(bytes.begin(), bytes.end());
    text.resize(std::strlen(text.c_str()));
    const DynamicStructure file = Moravel::Core::ParseJson(text);
    if (file.IsNil())
    {
        LogGameplay("Failed to load the user_settings.cfg file.");
        // Every setting, the key bindings too, is back at its default: the file is kept as it was before the
        // next save writes over it.
        const std::string why = WhyUnreadable(text);
        if (!why.empty())
        {
            KeepDamagedCopy(path, why + "; every setting keeps its default");
        }
        return;
    }
    if (!file.IsStructure())
    {
        LogGameplay("Failed to load the user_settings.cfg file.");
        KeepDamagedCopy(path, "it holds no JSON object; every setting keeps its default");
        return;
    }
    SettingsReader reader(file, path);
    VisitSettings(reader, theUserSettings);
    if (reader.Problems() > 0)
    {
        const int count = reader.Problems();
        KeepDamagedCopy(path, std::to_string(count) + (1 == count ? " setting" : " settings") +
                                  " the game cannot use, which keep their default");
    }
}

bool Vantorra::SaveUserSettings()
{
    const std::string path = SettingsFilePath();
    SettingsWriter writer;
    VisitSettings(writer, theUserSettings);
    // Written like the framework's JSON saver, but a failure is only logged: the framework's saver reports it,
    // and a report ends the game, which at shut-down would leave the profile and the queue unsaved.
    const std::string text = DynamicStructure::ToJsonString(writer.File(), true) + "\n";
    if (Moravel::Core::WriteFileContents(path, text))
    {
        return true;
    }
    LogGameplay("Failed to save the settings at: \"" + path + "\"");
    return false;
}

void Vantorra::ResetRunningTotal(bool resetBest)
{
    sRunningTotal = 0;
    if (resetBest)
    {
        sBestTotal = 0;
    }
}

void Vantorra::ResetBestTotal()
{
    sBestTotal = 0;
}

uint32 Vantorra::GetRunningTotal()
{
    return sRunningTotal;
}

uint32 Vantorra::GetBestTotal()
{
    return sBestTotal;
}

uint32 Vantorra::AddToRunningTotal(const uint32& amount)
{
    sRunningTotal += amount;
    if (sBestTotal < sRunningTotal)
    {
        sBestTotal = sRunningTotal;
    }
    return sRunningTotal;
}
