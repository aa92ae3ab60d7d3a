/*
 * Writes each text as one entry on a shared channel, with the level as the only difference between
 * the two functions.
 */
#include "game/gameplay_log.h"

#include "moravel/core/mv_debug_log.h"

namespace Vantorra
{

namespace
{

const char* const kChannel = "Gameplay";
const int kProblemLevel = 1;
const int kNoteLevel = 0;

} // namespace

void LogGameplay(const std::string& text)
{
    Moravel::Core::ScopedLogEntry entry(kChannel, kProblemLevel);
    entry << text;
}

void LogGameplayNote(const std::string& text)
{
    Moravel::Core::ScopedLogEntry entry(kChannel, kNoteLevel);
    entry << text;
}

} // namespace Vantorra
