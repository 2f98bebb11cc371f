/*
 * Works the detail page of one item through its widgets: sections, moves such as start, hold,
 * finish and approve, time entries, comments, and the outbox used while offline. A test seeds an
 * item in the fake office, opens its page as a user, queues the dialog answers and then presses.
 * It then compares the body sent, the item as the office now has it and the message shown. These
 * change at different moments, so each is waited for separately. In the seeded items user 3 does
 * the work and user 1 assigned it; changing user means a new window, router and container.
 */
#include "app/core/fmt.h"
#include "app/data/calendar_providers.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_labels.h"
#include "tests/work/work_fixture.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// openItem(), press() and type() use ASSERT_ macros, which end only the helper itself: after a
// failure in one of them the test body runs on.
class WorkDetailPage : public WorkScreenFixture {
protected:
    // The header is the sign that the item has loaded. If it never shows, the failure text tells
    // whether the provider holds an error, is still loading or has data, and which page the router
    // is on.
    void openItem(qint64 id, long long user)
    {
        openAt(u"/work/"_s + QString::number(id), user);
        ASSERT_TRUE(waitVisible(u"workHeader"_s))
            << container->read(workDetailProvider(id)).errorMessage().toStdString() << " loading "
            << container->read(workDetailProvider(id)).isLoading() << " data " << container->read(workDetailProvider(id)).hasData()
            << " page " << router->currentPage()->objectName().toStdString() << " " << router->location().toStdString();
    }
    // path(7, "/status") gives "/api/work-items/7/status"; without a tail it is the item itself.
    std::string path(qint64 id, const char *tail = "") const { return "/api/work-items/" + std::to_string(id) + tail; }
    // Looks at the office, not at the page, which may still show the old status when this returns.
    // itemField() gives the value as JSON, so a text is compared with its quotes, while a number
    // reads 165 and a missing value null.
    bool waitStatus(qint64 id, const char *status)
    {
        return waitUntil([&] { return itemField(id, "status") == std::string("\"") + status + "\""; });
    }
    // Waits for the previous move to end (its buttons are disabled until then).
    void press(const QString &action)
    {
        ASSERT_TRUE(waitUntil([this] { return detail() && !detail()->isMoveRunning(); }));
        click(u"action:"_s + action);
    }
    // Earlier messages stay in the list, so a text shown before would satisfy this at once. Where
    // a text repeats, clear dialogs->messages first or count the matches.
    bool waitMessage(const QString &text)
    {
        return waitUntil([&] { return messages().contains(text); });
    }
    // Replaces the whole text in one step instead of typing keys, which also keeps the 100 KB
    // comment below quick.
    void type(const QString &text)
    {
        auto *edit = find<QPlainTextEdit>(u"workComposerEdit"_s);
        ASSERT_NE(edit, nullptr);
        edit->setPlainText(text);
    }
};

} // namespace

