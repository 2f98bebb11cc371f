#pragma once

// The moment a start-up benchmark saw its first frame painted, on the clock every process shares,
// so that the paired runner can measure from before the program was even loaded.
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace kovnel::bench {

inline long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

inline long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Prints the lines the paired runner reads: when the first frame was painted and the peak memory
// at that moment (taken then by the caller, or now).
inline void reportFirstPaint(long long paintedAtNs, long long sinceMainMs, long peakKbThen = -1)
{
    const long peakKb = peakKbThen >= 0 ? peakKbThen : peakKilobytes();
    std::printf("first page painted after %lld ms, peak RSS %ld MB\n", sinceMainMs, peakKb / 1024);
    std::printf("painted-at-ns %lld\n", paintedAtNs);
    std::printf("peak-kb-at-paint %ld\n", peakKb);
    std::fflush(stdout);
}

} // namespace kovnel::bench
