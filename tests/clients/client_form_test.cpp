/*
 * Drives the client form by object name, as a user would, and judges it by what is visible, which
 * dialog message appears and which request body reaches the server. The form is pushed on top of a
 * one-label start page, so a location of "/" after a click on submit is the sign that the save
 * went through and the form closed. Request counts are taken before an action and compared after
 * it, since the server's log covers the whole test.
 */
#include "app/data/case_providers.h"
#include "app/features/clients/client_form_screen.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_selectors.h"
#include "tests/cases/screen_fixture.h"

#include <QCheckBox>
#include <QPlainTextEdit>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class ClientForm : public ScreenFixture {
protected:
    void open(const QString &location)
    {
        // Both routes build the same screen: std::nullopt opens an empty form, while
        // /clients/104/edit passes 104 and opens that client for editing.
        std::vector<RouteDef> forms{
            {u"/clients/new"_s, [this](const RouteState &) { return new ClientFormScreen(*container, std::nullopt); }},
            {u"/clients/:id/edit"_s, [this](const RouteState &s) { return new ClientFormScreen(*container, s.pathId()); }},
        };
        start(1, [](const RouteState &) { return new QLabel(u"ana"_s); }, 1300, true, forms);
        router->push(location);
        ASSERT_TRUE(waitVisible(u"clientForm.name"_s));
    }
    QString fieldLabel(const QString &name) const
    {
        // An input's label sits in a wrapper named after the input plus ".field". If the wrapper
        // is missing, an empty string comes back and the comparison fails instead of crashing.
        auto *f = find<FormField>(name + u".field"_s);
        return f ? f->findChild<KitText *>()->text() : QString();
    }
};

