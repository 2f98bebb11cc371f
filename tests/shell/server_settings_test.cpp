/*
 * Drives the server settings screen with typed keys and mouse clicks, then checks what reached the
 * fake server, the response store, the session and the scripted dialogs. open() has to run first
 * in a test, because typeAddress() and press() look up their widgets inside the screen it builds.
 * The first test covers the connection check, the second the saving of an address.
 */
#include "app/features/auth/splash_screen.h"
#include "tests/shell/shell_fixture.h"

#include <QTcpServer>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class ServerSettings : public ShellFixture {
protected:
    // A page of its own: navigation never reaches the screen.
    ServerSettingsScreen *open()
    {
        screen = std::make_unique<ServerSettingsScreen>(*container);
        screen->resize(600, 800);
        screen->show();
        return screen.get();
    }
    void typeAddress(const QString &text)
    {
        // Key clicks insert at the cursor, so without clear() the text already in the field would
        // mix with the new address.
        auto *e = screen->findChild<QLineEdit *>(u"addressField"_s);
        e->clear();
        QTest::keyClicks(e, text);
    }
    void press(const QString &name) { QTest::mouseClick(screen->findChild<QWidget *>(name), Qt::LeftButton); }
    std::unique_ptr<ServerSettingsScreen> screen;
};

TEST_F(ServerSettings, ConnectionTestUsesABareClient)
{
    // a signed-in user: the shared client would send the token
    signIn(1);
    open();
    EXPECT_EQ(screen->findChild<QLineEdit *>(u"addressField"_s)->text(), base());

    // The spaces around the address must not keep the request from arriving at /health.
    typeAddress(u"  "_s + base() + u" "_s);
    press(u"testButton"_s);
    ASSERT_TRUE(waitUntil([&] { return screen->result().has_value(); }));
    EXPECT_TRUE(screen->reached());
    EXPECT_EQ(*screen->result(), u"Sunucuya ulaşıldı.");
    const auto health = server.requestsTo("/health");
    ASSERT_EQ(health.size(), 1u);
    for (const auto &[name, value] : health[0].headers)
        EXPECT_NE(QString::fromStdString(name).toLower(), u"authorization") << value;
    // nothing cached under the key the shared client would use
    const QString key = container->read(apiClientProvider)->cacheKey(u"/health"_s, {});
    EXPECT_FALSE(runTask(offline->readResponse(key)).has_value());

    // a port nobody listens on: the connection message, even right after a success
    QTcpServer probe;
    // With no port given, the system picks a free one; closing the probe then leaves that port
    // without a listener.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    typeAddress(u"http://127.0.0.1:"_s + QString::number(port));
    press(u"testButton"_s);
    // The result of the first check may still be set, so has_value() alone could end the wait too
    // early.
    ASSERT_TRUE(waitUntil([&] { return screen->result().has_value() && !screen->isTesting(); }));
    EXPECT_FALSE(screen->reached());
    EXPECT_EQ(*screen->result(), u"Sunucuya bağlanılamadı. İnternet bağlantınızı kontrol edin.");
    // the shared client still talks to the built-in address
    EXPECT_EQ(container->read(apiClientProvider)->baseUrl(), base());
}

TEST_F(ServerSettings, SavingChecksTheScheme)
{
    open();
    // In "ofis.local:8090" the part before the colon has the form of a URL scheme, yet it must be
    // refused like ftp.
    for (const QString &bad : {u"ftp://ofis.local"_s, u"ofis.local:8090"_s}) {
        SCOPED_TRACE(bad.toStdString());
        typeAddress(bad);
        press(u"saveButton"_s);
        ASSERT_FALSE(dialogs->messages.isEmpty());
        EXPECT_EQ(dialogs->messages.last(), (ScriptedDialogs::Message{u"Adres http:// veya https:// ile başlamalı."_s, true}));
    }
    EXPECT_FALSE(session->serverUrl().has_value());
    typeAddress(u" https://ofis.local:8090/ "_s);
    press(u"saveButton"_s);
    ASSERT_TRUE(waitUntil([&] { return session->serverUrl().has_value(); }));
    EXPECT_EQ(*session->serverUrl(), u"https://ofis.local:8090");
    ASSERT_TRUE(waitUntil([&] { return dialogs->messages.last().text == u"Sunucu adresi kaydedildi."; }));
}

} // namespace