// Fills an item with everything the page can show, then follows the history through opening, a
// reload while open, closing and opening again.
TEST_F(WorkDetailPage, ShowsEverySectionOfAFilledItem)
{
    const qint64 id = seedItem("DevamEdiyor", 3, 1, true, 60 * 5);
    server.withOffice([id](fake::DemoOffice &o) {
        // A reference into the office's own data: what is assigned below is what the server sends
        // when the page loads.
        fake::OJson &w = *o.workItemById(id);
        w["description"] = "Bilirkişi raporuna karşı itiraz dilekçesi hazırlanacak.";
        w["estimatedMinutes"] = 90;
        w["approvedBy"] = o.userSummary(2);
        fake::OJson t1, t2;
        t1["id"] = o.nextId++;
        t1["user"] = o.userSummary(3);
        t1["minutes"] = 45;
        t1["workDate"] = "2026-12-14T09:00:00.000Z";
        t1["note"] = "Dosya incelemesi";
        // A second entry that differs in id, minutes and its missing note. Its line must end after
        // the name, with no separator left hanging.
        t2 = t1;
        t2["note"] = nullptr;
        t2["id"] = o.nextId++;
        t2["minutes"] = 30;
        w["timeEntries"] = fake::OJson::array({t1, t2});
        w["spentMinutes"] = 80; // the server's total, not the rows' sum
        fake::OJson c;
        c["id"] = o.nextId++;
        c["author"] = o.userSummary(1);
        // Markup in a comment has to appear as the characters that were written, so the tags
        // themselves are expected further down.
        c["body"] = "<b>kalın değil</b> düz metin";
        c["createdAt"] = fake::isoFromNow(-5);
        w["comments"] = fake::OJson::array({c});
        // Filled up to three entries with copies of the first one. An entry without an actor is
        // shown as "Sistem", which the last row is checked for.
        while (w["activities"].size() < 3) {
            fake::OJson a = w["activities"][0];
            a["actor"] = nullptr;
            w["activities"].push_back(a);
        }
    });
    openItem(id, 3);
    EXPECT_EQ(textOf(u"workDetailTitle"_s), u"İŞ-"_s + QString::number(id));
    EXPECT_TRUE(visible(u"meta.approvedBy"_s));
    EXPECT_EQ(textOf(u"meta.estimate.value"_s), u"1 sa 30 dk"_s);
    // 80 minutes read "1 sa 20 dk". Adding up the rows would give 45 + 30 = 75, "1 sa 15 dk", and
    // fail here and in the total below.
    EXPECT_EQ(textOf(u"meta.spent.value"_s), u"1 sa 20 dk"_s);
    EXPECT_EQ(textOf(u"timeEntriesTotal"_s), u"Toplam 1 sa 20 dk"_s);
    auto *entries = find(u"workTimeEntries"_s);
    ASSERT_NE(entries, nullptr);
    QStringList lines;
    for (auto *t : entries->findChildren<KitText *>(u"timeEntryText"_s))
        lines << t->text();
    EXPECT_EQ(lines, (QStringList{u"14.12.2026 · Zeynep Demir · Dosya incelemesi"_s, u"14.12.2026 · Zeynep Demir"_s}));
    EXPECT_EQ(textOf(u"commentBody"_s), u"<b>kalın değil</b> düz metin"_s);
    EXPECT_EQ(textOf(u"commentCount"_s), u"1"_s);
    EXPECT_EQ(textOf(u"historyToggle"_s), u"İş geçmişi (3)"_s);
    EXPECT_FALSE(visible(u"historyEntries"_s));
    click(u"historyToggle"_s);
    EXPECT_TRUE(visible(u"historyEntries"_s));
    // The entries, each once and in the server's order, opened, drawn again while open, and
    // closed and opened again.
    const auto serverHistory = [&] {
        // Read from the office on each call, so the same lambda also gives the right answer after
        // an entry is added.
        QStringList texts;
        server.withOffice([&](fake::DemoOffice &o) {
            for (const auto &a : (*o.workItemById(id))["activities"])
                texts << QString::fromStdString(a["description"].get<std::string>());
        });
        return texts;
    };
    // Walks "activity:0", "activity:1" and so on until an index is missing. A row whose text is
    // absent or hidden gives "?" instead of being skipped, so it breaks the comparison; a missing
    // history box gives an empty list.
    const auto shownHistory = [&](const QString &name) {
        QStringList texts;
        QWidget *box = find(u"historyEntries"_s);
        for (int i = 0; box; ++i) {
            auto *row = box->findChild<QWidget *>(u"activity:"_s + QString::number(i));
            if (!row)
                break;
            auto *text = row->findChild<KitText *>(name);
            texts << (text && text->isVisible() ? text->text() : u"?"_s);
        }
        return texts;
    };
    EXPECT_EQ(shownHistory(u"activityText"_s), serverHistory());
    ASSERT_EQ(shownHistory(u"activityMeta"_s).size(), 3);
    EXPECT_TRUE(shownHistory(u"activityMeta"_s).last().startsWith(u"Sistem · "_s));
    server.withOffice([id](fake::DemoOffice &o) {
        fake::OJson &w = *o.workItemById(id);
        fake::OJson a = w["activities"][0];
        a["description"] = "Teslim tarihi değişti.";
        w["activities"].push_back(a);
    });
    // Makes the page load the item again while the history is open. It must show the fourth entry
    // without closing and without repeating the first three.
    container->invalidate(workDetailProvider(id));
    ASSERT_EQ(serverHistory().size(), 4);
    EXPECT_TRUE(waitUntil([&] { return shownHistory(u"activityText"_s) == serverHistory(); }))
        << shownHistory(u"activityText"_s).join(u" | "_s).toStdString();
    EXPECT_TRUE(visible(u"historyEntries"_s));
    EXPECT_EQ(textOf(u"historyToggle"_s), u"İş geçmişi (4)"_s);
    click(u"historyToggle"_s);
    EXPECT_FALSE(visible(u"historyEntries"_s));
    click(u"historyToggle"_s);
    EXPECT_EQ(shownHistory(u"activityText"_s), serverHistory());
    EXPECT_TRUE(find(u"documentSection"_s) != nullptr);
    EXPECT_TRUE(visible(u"workApprovalChip"_s));
    EXPECT_TRUE(visible(u"workComposer"_s));
    // The case box opens the case.
    const std::string caseId = itemField(id, "caseId");
    click(u"workCaseBox"_s);
    EXPECT_EQ(router->location(), u"/cases/"_s + QString::fromStdString(caseId));
}

