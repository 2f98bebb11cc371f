#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace kovnel {

struct LicenseEntry {
    QString packageName;
    QString text; // line breaks kept
};

// Collects the licence notices that the licences page lists. A collector hands its entries one
// by one to a sink; the sink answers false to stop, and a collector then stops too, so texts
// are only read as far as the reader goes. Owned by start-up; UI thread only.
class LicenseRegistry {
public:
    using Sink = std::function<bool(const LicenseEntry &)>;
    using Collector = std::function<void(const Sink &)>;

    void addCollector(Collector collector) { m_collectors.append(std::move(collector)); }

    // Walks every collector in the order they were added until the sink says stop.
    void visit(const Sink &sink) const;
    QList<LicenseEntry> entries() const;

private:
    QList<Collector> m_collectors;
};

} // namespace kovnel