TEST_F(ClientForm, ANameIsNeeded)
{
    open(u"/clients/new"_s);
    EXPECT_FALSE(visible(u"clientForm.active"_s)); // a new client is always active
    // An untouched name and one made of spaces must be refused alike, so the check has to work on
    // the trimmed text.
    for (const QString &blank : {QString(), u"   "_s}) {
        type(u"clientForm.name"_s, blank);
        click(u"clientForm.submit"_s);
        EXPECT_EQ(textOf(u"clientForm.name.error"_s), u"İsim girin.");
        EXPECT_TRUE(visible(u"clientForm.name.error"_s));
    }
    // Two refused clicks must have sent nothing: the name is checked before any request goes out.
    EXPECT_TRUE(server.requestsTo("/api/clients").empty());
    type(u"clientForm.name"_s, u"A"_s);
    click(u"clientForm.submit"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    EXPECT_EQ(dialogs->messages.first().text, u"Müvekkil eklendi.");
}

TEST_F(ClientForm, TypeRelabelsAndTheContactTextIsKept)
{
    open(u"/clients/new"_s);
    EXPECT_EQ(fieldLabel(u"clientForm.name"_s), u"AD SOYAD *");
    EXPECT_FALSE(visible(u"clientForm.contact"_s));
    click(u"clientForm.type:1"_s);
    EXPECT_EQ(fieldLabel(u"clientForm.name"_s), u"ŞİRKET ADI *");
    EXPECT_EQ(fieldLabel(u"clientForm.identity"_s), u"VERGİ NO");
    ASSERT_TRUE(visible(u"clientForm.contact"_s));
    // Typed with spaces around it and then hidden by the switch back to type 0. The body below
    // still carries "Ali Veli", so hiding the field must neither clear it nor leave it out.
    type(u"clientForm.contact"_s, u" Ali Veli "_s);
    click(u"clientForm.type:0"_s);
    EXPECT_FALSE(visible(u"clientForm.contact"_s));
    EXPECT_EQ(fieldLabel(u"clientForm.identity"_s), u"TC KİMLİK NO");

    type(u"clientForm.name"_s, u"  Çağla Öztürk "_s);
    type(u"clientForm.identity"_s, u"12345678901"_s);
    type(u"clientForm.phone"_s, u"   "_s);
    type(u"clientForm.email"_s, u"cagla@ornek.test"_s);
    find<QPlainTextEdit>(u"clientForm.notes"_s)->setPlainText(u"  "_s);
    click(u"clientForm.submit"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    // The whole body is compared as one string, so key order counts too. Outer spaces are cut from
    // the name, and the blank phone and notes as well as the untouched address go out as null, not
    // as "".
    EXPECT_EQ(sentLog.nextBody("/api/clients", "POST"),
              R"({"fullName":"Çağla Öztürk","type":"GercekKisi","identityNumber":"12345678901","phone":null,)"
              R"("email":"cagla@ornek.test","address":null,"contactPerson":"Ali Veli","notes":null,"isActive":true})");
}

TEST_F(ClientForm, EditPrefillsOnceAndSendsTheChange)
{
    open(u"/clients/104/edit"_s);
    EXPECT_EQ(find<QLineEdit>(u"clientForm.name"_s)->text(), u"Boğaziçi Lojistik A.Ş.");
    EXPECT_TRUE(visible(u"clientForm.contact"_s)); // a company
    EXPECT_TRUE(visible(u"clientForm.active"_s));
    EXPECT_EQ(fieldLabel(u"clientForm.identity"_s), u"VERGİ NO");
    type(u"clientForm.name"_s, u"Boğaziçi Lojistik ve Depolama A.Ş."_s);
    // Counted before the invalidation, so the wait below can only end on a new read of the client.
    const size_t reads = server.requestsTo("/api/clients/104").size();
    container->invalidate(clientDetailProvider(104));
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/clients/104").size() > reads; }));
    // the answer is in and the screen has taken it
    ASSERT_TRUE(waitUntil([&] { return container->read(clientDetailProvider(104)).isData(); }));
    settle();
    // The renewed answer still holds the old name. Filling the fields again from it would wipe out
    // what was typed.
    EXPECT_EQ(find<QLineEdit>(u"clientForm.name"_s)->text(), u"Boğaziçi Lojistik ve Depolama A.Ş.");

    // Not touched again after the refusal, so "isActive":false in the second body shows that the
    // form kept it.
    find<QCheckBox>(u"clientForm.active"_s)->setChecked(false);
    // a refused save leaves the form as typed
    type(u"clientForm.email"_s, u"bozuk adres"_s);
    click(u"clientForm.submit"_s);
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messages.isEmpty(); }));
    EXPECT_EQ(dialogs->messages.last().text, u"E-posta adresi geçersiz.");
    EXPECT_TRUE(dialogs->messages.last().isError);
    EXPECT_EQ(router->location(), u"/clients/104/edit");
    EXPECT_TRUE(find<QPushButton>(u"clientForm.submit"_s)->isEnabled());
    // The first call yields the refused body and the later one the accepted body, so the two calls
    // must stay in this order.
    const std::string refused = sentLog.nextBody("/api/clients/104", "PUT");
    EXPECT_NE(refused.find(R"("email":"bozuk adres",)"), std::string::npos) << refused;

    // the list and the client's page read the client again after the save
    (void)container->read(clientListProvider);
    // The list has to be loaded before the save; only then does a higher request count afterwards
    // prove that the save marked it stale.
    ASSERT_TRUE(waitUntil([&] { return container->read(clientListProvider).isData(); }));
    const size_t lists = server.requestsTo("/api/clients").size();
    type(u"clientForm.email"_s, QString());
    click(u"clientForm.submit"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    const std::string body = sentLog.nextBody("/api/clients/104", "PUT");
    EXPECT_NE(body.find(R"("fullName":"Boğaziçi Lojistik ve Depolama A.Ş.","type":"TuzelKisi",)"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("email":null,)"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("isActive":false})"), std::string::npos) << body;
    EXPECT_EQ(dialogs->messages.last().text, u"Müvekkil güncellendi.");
    (void)container->read(clientListProvider); // marked stale by the save: read again
    EXPECT_TRUE(waitUntil([&] { return server.requestsTo("/api/clients").size() > lists; }));
    EXPECT_EQ(runTask(container->future(clientDetailProvider(104))).fullName, u"Boğaziçi Lojistik ve Depolama A.Ş.");
}

} // namespace
