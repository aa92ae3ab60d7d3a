/*
 * Turns OpenAL's pending error into an error report that names the code and the place of the
 * check. The quiet form wraps the plain one, so both read and report in the same way.
 */
#include "moravel/audio/implementation/mvi_openal_check.h"

#include "moravel/core/mv_error_report.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <exception>

namespace mvImplementation
{

std::string GetOpenALErrorName(int error)
{
    switch (error)
    {
    case AL_NO_ERROR:
        return "AL_NO_ERROR";
    case AL_INVALID_NAME:
        return "AL_INVALID_NAME";
    case AL_INVALID_ENUM:
        return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE:
        return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION:
        return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY:
        return "AL_OUT_OF_MEMORY";
    default:
        return "UNKNOWN_OPENAL_ERROR";
    }
}

void CheckOpenALError(const char* file, int line)
{
    // alGetError also clears the error it returns, so it is called once and the value kept for
    // both the test and the message.
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
        Moravel::Core::Error::ReportError(file, line, "ERROR: %s from:    File: %s : Line: %d",
                                          GetOpenALErrorName(error).c_str(), file, line);
    }
}

void CheckOpenALErrorQuietly(const char* file, int line) noexcept
{
    try
    {
        CheckOpenALError(file, line);
    }
    catch (const std::exception&)
    {
    }
}

// Asks for the current context on each call and stores nothing, so the answer follows the device's
// opening and closing.
bool HasAudioContext()
{
    return alcGetCurrentContext() != nullptr;
}

} // namespace mvImplementation
