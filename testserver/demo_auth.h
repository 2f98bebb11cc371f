#pragma once

#include <chrono>
#include <map>
#include <string>

namespace kovnel::fake {

// Sign-in codes and registration links of the fake office.
struct AuthDemo {
    // The code every e-mailed sign-in or password code of the demo carries.
    std::string code = "246810";

    struct Registration {
        std::string anahtar;
        std::string fullName;
        std::string email;
        std::chrono::steady_clock::time_point created;
        enum class State { pending, withSession, emailOnly, expired } state = State::pending;
    };
    std::map<long long, Registration> registrations;
    long long nextRegistration = 5001;
    // For the demo a link confirms itself after this long (negative: only tests confirm).
    std::chrono::milliseconds autoConfirm{4000};
};

} // namespace kovnel::fake
