// Loads three generated JSON documents into DynamicStructure (ParseJson) and, alternating in the
// same run, parses the same text with nlohmann::json::parse alone; prints the median CPU time of
// each, their ratio, and the heap allocations and peak heap use of one load.
//
//     build/release/bench/bench_json_load [samples]
//
// The inputs: about 5 MB of small objects, about 5 MB of large float arrays, and a 2 KB
// settings file loaded 10,000 times per sample.

#include "bench_timing.h"
#include "moravel/core/mv_json_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <time.h>
#include <vector>

namespace
{

using VantorraBench::Median;

// Heap use of the whole program, counted by the replaced operator new below.
struct HeapCounter
{
    size_t allocations = 0;
    size_t liveBytes = 0;
    size_t peakBytes = 0;
};

HeapCounter sHeap;

void* CountedAllocate(size_t size)
{
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
    {
        throw std::bad_alloc();
    }
    ++sHeap.allocations;
    sHeap.liveBytes += malloc_usable_size(memory);
    sHeap.peakBytes = std::max(sHeap.peakBytes, sHeap.liveBytes);
    return memory;
}

void CountedFree(void* memory)
{
    if (memory != nullptr)
    {
        sHeap.liveBytes -= malloc_usable_size(memory);
        std::free(memory);
    }
}

} // namespace

void* operator new(size_t size)
{
    return CountedAllocate(size);
}
void* operator new[](size_t size)
{
    return CountedAllocate(size);
}
void operator delete(void* memory) noexcept
{
    CountedFree(memory);
}
void operator delete[](void* memory) noexcept
{
    CountedFree(memory);
}
void operator delete(void* memory, size_t) noexcept
{
    CountedFree(memory);
}
void operator delete[](void* memory, size_t) noexcept
{
    CountedFree(memory);
}

