#pragma once

// Timing helpers shared by the benchmarks.

#include <algorithm>
#include <cstddef>
#include <sys/resource.h>
#include <vector>

namespace VantorraBench
{

// The middle sample: steadier than the mean on a busy machine.
inline double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The sample below which the given fraction of the samples lies (nearest rank).
inline double Percentile(std::vector<double> samples, double fraction)
{
    std::sort(samples.begin(), samples.end());
    const size_t index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[index];
}

// Processor time used so far in milliseconds, user and system: by every thread of the process (the driver's
// rasteriser threads too) with RUSAGE_SELF, by the calling thread alone with RUSAGE_THREAD.
inline double ProcessorMilliseconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

} // namespace VantorraBench
