#pragma once

// Turns finished signals into the files the game reads: 16-bit PCM WAV for short sounds, OGG Vorbis
// (through oggenc, with a fixed stream serial number so the bytes never change) for music and long
// sounds.

#include "sound_dsp.h"

#include <cstdint>
#include <string>

namespace SoundGenerator
{

// Samples rounded to 16 bits; values beyond full scale are clamped (the recipes never reach it).
std::vector<std::int16_t> Quantise(const Signal& signal);
std::vector<std::int16_t> Quantise(const StereoSignal& signal);

// false with the reason in error when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& interleaved, int channels,
              std::string& error);

// Encodes a WAV file with oggenc at the given quality (-1 to 10) and serial number.
bool EncodeOgg(const std::string& wavPath, const std::string& oggPath, double quality,
               std::uint32_t serial, std::string& error);

} // namespace SoundGenerator