// The facts card draws its rows' icons and the rules between its rows itself, where the layout
// keeps their room: each shows there, in the theme's colours.
TEST_F(WorkDetailPage, TheFactsCardDrawsItsIconsAndRules)
{
    // Seeded without the need for approval and due in an hour; the two rows compared are the due
    // date and the creation date.
    const qint64 id = seedItem("Yeni", 3, 1, false, 60);
    openItem(id, 3);
    QWidget *due = find(u"meta.due"_s);
    QWidget *created = find(u"meta.created"_s);
    ASSERT_TRUE(due && created);
    QWidget *column = due->parentWidget();
    // Row positions are relative to their parent, so both rows must sit in the same column for its
    // picture to be read with their coordinates.
    ASSERT_EQ(created->parentWidget(), column);
    // Fully transparent to begin with, so a pixel with alpha 0 later means that nothing was
    // painted there.
    QImage image(column->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // What the card's column and its rows draw, on nothing.
    column->render(&image, {}, {}, QWidget::DrawChildren);
    // The rule over each of the two rows: one line across the card, right above the row.
    for (QWidget *row : {due, created}) {
        SCOPED_TRACE(row->objectName().toStdString());
        // The rule lies in the pixel line just above the row. It is sampled near both ends and in
        // the middle to show that it spans the card, and the line above it must be empty, so it is
        // one pixel thick.
        const int y = row->y() - 1;
        for (const int x : {1, column->width() / 2, column->width() - 2})
            EXPECT_EQ(image.pixel(x, y), AppColors::divider.resolved().rgba()) << x;
        EXPECT_EQ(qAlpha(image.pixel(column->width() / 2, y - 1)), 0);
    }
    // The row's icon at its start, in the muted ink; nothing of it past its 18 px.
    const QRect icon(due->x(), due->y(), 18, due->height());
    // Only pixels of exactly the muted colour count. The smoothed edges of a glyph are blends and
    // do not match, so more than 10 means solid strokes are there.
    int inked = 0;
    for (int y = icon.top(); y <= icon.bottom(); ++y)
        for (int x = icon.left(); x <= icon.right(); ++x)
            inked += image.pixel(x, y) == AppColors::muted.resolved().rgba();
    EXPECT_GT(inked, 10);
    // right() of a rectangle 18 wide is x + 17, so this looks at the column x + 19, just past the
    // icon's room.
    for (int y = icon.top(); y <= icon.bottom(); ++y)
        EXPECT_EQ(qAlpha(image.pixel(icon.right() + 2, y)), 0) << y;
}

TEST_F(WorkDetailPage, WhatTheServerSendsOddlyIsShownSafely)
{
    // No code, an unknown status, no comments, no activities, no case, no right to comment.
    const std::string odd =
        R"({"id":77,"title":"Tuhaf iş","status":"Arsivlendi","kind":"Bilinmeyen","assignedTo":{"id":3,"fullName":"Zeynep Demir","role":"Stajyer"},)"
        R"("assignedBy":{"id":1,"fullName":"Av. Selin Aydın","role":"Ortak"},"createdAt":"2026-12-01T09:00:00Z","dueAt":"1901-01-01T00:00:00Z",)"
        R"("abilities":{"canComment":false}})";
    // A "fault" with status 200 hands the page a body of the test's choosing, so item 77 need not
    // exist in the office.
    server.setFault("GET", "/api/work-items/77", {.status = 200, .body = odd});
    openItem(77, 3);
    // Without a code the title stays empty; the id is not put in its place. Below, the unknown
    // status falls back to "Yeni" and the unknown kind to "Diğer".
    EXPECT_EQ(textOf(u"workDetailTitle"_s), QString());
    EXPECT_EQ(find<StatusChip>(u"workStatusChip"_s)->label(), u"Yeni"_s);
    EXPECT_EQ(textOf(u"workKind"_s), u"Diğer"_s);
    EXPECT_TRUE(visible(u"noComments"_s)) << (find(u"noComments"_s) ? "hidden" : "absent");
    // Sections without data are not built at all, while the composer only has to be out of sight.
    // Abilities that the body leaves out count as refused: there are no actions and no edit
    // button.
    EXPECT_EQ(find(u"workHistory"_s), nullptr);
    EXPECT_EQ(find(u"workTimeEntries"_s), nullptr);
    EXPECT_EQ(find(u"meta.approvedBy"_s), nullptr);
    EXPECT_EQ(find(u"workCaseBox"_s), nullptr);
    EXPECT_EQ(find(u"workActions"_s), nullptr);
    EXPECT_FALSE(visible(u"workComposer"_s));
    EXPECT_EQ(find(u"workEdit"_s), nullptr);
}

TEST_F(WorkDetailPage, HoldPromptCancelDoesNothingBlankHoldsWithoutANoteTextWithIt)
{
    const qint64 id = seedItem("DevamEdiyor", 3, 1);
    openItem(id, 3);
    // "Vazgeç": nothing is sent.
    dialogs->dismiss();
    press(u"hold"_s);
    EXPECT_EQ(dialogTitles().back(), u"Neden bekliyor?"_s);
    // Gives a request that should not go out the time to show itself before the log is checked for
    // its absence.
    settle();
    EXPECT_TRUE(bodiesTo(path(id, "/status")).empty());
    // A blank answer holds without a note; a text holds with it.
    dialogs->answer(QVariant(u"   "_s));
    press(u"hold"_s);
    ASSERT_TRUE(waitStatus(id, "Beklemede"));
    EXPECT_TRUE(lastBodyIs(path(id, "/status"), R"({"status":"Beklemede","note":null})"));
    // The office changes before the page has handled the answer. The message and then the start
    // button show that the page has caught up and can take the next press.
    ASSERT_TRUE(waitMessage(u"Durum güncellendi: Beklemede"_s));
    ASSERT_TRUE(waitUntil([this] { return visible(u"action:start"_s); }));
    press(u"start"_s);
    ASSERT_TRUE(waitStatus(id, "DevamEdiyor"));
    ASSERT_TRUE(waitUntil([this] { return visible(u"action:hold"_s); }));
    // The spaces at both ends must not reach the server: the body below has the note without them.
    dialogs->answer(QVariant(u" Müvekkilden vekaletname bekleniyor "_s));
    press(u"hold"_s);
    ASSERT_TRUE(waitStatus(id, "Beklemede"));
    EXPECT_TRUE(lastBodyIs(path(id, "/status"), R"({"status":"Beklemede","note":"Müvekkilden vekaletname bekleniyor"})"));
}

// Follows one item from the person who finishes it to the one who approves it, including a refusal
// at each question and a return for correction.
TEST_F(WorkDetailPage, FinishingForApprovalAndTheApproversAnswers)
{
    const qint64 id = seedItem("DevamEdiyor", 3, 1, true);
    openItem(id, 3);
    EXPECT_EQ(textOf(u"action:finish"_s), u"Onaya gönder"_s);
    dialogs->answer(QVariant(false));
    // The confirmation is declined first: the question must name the approver, and no status may
    // be sent.
    press(u"finish"_s);
    settle();
    EXPECT_EQ(dialogs->requests.back().message, u"Av. Selin Aydın onayladığında iş kapanacak."_s);
    EXPECT_TRUE(bodiesTo(path(id, "/status")).empty());
    dialogs->answer(QVariant(true));
    press(u"finish"_s);
    ASSERT_TRUE(waitStatus(id, "Incelemede")); // the server holds it for its assigner
    // The page asks for "Tamamlandi" like any other finish. Turning that into "Incelemede" is the
    // server's doing.
    EXPECT_TRUE(lastBodyIs(path(id, "/status"), R"({"status":"Tamamlandi","note":null})"));
    ASSERT_TRUE(waitUntil([this] { return visible(u"action:waiting"_s); }));
    EXPECT_EQ(textOf(u"action:waiting"_s), u"Av. Selin Aydın onayında"_s);
    EXPECT_FALSE(find<QPushButton>(u"action:waiting"_s)->isEnabled());

    // The partner: sending back needs a reason; approving closes.
    window.reset();
    // User 1 gets a page of their own on a new container with the same stores; the item itself
    // lives on in the office.
    router.reset();
    container = std::make_unique<ProviderContainer>();
    container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
    container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
    openItem(id, 1);
    // Dismissing the question for the reason must leave the item with its approver, so nothing may
    // reach "/approve".
    dialogs->dismiss();
    press(u"sendBack"_s);
    settle();
    EXPECT_TRUE(bodiesTo(path(id, "/approve")).empty());
    dialogs->answer(QVariant(u"Ek delil listesi eksik"_s));
    press(u"sendBack"_s);
    ASSERT_TRUE(waitStatus(id, "DevamEdiyor"));
    EXPECT_TRUE(lastBodyIs(path(id, "/approve"), R"({"approved":false,"note":"Ek delil listesi eksik"})"));
    ASSERT_TRUE(waitMessage(u"İş geri gönderildi."_s));
    // the correction note reaches the item's history
    const std::string sentBack = server.withOffice([id](fake::DemoOffice &o) {
        return (*o.workItemById(id))["activities"].back()["description"].get<std::string>();
    });
    EXPECT_EQ(sentBack, "İş geri gönderildi. Not: Ek delil listesi eksik");
    // The message does not prove that the page has the new history, so the provider's data is
    // polled until its last entry carries the note.
    ASSERT_TRUE(waitUntil([&] {
        const auto detail = container->read(workDetailProvider(id));
        return detail.isData() && !detail.value().activities.empty() &&
               detail.value().activities.back().description == u"İş geri gönderildi. Not: Ek delil listesi eksik";
    }));
    // Puts the item back up for approval directly in the office, which saves a round as user 3.
    // The page learns of it only through the refresh, and then offers "approve".
    server.withOffice([id](fake::DemoOffice &o) { (*o.workItemById(id))["status"] = "Incelemede"; });
    click(u"workRefresh"_s);
    ASSERT_TRUE(waitUntil([this] { return visible(u"action:approve"_s); }));
    press(u"approve"_s);
    ASSERT_TRUE(waitStatus(id, "Tamamlandi"));
    EXPECT_TRUE(lastBodyIs(path(id, "/approve"), R"({"approved":true,"note":null})"));
    ASSERT_TRUE(waitMessage(u"İş onaylandı ve kapatıldı."_s));
    // Once closed, the item offers reopening in place of cancelling.
    ASSERT_TRUE(waitUntil([this] { return visible(u"action:reopen"_s); }));
    EXPECT_EQ(find(u"action:cancel"_s), nullptr);
}

// Finishing late work (here for approval) reaches the calendar the intern comes back to: the due
// date is no longer marked late there.
TEST_F(WorkDetailPage, FinishedWorkIsNoLongerLateOnTheCalendar)
{
    // Due two hours ago (-120 minutes), so the calendar starts out showing it as late.
    const qint64 id = seedItem("DevamEdiyor", 3, 1, true, -120);
    openItem(id, 3);
    // Empty both while the calendar has no data and when the item is not on it. The comparison
    // with false at the end therefore needs the event to be present and not late; a vanished event
    // would not pass.
    const auto lateOnCalendar = [&]() -> std::optional<bool> {
        const auto view = container->read(calendarViewProvider);
        if (!view.isData())
            return std::nullopt;
        for (const CalendarEvent &e : view.value().events)
            if (e.source == CalendarEventSource::isTeslimi && e.sourceId == id)
                return e.isOverdue;
        return std::nullopt;
    };
    // Loads the calendar before the move. The test never invalidates it afterwards, so the change
    // seen below has to come from finishing the work.
    runTask(container->future(calendarViewProvider));
    ASSERT_EQ(lateOnCalendar(), true);
    dialogs->answer(QVariant(true));
    press(u"finish"_s);
    ASSERT_TRUE(waitStatus(id, "Incelemede"));
    ASSERT_TRUE(waitUntil([&] { return lateOnCalendar() == false; }));
}

// One item goes through logging time, being handed over, being cancelled and being deleted; the
// time logged adds up across the steps.
TEST_F(WorkDetailPage, TimeEntriesHandOverCancelAndDelete)
{
    const qint64 id = seedItem("DevamEdiyor", 3, 1);
    openItem(id, 3);
    // A null body means the answer is refused on the page and nothing is sent. The table covers
    // surrounding spaces, zero, a negative number, a fraction, a word and 99999999999, which is
    // beyond a 32-bit int.
    const struct {
        const char *answer;
        const char *body;
        const char *message;
    } rows[] = {
        {" 45 ", R"({"minutes":45,"note":null,"workDate":null})", "45 dk kaydedildi."},
        {"90", R"({"minutes":90,"note":null,"workDate":null})", "1 sa 30 dk kaydedildi."},
        {"abc", nullptr, "Geçerli bir dakika değeri girin."},
        {"0", nullptr, "Geçerli bir dakika değeri girin."},
        {"1,5", nullptr, "Geçerli bir dakika değeri girin."},
        {"-3", nullptr, "Geçerli bir dakika değeri girin."},
        {"99999999999", nullptr, "Geçerli bir dakika değeri girin."},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.answer);
        // The log holds the entries of earlier rows too, so each row compares with the count
        // before its own press.
        const size_t before = bodiesTo(path(id, "/time-entries")).size();
        // The refused rows share one message; without clearing, the text of the row before would
        // end the wait at once.
        dialogs->messages.clear();
        dialogs->answer(QVariant(QString::fromUtf8(r.answer)));
        ASSERT_TRUE(waitUntil([this] { return visible(u"action:logTime"_s) && find(u"action:logTime"_s)->isEnabled(); }));
        press(u"logTime"_s);
        ASSERT_TRUE(waitMessage(QString::fromUtf8(r.message)));
        EXPECT_EQ(dialogs->requests.back().multiline, false);
        if (r.body) {
            EXPECT_TRUE(lastBodyIs(path(id, "/time-entries"), r.body));
            EXPECT_EQ(bodiesTo(path(id, "/time-entries")).size(), before + 1);
        } else {
            EXPECT_EQ(bodiesTo(path(id, "/time-entries")).size(), before);
            EXPECT_TRUE(dialogs->messages.back().isError);
        }
    }
    // A value turned down keeps the prompt open: the next answer of the same press is logged.
    dialogs->messages.clear();
    dialogs->requests.clear();
    // Two answers for one press: the first is refused, the prompt asks again and takes the second,
    // hence two requests. In the loop above nothing further was queued, which counts as "Vazgeç"
    // and ends the prompt.
    dialogs->answer(QVariant(u"abc"_s)).answer(QVariant(u"30"_s));
    press(u"logTime"_s);
    ASSERT_TRUE(waitMessage(u"30 dk kaydedildi."_s));
    EXPECT_EQ(dialogs->requests.size(), 2);
    EXPECT_EQ(dialogs->messages.first(), (ScriptedDialogs::Message{u"Geçerli bir dakika değeri girin."_s, true}));
    EXPECT_TRUE(lastBodyIs(path(id, "/time-entries"), R"({"minutes":30,"note":null,"workDate":null})"));
    // 45 + 90 + 30 = 165: the accepted entries only.
    EXPECT_EQ(itemField(id, "spentMinutes"), "165");

    // The partner hands it over: the sheet leaves out the current assignee.
    window.reset();
    router.reset();
    container = std::make_unique<ProviderContainer>();
    container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
    container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
    openItem(id, 1);
    // Index 0 is the first person offered, here user 1, as the body below shows.
    dialogs->answer(QVariant(0));
    press(u"reassign"_s);
    EXPECT_TRUE(lastBodyIs(path(id, "/reassign"), R"({"assignedToId":1,"note":null})"));
    const QStringList people = dialogs->requests.back().items;
    EXPECT_FALSE(people.contains(u"Zeynep Demir"_s));
    EXPECT_EQ(dialogs->requests.back().title, u"İşi kime devredeceksiniz?"_s);
    ASSERT_FALSE(people.isEmpty());
    // The name comes from the list that was offered, so the message must speak of the person
    // picked.
    ASSERT_TRUE(waitMessage(u"İş "_s + people.first() + u" kişisine devredildi."_s));

    // Cancelling asks in the destructive style; deleting leaves the page.
    ASSERT_TRUE(waitUntil([this] { return visible(u"action:cancel"_s); }));
    dialogs->answer(QVariant(true));
    press(u"cancel"_s);
    ASSERT_TRUE(waitStatus(id, "Iptal"));
    EXPECT_TRUE(dialogs->requests.back().destructive);
    EXPECT_EQ(dialogs->requests.back().title, u"İşi iptal et"_s);
    // Taken before the delete, which must go back exactly one page.
    const int depth = router->depth();
    // The delete button is not one of the "action:" buttons, so press() and its wait do not cover
    // it. The cancelling has to be over first.
    ASSERT_TRUE(waitUntil([this] { return !detail()->isMoveRunning(); }));
    dialogs->answer(QVariant(true));
    click(u"workDelete"_s);
    ASSERT_TRUE(waitUntil([this, depth] { return router->depth() == depth - 1; }));
    // null because the item is no longer in the office.
    EXPECT_EQ(itemField(id, "id"), "null");
    EXPECT_TRUE(messages().contains(u"İş silindi."_s));
}

