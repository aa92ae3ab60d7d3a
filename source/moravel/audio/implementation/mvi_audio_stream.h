#pragma once

// The decoding state of one player that streams an OGG file: its own decoder on the
// file, a reused sample buffer of half a second and the two OpenAL buffers that take
// turns on the player's source queue. A damaged file is reported, naming the file and
// what is wrong with it: damage its pages show (a file cut short, a page overwritten or
// missing) when the stream opens, damage only the decoder meets when it meets it. From
// then on the stream gives nothing.

#include "moravel/core/mv_types.h"

#include <vector>

struct stb_vorbis;

namespace mvImplementation
{

class AudioData;

class AudioStream
{
public:
    // Opens the decoder on the data's file; check IsOpen before use. A file that is
    // there but cannot be decoded is reported; a file that is gone is not.
    explicit AudioStream(const AudioData& audioData);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    bool IsOpen() const { return mDecoder != nullptr; }

    // Checked once the stream has opened, before its sound plays: a loop that starts beyond the end of the
    // file is reported as the file's damage at once, not when playback first reaches the end. False when
    // the stream cannot play (reported).
    bool CheckLoop(const AudioData& audioData, bool looping, Moravel::Core::uint32 loopStart,
                   Moravel::Core::uint32 loopEnd);

    // Decodes up to framesRequested frames into the sample buffer and returns the
    // bytes placed there. A looping stream jumps back to loopStart (or frame 0 when
    // there are no loop points) at the loop end or the end of the file. A decoder
    // error is never taken for the end of the file.
    Moravel::Core::uint32 Decode(const AudioData& audioData, Moravel::Core::uint32 framesRequested,
                                 bool looping, Moravel::Core::uint32 loopStart, Moravel::Core::uint32 loopEnd,
                                 int attempts);

    Moravel::Core::uint32 GetFramesPerBuffer() const { return mFramesPerBuffer; }
    Moravel::Core::uint32 GetBufferBytes() const { return mBufferBytes; }
    const Moravel::Core::uint8* GetSamples() const { return mSamples.data(); }
    void ClearSamples();

    // The two OpenAL buffer names, generated and deleted by the player.
    Moravel::Core::uint32* GetBuffers() { return mBuffers; }
    // The buffer to fill next; the turn passes to the other one after each fill.
    Moravel::Core::uint32 GetCurrentBuffer() const { return mBuffers[mCurrent]; }
    void PassTurn() { mCurrent = 1 - mCurrent; }

private:
    // False when the decoder failed on the file (reported).
    bool SeekTo(const AudioData& audioData, Moravel::Core::uint32 frame);
    // Where the decoder ran out of data: false when that is not the end of the sound (reported).
    bool EndIsWhole(const AudioData& audioData);
    void ReportFailure(const AudioData& audioData, int decoderError);

    stb_vorbis* mDecoder = nullptr;
    // The next frame Decode hands out.
    Moravel::Core::uint64 mPosition = 0;
    // The sound's length in frames, as the file's last page gave it when the stream opened.
    Moravel::Core::uint64 mLength = 0;
    std::vector<Moravel::Core::uint8> mSamples;
    Moravel::Core::uint32 mFramesPerBuffer = 0;
    Moravel::Core::uint32 mBufferBytes = 0;
    Moravel::Core::uint32 mBuffers[2] = {0, 0};
    int mCurrent = 0;
    // Set once the decoder failed on the file.
    bool mFailed = false;
};

} // namespace mvImplementation
