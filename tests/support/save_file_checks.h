#pragma once

// Properties every input must keep when it goes through the readers of the player's own files: the player
// profile, the user settings and the pending leaderboard queue. Shared by their fuzz targets and the
// regression tests that replay the committed inputs. Each check puts the bytes where the game reads the file,
// loads it, checks what the game then holds, saves that and loads the saved file again: what a save writes
// must read back to exactly what was loaded. Each returns an empty text when the properties hold, else what
// went wrong.
//
// The caller provides the places, process-wide: XDG_CONFIG_HOME at a scratch folder (the profile), a scratch
// working directory (the settings are read from there), and the leaderboard and ghosts folders of the queue.

#include "fennick/online_services.h"
#include "fennick/pending_posts.h"
#include "game/input_bindings.h"
#include "game/player_profile.h"
#include "game/track_manager.h"
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "moravel/core/mv_binary_file_contents.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace VantorraTest
{

inline bool WriteInputFile(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(file);
}

// The track table and the player's name as a profile load left them.
struct LoadedProfile
{
    std::vector<Vantorra::TrackRecord> tracks;
    Vantorra::TrackManager::PlayerNameField name{};
};

inline LoadedProfile BuildTrackTable()
{
    // CreateTracks loads the profile; the name starts from the default, as in a fresh run, so a version 4
    // header (which fills only part of the name) reads the same every time.
    Vantorra::TrackManager::SetPlayerName("");
    Vantorra::TrackManager::CreateTracks();
    return {Vantorra::TrackManager::GetTrackRecords(), Vantorra::TrackManager::GetPlayerNameField()};
}

inline bool SameRecords(const std::vector<Vantorra::TrackRecord>& a,
                        const std::vector<Vantorra::TrackRecord>& b)
{
    return a.size() == b.size() &&
           (a.empty() || 0 == std::memcmp(a.data(), b.data(), a.size() * sizeof(Vantorra::TrackRecord)));
}

// A profile changes only the player's progress: the built-in tracks keep their paths, names and targets,
// states stay known, and what is playable follows from the progress (track 1, every track below a playable
// one, the track after the highest finished one).
inline std::string CheckProfileProgress(const LoadedProfile& builtIn, const LoadedProfile& loaded)
{
    using Vantorra::TrackState;
    if (loaded.tracks.size() != builtIn.tracks.size())
    {
        return "the profile changed the number of tracks";
    }
    std::size_t highestFinished = 0;
    for (std::size_t index = 0; index < loaded.tracks.size(); ++index)
    {
        const Vantorra::TrackRecord& track = loaded.tracks[index];
        const Vantorra::TrackRecord& original = builtIn.tracks[index];
        if (0 != std::memcmp(track.path, original.path, sizeof(track.path)) ||
            0 != std::memcmp(track.name, original.name, sizeof(track.name)) ||
            track.dataVersion != original.dataVersion || track.goldTime != original.goldTime ||
            track.silverTime != original.silverTime || track.bronzeTime != original.bronzeTime)
        {
            return "the profile changed a track's path, name or targets";
        }
        if (track.state > TrackState::Perfect)
        {
            return "a track has an unknown state after loading";
        }
        if (index > 0 && TrackState::Locked != track.state &&
            TrackState::Locked == loaded.tracks[index - 1].state)
        {
            return "a track below a playable one is locked";
        }
        if (track.state >= TrackState::Finished)
        {
            highestFinished = index + 1;
        }
    }
    if (TrackState::Locked == loaded.tracks.front().state)
    {
        return "track 1 is locked";
    }
    if (highestFinished < loaded.tracks.size() && TrackState::Locked == loaded.tracks[highestFinished].state)
    {
        return "the track after the highest finished one is locked";
    }
    return std::string();
}

inline std::string CheckProfileReader(const std::uint8_t* data, std::size_t size)
{
    const std::string path = Vantorra::GetSavesFolder() + Vantorra::TrackManager::kProfileFileName;
    std::remove(path.c_str());
    const LoadedProfile builtIn = BuildTrackTable();
    if (!WriteInputFile(path, data, size))
    {
        return "the profile could not be written for the test";
    }
    const LoadedProfile loaded = BuildTrackTable();
    const std::string broken = CheckProfileProgress(builtIn, loaded);
    if (!broken.empty())
    {
        return broken;
    }
    if (!Vantorra::TrackManager::SaveProfile())
    {
        return "the loaded profile could not be saved";
    }
    const LoadedProfile reloaded = BuildTrackTable();
    if (!SameRecords(loaded.tracks, reloaded.tracks))
    {
        return "the saved profile read back to other track records";
    }
    if (loaded.name != reloaded.name)
    {
        return "the saved profile read back to another player name";
    }
    return std::string();
}

// The settings every reader of the record relies on: values in their ranges, bindings that bind an input.
inline std::string CheckSettingsRanges(const Vantorra::UserSettings& s)
{
    const auto within = [](float value, float low, float high) { return value >= low && value <= high; };
    if (s.window_width < 128 || s.window_width > 11520 || s.window_height < 128 || s.window_height > 2160 ||
        s.super_sampling < 1 || s.super_sampling > 4)
    {
        return "a window setting is out of range";
    }
    if (!within(s.music_volume, 0.0f, 1.0f) || !within(s.effect_volume, 0.0f, 1.0f) ||
        !within(s.shake_intensity, 0.0f, 1.0f) || !within(s.field_of_view, 45.0f, 178.0f) ||
        !within(s.control_steering_deadzone, 0.0f, 0.25f))
    {
        return "a number setting is out of range";
    }
    const std::string* bindings[] = {
        &s.control_throttle,       &s.control_brake,        &s.control_steer_left,
        &s.control_steer_right,    &s.control_reset,        &s.camcontrol_x1,
        &s.camcontrol_y1,          &s.camcontrol_x2,        &s.camcontrol_y2,
        &s.camcontrol_t1,          &s.camcontrol_t2,        &s.camcontrol_leftbumper,
        &s.camcontrol_rightbumper, &s.camcontrol_leftstick, &s.camcontrol_rightstick,
        &s.camcontrol_a,           &s.camcontrol_b,         &s.camcontrol_x,
        &s.camcontrol_y,           &s.camcontrol_lock};
    for (const std::string* binding : bindings)
    {
        if (!Vantorra::IsValidBinding(*binding))
        {
            return "the binding \"" + *binding + "\" binds no input";
        }
    }
    return std::string();
}

inline bool SameNumbers(const Vantorra::UserSettings& a, const Vantorra::UserSettings& b)
{
    const auto same = [](float x, float y) { return 0 == std::memcmp(&x, &y, sizeof(float)); };
    return same(a.music_volume, b.music_volume) && same(a.effect_volume, b.effect_volume) &&
           same(a.shake_intensity, b.shake_intensity) && same(a.field_of_view, b.field_of_view) &&
           same(a.control_steering_deadzone, b.control_steering_deadzone) &&
           a.window_position_x == b.window_position_x && a.window_position_y == b.window_position_y &&
           a.window_width == b.window_width && a.window_height == b.window_height &&
           a.super_sampling == b.super_sampling;
}

// The settings file is read from the working directory, where a run that found it also saves it.
inline std::string CheckUserSettingsReader(const std::uint8_t* data, std::size_t size)
{
    const std::string path = Vantorra::kUserSettingsFileName;
    if (!WriteInputFile(path, data, size))
    {
        return "the settings could not be written for the test";
    }
    Vantorra::LoadUserSettings();
    const Vantorra::UserSettings loaded = Vantorra::GetUserSettings();
    const std::string broken = CheckSettingsRanges(loaded);
    if (!broken.empty())
    {
        return broken;
    }
    if (!Vantorra::SaveUserSettings())
    {
        return "the loaded settings could not be saved";
    }
    const std::string saved = Moravel::Core::ReadFileContents(path, false);
    Vantorra::LoadUserSettings();
    if (!SameNumbers(loaded, Vantorra::GetUserSettings()))
    {
        return "the saved settings read back to other numbers";
    }
    if (!Vantorra::SaveUserSettings() || Moravel::Core::ReadFileContents(path, false) != saved)
    {
        return "the saved settings read back to other settings";
    }
    return std::string();
}

inline bool SamePosts(const std::vector<Fennick::PendingPost>& a, const std::vector<Fennick::PendingPost>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (std::size_t index = 0; index < a.size(); ++index)
    {
        if (a[index].leaderboardName != b[index].leaderboardName ||
            a[index].ghostFile != b[index].ghostFile || a[index].time != b[index].time)
        {
            return false;
        }
    }
    return true;
}

// A queued post names its board in one word and its ghost directly inside the ghosts folder.
inline std::string CheckQueuedPost(const Fennick::PendingPost& post, const std::string& ghostsFolder)
{
    const auto isWord = [](const std::string& text)
    {
        for (const char character : text)
        {
            if ('\0' == character || ' ' == character || ('\t' <= character && character <= '\r'))
            {
                return false;
            }
        }
        return !text.empty();
    };
    if (!isWord(post.leaderboardName))
    {
        return "a queued post's board name is not one word";
    }
    if (0 != post.ghostFile.compare(0, ghostsFolder.size(), ghostsFolder))
    {
        return "a queued post's ghost lies outside the ghosts folder";
    }
    const std::string name = post.ghostFile.substr(ghostsFolder.size());
    if (!isWord(name) || std::string::npos != name.find('/') || "." == name || ".." == name)
    {
        return "a queued post's ghost is not a file directly inside the ghosts folder";
    }
    return std::string();
}

inline std::string CheckPendingQueueReader(const std::uint8_t* data, std::size_t size)
{
    namespace PendingPosts = Fennick::PendingPosts;
    const std::string path = Fennick::Leaderboards::GetLeaderboardFolder() + PendingPosts::kQueueFileName;
    if (!WriteInputFile(path, data, size))
    {
        return "the queue could not be written for the test";
    }
    PendingPosts::Reset();
    PendingPosts::Load();
    const std::vector<Fennick::PendingPost> loaded = PendingPosts::GetPendingPosts();
    for (const Fennick::PendingPost& post : loaded)
    {
        const std::string broken = CheckQueuedPost(post, PendingPosts::GetGhostsFolder());
        if (!broken.empty())
        {
            return broken;
        }
    }
    if (!PendingPosts::Save())
    {
        return "the loaded queue could not be saved";
    }
    PendingPosts::Reset();
    PendingPosts::Load();
    const bool same = SamePosts(loaded, PendingPosts::GetPendingPosts());
    PendingPosts::Reset();
    return same ? std::string() : "the saved queue read back to other posts";
}

} // namespace VantorraTest