// The 400 ms delay leaves room to act while a move is still unanswered: first to click again,
// then, on the hold, to leave the page.
TEST_F(WorkDetailPage, AMoveInFlightCannotBeSentTwiceAndALateAnswerChangesNothing)
{
    const qint64 id = seedItem("Yeni", 3, 1);
    server.setFault("POST", path(id, "/status"), {.delayMs = 400});
    openItem(id, 3);
    auto *start = find<QPushButton>(u"action:start"_s);
    // Clicked directly, since press() waits for a running move to end and the second click has to
    // fall within it.
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_FALSE(start->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_TRUE(detail()->isMoveRunning());
    ASSERT_TRUE(waitStatus(id, "DevamEdiyor"));
    ASSERT_TRUE(waitMessage(u"Durum güncellendi: Devam ediyor"_s));
    EXPECT_EQ(bodiesTo(path(id, "/status")).size(), 1u);

    // The page closes while the answer is on its way: no message, no crash. The item stays
    // loaded past its page, so that the reload the answer asks for shows it was handled.
    ASSERT_TRUE(waitUntil([this] { return visible(u"action:hold"_s) && find(u"action:hold"_s)->isEnabled(); }));
    // The watch is tied to this object and not to the page, so the provider stays in use after the
    // page is popped.
    QObject keeper;
    container->watch(workDetailProvider(id), &keeper, [](const AsyncValue<WorkItemDetail> &) {});
    dialogs->messages.clear();
    dialogs->answer(QVariant(u"bekliyor"_s));
    // Marks the place in the log, so that the earlier start, sent to the same path, is not taken
    // for the hold.
    const auto before = server.lastSeq();
    press(u"hold"_s);
    router->pop();
    std::optional<fake::LoggedRequest> move;
    ASSERT_TRUE(waitUntil([&] { return (move = server.requestAfter(before, path(id, "/status"), "POST")).has_value(); }));
    // Only a GET logged after the hold's POST counts: it is the reload that follows the handled
    // answer. Without it, an empty message list could simply mean that the answer had not arrived.
    ASSERT_TRUE(waitUntil([&] { return server.requestAfter(move->seq, path(id), "GET").has_value(); }))
        << "the answer was never handled";
    // Lets calls already queued run, so a message on its way would be in the list when it is
    // checked.
    flushQueued();
    EXPECT_TRUE(waitStatus(id, "Beklemede"));
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(WorkDetailPage, ARefusedMoveShowsTheServersReason)
{
    // hold() is called on the page itself and not through a button, because the matter here is the
    // server's answer to a move this status does not allow.
    const qint64 id = seedItem("Yeni", 3, 1);
    openItem(id, 3);
    // Only a running item can be held: the server answers 409 with its reason.
    runTask(detail()->hold()); // no dialog answer: "Vazgeç"
    EXPECT_TRUE(bodiesTo(path(id, "/status")).empty());
    dialogs->answer(QVariant(u"neden"_s));
    runTask(detail()->hold());
    // The refusal must appear as an error in the server's own words, and the item must keep its
    // status.
    ASSERT_TRUE(waitUntil([this] { return !dialogs->messages.isEmpty(); }));
    EXPECT_EQ(dialogs->messages.back().text, u"Yalnızca süren bir iş beklemeye alınabilir."_s);
    EXPECT_TRUE(dialogs->messages.back().isError);
    EXPECT_EQ(itemField(id, "status"), "\"Yeni\"");
}

TEST_F(WorkDetailPage, CommentsSentRefusedAndLong)
{
    const qint64 id = seedItem("DevamEdiyor", 3, 1);
    openItem(id, 3);
    // Spaces alone are no comment: the press starts no sending and logs no request.
    type(u"   "_s);
    click(u"workCommentSend"_s);
    EXPECT_FALSE(detail()->isSendingComment());
    EXPECT_TRUE(bodiesTo(path(id, "/comments")).empty());

    // Good for a single request, so the long comment sent later goes through.
    server.setFault("POST", path(id, "/comments"), {.status = 400, .body = R"({"title":"Yorum reddedildi."})", .times = 1});
    type(u"Dilekçe taslağı hazır."_s);
    click(u"workCommentSend"_s);
    ASSERT_TRUE(waitMessage(u"Yorum reddedildi."_s));
    // A refused comment stays in the box, so the user can send it again without retyping it.
    EXPECT_EQ(detail()->composer()->toPlainText(), u"Dilekçe taslağı hazır."_s);
    EXPECT_FALSE(detail()->isSendingComment());

    // 100 KB with markup goes whole and comes back as plain text.
    QString big = u"<script>alert(1)</script><i>"_s;
    // QString::size() counts UTF-16 units, so this makes at least 102400 of them; the Turkish
    // letters make it longer still in UTF-8.
    while (big.size() < 100 * 1024)
        big += u"Bilirkişi raporundaki hesap hatası. "_s;
    type(big);
    click(u"workCommentSend"_s);
    // The box empties once the comment is accepted. detail() is checked first, as there may be no
    // page at that moment.
    ASSERT_TRUE(waitUntil([&] { return detail() && detail()->composer()->toPlainText().isEmpty(); }));
    ASSERT_TRUE(waitUntil([this] { return find(u"comment:0"_s) != nullptr; }));
    // The text was built with a space at its end, and sending cuts it off, hence trimmed().
    EXPECT_EQ(textOf(u"commentBody"_s), big.trimmed());
}

// A comment half written is never lost without a word: a colleague's change redraws the page
// around it, and going back asks first, as a form does. A sent comment leaves nothing to ask.
TEST_F(WorkDetailPage, AnUnsentCommentSurvivesRedrawsAndGoingBackAsks)
{
    const qint64 id = seedItem("DevamEdiyor", 3, 1);
    openItem(id, 3);
    const QString draft = u"Müvekkil aradı, yarın dönülecek."_s;
    type(draft);
    // The new title serves as the signal: once it shows, the page has been redrawn and the draft
    // can be compared.
    server.withOffice([id](fake::DemoOffice &o) { (*o.workItemById(id))["title"] = "Bilirkişi raporuna itiraz"; });
    container->invalidate(workDetailProvider(id));
    ASSERT_TRUE(waitUntil([&] { return visible(u"workTitle"_s) && textOf(u"workTitle"_s) == u"Bilirkişi raporuna itiraz"; }));
    EXPECT_EQ(detail()->composer()->toPlainText(), draft);

    const QString location = router->location();
    // The bar is looked up on each use, because the page around it may have been redrawn in
    // between.
    auto back = [&] { find<WideTopBar>(u"workDetailBar"_s)->backButton()->tap(); };
    dialogs->answer(QVariant(false)); // "Vazgeç"
    back();
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, u"Değişiklikler kaydedilmedi");
    EXPECT_EQ(router->location(), location);
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(detail()->composer()->toPlainText(), draft);

    click(u"workCommentSend"_s);
    ASSERT_TRUE(waitUntil([&] { return detail() && detail()->composer()->toPlainText().isEmpty(); }));
    // Still one request afterwards: with the comment sent, this second way back asks nothing.
    back();
    ASSERT_TRUE(waitUntil([&] { return router->location() != location; }));
    EXPECT_EQ(dialogs->requests.size(), 1);
}

// The item goes while a comment is being written (a colleague deleted it): the page shows the
// failure, and the comment stays on the screen with its send turned off, so going back asks about
// text the user can see. Without a comment the box goes and going back asks nothing.
TEST_F(WorkDetailPage, ACommentBeingWrittenStaysInSightWhenTheItemFailsToLoad)
{
    // The first pass leaves a draft in the box and the second does not. Both run in the same
    // window, so the second also starts from wherever the first went back to.
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written);
        dialogs->requests.clear();
        // Unused answers are dropped as well, so that one from the first pass cannot reply to a
        // question in the second.
        dialogs->pending.clear();
        const qint64 id = seedItem("DevamEdiyor", 3, 1);
        // The fixture has no router until a page is opened. The second pass pushes its item onto
        // the existing one instead of building everything again.
        if (!router) {
            openItem(id, 3);
        } else {
            router->push(u"/work/"_s + QString::number(id));
            ASSERT_TRUE(waitVisible(u"workHeader"_s));
        }
        const QString draft = u"Bilirkişi ek rapor süresi soruldu."_s;
        if (written)
            type(draft);
        // Takes the item out of the office, so that the reload below fails while the page is open.
        server.withOffice([id](fake::DemoOffice &o) {
            std::erase_if(o.workItems, [id](const fake::OJson &w) { return w["id"].get<long long>() == id; });
        });
        container->invalidate(workDetailProvider(id));
        ASSERT_TRUE(waitVisible(u"workDetailError"_s));
        settle();
        // The box in sight and the router's mark for unsaved changes go together: both are there
        // with a draft and both are gone without one.
        EXPECT_EQ(visible(u"workComposer"_s), written);
        EXPECT_EQ(router->hasUnsavedChanges(), written);
        if (!written) {
            find<WideTopBar>(u"workDetailBar"_s)->backButton()->tap();
            ASSERT_TRUE(waitUntil([&] { return !detail(); }));
            EXPECT_TRUE(dialogs->requests.isEmpty());
            continue;
        }
        EXPECT_EQ(detail()->composer()->toPlainText(), draft);
        EXPECT_FALSE(find<QPushButton>(u"workCommentSend"_s)->isEnabled());

        const QString location = router->location();
        // Declining keeps the page, its error and the draft; the second time round the answer is
        // yes and the page goes.
        dialogs->answer(QVariant(false)); // "Vazgeç"
        find<WideTopBar>(u"workDetailBar"_s)->backButton()->tap();
        ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
        EXPECT_EQ(dialogs->requests[0].title, u"Değişiklikler kaydedilmedi");
        settle();
        EXPECT_EQ(router->location(), location);
        ASSERT_NE(detail(), nullptr);
        EXPECT_EQ(detail()->composer()->toPlainText(), draft);
        dialogs->answer(QVariant(true)); // "Çık"
        find<WideTopBar>(u"workDetailBar"_s)->backButton()->tap();
        // Waits until the page has really been left, so the next pass does not push its item while
        // this one is still closing.
        ASSERT_TRUE(waitUntil([&] { return router->location() != location; }));
    }
}

