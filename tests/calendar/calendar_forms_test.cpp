/*
 * Drives the hearing form and the calendar entry form as a user would, then checks the request
 * bodies, the messages and the page left on screen. Most tests open the calendar, push a form over
 * it, fill fields by object name and submit; a return to "/" is the sign that a save or delete
 * went through. Dialog answers are queued before the click that opens the dialogs, and the
 * requests they received are read back by index. Tests that open several forms in turn drop the
 * window and router after each round.
 */
#include "app/data/case_providers.h"
#include "app/data/home_providers.h"
#include "app/data/team_providers.h"
#include "app/features/calendar/calendar_form_parts.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_form.h"
#include "tests/calendar/calendar_fixture.h"

#include <QComboBox>
#include <QPlainTextEdit>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Keeps the month calendar underneath each form, so closing the form has a page to return to and a
// test can see whether that page fetches again.
class CalendarForms : public CalendarFixture {
protected:
    // The calendar at "/", the form pushed over it.
    void openForm(const QString &location, std::any extra = {}, long long user = 1)
    {
        openCalendar(user);
        ASSERT_TRUE(waitView());
        // extra carries the Hearing or CalendarEvent for the edit routes. Left empty, those same
        // routes open a form for a new record.
        router->push(location, std::move(extra));
        settle();
    }
    HearingFormScreen *hearingForm() const { return qobject_cast<HearingFormScreen *>(router->currentPage()); }
    CalendarEntryFormScreen *entryForm() const { return qobject_cast<CalendarEntryFormScreen *>(router->currentPage()); }
    qint64 firstCaseId()
    {
        // Runs the same provider the forms use for their case list, so the id is one the list can
        // offer. 0 means the list was empty.
        const auto options = runTask(container->future(caseOptionsProvider));
        return options.empty() ? 0 : options.front().id;
    }
    Hearing officeHearing(bool fromPortal)
    {
        Hearing h;
        // Takes the first hearing whose origin fits: with fromPortal false, that is the first
        // whose source is anything but UyapAktarim. The return inside leaves only the lambda. If
        // none fits, h stays as constructed, which is why a caller may check its id.
        server.withOffice([&](fake::DemoOffice &o) {
            for (const auto &j : o.hearings)
                if ((j["source"] == "UyapAktarim") == fromPortal) {
                    // Going through text gives the test its own copy, so changing the hearing
                    // afterwards leaves the office's record alone.
                    h = Hearing::fromJson(Json::parse(j.dump()));
                    return;
                }
        });
        return h;
    }
    static QString utc(const QDateTime &t) { return formatUtcIso(t); }
};

TEST_F(CalendarForms, NewHearingDefaultsAndPresetCase)
{
    // A caseId that is no number, as in abc, counts as no case at all, while 12 is preset without
    // the test choosing anything.
    const struct {
        const char *location;
        std::optional<qint64> caseId;
    } cases[] = {{"/hearings/new", std::nullopt}, {"/hearings/new?caseId=abc", std::nullopt}, {"/hearings/new?caseId=12", 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location);
        openForm(QString::fromLatin1(c.location));
        HearingFormScreen *form = hearingForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->chosenCaseId(), c.caseId);
        EXPECT_EQ(form->scheduledAt(), QDateTime(QDate::currentDate().addDays(1), QTime(9, 30), Qt::LocalTime));
        EXPECT_EQ(form->chosenStatus(), HearingStatus::planlandi);
        EXPECT_EQ(form->chosenLawyerId(), std::nullopt);
        // The list begins with the single "Belirtilmedi" row and the colleagues arrive later.
        // Waiting for a second row makes the next check show that their arrival does not move the
        // selection.
        ASSERT_TRUE(waitUntil([&] { return find<QComboBox>(u"hearingForm.lawyer"_s)->count() > 1; }));
        EXPECT_EQ(find<QComboBox>(u"hearingForm.lawyer"_s)->currentText(), u"Belirtilmedi");
        EXPECT_EQ(find(u"hearingForm.delete"_s), nullptr);
        EXPECT_EQ(find(u"hearingForm.syncNotice"_s), nullptr);
        EXPECT_EQ(static_cast<BusyButton *>(find(u"hearingForm.submit"_s))->label(), u"Duruşmayı ekle");
        // openForm starts a new window and router in the next round, so this round's pair goes
        // first, the window ahead of the router.
        window.reset();
        router.reset();
    }
}

