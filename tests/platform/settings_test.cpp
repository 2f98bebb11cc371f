#include "host/platform/settings_preference_store.h"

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
    b.reload();
    EXPECT_EQ(b.flag(u"push_enabled"_s), false);
    EXPECT_EQ(b.integer(u"last_notification_id"_s), 41);
    EXPECT_EQ(b.string(u"theme_mode"_s), u"dark"_s);
    EXPECT_FALSE(b.value(u"okuma_sesi"_s).has_value());
    a.remove(u"theme_mode"_s);
    b.reload();
    EXPECT_FALSE(b.string(u"theme_mode"_s).has_value());
}

} // namespace
