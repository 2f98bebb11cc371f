/*
 * Checks SessionStore against in-memory secret and preference stores that the tests can inspect or
 * make fail. Tokens pass through the secret store, while the profile and the other settings pass
 * through the preference store. Writes and token reads are tasks that runTask drives to their end;
 * the remaining getters answer directly.
 */
#include "app/data/api/session_store.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class SessionStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
    // Declared last because members are built in declaration order and the store is handed both
    // pointers above.
    SessionStore store{secrets, prefs};
};

TEST_F(SessionStoreTest, DefaultsWhenNothingIsStored)
{
    EXPECT_TRUE(store.pushEnabled());
    EXPECT_EQ(store.lastNotificationId(), 0);
    EXPECT_FALSE(store.cachedProfile().has_value());
    EXPECT_EQ(store.themeMode(), u"system");
    EXPECT_FALSE(store.okumaSesi().has_value());
    EXPECT_FALSE(store.ogreticiGoruldu(7));
    EXPECT_FALSE(runTask(store.readAccessToken()).has_value());
}

TEST_F(SessionStoreTest, TokensGoInOrderAndClearingKeepsPreferences)
{
    runTask(store.saveTokens(u"erisim"_s, u"yenileme"_s));
    EXPECT_EQ(secrets->log, (QStringList{u"write:access_token"_s, u"write:refresh_token"_s}));
    EXPECT_EQ(runTask(store.readRefreshToken()), u"yenileme"_s);
    runTask(store.setPushEnabled(false));
    runTask(store.setThemeMode(u"dark"_s));
    runTask(store.setLastNotificationId(40));
    runTask(store.saveProfile(OrderedJson::parse(R"({"user":{"id":1},"permissions":["cases.read"]})")));
    // Clearing tokens also drops the cached profile, although that lives among the preferences;
    // push, theme and last notification id must survive.
    runTask(store.clearTokens());
    EXPECT_FALSE(runTask(store.readAccessToken()).has_value());
    EXPECT_FALSE(runTask(store.readRefreshToken()).has_value());
    EXPECT_FALSE(store.cachedProfile().has_value());
    EXPECT_FALSE(store.pushEnabled());
    EXPECT_EQ(store.themeMode(), u"dark");
    EXPECT_EQ(store.lastNotificationId(), 40);
}

TEST_F(SessionStoreTest, LastNotificationIdNeverDecreases)
{
    runTask(store.setLastNotificationId(40));
    runTask(store.setLastNotificationId(12));
    EXPECT_EQ(store.lastNotificationId(), 40);
    runTask(store.setLastNotificationId(41));
    EXPECT_EQ(store.lastNotificationId(), 41);
}

TEST_F(SessionStoreTest, ServerUrlIsTrimmedOfSpacesAndTrailingSlashes)
{
    // The first input ends in slashes and then a space, so the slashes count as trailing only once
    // the space is gone. The slashes after the scheme and before the path stay.
    const std::pair<QString, QString> cases[] = {
        {u"  https://ofis.ornek.test/// "_s, u"https://ofis.ornek.test"_s},
        {u"///"_s, u""_s},
        {u"https://a.test/api"_s, u"https://a.test/api"_s},
    };
    for (const auto &[in, out] : cases) {
        SCOPED_TRACE(in.toStdString());
        runTask(store.setServerUrl(in));
        EXPECT_EQ(store.serverUrl(), out);
    }
}

TEST_F(SessionStoreTest, CachedProfileMustBeAJsonObject)
{
    // An array, malformed text and a bare string go straight into the preferences, bypassing
    // saveProfile; each must read as no profile instead of throwing.
    for (const QString &text : {u"[1,2]"_s, u"bozuk{"_s, u"\"metin\""_s}) {
        prefs->values.insert(SessionStore::kCachedProfile, text);
        EXPECT_FALSE(store.cachedProfile().has_value()) << text.toStdString();
    }
    runTask(store.saveProfile(OrderedJson::parse(R"({"user":{"id":3,"fullName":"Işıl Şahin"},"permissions":[]})")));
    EXPECT_EQ((*store.cachedProfile())["user"]["fullName"], "Işıl Şahin");
}

TEST_F(SessionStoreTest, TourFlagIsPerUser)
{
    runTask(store.setOgreticiGoruldu(12));
    EXPECT_TRUE(store.ogreticiGoruldu(12));
    // 1 is a prefix of 12, so a loose key match would fail here.
    EXPECT_FALSE(store.ogreticiGoruldu(1));
    EXPECT_TRUE(prefs->values.contains(u"ogretici_goruldu_v1_12"_s));
}

TEST_F(SessionStoreTest, KeychainFailuresReachTheCaller)
{
    secrets->failReads = true;
    EXPECT_THROW(runTask(store.readAccessToken()), SecretStoreError);
    secrets->failWrites = true;
    EXPECT_THROW(runTask(store.saveTokens(u"a"_s, u"b"_s)), SecretStoreError);
}

} // namespace