TEST_F(CalendarForms, HearingChecksAndOfferedLawyers)
{
    openForm(u"/hearings/new"_s);
    // only partners, lawyers and interns are offered, after "Belirtilmedi"
    auto *lawyers = find<QComboBox>(u"hearingForm.lawyer"_s);
    // The people are loaded after the form is shown; before that only the "Belirtilmedi" row is
    // there.
    ASSERT_TRUE(waitUntil([&] { return lawyers->count() > 1; }));
    const auto users = runTask(container->future(assignableUsersProvider));
    // Starts at 1 for the "Belirtilmedi" row; each offered user then adds one. Comparing the total
    // at the end catches a doubled or unexpected row, which looking up ids one by one would miss.
    int expected = 1;
    for (const auto &u : users) {
        const bool offered = u.role == UserRole::ortak || u.role == UserRole::avukat || u.role == UserRole::stajyer;
        expected += offered;
        EXPECT_EQ(lawyers->findData(QVariant::fromValue(u.id)) >= 0, offered) << u.fullName.toStdString();
        if (offered) {
            EXPECT_EQ(lawyers->itemText(lawyers->findData(QVariant::fromValue(u.id))), u.fullName + u" · "_s + label(u.role));
        }
    }
    EXPECT_EQ(lawyers->count(), expected);

    const qint64 caseId = firstCaseId();
    // typing does not check
    type(u"hearingForm.title"_s, u"a"_s);
    EXPECT_EQ(error(u"hearingForm.title"_s), QString());
    const struct {
        bool withCase;
        QString title;
        QString caseError, titleError;
        bool sent;
    } cases[] = {
        {false, u"Tahkikat"_s, u"Dosya seçin."_s, QString(), false},
        {true, u"ab"_s, QString(), u"Konu girin."_s, false},
        {true, u"  ab  "_s, QString(), u"Konu girin."_s, false},
        {true, u"abc"_s, QString(), QString(), true},
    };
    // All rounds use the same form, so a case chosen in the second round stays chosen. The title
    // is measured without its outer spaces: "  ab  " is six characters long but counts as two and
    // is refused, while "abc" passes.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        if (c.withCase)
            choose(u"hearingForm.case"_s, caseId);
        type(u"hearingForm.title"_s, c.title);
        // Counted anew in each round: a refused form must leave the number as it was, and the last
        // round must raise it by exactly one.
        const int before = countOf("POST", "/api/hearings");
        click(u"hearingForm.submit"_s);
        EXPECT_TRUE(waitUntil([&] { return countOf("POST", "/api/hearings") == before + int(c.sent); }));
        if (!c.sent) {
            EXPECT_EQ(error(u"hearingForm.case"_s), c.caseError);
            EXPECT_EQ(error(u"hearingForm.title"_s), c.titleError);
        }
    }
    // The second value marks an error message; the success messages in the other tests carry
    // false.
    EXPECT_TRUE(dialogs->messages.contains({u"Dosya seçin."_s, true}));
    // the last one was saved: the form closes once the answer is in (nothing may outlive the test)
    EXPECT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
}