namespace
{

using Moravel::Core::DynamicStructure;

// A small deterministic generator, so every run parses the same text.
class Numbers
{
public:
    unsigned Next()
    {
        mState = mState * 1664525u + 1013904223u;
        return mState >> 8;
    }
    float Float(float range) { return (static_cast<float>(Next() % 2000001u) / 1000000.0f - 1.0f) * range; }

private:
    unsigned mState = 12345u;
};

std::string FloatText(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.6g", static_cast<double>(value));
    return buffer;
}

// About 5 MB of records like the entries of a catalogue or a track's object list.
std::string SmallObjects()
{
    static const char* const kKinds[] = {"barrel", "cannon", "mine", "ramp", "booster", "checkpoint"};
    Numbers numbers;
    std::string text = "{\"objects\":[";
    for (int index = 0; text.size() < 5 * 1000 * 1000; ++index)
    {
        if (index > 0)
        {
            text += ',';
        }
        text +=
            "{\"id\":" + std::to_string(index) + ",\"kind\":\"" + kKinds[numbers.Next() % 6] +
            "\",\"name\":\"object_" + std::to_string(index) + "\",\"x\":" + FloatText(numbers.Float(500.0f)) +
            ",\"y\":" + FloatText(numbers.Float(500.0f)) + ",\"angle\":" + FloatText(numbers.Float(180.0f)) +
            ",\"active\":" + (numbers.Next() % 2 == 0 ? "true" : "false") + ",\"tile\":[" +
            std::to_string(numbers.Next() % 64) + "," + std::to_string(numbers.Next() % 64) + "]}";
    }
    return text + "]}";
}

// About 5 MB of numbers in a few long arrays, like an exported mesh.
std::string LargeFloatArrays()
{
    static const char* const kNames[] = {"positions", "normals", "uvs", "weights"};
    Numbers numbers;
    std::string text = "{";
    for (int array = 0; array < 4; ++array)
    {
        text += std::string(array > 0 ? "," : "") + "\"" + kNames[array] + "\":[";
        for (int index = 0; index < 130000; ++index)
        {
            text += (index > 0 ? "," : "") + FloatText(numbers.Float(100.0f));
        }
        text += "]";
    }
    return text + "}";
}

// About 2 KB of settings: switches, numbers, names, key bindings and a list of recent tracks.
std::string SettingsFile()
{
    std::string text = "{\n";
    static const char* const kSwitches[] = {"vertical_sync",  "fullscreen", "show_shadows", "blur_effect",
                                            "show_particles", "show_hud",   "show_ghost",   "use_controller"};
    for (const char* name : kSwitches)
    {
        text += std::string("\t\"") + name + "\": true,\n";
    }
    static const char* const kNumbers[] = {"window_width",      "window_height", "window_position_x",
                                           "window_position_y", "music_volume",  "effect_volume"};
    int value = 1280;
    for (const char* name : kNumbers)
    {
        text += std::string("\t\"") + name + "\": " + std::to_string(value) + ",\n";
        value = value * 3 / 5;
    }
    text += "\t\"screen_shake\": 0.75,\n\t\"deadzone\": 0.125,\n\t\"player_name\": \"Driver\",\n";
    text += "\t\"language\": \"english\",\n\t\"last_track\": \"tracks/coastal_run.json\",\n";
    text += "\t\"bindings\": {\n";
    static const char* const kActions[] = {"throttle", "brake", "steer_left", "steer_right", "reset"};
    for (int action = 0; action < 5; ++action)
    {
        text += std::string("\t\t\"") + kActions[action] +
                "\": { \"device\": \"keyboard\", \"key\": " + std::to_string(30 + action) +
                ", \"invert\": false }" + (action < 4 ? ",\n" : "\n");
    }
    text += "\t},\n\t\"recent_tracks\": [";
    for (int track = 0; track < 24; ++track)
    {
        text += std::string(track > 0 ? ", " : "") + "{ \"name\": \"track_" + std::to_string(track) +
                "\", \"best\": " + FloatText(40.0f + static_cast<float>(track) * 1.37f) + " }";
    }
    return text + "]\n}\n";
}

struct Input
{
    const char* name;
    std::string text;
    int loadsPerSample;
};

// The CPU time of this thread, so time spent waiting for a core on a busy machine does not count.
double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Milliseconds per load over one batch; the values are released after the clock stops.
template <typename Load> double SampleMilliseconds(const std::string& text, int loads, Load load)
{
    using Value = decltype(load(text));
    std::vector<Value> values;
    values.reserve(static_cast<size_t>(loads));
    const double start = ThreadMilliseconds();
    for (int index = 0; index < loads; ++index)
    {
        values.push_back(load(text));
    }
    const double elapsed = ThreadMilliseconds() - start;
    if (values.back().size() == 0)
    {
        std::fprintf(stderr, "the input did not load\n");
        std::exit(1);
    }
    return elapsed / loads;
}

template <typename Load> HeapCounter MeasureHeap(const std::string& text, Load load)
{
    const HeapCounter before = sHeap;
    sHeap.peakBytes = sHeap.liveBytes;
    HeapCounter used;
    {
        const auto value = load(text);
        used.allocations = sHeap.allocations - before.allocations;
        used.peakBytes = sHeap.peakBytes - before.liveBytes;
    }
    return used;
}

// Both loads give something with a size(), so the sample loop treats them alike.
struct Ours
{
    DynamicStructure value;
    size_t size() const { return value.Size(); }
};

Ours LoadOurs(const std::string& text)
{
    return Ours{Moravel::Core::ParseJson(text)};
}

nlohmann::json LoadReference(const std::string& text)
{
    return nlohmann::json::parse(text);
}

void RunInput(const Input& input, int samples)
{
    std::vector<double> ours;
    std::vector<double> reference;
    // Alternating, so both sides see the same load on a busy machine.
    for (int sample = 0; sample < samples; ++sample)
    {
        ours.push_back(SampleMilliseconds(input.text, input.loadsPerSample, LoadOurs));
        reference.push_back(SampleMilliseconds(input.text, input.loadsPerSample, LoadReference));
    }
    const double ourMedian = Median(ours);
    const double referenceMedian = Median(reference);
    const HeapCounter ourHeap = MeasureHeap(input.text, LoadOurs);
    const HeapCounter referenceHeap = MeasureHeap(input.text, LoadReference);
    std::printf("| %s | %.1f KB | %.3f ms | %.3f ms | %.2f | %zu / %zu | %.2f / %.2f MB |\n", input.name,
                static_cast<double>(input.text.size()) / 1000.0, ourMedian, referenceMedian,
                ourMedian / referenceMedian, ourHeap.allocations, referenceHeap.allocations,
                static_cast<double>(ourHeap.peakBytes) / 1e6,
                static_cast<double>(referenceHeap.peakBytes) / 1e6);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    const Input inputs[] = {
        {"small objects", SmallObjects(), 1},
        {"large float arrays", LargeFloatArrays(), 1},
        {"settings file x10,000", SettingsFile(), 10000},
    };
    std::printf("median of %d samples, ParseJson next to nlohmann::json::parse of the same text\n", samples);
    std::printf(
        "| input | size | ours (per load) | nlohmann (per load) | ratio | allocations ours / nlohmann | "
        "peak heap ours / nlohmann |\n|---|---|---|---|---|---|---|\n");
    for (const Input& input : inputs)
    {
        RunInput(input, samples);
    }
    return 0;
}
