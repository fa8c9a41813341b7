#pragma once

// Summary figures of a benchmark's timed samples (milliseconds), printed the same way by every
// benchmark so runs can be read side by side.

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tovik::test {

struct BenchFigures {
    double mean = 0;
    double median = 0;
    double p95 = 0;
    double worst = 0;
};

inline BenchFigures benchFigures(std::vector<double> samples) {
    BenchFigures result;
    if (samples.empty())
        return result;
    std::sort(samples.begin(), samples.end());
    for (double sample : samples)
        result.mean += sample;
    result.mean /= double(samples.size());
    result.median = samples[samples.size() / 2];
    result.p95 = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
    result.worst = samples.back();
    return result;
}

inline void printBenchFigures(const char* what, const BenchFigures& f) {
    std::printf("%-40s mean %7.2f ms, median %7.2f ms, 95th %7.2f ms, worst %7.2f ms\n", what, f.mean,
                f.median, f.p95, f.worst);
}

} // namespace tovik::test
