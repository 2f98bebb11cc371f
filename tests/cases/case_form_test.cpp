#include "app/data/case_providers.h"
#include "app/data/team_providers.h"
#include "app/features/auth/auth_form.h"
#include "app/features/cases/case_form_screen.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_fields.h"
#include "tests/cases/screen_fixture.h"

#include <QComboBox>
#include <QPlainTextEdit>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class CaseForm : public ScreenFixture {
protected:
    void open(const QString &location, long long user = 1)
    {
        std::vector<RouteDef> forms{
            {u"/cases/new"_s,
             [this](const RouteState &s) { return new CaseFormScreen(*container, std::nullopt, s.queryId(u"clientId"_s)); }},
            {u"/cases/:id/edit"_s,
             [this](const RouteState &s) { return new CaseFormScreen(*container, s.pathId(), std::nullopt); }},
        };
        start(user, [](const RouteState &) { return new QLabel(u"ana"_s); }, 1300, true, forms);
        router->push(location);
        settle();
    }
    CaseFormScreen *form() const { return qobject_cast<CaseFormScreen *>(router->currentPage()); }
    void type(const QString &name, const QString &text)
    {
        auto *e = find<QLineEdit>(name);
        ASSERT_NE(e, nullptr) << name.toStdString();
        enter(e, text);
    }
    QString error(const QString &name) const { return visible(name + u".error"_s) ? textOf(name + u".error"_s) : QString(); }
    void choose(const QString &comboName, qint64 id)
    {
        auto *combo = find<QComboBox>(comboName);
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(waitUntil([&] { return combo->findData(QVariant::fromValue(id)) >= 0; }));
        const int index = combo->findData(QVariant::fromValue(id));
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    void submit() { click(u"caseForm.submit"_s); }
    std::string lastBody(const char *method, const std::string &path) const
    {
        std::string body;
        for (const auto &r : server.requestsTo(path))
            if (r.method == method)
                body = r.body;
        return body;
    }
    static std::string midnightUtc(QDate day)
    {
        return QDateTime(day, QTime(0, 0), Qt::LocalTime).toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s).toStdString() + "Z";
    }
};

TEST(CaseFormLogic, BlankToNull)
{
    EXPECT_EQ(nullIfEmpty(u""_s), std::nullopt);
    EXPECT_EQ(nullIfEmpty(u" \t\n "_s), std::nullopt);
    EXPECT_EQ(nullIfEmpty(u"  Ankara  "_s), u"Ankara");
}

TEST_F(CaseForm, ChecksRunOnSubmit)
{
    open(u"/cases/new"_s);
    ASSERT_TRUE(waitVisible(u"caseForm.fileNumber"_s));
    // an untouched new form already holds a valid number: the year and "/"
    EXPECT_EQ(find<QLineEdit>(u"caseForm.fileNumber"_s)->text(), QString::number(QDate::currentDate().year()) + u'/');
    EXPECT_EQ(error(u"caseForm.fileNumber"_s), u"");
    const struct {
        QString number, title;
        QString numberError, titleError;
    } rows[] = {
        {u"ab"_s, u"ab"_s, u"Dosya numarası girin."_s, u"Konu girin."_s},
        {u"  ab  "_s, u"a b"_s, u"Dosya numarası girin."_s, QString()},
        {u"a b"_s, u"   "_s, QString(), u"Konu girin."_s},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.number.toStdString());
        type(u"caseForm.fileNumber"_s, r.number);
        type(u"caseForm.title"_s, r.title);
        submit();
        EXPECT_EQ(error(u"caseForm.fileNumber"_s), r.numberError);
        EXPECT_EQ(error(u"caseForm.title"_s), r.titleError);
        EXPECT_EQ(error(u"caseForm.client"_s), u"Müvekkil seçin.");
    }
    EXPECT_TRUE(server.requestsTo("/api/cases").empty());
}

TEST_F(CaseForm, CreateSendsTheBodyInOrderAndOpensTheNewCase)
{
    open(u"/cases/new?clientId=abc"_s);
    ASSERT_TRUE(waitVisible(u"caseForm.title"_s));
    EXPECT_FALSE(form()->chosenClientId().has_value());
    // what the list shows is fetched again after the save
    ASSERT_TRUE(waitUntil([&] { return container->read(caseCountsProvider).isData(); }));
    const size_t countRequests = server.requestsTo("/api/cases").size();

    type(u"caseForm.fileNumber"_s, u" 2026/77 "_s);
    type(u"caseForm.title"_s, u"Kira tespit davası "_s);
    choose(u"caseForm.client"_s, 101);
    choose(u"caseForm.lawyer"_s, 2);
    type(u"caseForm.court"_s, u"   "_s);
    type(u"caseForm.opposingParty"_s, u" Doğu Enerji A.Ş. "_s);
    find<QPlainTextEdit>(u"caseForm.notes"_s)->setPlainText(u"\n  \n"_s);
    // the category from its sheet: "Ticaret" is the sixth
    dialogs->answer(5);
    click(u"caseForm.category"_s);
    ASSERT_TRUE(waitUntil([&] { return find<SheetSelectFieldBase>(u"caseForm.category"_s)->valueText() == u"Ticaret"; }));
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, u"Hukuk alanı");
    EXPECT_EQ(dialogs->requests[0].items.size(), 11);
    EXPECT_TRUE(dialogs->requests[0].checked[0]);

    submit();
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith(u"/cases/5"_s); }));
    const std::string expected =
        R"({"fileNumber":"2026/77","title":"Kira tespit davası","clientId":101,"category":"Ticaret","status":"Aktif",)"
        R"("responsibleLawyerId":2,"courtName":null,"courtFileNumber":null,"opposingParty":"Doğu Enerji A.Ş.",)"
        R"("description":null,"openedAt":")" + midnightUtc(QDate::currentDate()) + R"("})";
    EXPECT_EQ(lastBody("POST", "/api/cases"), expected);
    // the form's page was replaced: back goes to where the form was opened from
    EXPECT_EQ(router->locations().size(), 2);
    EXPECT_EQ(router->locations().first(), u"/");
    EXPECT_EQ(messages(), QStringList{u"Dosya açıldı."_s});
    // the counts were marked stale: reading them fetches the four again
    (void)container->read(caseCountsProvider);
    EXPECT_TRUE(waitUntil([&] { return server.requestsTo("/api/cases").size() >= countRequests + 5; }));
}

