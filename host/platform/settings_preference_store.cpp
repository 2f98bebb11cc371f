#include "host/platform/settings_preference_store.h"

#include <QFile>
#include <QFileInfo>

namespace kovnel {

namespace {

// The preferences name the server and the office's people: only their owner reads them. A
// file written afresh by QSettings takes the umask's rights, so they are set after each write.
void keepPrivate(const QSettings &settings)
{
    const QString file = settings.fileName();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::setPermissions(QFileInfo(file).absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

SettingsPreferenceStore::SettingsPreferenceStore() : m_settings(std::make_unique<QSettings>())
{
    keepPrivate(*m_settings);
}

SettingsPreferenceStore::SettingsPreferenceStore(const QString &iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
    keepPrivate(*m_settings);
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
    keepPrivate(*m_settings);
}

void SettingsPreferenceStore::remove(const QString &key)
{
    m_settings->remove(key);
    m_settings->sync();
    keepPrivate(*m_settings);
}

void SettingsPreferenceStore::reload() { m_settings->sync(); }

} // namespace kovnel