TEST_F(CalendarForms, NewHearingBodyAndRefresh)
{
    openForm(u"/hearings/new"_s);
    const qint64 caseId = firstCaseId();
    choose(u"hearingForm.case"_s, caseId);
    type(u"hearingForm.title"_s, u"  Ön inceleme duruşması "_s);
    type(u"hearingForm.location"_s, u"   "_s);
    find<QPlainTextEdit>(u"hearingForm.notes"_s)->setPlainText(u"  Tanık listesi verilecek.\n"_s);
    choose(u"hearingForm.lawyer"_s, 2);
    auto *status = find<QComboBox>(u"hearingForm.status"_s);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user. The test emits it by hand so the form hears of the change. Index 2 is sent as
    // "Ertelendi" below.
    status->setCurrentIndex(2);
    Q_EMIT status->activated(2);
    // a day and a time from the pickers
    const QDate day = QDate::currentDate().addDays(20);
    // One click on the date field opens two dialogs, so two answers are queued in that order: the
    // day first, then the time.
    dialogs->answer(QVariant(day)).answer(QVariant(QTime(14, 15)));
    click(u"hearingForm.date"_s);
    ASSERT_TRUE(waitUntil([&] { return hearingForm()->scheduledAt() == QDateTime(day, QTime(14, 15), Qt::LocalTime); }));
    EXPECT_EQ(dialogs->requests.at(0).initialDate, QDate::currentDate().addDays(1)); // the picker starts at the value
    EXPECT_EQ(dialogs->requests.at(1).initialTime, QTime(9, 30));
    EXPECT_EQ(find<CalendarPickerField>(u"hearingForm.date"_s)->valueText(), Fmt::dateTime(QDateTime(day, QTime(14, 15))));

    // Taken before the submit, because the calendar may start fetching as soon as the save is
    // done; a later count could already include that request.
    const int viewsBefore = int(queriesTo("/api/calendar").size());
    click(u"hearingForm.submit"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    // The comparison is on the whole text, so key order matters as well as values. The title and
    // notes lose their outer spaces and the closing line break, and a location of nothing but
    // spaces is sent as null.
    const QString expected = u"{\"caseId\":%1,\"title\":\"Ön inceleme duruşması\",\"scheduledAt\":\"%2\",\"status\":\"Ertelendi\","
                             u"\"location\":null,\"attendingLawyerId\":2,\"notes\":\"Tanık listesi verilecek.\"}"_s
                                 .arg(caseId)
                                 .arg(utc(QDateTime(day, QTime(14, 15), Qt::LocalTime)));
    EXPECT_EQ(QString::fromStdString(sentLog.nextBody("/api/hearings", "POST")), expected);
    EXPECT_TRUE(dialogs->messages.contains({u"Duruşma eklendi."_s, false}));
    // the calendar below fetches its month again
    EXPECT_TRUE(waitUntil([&] { return int(queriesTo("/api/calendar").size()) > viewsBefore; }));
}

// A hearing added from the calendar with nobody chosen to attend is listed on its day in the
// calendar it returns to, and among the user's coming hearings on the home page.
TEST_F(CalendarForms, AHearingAddedFromTheCalendarIsListedOnItsDay)
{
    openForm(u"/hearings/new"_s, {}, 2); // a lawyer without the office view
    choose(u"hearingForm.case"_s, firstCaseId());
    type(u"hearingForm.title"_s, u"Keşif duruşması"_s);
    // Two days ahead can fall in the next month: from 30 April it gives 2 May. That is why the
    // calendar is moved to this day's month before its tiles are read.
    const QDate day = QDate::currentDate().addDays(2);
    dialogs->answer(QVariant(day)).answer(QVariant(QTime(11, 0)));
    click(u"hearingForm.date"_s);
    // Submitting before the picked day has reached the form would save the default, tomorrow at
    // 9:30.
    ASSERT_TRUE(waitUntil([&] { return hearingForm()->scheduledAt().date() == day; }));
    click(u"hearingForm.submit"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    container->set(calendarMonthProvider, QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0), Qt::LocalTime));
    ASSERT_TRUE(waitUntil([&] { return tileTitles().contains(u"Keşif duruşması"_s); })) << tileTitles().join(u", "_s).toStdString();
    // Read only after the save, so the answer can include the new hearing. The test wants it at
    // the head of the list, so an earlier hearing for this user in the demo office would break it.
    const Dashboard home = runTask(container->future(dashboardProvider));
    ASSERT_FALSE(home.upcomingHearings.empty());
    EXPECT_EQ(home.upcomingHearings.front().title, u"Keşif duruşması"_s);
}

