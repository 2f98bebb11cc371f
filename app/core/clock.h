#pragma once

#include <QDateTime>

namespace kovnel {

// The source of "now" for everything that stores or compares times, so that tests can
// move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // local time
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace kovnel
