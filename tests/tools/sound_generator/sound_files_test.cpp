// The committed sound files in data/audio: the generator still makes exactly these bytes, and every
// file is a clean, levelled sound.

#include "sound_catalogue.h"
#include "support/log_capture.h"
#include "support/sound_decoding.h"
#include "support/test_paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

using VantorraTest::DecodedSound;
using VantorraTest::DecodeSoundFile;
using VantorraTest::ReadTextFile;
using VantorraTest::ScratchFolder;
using VantorraTest::SourceDirectory;

namespace
{

// These tests tie the committed audio to the sound catalogue, which every test here walks. The
// parameterised test takes an event name, looks its recipe up again, generates it into a scratch
// folder and compares the result with the stored file. The table test compares the event table and
// then looks for files that no recipe makes. The level test generates nothing: it decodes the
// stored files and measures them, so it judges what compression left behind.
std::string AudioFolder()
{
    return SourceDirectory() + "/data/audio";
}

// A linear search that returns null for an unknown name. The pointer refers to the catalogue's own
// element, so it stays usable only while the container behind SoundCatalogue() lives.
const SoundGenerator::SoundRecipe* FindRecipe(const std::string& eventName)
{
    for (const SoundGenerator::SoundRecipe& recipe : SoundGenerator::SoundCatalogue())
    {
        if (recipe.eventName == eventName)
        {
            return &recipe;
        }
    }
    return nullptr;
}

// Test parameters are strings rather than recipe pointers, so a failing case prints a readable
// name.
std::vector<std::string> EventNames()
{
    std::vector<std::string> names;
    for (const SoundGenerator::SoundRecipe& recipe : SoundGenerator::SoundCatalogue())
    {
        names.push_back(recipe.eventName);
    }
    return names;
}

// One sound at a time, so the suite's runs spread over the test processes.
class GeneratedSound : public ::testing::TestWithParam<std::string>
{
};

TEST_P(GeneratedSound, ReproducesTheCommittedFileByteForByte)
{
    const SoundGenerator::SoundRecipe* recipe = FindRecipe(GetParam());
    ASSERT_NE(recipe, nullptr);
    ScratchFolder folder;
    std::string error;
    ASSERT_TRUE(SoundGenerator::GenerateSound(*recipe, folder.Path(), error)) << error;
    const std::string committed = ReadTextFile(AudioFolder() + "/" + recipe->file);
    const std::string generated = ReadTextFile(folder.File(recipe->file));
    // Two empty strings would compare equal below, so the size is checked on its own.
    EXPECT_GT(generated.size(), 44u);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files' binary contents.
    EXPECT_TRUE(committed == generated) << recipe->file << " differs from the generator's output: regenerate data/audio";
}

// GoogleTest accepts only unique names of letters, digits and underscores here, so an event name
// with a dot or a space would stop the test program.
INSTANTIATE_TEST_SUITE_P(Catalogue, GeneratedSound, ::testing::ValuesIn(EventNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(SoundFiles, EventTableIsTheGeneratorsAndNothingIsStale)
{
    const std::string table = SoundGenerator::EventTableJson(SoundGenerator::SoundCatalogue());
    EXPECT_TRUE(ReadTextFile(AudioFolder() + "/" + SoundGenerator::kEventTableFile) == table)
        << "the event table differs from the generator's output: regenerate data/audio";

    // Starting with the table's name means a recipe that writes to that same file also counts as a
    // duplicate.
    std::set<std::string> generated = {SoundGenerator::kEventTableFile};
    for (const SoundGenerator::SoundRecipe& recipe : SoundGenerator::SoundCatalogue())
    {
        EXPECT_TRUE(generated.insert(recipe.file).second) << recipe.file << " is made twice";
    }
    // Every other file in the folder is its notice.
    for (const auto& entry : std::filesystem::directory_iterator(AudioFolder()))
    {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(generated.count(name) == 1 || name == "README.md") << name << " is not made by the generator";
    }
}

// Peak level, loudest moment and clipping of every file as it is stored (after compression).
TEST(SoundFiles, AreLevelledAndNeverClip)
{
    for (const SoundGenerator::SoundRecipe& recipe : SoundGenerator::SoundCatalogue())
    {
        SCOPED_TRACE(recipe.file);
        const DecodedSound sound = DecodeSoundFile(AudioFolder() + "/" + recipe.file);
        // Besides the format check, this keeps the divisions by the channel count below away from
        // zero.
        ASSERT_TRUE(sound.channels == 1 || sound.channels == 2);
        EXPECT_EQ(sound.rate, 44100);
        ASSERT_GT(sound.Frames(), 0u);

        SoundGenerator::StereoSignal signal;
        signal.left.resize(sound.Frames());
        // A mono sound leaves the right channel empty.
        if (sound.channels == 2)
        {
            signal.right.resize(sound.Frames());
        }
        int fullScale = 0;
        for (std::size_t i = 0; i < sound.samples.size(); ++i)
        {
            fullScale += (sound.samples[i] == 32767 || sound.samples[i] == -32768) ? 1 : 0;
            // Samples are interleaved: in stereo, sample 7 goes to the right channel of frame 3;
            // in mono every sample goes left.
            const std::size_t frame = i / static_cast<std::size_t>(sound.channels);
            (i % static_cast<std::size_t>(sound.channels) == 0 ? signal.left : signal.right)[frame] =
                sound.samples[i] / 32768.0;
        }
        EXPECT_EQ(fullScale, 0);
        // Decibels relative to full scale: a peak of 0.5 gives about -6 dB. Silence gives minus
        // infinity, which fails the lower bounds.
        const double peak = 20.0 * std::log10(SoundGenerator::PeakOf(signal));
        const double loudness = 20.0 * std::log10(SoundGenerator::MomentaryLoudness(signal));
        // Peaks sit at -1 dBFS or below (compression may overshoot a little); the loudest moments of all
        // sounds lie within one 9 dB band.
        EXPECT_LE(peak, -0.5);
        EXPECT_GE(peak, -12.0);
        EXPECT_LE(loudness, -6.5);
        EXPECT_GE(loudness, -15.5);
    }
}

} // namespace
