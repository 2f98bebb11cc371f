#pragma once

#include <QtGlobal>

#include <ctime>

namespace kovnel::test {

// This thread's own CPU time: what the work costs, whatever else the machine runs (other test
// programs share its cores) and however long it waits for a server.
inline qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

inline qint64 threadCpuMs() { return threadCpuNs() / 1'000'000; }

// This thread's CPU time since it was made or last restarted.
class ThreadCpuTimer {
public:
    void restart() { m_start = threadCpuNs(); }
    qint64 elapsedMs() const { return (threadCpuNs() - m_start) / 1'000'000; }
    qint64 elapsedSeconds() const { return (threadCpuNs() - m_start) / 1'000'000'000; }

private:
    qint64 m_start = threadCpuNs();
};

} // namespace kovnel::test
