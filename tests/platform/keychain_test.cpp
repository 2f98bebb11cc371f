#include "host/platform/keychain_secret_store.h"
#include "tests/support/run_task.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

TEST(WithKeyring, RoundTripsTurkishSecretsAndTreatsMissingAsAbsent)
{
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
    KeychainSecretStore store(u"Kovnel-test"_s);
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(runTask(store.read(u"access_token"_s)), SecretStoreError);
    EXPECT_THROW(runTask(store.write(u"access_token"_s, u"x"_s)), SecretStoreError);
    EXPECT_LT(t.elapsed(), 4000);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