// Three changes of different kinds are made offline, then sent after the server returns; the order
// in which they were made must hold both in the outbox and on the wire.
TEST_F(WorkDetailPage, OfflineChangesWaitInTheOutboxAndGoOutInOrder)
{
    const qint64 id = seedItem("Yeni", 3, 1);
    openItem(id, 3);
    auto offlineState = [this] { return container->read(offlineProvider)->state(); };
    // Only after the page has loaded, as it needs the item to work on.
    server.goOffline();

    type(u"Duruşma tutanağı eklendi."_s);
    click(u"workCommentSend"_s);
    ASSERT_TRUE(waitMessage(u"Bağlantı yok. Yorum kaydedildi, bağlanınca gönderilecek."_s));
    EXPECT_TRUE(detail()->composer()->toPlainText().isEmpty());

    press(u"start"_s);
    // The move and the time entry give the same text, so they are told apart by counting: 1 after
    // the start, 2 after the time entry.
    ASSERT_TRUE(waitUntil([this] { return messages().count(u"Bağlantı yok. Değişiklik kaydedildi, bağlanınca gönderilecek."_s) == 1; }));
    // The page keeps showing what the server last said.
    EXPECT_EQ(find<StatusChip>(u"workStatusChip"_s)->label(), u"Yeni"_s);

    dialogs->answer(QVariant(u"30"_s));
    press(u"logTime"_s);
    ASSERT_TRUE(waitUntil([this] { return messages().count(u"Bağlantı yok. Değişiklik kaydedildi, bağlanınca gönderilecek."_s) == 2; }));

    ASSERT_TRUE(waitUntil([&] { return offlineState().pendingCount == 3; }));
    EXPECT_FALSE(offlineState().isOnline);
    // Read from the store itself: the waiting changes must stand in the order they were made, each
    // with a label the user can recognise.
    const auto queued = runTask(offline->pending());
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].etiket, u"Yorum: Duruşma tutanağı eklendi."_s);
    EXPECT_EQ(queued[1].etiket, u"İş durumu: Devam ediyor"_s);
    EXPECT_EQ(queued[2].etiket, u"Süre kaydı: 30 dk"_s);

    // The server comes back; the next read finds it and the outbox goes out in order.
    server.clearLog();
    // The log was emptied just before, so the POSTs found below are those of the outbox.
    server.goOnline();
    click(u"workRefresh"_s);
    ASSERT_TRUE(waitUntil([&] { return offlineState().pendingCount == 0 && offlineState().isOnline; }));
    std::vector<std::string> order;
    // Reads made in between say nothing about the order of the changes, so they are left out.
    for (const auto &r : server.requests())
        if (r.method == "POST")
            order.push_back(r.path);
    EXPECT_EQ(order, (std::vector<std::string>{path(id, "/comments"), path(id, "/status"), path(id, "/time-entries")}));
    EXPECT_EQ(itemField(id, "status"), "\"DevamEdiyor\"");
    EXPECT_EQ(itemField(id, "spentMinutes"), "30");
    // The page fetches the item again once the outbox has gone out, without another refresh.
    ASSERT_TRUE(waitUntil([this] { return find<StatusChip>(u"workStatusChip"_s)->label() == u"Devam ediyor"_s; }));
    EXPECT_EQ(textOf(u"commentBody"_s), u"Duruşma tutanağı eklendi."_s);
}

