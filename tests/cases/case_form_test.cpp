/*
 * Drives the form that creates and edits a case against the fake office server, from the typed
 * text to the JSON body that is sent. The fixture opens the form on top of a plain start page, so
 * a test can tell leaving the form from staying on it. Choosing a client goes through the picker
 * sheet, which searches the server, and the helpers wait for it to finish before they touch a row.
 * Questions to the user are answered by the fixture's dialogs, whose answer is set before the step
 * that asks.
 */
#include "app/data/case_providers.h"
#include "app/data/team_providers.h"
#include "app/features/cases/case_form_screen.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_pickers.h"
#include "tests/cases/screen_fixture.h"

#include <QCollator>
#include <QComboBox>
#include <QPlainTextEdit>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Adds to the screen fixture the two form routes and the steps for working the client picker. The
// ASSERT checks in its helpers leave only the helper, not the test that called it, so the tests
// check the outcome again themselves.
class CaseForm : public ScreenFixture {
protected:
    void open(const QString &location, long long user = 1)
    {
        // One screen serves both routes: a new case has no case number but may take a client from
        // the query, an edited case has its number from the path and no preset client.
        std::vector<RouteDef> forms{
            {u"/cases/new"_s,
             [this](const RouteState &s) { return new CaseFormScreen(*container, std::nullopt, s.queryId(u"clientId"_s)); }},
            {u"/cases/:id/edit"_s,
             [this](const RouteState &s) { return new CaseFormScreen(*container, s.pathId(), std::nullopt); }},
        };
        start(user, [](const RouteState &) { return new QLabel(u"ana"_s); }, 1300, true, forms);
        // Pushed, not started there: the start page stays beneath at "/", which is where the tests
        // expect to land after leaving or saving an edit.
        router->push(location);
        settle();
    }
    // Null when the current page is not the form, for instance after a save has led elsewhere.
    CaseFormScreen *form() const { return qobject_cast<CaseFormScreen *>(router->currentPage()); }
    // The client picker's sheet and what it holds.
    template<typename T = QWidget>
    T *inPicker(const QString &name) const
    {
        // A sheet that is not visible is passed over, so a dismissed one that is still a child of
        // the window does not count as open. With an empty name the sheet itself is the result.
        for (auto *sheet : window->findChildren<SearchPickerSheet *>(u"caseForm.clientPicker"_s))
            if (sheet->isVisible())
                return name.isEmpty() ? qobject_cast<T *>(sheet) : sheet->findChild<T *>(name);
        return nullptr;
    }
    SearchPickerSheet *openPicker()
    {
        click(u"caseForm.client"_s);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. On a timeout
        // the result may be null, so callers check it.
        EXPECT_TRUE(waitUntil([&] { return inPicker<SearchPickerSheet>({}) && !inPicker<SearchPickerSheet>({})->isSearching(); }));
        return inPicker<SearchPickerSheet>({});
    }
    // Opens the picker, searches when asked to, and chooses the client's row.
    void pickClient(qint64 id, const QString &search = {})
    {
        SearchPickerSheet *sheet = openPicker();
        ASSERT_NE(sheet, nullptr);
        if (!search.isEmpty()) {
            enter(sheet->searchField(), search);
            // Both conditions are needed: just after typing the sheet may not have begun to
            // search, and then only the missing row shows that the answer is still to come.
            ASSERT_TRUE(waitUntil([&] { return !sheet->isSearching() && inPicker(u"caseForm.clientPicker.row:"_s + QString::number(id)); }));
        }
        QWidget *row = inPicker(u"caseForm.clientPicker.row:"_s + QString::number(id));
        ASSERT_NE(row, nullptr) << id;
        QTest::mouseClick(row, Qt::LeftButton);
        // The sheet has to be gone before the form is read or clicked again.
        ASSERT_TRUE(waitUntil([&] { return !inPicker<SearchPickerSheet>({}); }));
        settle();
    }
    void submit() { click(u"caseForm.submit"_s); }
    static std::string midnightUtc(QDate day)
    {
        // The local start of the day expressed in UTC. At UTC+3, 5 March 2026 gives
        // 2026-03-04T21:00:00.000Z, a date one day earlier. The pattern writes no zone, so the Z
        // is added by hand.
        return QDateTime(day, QTime(0, 0), Qt::LocalTime).toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s).toStdString() + "Z";
    }
};

