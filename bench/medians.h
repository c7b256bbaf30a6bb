// What the benchmarks make of their interleaved rounds: a span of the steady clock in
// milliseconds, and the median of the rounds' samples.
#ifndef OMBRIVANE_BENCH_MEDIANS_H
#define OMBRIVANE_BENCH_MEDIANS_H

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// The span in milliseconds.
inline double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The median of samples (the mean of the middle two of an even count); whenEmpty without any.
inline double median(std::vector<double> samples, double whenEmpty = 0) {
    if (samples.empty()) return whenEmpty;
    std::sort(samples.begin(), samples.end());
    const size_t mid = samples.size() / 2;
    return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
}

}  // namespace bench

#endif