// Viewing a colleague's calendar whose share allows adding entries: the entry goes into that
// calendar, and the form says so.
TEST_F(CalendarForms, AnEntryMadeOnAColleaguesCalendarGoesThere)
{
    // openForm is not used here because it pushes the form right after opening the calendar, and
    // the owner has to be changed between those two steps.
    openCalendar(4);
    container->set(calendarOwnerProvider, std::optional<qint64>(1));
    // The form's note names the owner, so the test waits until the calendar itself shows that name
    // before it opens the form.
    ASSERT_TRUE(waitUntil([&] { return textOf(u"calendar.ownerText"_s) == u"Av. Selin Aydın takvimine bakıyorsunuz"; }));
    router->push(u"/takvim/randevu/yeni"_s);
    settle();
    ASSERT_TRUE(visible(u"entryForm.ownerNote"_s));
    EXPECT_EQ(textOf(u"entryForm.ownerNote"_s), u"Kayıt, Av. Selin Aydın takvimine eklenecek.");
    type(u"entryForm.title"_s, u"Müvekkil görüşmesi (Ayşe girdi)"_s);
    click(u"entryForm.submit"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    // Two separate checks: the body shows which calendar the form asked for, and the office's own
    // record further down shows where the entry was stored. If no entry has this title, the lambda
    // gives false and the test fails.
    EXPECT_EQ(Json::parse(sentLog.nextBody("/api/calendar/entries", "POST"))["ownerId"], 1);
    const bool onSelins = server.withOffice([](fake::DemoOffice &o) {
        for (const auto &e : o.calendarEntries)
            if (e["title"] == "Müvekkil görüşmesi (Ayşe girdi)")
                return e["_ownerId"] == 1;
        return false;
    });
    EXPECT_TRUE(onSelins);
}

// A hearing whose lawyer cannot be offered (an assistant) and whose case is not among the
// offered ones keeps both; blank place and notes go as null.
TEST_F(CalendarForms, EditKeepsWhatTheListsCannotShow)
{
    // Set before the form opens, so the case list comes back empty and the hearing's own case
    // cannot be among its rows.
    server.setFault("GET", "/api/cases", {.status = 200, .body = R"({"items":[],"page":1,"totalCount":0,"hasNextPage":false})"});
    Hearing h = officeHearing(false);
    // officeHearing gives back an unfilled hearing when it finds none; this stops the test before
    // it edits one.
    ASSERT_GT(h.id, 0);
    // The assistant role is outside the three that the lawyer list offers, so the form has to hold
    // id 4 without a row for it.
    h.attendingLawyer = UserSummary{4, u"Ayşe Yıldız"_s, UserRole::asistan, std::nullopt};
    h.location = u"   "_s;
    h.notes = u"  "_s;
    openForm(u"/hearings/edit"_s, h);
    ASSERT_NE(hearingForm(), nullptr);
    EXPECT_EQ(hearingForm()->chosenLawyerId(), 4);
    EXPECT_EQ(hearingForm()->chosenCaseId(), h.caseId);
    auto *lawyers = find<QComboBox>(u"hearingForm.lawyer"_s);
    ASSERT_TRUE(waitUntil([&] { return lawyers->count() > 1; }));
    // findData gives -1 for a value that is not listed. The chosen ids were already checked above,
    // so the form is shown to keep them apart from what its boxes can select.
    EXPECT_LT(lawyers->findData(QVariant::fromValue(qint64(4))), 0); // not offered
    EXPECT_EQ(find<QComboBox>(u"hearingForm.case"_s)->findData(QVariant::fromValue(h.caseId)), -1);
    EXPECT_EQ(textOf(u"hearingForm.title"_s), h.title);

    click(u"hearingForm.submit"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    // The case id fills %1 first. The other three go in with one call, which fills their places in
    // a single pass, so a percent sign inside the title is not mistaken for a place to fill.
    const QString expected = u"{\"caseId\":%1,\"title\":\"%2\",\"scheduledAt\":\"%3\",\"status\":\"%4\",\"location\":null,"
                             u"\"attendingLawyerId\":4,\"notes\":null}"_s.arg(h.caseId)
                                 .arg(h.title, utc(h.scheduledAt), toApi(h.status));
    EXPECT_EQ(QString::fromStdString(sentLog.nextBody("/api/hearings/" + std::to_string(h.id), "PUT")), expected);
    EXPECT_TRUE(dialogs->messages.contains({u"Duruşma güncellendi."_s, false}));
}

TEST_F(CalendarForms, DeleteAsksAndWaitsForASave)
{
    const Hearing h = officeHearing(false);
    const std::string path = "/api/hearings/" + std::to_string(h.id);
    openForm(u"/hearings/edit"_s, h);
    ASSERT_TRUE(waitVisible(u"hearingForm.delete"_s));

    // cancelled: nothing is sent
    dialogs->answer(QVariant(false));
    // The cast is unchecked, so this name must stay on a Tappable.
    static_cast<Tappable *>(find(u"hearingForm.delete"_s))->tap();
    settle();
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, u"Duruşmayı sil");
    EXPECT_EQ(dialogs->requests[0].message, u"Bu duruşma kaydı silinecek.");
    EXPECT_EQ(dialogs->requests[0].confirmLabel, u"Sil");
    EXPECT_TRUE(dialogs->requests[0].destructive);
    EXPECT_EQ(countOf("DELETE", path), 0);

    // while a save is on its way, delete waits
    server.setFault("PUT", path, {.status = 200, .body = "{}", .delayMs = 700});
    click(u"hearingForm.submit"_s);
    // The form is looked up on each try and tested for null, since it is gone from the top once
    // the answer arrives.
    ASSERT_TRUE(waitUntil([&] { return hearingForm() && hearingForm()->isSaving(); }));
    EXPECT_FALSE(find(u"hearingForm.delete"_s)->isEnabled());
    EXPECT_TRUE(static_cast<BusyButton *>(find(u"hearingForm.submit"_s))->isBusy());
    // The delayed save has to finish and close its form first; otherwise the next push would land
    // on top of a form that is still saving.
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));

    // confirmed: the hearing goes
    router->push(u"/hearings/edit"_s, h);
    settle();
    dialogs->answer(QVariant(true));
    static_cast<Tappable *>(find(u"hearingForm.delete"_s))->tap();
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    // Exactly one over the whole test, so neither the cancelled question nor the time spent saving
    // sent a delete.
    EXPECT_EQ(countOf("DELETE", path), 1);
    EXPECT_TRUE(dialogs->messages.contains({u"Duruşma silindi."_s, false}));
}