TEST(CaseFormLogic, BlankToNull)
{
    EXPECT_EQ(nullIfEmpty(u""_s), std::nullopt);
    // Tabs and line breaks count as blank too, and a text that is kept loses its outer blanks.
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
    // Length is judged after trimming, with inner blanks counted: "  ab  " is two characters and
    // refused, "a b" is three and accepted. A null error text in a row means that the field
    // passes.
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
        // No client is chosen in any row, so this message must show beside the others: the checks
        // do not stop at the first failure.
        EXPECT_EQ(error(u"caseForm.client"_s), u"Müvekkil seçin.");
    }
    // The start page is a plain label that loads no cases, so a single request here would mean
    // that a refused form was sent.
    EXPECT_TRUE(server.requestsTo("/api/cases").empty());
    // A field's message goes as soon as its value changes.
    type(u"caseForm.title"_s, u"Kira tespit"_s);
    EXPECT_EQ(error(u"caseForm.title"_s), u"");
    EXPECT_EQ(error(u"caseForm.fileNumber"_s), u"");
    // Only the changed field loses its message; the client is still missing and keeps its own
    // until it is chosen.
    EXPECT_EQ(error(u"caseForm.client"_s), u"Müvekkil seçin.");
}

// Sorted in Turkish, namesakes told apart, the server searched as the user types (so a client
// beyond the first 200 is found), no blank row, the current client marked.
TEST_F(CaseForm, TheClientPickerSortsSearchesAndTellsNamesakesApart)
{
    server.withOffice([](fake::DemoOffice &o) {
        // A copy, since push_back may move the clients while the new ones are being made from it.
        fake::OJson base = *o.clientById(101);
        auto add = [&](long long id, const char *name, std::optional<std::string> phone, std::optional<std::string> mail) {
            fake::OJson c = base;
            c["id"] = id;
            c["fullName"] = name;
            c["isActive"] = true;
            // A missing phone or address is written as an explicit JSON null, replacing what the
            // copied client had.
            c["phone"] = phone ? fake::OJson(*phone) : fake::OJson(nullptr);
            c["email"] = mail ? fake::OJson(*mail) : fake::OJson(nullptr);
            o.clients.push_back(c);
        };
        // Two people with one name: the first has only a phone, the second only an e-mail address,
        // so the subtitle must use whichever is there.
        add(90001, "Fatma Erdoğan", "0532 111 22 33", std::nullopt);
        add(90002, "Fatma Erdoğan", std::nullopt, "fatma.erdogan@ornek.test");
        add(90003, "Çağlar İnce", "0533 444 55 66", std::nullopt);
        for (int i = 0; i < 200; ++i)
            add(91000 + i, "Yedek Müvekkil", "0500 000 00 00", std::nullopt);
        add(92000, "Ümran Işık", "0544 777 88 99", std::nullopt); // beyond the first page
    });
    open(u"/cases/new?clientId=90001"_s);
    // The address carries just the number; the name can show only once the client has been
    // fetched, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return find<SheetSelectFieldBase>(u"caseForm.client"_s)->valueText() == u"Fatma Erdoğan"; }));
    SearchPickerSheet *sheet = openPicker();
    ASSERT_NE(sheet, nullptr);
    const QList<PickerItem> shown = sheet->shown();
    ASSERT_GE(shown.size(), 3);
    QCollator turkish(QLocale(QLocale::Turkish, QLocale::Turkey));
    turkish.setCaseSensitivity(Qt::CaseInsensitive);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        EXPECT_FALSE(shown[i].title.trimmed().isEmpty()) << i;
        if (i > 0) {
            // Equal neighbours are allowed, as namesakes and the 200 identical fillers compare as
            // 0.
            EXPECT_LE(turkish.compare(shown[i - 1].title, shown[i].title), 0) << shown[i].title.toStdString();
        }
    }
    const auto subtitleOf = [&](qint64 id) {
        for (const PickerItem &p : shown)
            if (p.id == id)
                return p.subtitle;
        // A client that is not listed gives an empty subtitle, which fails the comparisons below.
        return QString();
    };
    EXPECT_EQ(subtitleOf(90001), u"Gerçek kişi · 0532 111 22 33");
    EXPECT_EQ(subtitleOf(90002), u"Gerçek kişi · fatma.erdogan@ornek.test");
    EXPECT_NE(inPicker(u"caseForm.clientPicker.row:90001"_s)->findChild<KitIcon *>(), nullptr) << "the current one is marked";
    EXPECT_EQ(inPicker(u"caseForm.clientPicker.row:92000"_s), nullptr) << "not on the first page";

    // Typed in capitals: the server folds Turkish letters ("IŞIK" finds "Işık").
    enter(sheet->searchField(), u"IŞIK"_s);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isSearching() && inPicker(u"caseForm.clientPicker.row:92000"_s); }));
    // Shows that the row came from the server and not from filtering the loaded clients, among
    // which 92000 was missing.
    bool searched = false;
    for (const auto &r : server.requestsTo("/api/clients"))
        searched = searched || r.rawQuery.find("search=") != std::string::npos;
    EXPECT_TRUE(searched);
    enter(sheet->searchField(), u"zzqq"_s);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isSearching() && inPicker(u"caseForm.clientPicker.empty"_s); }));
    EXPECT_EQ(qobject_cast<KitText *>(inPicker(u"caseForm.clientPicker.empty"_s))->text(), u"Aramanıza uyan müvekkil bulunamadı.");
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !inPicker<SearchPickerSheet>({}); }));
    // Neither the searches nor closing the sheet with Escape may touch the choice made when the
    // form was opened.
    EXPECT_EQ(form()->chosenClientId(), 90001); // dismissed: unchanged

    pickClient(92000, u"ümran"_s);
    EXPECT_EQ(form()->chosenClientId(), 92000);
    EXPECT_EQ(find<SheetSelectFieldBase>(u"caseForm.client"_s)->valueText(), u"Ümran Işık");
}

