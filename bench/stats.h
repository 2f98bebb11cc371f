#pragma once

// Timings of one measured step over several rounds, in milliseconds.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <vector>

namespace kovnel::bench {

// One frame at 60 Hz: what a screen has from its answer to its painted window.
inline constexpr double kFrameMs = 16.0;

// The calling thread's processor time: what the program itself spent, which a loaded machine
// inflates less than the wall clock.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct Stats {
    std::vector<double> ms;

    void add(double v) { ms.push_back(v); }
    bool empty() const { return ms.empty(); }
    // p in [0, 1]: the value at that rank (0.5 the median, 1 the worst).
    double percentile(double p) const
    {
        if (ms.empty())
            return 0;
        auto v = ms;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
    }
    double median() const { return percentile(0.5); }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    // "<what> median … ms (…x of 16 ms), max … ms", the label padded to `width`.
    void print(const char *what, int width = 52) const
    {
        std::printf("%-*s median %7.2f ms (%.2fx of 16 ms), max %7.2f ms (%.2fx)\n", width, what, median(),
                    median() / kFrameMs, max(), max() / kFrameMs);
    }
};

} // namespace kovnel::bench