TEST_F(CalendarForms, SyncNoticeByHearingState)
{
    const QDateTime synced(QDate(2026, 12, 1), QTime(8, 5), Qt::LocalTime);
    // A manual edit outweighs the origin: the second row came from the portal but gets the "elle
    // düzeltilmiş" title, and still shows its last sync. The third has the portal title without a
    // sync line, and the typed-in one has neither.
    const struct {
        const char *what;
        HearingSource source;
        bool edited;
        std::optional<QDateTime> lastSync;
        QString title;
    } cases[] = {
        {"from the portal", HearingSource::uyapAktarim, false, synced, u"Bu kayıt UYAP'tan geldi"_s},
        {"edited by hand", HearingSource::uyapAktarim, true, synced, u"Bu kayıt elle düzeltilmiş"_s},
        {"never synced", HearingSource::uyapAktarim, false, std::nullopt, u"Bu kayıt UYAP'tan geldi"_s},
        {"typed in", HearingSource::elle, false, std::nullopt, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from the same kind of hearing and changes only the three fields the
        // notice depends on.
        Hearing h = officeHearing(false);
        h.source = c.source;
        h.isManuallyEdited = c.edited;
        h.lastSyncedAt = c.lastSync;
        openForm(u"/hearings/edit"_s, h);
        EXPECT_EQ(textOf(u"hearingForm.syncNotice.title"_s), c.title);
        EXPECT_EQ(textOf(u"hearingForm.syncNotice.lastSync"_s),
                  c.lastSync ? u"Son senkron: "_s + Fmt::dateTime(*c.lastSync) : QString());
        window.reset();
        router.reset();
    }
}

TEST_F(CalendarForms, HearingRefusedByTheServerStaysOpen)
{
    openForm(u"/hearings/new"_s, {}, 3); // an intern: may read hearings, not write them
    choose(u"hearingForm.case"_s, firstCaseId());
    type(u"hearingForm.title"_s, u"Tahkikat duruşması"_s);
    click(u"hearingForm.submit"_s);
    // Waits for both signs, as the message may appear before the form has left its saving state.
    // The form must still be the current page here, or there would be nothing to ask.
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messages.isEmpty() && !hearingForm()->isSaving(); }));
    EXPECT_TRUE(dialogs->messages.last().isError);
    EXPECT_EQ(router->location(), u"/hearings/new");
    // What was typed survives the refusal, so the user can try again without filling in the form
    // anew.
    EXPECT_EQ(textOf(u"hearingForm.title"_s), u"Tahkikat duruşması");
}

// ---- calendar entry form