// Leaving asks only when something was changed: not for an edit form that has just loaded.
TEST_F(CaseForm, LeavingAsksOnlyAboutChanges)
{
    open(u"/cases/1000/edit"_s);
    ASSERT_TRUE(waitVisible(u"caseForm.title"_s));
    // The options arrive after the case and fill the client and lawyer fields. Leaving is tried
    // only after that, so that this filling is shown not to count as a change.
    ASSERT_TRUE(waitUntil([&] {
        return container->read(clientOptionsProvider).isData() && container->read(assignableUsersProvider).isData();
    }));
    settle();
    router->pop();
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    EXPECT_TRUE(dialogs->requests.isEmpty());

    router->push(u"/cases/1000/edit"_s);
    ASSERT_TRUE(waitVisible(u"caseForm.title"_s));
    settle();
    type(u"caseForm.courtFileNumber"_s, u"2026/9 E."_s);
    // The answer is set before pop(), which asks at once. False means stay, so the location below
    // is still the form.
    dialogs->answer(QVariant(false));
    router->pop();
    // Exactly one request in all: the first, unchanged visit added none.
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, u"Değişiklikler kaydedilmedi");
    EXPECT_EQ(router->location(), u"/cases/1000/edit");
    dialogs->answer(QVariant(true));
    router->pop();
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
}

