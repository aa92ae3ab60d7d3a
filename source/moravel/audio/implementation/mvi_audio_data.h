#pragma once

// One loaded sound as the sound cache keeps it: the sample format and, for a buffered
// sound, one OpenAL buffer with all of its samples. A streaming sound keeps only the
// format; every player that streams it opens its own decoder on the file.

#include "moravel/core/mv_types.h"

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace mvImplementation
{

class AudioData
{
public:
    AudioData(const std::string& filePath, bool streaming);
    // A WAV image in memory whose "fmt " and "data" chunks come first.
    AudioData(const void* fileData, const std::size_t& fileSize);
    ~AudioData();
    AudioData(const AudioData&) = delete;
    AudioData& operator=(const AudioData&) = delete;

    bool InitializeFromStream(std::istream& input, bool streaming);
    bool InitializeFromOgg(bool streaming);

    const std::string& GetFilePath() const { return mFilePath; }
    Moravel::Core::uint32 GetFrequency() const { return mFrequency; }
    Moravel::Core::uint32 GetChannels() const { return mChannels; }
    Moravel::Core::uint32 GetBitsPerSample() const { return mBitsPerSample; }
    Moravel::Core::uint32 GetDataSize() const { return mDataSize; }
    Moravel::Core::uint32 GetBuffer() const { return mBuffer; }
    // The OpenAL sample format, 0 for a channel count OpenAL cannot take.
    int GetFormat() const;

    // False when the file could not be read or holds a format that cannot be played.
    bool IsLoaded() const { return mLoaded; }
    bool IsStreaming() const { return mStreaming; }

private:
    bool ReadSamples(std::istream& input);
    void UploadSamples();

    std::string mFilePath;
    std::vector<Moravel::Core::uint8> mSamples;
    Moravel::Core::uint32 mFrequency = 0;
    Moravel::Core::uint32 mBitsPerSample = 0;
    Moravel::Core::uint32 mChannels = 0;
    Moravel::Core::uint32 mDataSize = 0;
    Moravel::Core::uint32 mBuffer = 0;
    Moravel::Core::uint64 mSourceSize = 0;
    bool mStreaming = false;
    bool mLoaded = false;
    // Why the decoder refused the OGG file; 0 when it did not.
    int mDecoderError = 0;
};

} // namespace mvImplementation
