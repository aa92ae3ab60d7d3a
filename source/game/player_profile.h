#pragma once

// The player profile "user.dat" in the saves folder: the player's name, this installation's machine
// identifier and the track records, byte for byte, little-endian:
//   0   version 6 (uint32)
//   4   player name, 32 bytes, NUL-padded
//   36  machine identifier, 16 bytes
//   52  track count (uint32)
//   56  count x 2640-byte track records
// Versions 4 and 5 are still read (a 16- or 32-byte name, then 33 skipped bytes, no identifier); older ones
// are refused. Loading matches stored records to the built-in tracks by path and takes over only their
// progress. Main thread only.

#include "game/track_record.h"

#include <string>
#include <vector>

namespace Vantorra
{
namespace TrackManager
{

extern const char* const kProfileFileName;
const Moravel::Core::uint32 kProfileVersion = 6;

// Forwards to SaveProfileFile.
bool SaveProfile();
// Replaces the file in one step (a new file renamed over the old one); false, with a log line and the old
// file kept, when it could not be written.
bool SaveProfileFile();

// Reads the profile if there is one and merges it into the table; nothing happens without a file. Whatever
// the file holds that cannot be taken over is logged with what is dropped, and the file as it was is kept
// as "user.dat.damaged" before any save writes over it: a version too old, a version above ours (written by
// a newer version of the game, read with our layout), a header or record cut short, a track count that does
// not fit the file's size, a record that matches no track, a record of another data version (its times
// reset), an unknown state, a best time of a day or more (dropped) and a player name that is not UTF-8 text
// (the default name is used).
void LoadProfile();

// Copies the progress of each stored record into the built-in record with the same path (the times and
// caches only when the data versions match), then unlocks what the progress allows: track 1, every track
// below a playable one and the track after the highest finished one. A stored state above Perfect is
// treated as Locked, a best time of a day or more is dropped, a record that matches no track is dropped and
// the times of a record of another data version are reset, each logged; false when anything was dropped.
bool MergeTrackRecord(const std::vector<TrackRecord>& storedRecords);

} // namespace TrackManager
} // namespace Vantorra
