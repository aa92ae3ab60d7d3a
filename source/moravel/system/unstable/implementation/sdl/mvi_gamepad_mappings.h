#pragma once

// Mapping lines for SDL's game controllers (the database's text format: one pad a line, "#" starts a
// comment). A file is read as SDL's own file reader reads one: only lines naming this platform
// ("platform:Linux") are taken, the others skipped. SDL's cost for each line grows with the lines it
// already has, so a file is added a slice of time at a time: the game keeps answering its window and its
// signals while a big one loads. A file past kMostMappingBytes, or with more than kMostMappingLines of
// this platform, is cut there (one log line); no real database comes near either.

#include "moravel/core/mv_types.h"

namespace mvImplementation
{

constexpr long kMostMappingBytes = 8L * 1024 * 1024;
constexpr int kMostMappingLines = 10000;

// Reads the file (nothing for an empty path or a file that cannot be opened) and queues its lines for
// this platform; lines still queued from an earlier file are dropped.
void BeginGamepadMappingsFile(const Moravel::String& path);
// Adds queued lines until the seconds are spent (at least one line); true when it added any. The last
// slice logs what the file gave.
bool ContinueGamepadMappings(double seconds);
bool AreGamepadMappingsPending();
// Drops the queue (the game controllers close).
void ForgetGamepadMappings();

// Adds the mapping lines of a text one by one, whatever platform they name (SDL's environment variable,
// the test feed); each line that is no mapping is logged. Returns how many were taken.
int AddGamepadMappings(const Moravel::String& text, const Moravel::String& source);

} // namespace mvImplementation
