#include "host/platform/settings_preference_store.h"

namespace kovnel {

SettingsPreferenceStore::SettingsPreferenceStore() : m_settings(std::make_unique<QSettings>()) {}

SettingsPreferenceStore::SettingsPreferenceStore(const QString &iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

std::optional<QVariant> SettingsPreferenceStore::value(const QString &key) const
{
    if (!m_settings->contains(key))
        return std::nullopt;
    return m_settings->value(key);
}

void SettingsPreferenceStore::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

void SettingsPreferenceStore::remove(const QString &key)
{
    m_settings->remove(key);
    m_settings->sync();
}

void SettingsPreferenceStore::reload() { m_settings->sync(); }

} // namespace kovnel
