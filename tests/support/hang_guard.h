#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace kovnel::test {

// Keeps a call that must return (a destructor that once waited for ever) from hanging the test
// run: should the guarded scope not end within `limit`, the test program ends with a failure
// that names it. The limit is generous on purpose: it tells "never" from "slowly" and is no time
// budget.
class HangGuard {
public:
    explicit HangGuard(std::string what, std::chrono::seconds limit = std::chrono::seconds(120))
        : m_what(std::move(what))
    {
        m_watch = std::thread([this, limit] {
            std::unique_lock lock(m_mutex);
            if (m_changed.wait_for(lock, limit, [this] { return m_returned; }))
                return;
            std::fprintf(stderr, "FAILED: %s did not return (waited %lld s); the test program ends here.\n",
                         m_what.c_str(), static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::_Exit(1);
        });
    }
    ~HangGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_returned = true;
        }
        m_changed.notify_all();
        m_watch.join();
    }
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_returned = false;
    std::thread m_watch;
};

} // namespace kovnel::test