// With the offline database unusable the outbox lives in memory: a change kept there is not
// called saved, and the message says, as the offline banner does, that it goes with the program.
TEST_F(WorkDetailPage, ChangesKeptOnlyInMemoryAreNotCalledSaved)
{
    // Set before the page opens, so that it applies to the very first message.
    container->overrideWith(offlineStorePersistentProvider, false);
    const qint64 id = seedItem("Yeni", 3, 1);
    openItem(id, 3);
    server.goOffline();
    // Shared by the move and the time entry, which is why its occurrences are counted below; the
    // comment has a wording of its own.
    const QString change = u"Bağlantı yok. Değişiklik bağlanınca gönderilecek; çevrimdışı değişiklikler program "
                           "kapanınca kaybolur."_s;

    type(u"Duruşma tutanağı eklendi."_s);
    click(u"workCommentSend"_s);
    ASSERT_TRUE(waitMessage(u"Bağlantı yok. Yorum bağlanınca gönderilecek; çevrimdışı değişiklikler program "
                            "kapanınca kaybolur."_s));
    press(u"start"_s);
    ASSERT_TRUE(waitUntil([&] { return messages().count(change) == 1; }));
    dialogs->answer(QVariant(u"30"_s));
    press(u"logTime"_s);
    ASSERT_TRUE(waitUntil([&] { return messages().count(change) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return container->read(offlineProvider)->state().pendingCount == 3; }));
    // The exact texts were checked above; this covers the whole list, so that no other message
    // claims that something was saved.
    for (const QString &m : messages())
        EXPECT_FALSE(m.contains(u"kaydedildi"_s)) << m.toStdString();
}
