#pragma once

#include "app/core/preference_store.h"

#include <QSettings>
#include <memory>

namespace kovnel {

// The user's preference file through QSettings (organisation and application names of the
// running program, or an explicit file for tests).
class SettingsPreferenceStore final : public PreferenceStore {
public:
    SettingsPreferenceStore();
    explicit SettingsPreferenceStore(const QString &iniFile);

    std::optional<QVariant> value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;
    void reload() override;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace kovnel