TEST_F(CalendarForms, EntryStartDay)
{
    const QDate day(2026, 12, 29);
    // Counts 24 hours on from now, not one calendar day, and the form's default must agree. The
    // two differ when clocks change: at 00:30 on a day of 25 hours, 24 hours later is 23:30 on the
    // same date.
    const QDate tomorrow = QDateTime::currentDateTime().addSecs(24 * 3600).date();
    const struct {
        QString location;
        QDate start;
    } cases[] = {
        {u"/takvim/randevu/yeni?gun="_s + QDateTime(day, QTime(0, 0), Qt::LocalTime).toString(Qt::ISODate), day},
        {u"/takvim/randevu/yeni"_s, tomorrow},
        {u"/takvim/randevu/yeni?gun=yarin"_s, tomorrow},
        {u"/takvim/randevu/7001"_s, tomorrow}, // typed, without the calendar's item: a new entry
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        openForm(c.location);
        ASSERT_NE(entryForm(), nullptr);
        EXPECT_FALSE(entryForm()->isReadOnly());
        // Only the day comes from the address. The first case passes midnight, yet the form starts
        // at 10:00, as it does for the fallback days.
        EXPECT_EQ(entryForm()->start(), QDateTime(c.start, QTime(10, 0), Qt::LocalTime));
        EXPECT_EQ(entryForm()->kind(), CalendarEntryKind::muvekkilGorusmesi);
        EXPECT_EQ(find<CalendarPickerField>(u"entryForm.end"_s)->valueText(), u"Belirtilmedi (bir saat sayılır)");
        window.reset();
        router.reset();
    }
}

TEST_F(CalendarForms, EntryBodyEndAndAllDay)
{
    openForm(u"/takvim/randevu/yeni"_s);
    // title check on save only
    type(u"entryForm.title"_s, u"ab"_s);
    // Two characters are one too few for a title here as well; the count below shows that the
    // refused form sent nothing.
    click(u"entryForm.submit"_s);
    EXPECT_EQ(error(u"entryForm.title"_s), u"Başlık girin.");
    EXPECT_EQ(countOf("POST", "/api/calendar/entries"), 0);

    // The end of the object name is the kind's wire name, the same "Toplanti" that appears in the
    // body.
    static_cast<Tappable *>(find(u"entryForm.kind.Toplanti"_s))->tap();
    settle();
    EXPECT_EQ(entryForm()->kind(), CalendarEntryKind::toplanti);
    type(u"entryForm.title"_s, u"  Büro toplantısı  "_s);
    type(u"entryForm.location"_s, u"   "_s);
    find<QPlainTextEdit>(u"entryForm.note"_s)->setPlainText(u"   "_s);

    const QDate day = QDate::currentDate().addDays(5);
    // The first two dialogs, numbers 0 and 1 in the request list. The end picker's pair is
    // therefore found at 2 and 3.
    dialogs->answer(QVariant(day)).answer(QVariant(QTime(8, 45)));
    click(u"entryForm.start"_s);
    const QDateTime start(day, QTime(8, 45), Qt::LocalTime);
    ASSERT_EQ(entryForm()->start(), start);
    // "Tüm gün" changes how the start is shown, not the start
    static_cast<Tappable *>(find(u"entryForm.allDay"_s))->tap();
    settle();
    EXPECT_TRUE(entryForm()->isAllDay());
    EXPECT_EQ(entryForm()->start(), start);
    EXPECT_EQ(find<CalendarPickerField>(u"entryForm.start"_s)->valueText(), Fmt::date(start));

    // the end picker starts an hour after the start; a cancelled time keeps that hour
    dialogs->answer(QVariant(day)).dismiss();
    click(u"entryForm.end"_s);
    ASSERT_EQ(dialogs->requests.size(), 4);
    EXPECT_EQ(dialogs->requests[2].initialDate, day);
    EXPECT_EQ(dialogs->requests[3].initialTime, QTime(9, 45));
    // The day was answered but the time was dismissed, so the suggestion stands: 8:45 plus one
    // hour is 9:45.
    EXPECT_EQ(entryForm()->end(), QDateTime(day, QTime(9, 45), Qt::LocalTime));
    EXPECT_EQ(find<CalendarPickerField>(u"entryForm.end"_s)->valueText(), Fmt::dateTime(start.addSecs(3600)));

    // Reads what the form would send without sending it, so the body can be checked with an end
    // before the end is cleared. All day is true here, yet both times keep their hours.
    const CalendarEntryInput in = entryForm()->input();
    const QString expected = u"{\"title\":\"Büro toplantısı\",\"description\":null,\"kind\":\"Toplanti\",\"ownerId\":null,"
                             u"\"startsAt\":\"%1\",\"endsAt\":\"%2\",\"isAllDay\":true,\"location\":null,\"caseId\":null,"
                             u"\"clientId\":null,\"reminderAt\":null}"_s.arg(utc(start), utc(start.addSecs(3600)));
    EXPECT_EQ(QString::fromUtf8(dumpJson(in.toJson())), expected);

    // clearing the end sends null and shows the placeholder again
    auto *clear = find<Tappable>(u"entryForm.end.clear"_s);
    // The clear button is looked up only now, after an end has been set.
    ASSERT_NE(clear, nullptr);
    clear->tap();
    settle();
    EXPECT_EQ(entryForm()->end(), std::nullopt);
    EXPECT_EQ(find<CalendarPickerField>(u"entryForm.end"_s)->valueText(), u"Belirtilmedi (bir saat sayılır)");
    click(u"entryForm.submit"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; }));
    const QString body = QString::fromStdString(sentLog.nextBody("/api/calendar/entries", "POST"));
    // The posted body must match the earlier one in everything but the end. replace changes the
    // string it is called on, so it works on a copy of the const text.
    EXPECT_EQ(body, QString(expected).replace(u"\"endsAt\":\""_s + utc(start.addSecs(3600)) + u'"', u"\"endsAt\":null"_s));
    EXPECT_TRUE(dialogs->messages.contains({u"Takvime eklendi."_s, false}));
}

