/*
 * Checks the secret store in two surroundings, with a working key ring and with no bus to reach
 * one. The two suites expect opposite results from the same kind of read, so one environment
 * cannot satisfy both.
 */
#include "host/platform/keychain_secret_store.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

TEST(WithKeyring, RoundTripsTurkishSecretsAndTreatsMissingAsAbsent)
{
    // The first read expects nothing under this name, so an entry left by an interrupted run would
    // fail it; the removal at the end clears the way for the next run.
    KeychainSecretStore store(u"Kovnel-test"_s);
    EXPECT_FALSE(runTask(store.read(u"access_token"_s)).has_value());
    runTask(store.write(u"access_token"_s, u"gizli-İş-ığüşöç-123"_s));
    EXPECT_EQ(runTask(store.read(u"access_token"_s)), u"gizli-İş-ığüşöç-123"_s);
    runTask(store.write(u"access_token"_s, u"ikinci"_s));
    EXPECT_EQ(runTask(store.read(u"access_token"_s)), u"ikinci"_s);
    runTask(store.remove(u"access_token"_s));
    EXPECT_FALSE(runTask(store.read(u"access_token"_s)).has_value());
    runTask(store.remove(u"access_token"_s)); // removing what is not there is fine
}

TEST(WithoutBus, FailsFastInsteadOfHanging)
{
    // With a time-out far beyond runTask's own limit, only failing at once passes.
    KeychainSecretStore store(u"Kovnel-test"_s, std::chrono::minutes(10));
    // Turkish only, with what to do; the library's English detail is not shown.
    const QString expected = u"Anahtar zinciri kullanılamıyor, oturum bilgileri güvenle saklanamıyor. Masaüstünüzün "
                             u"anahtar zinciri hizmetinin (örneğin GNOME Anahtarlık) çalıştığından ve kilidinin açık "
                             u"olduğundan emin olup yeniden deneyin."_s;
    try {
        runTask(store.read(u"access_token"_s));
        // Without this line a read that wrongly succeeds would skip the catch block and the test
        // would pass.
        ADD_FAILURE() << "read succeeded";
    } catch (const SecretStoreError &e) {
        EXPECT_EQ(e.message(), expected);
    }
    try {
        runTask(store.write(u"access_token"_s, u"x"_s));
        ADD_FAILURE() << "write succeeded";
    } catch (const SecretStoreError &e) {
        EXPECT_EQ(e.message(), expected);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The store's tasks need a Qt application object, so it is made before the tests run and
    // outlives them.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
