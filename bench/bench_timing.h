#pragma once

// Timing helpers shared by the benchmarks.

#include <algorithm>
#include <cstddef>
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

} // namespace VantorraBench