TEST_F(CalendarForms, EntryWithCase)
{
    openForm(u"/takvim/randevu/yeni"_s);
    const qint64 caseId = firstCaseId();
    auto *cases = find<QComboBox>(u"entryForm.case"_s);
    // Row 0, the choice of no case, is there from the start; the cases follow once they are
    // loaded, and choosing one needs its row.
    ASSERT_TRUE(waitUntil([&] { return cases->count() > 1; }));
    EXPECT_EQ(cases->itemText(0), u"Dosyaya bağlı değil");
    choose(u"entryForm.case"_s, caseId);
    type(u"entryForm.title"_s, u"Dosya değerlendirmesi"_s);
    type(u"entryForm.location"_s, u" Büro "_s);
    find<QPlainTextEdit>(u"entryForm.note"_s)->setPlainText(u" Evrak getirilecek "_s);
    // Nothing is submitted in this test; the trimmed texts and the case id are read straight from
    // the form's input.
    const CalendarEntryInput in = entryForm()->input();
    EXPECT_EQ(in.caseId, caseId);
    EXPECT_EQ(in.location, u"Büro");
    EXPECT_EQ(in.description, u"Evrak getirilecek");
    // No owner is named while the user looks at their own calendar, unlike the entry made on a
    // colleague's.
    EXPECT_EQ(in.ownerId, std::nullopt);
}

// An appointment opened from the calendar shows its own values and cannot be saved again.
TEST_F(CalendarForms, ExistingAppointmentIsReadOnly)
{
    // Built by hand and handed over as the route's extra, so the values expected below are the
    // event's own.
    CalendarEvent e;
    e.sourceId = 7003;
    e.source = CalendarEventSource::randevu;
    e.title = u"Bilirkişi ile görüşme"_s;
    e.startsAt = QDateTime(QDate(2026, 12, 22), QTime(15, 30), Qt::LocalTime);
    e.location = u"Büro"_s;
    e.caseId = 77;
    e.caseFileNumber = u"2026/77"_s;
    e.clientName = u"Ahmet Yılmaz"_s;
    openForm(u"/takvim/randevu/7003"_s, e);
    ASSERT_NE(entryForm(), nullptr);
    EXPECT_TRUE(entryForm()->isReadOnly());
    EXPECT_EQ(textOf(u"entryForm.title"_s), e.title);
    EXPECT_TRUE(find<QLineEdit>(u"entryForm.title"_s)->isReadOnly());
    EXPECT_EQ(textOf(u"entryForm.location"_s), u"Büro");
    EXPECT_EQ(find<CalendarPickerField>(u"entryForm.start"_s)->valueText(), u"22.12.2026 15:30");
    EXPECT_FALSE(find(u"entryForm.start"_s)->isEnabled());
    // The label is made of the event's file number and client name, joined by a dot.
    EXPECT_EQ(find<QComboBox>(u"entryForm.case"_s)->currentText(), u"2026/77 · Ahmet Yılmaz");
    // The button is absent altogether, not merely disabled, while the start field is still shown
    // but cannot be used.
    EXPECT_EQ(find(u"entryForm.submit"_s), nullptr);
    EXPECT_TRUE(visible(u"entryForm.readOnlyNotice"_s));
    // Enter in a field saves nothing either
    QTest::keyClick(find<QLineEdit>(u"entryForm.title"_s), Qt::Key_Return);
    settle();
    EXPECT_EQ(countOf("POST", "/api/calendar/entries"), 0);
}

} // namespace
