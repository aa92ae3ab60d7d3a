#pragma once

// Timing helpers shared by the benchmarks.

#include <algorithm>
#include <vector>

namespace VantorraBench
{

// The middle sample: steadier than the mean on a busy machine.
inline double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace VantorraBench
