#pragma once
// Timing for the benches: a measured side and its baseline run in turns, so that both see the
// same machine, and each side's median taken, which one slow run on a busy machine cannot move.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

inline double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct PairTimes {
    double measured; // median, milliseconds
    double baseline;
    double Ratio() const { return baseline > 0 ? measured / baseline : 0.0; }
};

// `runs` turns of `prepare` (untimed), `measured`, then `baseline`; the medians of the two.
inline PairTimes Alternate(int runs, const std::function<void()>& prepare, const std::function<void()>& measured,
                           const std::function<void()>& baseline) {
    std::vector<double> ours, bare;
    for (int run = 0; run < runs; ++run) {
        if (prepare)
            prepare();
        ours.push_back(Milliseconds(measured));
        bare.push_back(Milliseconds(baseline));
    }
    return {Median(ours), Median(bare)};
}

inline const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

} // namespace bench
