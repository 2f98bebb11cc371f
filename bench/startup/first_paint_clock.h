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

// Prints the line the paired runner reads, and the peak memory so far.
inline void reportFirstPaint(long long paintedAtNs, long long sinceMainMs)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("first page painted after %lld ms, peak RSS %ld MB\n", sinceMainMs, usage.ru_maxrss / 1024);
    std::printf("painted-at-ns %lld\n", paintedAtNs);
    std::fflush(stdout);
}

} // namespace kovnel::bench
