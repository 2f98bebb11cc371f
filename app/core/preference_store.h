#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace kovnel {

// Small, non-secret settings that outlive the run. Reads come from the loaded values;
// reload() picks up what another instance of the program wrote.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual std::optional<QVariant> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual void reload() = 0;

    std::optional<QString> string(const QString &key) const;
    std::optional<bool> flag(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
};

} // namespace kovnel
