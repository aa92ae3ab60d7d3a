#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/audio/implementation/mvi_audio_event_table.h"
#include "moravel/audio/implementation/mvi_audio_player.h"
#include "moravel/audio/implementation/mvi_audio_state.h"
#include "moravel/audio/implementation/mvi_jingle.h"
#include "moravel/audio/implementation/mvi_openal_check.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_fatal_error.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <thread>

using Moravel::Audio::AudioHandle;
using Moravel::Core::LogInternal;

namespace mvImplementation
{
namespace
{

constexpr std::chrono::milliseconds kAudioThreadPeriod(100);

std::thread theAudioThread;
// True while the audio thread is to keep running; guarded by AudioMutex once the thread exists.
bool theAudioThreadRunFlag = false;
// Wakes the audio thread from its wait between updates when it is asked to stop.
std::condition_variable_any theAudioThreadWake;
std::promise<void>* theDeviceOpened = nullptr;
// Kept by the thread until it ends; a thread that handed a fatal error over never ends and is not joined.
std::promise<void> theAudioThreadEnd;
std::future<void> theAudioThreadEnded;

// The main thread waits for the audio thread in slices, between which it ends the program with an error the
// audio thread handed over (after which that thread never gets as far as the wait expects).
void AwaitAudioThread(std::future<void>& step)
{
    while (step.wait_for(Moravel::Core::Error::kHandOverCheckInterval) != std::future_status::ready)
    {
        Moravel::Core::Error::EndIfErrorHandedOver();
    }
}

// A report raised on the audio thread in throw-on-error mode must not end the process.
template <typename Work> void RunGuarded(const char* what, Work work)
{
    try
    {
        work();
    }
    catch (const std::exception& exception)
    {
        LogInternal(1, "mvError: The audio thread caught an error while %s: %s\n", what, exception.what());
    }
}

void WarnWithoutDevice(const char* reason)
{
    LogInternal(2, "mvWarning: %s The game runs without sound.\n", reason);
}

} // namespace

void (*theDeviceClosingTestHook)() = nullptr;

void StartAudioThread()
{
    theAudioThreadRunFlag = true;
    std::promise<void> opened;
    std::future<void> openedFuture = opened.get_future();
    theDeviceOpened = &opened;
    theAudioThreadEnd = std::promise<void>();
    theAudioThreadEnded = theAudioThreadEnd.get_future();
    theAudioThread = std::thread(AudioThreadMain);
    // Sounds loaded right after the start need the context the thread makes current.
    AwaitAudioThread(openedFuture);
    theDeviceOpened = nullptr;
}

void JoinAudioThread()
{
    {
        AudioLock lock(AudioMutex);
        theAudioThreadRunFlag = false;
    }
    theAudioThreadWake.notify_all();
    if (theAudioThread.joinable())
    {
        AwaitAudioThread(theAudioThreadEnded);
        theAudioThread.join();
    }
    LogInternal(3, "Audio: The audio thread has now joined.\n");
}

void UpdateAudio() {}

void AudioThreadMain()
{
    AudioUniqueLock lock(AudioMutex);
    RunGuarded("opening the audio device", OpenAudioDevice);
    theDeviceOpened->set_value();
    for (;;)
    {
        // The lock is free while the thread waits; a stop request ends the wait at once.
        theAudioThreadWake.wait_for(lock, kAudioThreadPeriod, [] { return !theAudioThreadRunFlag; });
        if (!theAudioThreadRunFlag)
        {
            lock.unlock();
            RunGuarded("closing the audio device", CloseAudioDevice);
            theAudioThreadEnd.set_value();
            return;
        }
        RunGuarded("updating the players", UpdateAudioPlayers);
    }
}

void OpenAudioDevice()
{
    if (theAudioState == nullptr)
    {
        return;
    }
    // Without a device the game still runs: every audio call then does nothing audible.
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr)
    {
        WarnWithoutDevice("AudioManager could not create the default audio device.");
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr)
    {
        alcCloseDevice(device);
        WarnWithoutDevice("AudioManager could not create an audio context.");
        return;
    }
    if (alcMakeContextCurrent(context) != ALC_TRUE)
    {
        alcDestroyContext(context);
        alcCloseDevice(device);
        WarnWithoutDevice("AudioManager could not set audio context.");
        return;
    }
    theAudioState->mDevice = device;
    theAudioState->mContext = context;
    LogInternal(3, "AudioManager opened: \"%s\"", alcGetString(device, ALC_DEVICE_SPECIFIER));
    PrepareOpenedDevice();
}

void PrepareOpenedDevice()
{
    const ALfloat orientation[] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    MV_CHECK_OPENAL_ERROR();
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    MV_CHECK_OPENAL_ERROR();
    alListenerfv(AL_ORIENTATION, orientation);
    MV_CHECK_OPENAL_ERROR();

    if (!(theJingleHandle == AudioHandle::InvalidHandle()))
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "mvInternalError: AudioManager already created Jingle audio!");
    }
    // The empty name keeps the jingle out of name lookups.
    auto jingle = std::make_shared<AudioData>(theJingleImage, theJingleImageSize);
    theJingleHandle =
        theAudioState->mSoundCache.CreateResource(CachedAudioData{std::string(), jingle}, std::string());
}

void CloseAudioDevice()
{
    if (theDeviceClosingTestHook != nullptr)
    {
        theDeviceClosingTestHook();
    }
    std::vector<std::string> tableNames;
    {
        AudioLock lock(AudioMutex);
        if (theAudioState == nullptr)
        {
            return;
        }
        for (const auto& table : theAudioState->mEventTables)
        {
            tableNames.push_back(table.first);
        }
    }
    for (const std::string& name : tableNames)
    {
        LogInternal(2, "mvWarning: EventTable \"%s\" was not unloaded before shutdown.\n", name.c_str());
    }
    for (const std::string& name : tableNames)
    {
        Moravel::Audio::theAudioManager.UnloadEventTable(name);
    }

    AudioLock lock(AudioMutex);
    theAudioState->mPlayers.clear();
    theAudioState->mSoundCache.ClearCache();
    alcMakeContextCurrent(nullptr);
    if (theAudioState->mContext != nullptr)
    {
        alcDestroyContext(theAudioState->mContext);
        theAudioState->mContext = nullptr;
    }
    if (theAudioState->mDevice != nullptr)
    {
        alcCloseDevice(theAudioState->mDevice);
        theAudioState->mDevice = nullptr;
    }
}

} // namespace mvImplementation
