/*
 * Holds the one audio state and its lock, and manages the list of players in it. StartPlayer adds
 * a player, UpdateAudioPlayers advances them all and drops the finished ones, and
 * ReleaseSoundReference removes those of a sound that is being destroyed. FindPlayer leads from a
 * controller back to its player. Except for FindPlayer and the two volume getters, the functions
 * here that use the state need it to exist.
 */
#include "moravel/audio/implementation/mvi_audio_state.h"

#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/audio/implementation/mvi_audio_event_table.h"
#include "moravel/audio/implementation/mvi_audio_player.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_fatal_error.h"

#include <algorithm>
#include <iterator>

using Moravel::Audio::AudioController;
using Moravel::Audio::AudioHandle;
using Moravel::Core::uint32;

namespace mvImplementation
{

AudioState* theAudioState = nullptr;
AudioStateMutex AudioMutex;
AudioHandle theJingleHandle = AudioHandle::InvalidHandle();

void AudioStateMutex::lock()
{
    if (!Moravel::Core::Error::IsMainThread())
    {
        mMutex.lock();
        return;
    }
    // Each timeout gives the main thread a chance to see a handed-over error; without one it goes
    // back to waiting.
    while (!mMutex.try_lock_for(Moravel::Core::Error::kHandOverCheckInterval))
    {
        Moravel::Core::Error::EndIfErrorHandedOver();
    }
}

bool AudioStateMutex::try_lock()
{
    return mMutex.try_lock();
}

void AudioStateMutex::unlock()
{
    mMutex.unlock();
}

AudioState::AudioState() = default;

// Tables first (they report when still holding events), then players, then sounds.
AudioState::~AudioState()
{
    mEventTables.clear();
    // Sources must be gone before the sounds, as OpenAL does not delete a buffer that is still
    // queued on a source.
    mPlayers.clear();
    mSoundCache.ClearCache();
}

uint32 NextChannelIdentifier()
{
    // Identifiers start at 1 and zero is never given out: after 4294967295 the counter wraps to 0
    // and is set to 1. That happens before the report, which may throw.
    if (++theAudioState->mChannelCounter == 0)
    {
        theAudioState->mChannelCounter = 1;
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "mvInternalError: Audio Channel Identifier Rolled Over.");
    }
    return theAudioState->mChannelCounter;
}

std::shared_ptr<AudioPlayer> FindPlayer(const AudioController& controller)
{
    if (theAudioState == nullptr)
    {
        return nullptr;
    }
    // A controller with the invalid handle matches by channel alone; otherwise the handle must
    // agree as well.
    const bool anyHandle = controller.GetHandle() == AudioHandle::InvalidHandle();
    for (const AudioPlayerEntry& entry : theAudioState->mPlayers)
    {
        if (entry.mPlayer->GetChannel() == controller.GetChannel())
        {
            if (anyHandle || entry.mHandle == controller.GetHandle())
            {
                return entry.mPlayer;
            }
            return nullptr;
        }
    }
    return nullptr;
}

float GetMusicVolume()
{
    return theAudioState != nullptr ? theAudioState->mMusicVolume : 1.0f;
}

float GetEffectVolume()
{
    return theAudioState != nullptr ? theAudioState->mEffectVolume : 1.0f;
}

// Goes on only when DecrementReference returns true. The handle is read again after players are
// erased, so it must not refer to an entry of mPlayers.
void ReleaseSoundReference(const AudioHandle& handle)
{
    if (!theAudioState->mSoundCache.DecrementReference(handle))
    {
        return;
    }
    std::vector<AudioPlayerEntry>& players = theAudioState->mPlayers;
    std::vector<AudioPlayerEntry> released;
    // The stable form keeps the remaining players in start order.
    auto keep = std::stable_partition(players.begin(), players.end(),
                                      [&handle](const AudioPlayerEntry& entry)
                                      { return !(entry.mHandle == handle); });
    std::move(keep, players.end(), std::back_inserter(released));
    players.erase(keep, players.end());
    // Releasing a player deletes its source, which silences it.
    released.clear();
    theAudioState->mSoundCache.DestroyResource(handle);
}

bool CanStartPlayer()
{
    // StartPlayer does not check the limit itself, so callers have to ask here first; with 32
    // players present the next one is refused.
    if (theAudioState->mPlayers.size() >= kMaximumPlayers)
    {
        Moravel::Core::LogInternal(
            2, "mvExternalWarning: Attempting to play more than maximum of %d sounds simultaneously.\n",
            static_cast<int>(kMaximumPlayers));
        return false;
    }
    return true;
}

std::shared_ptr<AudioPlayer> StartPlayer(const AudioHandle& handle, const CachedAudioData& sound,
                                         bool looping, bool isMusic, uint32 loopStart, uint32 loopEnd)
{
    auto player = std::make_shared<AudioPlayer>(NextChannelIdentifier());
    theAudioState->mPlayers.push_back(AudioPlayerEntry{player, handle});
    // Kind and loop points come before Play, which fills a stream's first buffers at once. A sound
    // whose stream cannot be opened still returns a player, which the next update drops.
    player->SetMusic(isMusic);
    player->SetLoopPoints(loopStart, loopEnd);
    player->Play(sound.mAudioData, looping);
    return player;
}

void UpdateAudioPlayers()
{
    std::vector<AudioPlayerEntry>& players = theAudioState->mPlayers;
    // Keeps the finished players alive until the function returns, so they are destroyed only
    // after the walk through the list is over.
    std::vector<AudioPlayerEntry> finished;
    for (auto entry = players.begin(); entry != players.end();)
    {
        // Update comes before the completeness check because it restarts a stream that ran dry,
        // which would otherwise count as finished.
        entry->mPlayer->Update();
        if (entry->mPlayer->IsComplete())
        {
            finished.push_back(std::move(*entry));
            entry = players.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
}

} // namespace mvImplementation
