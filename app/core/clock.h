#pragma once

#include "app/core/provider.h"

#include <QDateTime>
#include <memory>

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

// The container's clock: when its fetched values were fetched, and how old they are now. The
// system clock unless overridden (tests move a manual one).
extern const Provider<std::shared_ptr<const Clock>> clockProvider;

} // namespace kovnel