TEST_F(CaseForm, CreateSendsTheBodyInOrderAndOpensTheNewCase)
{
    // "abc" is not a number, so the form opens without a client and does not fail.
    open(u"/cases/new?clientId=abc"_s);
    ASSERT_TRUE(waitVisible(u"caseForm.title"_s));
    EXPECT_FALSE(form()->chosenClientId().has_value());
    // what the list shows is fetched again after the save
    ASSERT_TRUE(waitUntil([&] { return container->read(caseCountsProvider).isData(); }));
    // Taken once the four counts are in, so that requests from the opening are not mistaken for
    // the refresh after the save.
    const size_t countRequests = server.requestsTo("/api/cases").size();

    type(u"caseForm.fileNumber"_s, u" 2026/77 "_s);
    type(u"caseForm.title"_s, u"Kira tespit davası "_s);
    pickClient(101);
    choose(u"caseForm.lawyer"_s, 2);
    // Blanks in an optional field have to become null in the body, here for the court and below
    // for the notes, while the other party's name is only trimmed.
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
    // The first category is the one marked before anything is chosen.
    EXPECT_TRUE(dialogs->requests[0].checked[0]);

    submit();
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith(u"/cases/5"_s); }));
    // Compared as one string, so the order of the keys is checked as well as the values. The court
    // file number was never touched and goes as null; the status and the opening day are the
    // form's own defaults.
    const std::string expected =
        R"({"fileNumber":"2026/77","title":"Kira tespit davası","clientId":101,"category":"Ticaret","status":"Aktif",)"
        R"("responsibleLawyerId":2,"courtName":null,"courtFileNumber":null,"opposingParty":"Doğu Enerji A.Ş.",)"
        R"("description":null,"openedAt":")" + midnightUtc(QDate::currentDate()) + R"("})";
    EXPECT_EQ(sentLog.nextBody("/api/cases", "POST"), expected);
    // the form's page was replaced: back goes to where the form was opened from
    EXPECT_EQ(router->locations().size(), 2);
    EXPECT_EQ(router->locations().first(), u"/");
    EXPECT_EQ(messages(), QStringList{u"Dosya açıldı."_s});
    // the counts were marked stale: reading them fetches the four again
    (void)container->read(caseCountsProvider);
    // Five more at the least: the POST itself and the four counts.
    EXPECT_TRUE(waitUntil([&] { return server.requestsTo("/api/cases").size() >= countRequests + 5; }));
}

TEST_F(CaseForm, ARefusedSaveKeepsTheFormAndTheButton)
{
    open(u"/cases/new?clientId=12"_s);
    ASSERT_TRUE(waitVisible(u"caseForm.title"_s));
    EXPECT_EQ(form()->chosenClientId(), 12); // kept even though no such client is offered
    // no such client at all: its number stands in for the name
    ASSERT_TRUE(waitUntil([&] { return find<SheetSelectFieldBase>(u"caseForm.client"_s)->valueText() == u"Müvekkil 12"; }));
    pickClient(100);
    type(u"caseForm.fileNumber"_s, u"2025/103"_s); // the demo office has it already
    type(u"caseForm.title"_s, u"İkinci dosya"_s);
    // The delay leaves time to see the busy button; the refusal itself is the server's own answer
    // to the duplicate number.
    server.setFault("POST", "/api/cases", {.delayMs = 300, .times = 1});
    submit();
    auto *button = find<BusyButton>(u"caseForm.submit"_s);
    // Read straight after submit() without waiting, so the button must be blocked before the
    // answer comes; a second click cannot send the case twice.
    EXPECT_TRUE(button->isBusy());
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
    EXPECT_EQ(messages(), QStringList{u"Bu dosya numarasıyla kayıtlı bir dosya var."_s});
    EXPECT_TRUE(dialogs->messages[0].isError);
    EXPECT_FALSE(button->isBusy());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(find<QLineEdit>(u"caseForm.title"_s)->text(), u"İkinci dosya");
    // After a refusal the same form stays open with its text, ready for another number.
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
    // Held weakly so that the test itself does not keep the repository alive past the teardown.
    std::weak_ptr<CaseRepository> repo = container->read(caseRepositoryProvider);
    submit();
    tearDownWhileHeld(repo);
    // The last request is the PUT and not the GET that loaded the form, so a save really was under
    // way.
    EXPECT_EQ(server.requestsTo("/api/cases/1000").back().method, "PUT");
}

