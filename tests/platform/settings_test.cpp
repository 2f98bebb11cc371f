/*
 * Checks a preference store kept in a file: values written by one instance reach another through
 * that file, and neither the file nor its folder is open to other users. Each test works in a
 * temporary folder of its own.
 */
#include "host/platform/settings_preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

TEST(SettingsPreferenceStore, ValuesSurviveAndAnotherInstanceSeesThemAfterReload)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"ayarlar.ini"_s);
    SettingsPreferenceStore a(file);
    SettingsPreferenceStore b(file);
    a.setValue(u"push_enabled"_s, false);
    a.setValue(u"last_notification_id"_s, 41);
    a.setValue(u"theme_mode"_s, u"dark"_s);
    // b was opened before a wrote anything, so it has to read the file again.
    b.reload();
    // The getters return optionals: a missing key would not equal false, so this proves that false
    // itself was stored.
    EXPECT_EQ(b.flag(u"push_enabled"_s), false);
    EXPECT_EQ(b.integer(u"last_notification_id"_s), 41);
    EXPECT_EQ(b.string(u"theme_mode"_s), u"dark"_s);
    EXPECT_FALSE(b.value(u"okuma_sesi"_s).has_value());
    a.remove(u"theme_mode"_s);
    b.reload();
    EXPECT_FALSE(b.string(u"theme_mode"_s).has_value());
}

// Other local users must not read the preferences (server address, people's names).
TEST(SettingsPreferenceStore, TheFileAndItsFolderAreTheOwnersOnly)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Kovnel"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder starts readable by everybody, so the check below shows the store tightening a
    // folder that already exists.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    const QString file = folder + u"/Kovnel.conf"_s;
    {
        SettingsPreferenceStore store(file);
        store.setValue(u"theme_mode"_s, u"dark"_s);
    }
    // The mask is hexadecimal because Qt gives each class of user one hex digit: 0x0070 is the
    // group and 0x0007 the others.
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0077, 0) << std::oct << int(QFileInfo(file).permissions());
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0);
    // an older, readable file is made private when the program next opens it
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    SettingsPreferenceStore again(file);
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0077, 0);
    EXPECT_EQ(again.string(u"theme_mode"_s), u"dark"_s);
}

} // namespace