TEST_F(CaseForm, ARefusedSaveKeepsTheFormAndTheButton)
{
    open(u"/cases/new?clientId=12"_s);
    ASSERT_TRUE(waitVisible(u"caseForm.title"_s));
    EXPECT_EQ(form()->chosenClientId(), 12); // kept even though no such client is offered
    choose(u"caseForm.client"_s, 100);
    type(u"caseForm.fileNumber"_s, u"2025/103"_s); // the demo office has it already
    type(u"caseForm.title"_s, u"İkinci dosya"_s);
    server.setFault("POST", "/api/cases", {.delayMs = 300, .times = 1});
    submit();
    auto *button = find<BusyButton>(u"caseForm.submit"_s);
    EXPECT_TRUE(button->isBusy());
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
    EXPECT_EQ(messages(), QStringList{u"Bu dosya numarasıyla kayıtlı bir dosya var."_s});
    EXPECT_TRUE(dialogs->messages[0].isError);
    EXPECT_FALSE(button->isBusy());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(find<QLineEdit>(u"caseForm.title"_s)->text(), u"İkinci dosya");
    EXPECT_EQ(router->location(), u"/cases/new?clientId=12");
}

// The save's answer comes after the window and the container are gone: the lists it would
// refresh are gone too, and nothing of theirs may be touched.
TEST_F(CaseForm, ASaveAnsweredAfterTheProgramWentAwayTouchesNothing)
{
    open(u"/cases/1000/edit"_s);
    ASSERT_TRUE(waitVisible(u"caseForm.title"_s));
    type(u"caseForm.title"_s, u"Yeni konu"_s);
    server.setFault("PUT", "/api/cases/1000", {.held = true});
    std::weak_ptr<CaseRepository> repo = container->read(caseRepositoryProvider);
    submit();
    tearDownWhileHeld(repo);
    EXPECT_EQ(server.requestsTo("/api/cases/1000").back().method, "PUT");
}

TEST_F(CaseForm, EditKeepsTheCurrentClientAndLawyerSelectable)
{
    // the case belongs to an inactive client and to an intern, who is not offered as a lawyer
    server.withOffice([](fake::DemoOffice &o) {
        fake::OJson &k = *o.caseById(1000);
        k["clientId"] = 110;
        k["clientName"] = (*o.clientById(110))["fullName"];
        k["responsibleLawyer"] = o.userSummary(3);
    });
    open(u"/cases/1000/edit"_s);
    ASSERT_TRUE(waitVisible(u"caseForm.title"_s));
    EXPECT_EQ(find<QLineEdit>(u"caseForm.fileNumber"_s)->text(), u"2025/100");
    auto *clients = find<QComboBox>(u"caseForm.client"_s);
    auto *lawyers = find<QComboBox>(u"caseForm.lawyer"_s);
    ASSERT_TRUE(waitUntil([&] { return container->read(clientOptionsProvider).isData() && lawyers->count() > 2; }));
    EXPECT_EQ(clients->currentData().toLongLong(), 110);
    EXPECT_EQ(clients->currentText(), u"İbrahim Aksoy"); // the inactive client
    EXPECT_EQ(lawyers->itemText(0), u"Belirtilmedi");
    EXPECT_EQ(lawyers->itemText(lawyers->count() - 1), u"Zeynep Demir");
    EXPECT_EQ(lawyers->currentText(), u"Zeynep Demir");
    for (int i = 1; i < lawyers->count() - 1; ++i)
        EXPECT_NE(lawyers->itemText(i), u"Ayşe Yıldız"); // an assistant is never offered

    // a reload of the case does not overwrite what was typed
    type(u"caseForm.title"_s, u"Yeni konu"_s);
    const size_t reads = server.requestsTo("/api/cases/1000").size();
    container->invalidate(caseDetailProvider(1000));
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/cases/1000").size() > reads; }));
    settle();
    EXPECT_EQ(find<QLineEdit>(u"caseForm.title"_s)->text(), u"Yeni konu");

    lawyers->setCurrentIndex(0);
    Q_EMIT lawyers->activated(0);
    submit();
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    const std::string body = lastBody("PUT", "/api/cases/1000");
    EXPECT_NE(body.find(R"("clientId":110,)"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("responsibleLawyerId":null,)"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("title":"Yeni konu",)"), std::string::npos) << body;
    EXPECT_EQ(messages(), QStringList{u"Dosya güncellendi."_s});
}

TEST_F(CaseForm, ACaseThatCannotBeLoaded)
{
    server.setFault("GET", "/api/cases/1000", {.status = 404, .body = R"({"title":"Dosya bulunamadı."})", .times = 1});
    open(u"/cases/1000/edit"_s);
    ASSERT_TRUE(waitVisible(u"caseFormError"_s));
    EXPECT_FALSE(visible(u"caseForm"_s));
    auto *error = find<QWidget>(u"caseFormError"_s)->findChild<ErrorView *>();
    ASSERT_NE(error, nullptr);
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitVisible(u"caseForm.title"_s));
}

} // namespace