TEST_F(CaseForm, EditKeepsTheCurrentClientAndLawyerSelectable)
{
    // the case belongs to an inactive client and to an intern, who is not offered as a lawyer
    server.withOffice([](fake::DemoOffice &o) {
        // A reference, so the office's own record changes. The client's name is stored in the case
        // beside the number and is set along with it.
        fake::OJson &k = *o.caseById(1000);
        k["clientId"] = 110;
        k["clientName"] = (*o.clientById(110))["fullName"];
        k["responsibleLawyer"] = o.userSummary(3);
    });
    open(u"/cases/1000/edit"_s);
    ASSERT_TRUE(waitVisible(u"caseForm.title"_s));
    EXPECT_EQ(find<QLineEdit>(u"caseForm.fileNumber"_s)->text(), u"2025/100");
    auto *clients = find<SheetSelectFieldBase>(u"caseForm.client"_s);
    auto *lawyers = find<QComboBox>(u"caseForm.lawyer"_s);
    // Two entries could be just "Belirtilmedi" and the case's current lawyer; a third shows that
    // the offered lawyers have arrived.
    ASSERT_TRUE(waitUntil([&] { return container->read(clientOptionsProvider).isData() && lawyers->count() > 2; }));
    EXPECT_EQ(form()->chosenClientId(), 110);
    EXPECT_EQ(clients->valueText(), u"İbrahim Aksoy"); // the inactive client
    EXPECT_EQ(lawyers->itemText(0), u"Belirtilmedi");
    EXPECT_EQ(lawyers->itemText(lawyers->count() - 1), u"Zeynep Demir");
    EXPECT_EQ(lawyers->currentText(), u"Zeynep Demir");
    // Leaves out the first entry, which stands for no lawyer, and the last, which was added for
    // this case.
    for (int i = 1; i < lawyers->count() - 1; ++i)
        EXPECT_NE(lawyers->itemText(i), u"Ayşe Yıldız"); // an assistant is never offered

    // a reload of the case does not overwrite what was typed
    type(u"caseForm.title"_s, u"Yeni konu"_s);
    const size_t reads = server.requestsTo("/api/cases/1000").size();
    container->invalidate(caseDetailProvider(1000));
    // The new request is awaited before the data: right after invalidate() the old answer could
    // still be the one that is read.
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/cases/1000").size() > reads; }));
    // the answer is in and the screen has taken it
    ASSERT_TRUE(waitUntil([&] { return container->read(caseDetailProvider(1000)).isData(); }));
    settle();
    EXPECT_EQ(find<QLineEdit>(u"caseForm.title"_s)->text(), u"Yeni konu");

    lawyers->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    Q_EMIT lawyers->activated(0);
    submit();
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    const std::string body = sentLog.nextBody("/api/cases/1000", "PUT");
    // The comma belongs to the match: without it 1100 would pass for 110.
    EXPECT_NE(body.find(R"("clientId":110,)"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("responsibleLawyerId":null,)"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("title":"Yeni konu",)"), std::string::npos) << body;
    EXPECT_EQ(messages(), QStringList{u"Dosya güncellendi."_s});
}

TEST_F(CaseForm, ACaseThatCannotBeLoaded)
{
    // One failure only, so that the retry below reaches the real answer.
    server.setFault("GET", "/api/cases/1000", {.status = 404, .body = R"({"title":"Dosya bulunamadı."})", .times = 1});
    open(u"/cases/1000/edit"_s);
    ASSERT_TRUE(waitVisible(u"caseFormError"_s));
    // The error takes the place of the form: no empty fields that could be saved over the case.
    EXPECT_FALSE(visible(u"caseForm"_s));
    auto *error = find<QWidget>(u"caseFormError"_s)->findChild<ErrorView *>();
    ASSERT_NE(error, nullptr);
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitVisible(u"caseForm.title"_s));
}

} // namespace
