#pragma once

// The check that follows every OpenAL call of the audio code: a pending OpenAL error
// is reported with the file and line of the check.

#include <string>

namespace mvImplementation
{

std::string GetOpenALErrorName(int error);

// Reads alGetError and reports anything other than AL_NO_ERROR.
void CheckOpenALError(const char* file, int line);

// The same check for destructors: a report that throws (throw-on-error mode) is
// swallowed so that it cannot escape a destructor.
void CheckOpenALErrorQuietly(const char* file, int line) noexcept;

// True while some OpenAL context is current; without one every OpenAL call of the
// audio code is skipped, so a machine without an audio device stays silent.
bool HasAudioContext();

} // namespace mvImplementation

#define MV_CHECK_OPENAL_ERROR() mvImplementation::CheckOpenALError(__FILE__, __LINE__)
#define MV_CHECK_OPENAL_ERROR_QUIETLY() mvImplementation::CheckOpenALErrorQuietly(__FILE__, __LINE__)
