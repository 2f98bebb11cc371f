// The court synchronisation page against the fake office server: paging, filters, the header
// and "Okundu", opening and linking events per permission, the update card and the UDF row.

#include "app/core/fmt.h"
#include "app/core/ui/file_dialogs.h"
#include "app/widgets/kit_fields.h"
#include "app/features/courtsync/screens/court_event_actions.h"
#include "app/features/courtsync/screens/courtsync_routes.h"
#include "app/routing/route_registry.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/ogretici_hedefi.h"
#include "tests/courtsync_screens/court_screen_fixture.h"

#include <QKeyEvent>
#include <QPushButton>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

using CourtSyncPage = CourtScreenFixture;

// The row shown now: rows of an earlier query wait hidden for their deletion.
QWidget *shownRow(QWidget *sheet, const QString &name)
{
    flushQueued(); // new rows show on the next turn of the event loop
    // Rows given to deleteLater() wait for this event; sending it here removes them before the
    // search, so fewer rows share a name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (auto *w : sheet->findChildren<QWidget *>(name))
        if (w->isVisibleTo(sheet))
            return w;
    return nullptr;
}

// The page numbers in the order they were asked for. A query without a page gives 0, so it shows
// up in a comparison instead of being dropped.
std::vector<int> pagesAsked(const std::vector<QUrlQuery> &queries)
{
    std::vector<int> out;
    for (const auto &q : queries)
        out.push_back(q.queryItemValue(u"page"_s).toInt());
    return out;
}

// Follows the scroll bar and the server's request log side by side: the log is cleared before each
// stage, so that every check sees only what that stage asked for.
TEST_F(CourtSyncPage, PagesLoadOneAtATimeWhenTheEndComesWithin300Px)
{
    openCourt(1, 1300, 820);
    ASSERT_TRUE(listSettled());
    EXPECT_EQ(tiles().size(), 30);
    EXPECT_EQ(textOf(u"courtListCount"_s), u"160 hareket") << "the server's total, not the rows loaded";
    // Exactly one request so far: opening the page must not fetch the second page ahead of time.
    ASSERT_EQ(queriesTo("/api/court-events").size(), 1u);
    EXPECT_EQ(queriesTo("/api/court-events")[0].toString(), u"page=1&pageSize=30");

    QScrollBar *bar = court()->scrollArea()->verticalScrollBar();
    // The range of the bar grows only when the rows have been laid out; measured earlier, the
    // distance to the end would mean nothing.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 1000; }));
    server.clearLog();
    // The two sides of the limit: at 301 px nothing may be sent during the 60 ms wait, at 300 px
    // page 2 must be.
    bar->setValue(bar->maximum() - 301);
    QTest::qWait(60);
    EXPECT_TRUE(queriesTo("/api/court-events").empty()) << "301 px from the end is not near enough";
    bar->setValue(bar->maximum() - 300);
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 60; }));
    EXPECT_EQ(pagesAsked(queriesTo("/api/court-events")), std::vector<int>{2});
    // Remembered to show later that further pages are added below and leave the first row in its
    // place.
    const qint64 firstId = tiles().front()->event().id;

    // Down to the last page; every page asked for once, the rows kept in order.
    while (container->read(courtEventListProvider)->state().value().hasNextPage) {
        // 160 events at 30 a page make five full pages and a sixth of 10, so the count goes 60,
        // 90, 120, 150, 160. The list has to settle before the next scroll, or the loop would read
        // hasNextPage while a page is still loading.
        const auto before = tiles().size();
        bar->setValue(bar->maximum());
        ASSERT_TRUE(waitUntil([&] { return tiles().size() > before; }));
        ASSERT_TRUE(listSettled());
    }
    EXPECT_EQ(tiles().size(), 160);
    EXPECT_EQ(tiles().front()->event().id, firstId);
    // Starts at 2 because the log was cleared after page 1; a page asked for twice would show up
    // here as a repeated number.
    EXPECT_EQ(pagesAsked(queriesTo("/api/court-events")), (std::vector<int>{2, 3, 4, 5, 6}));
    server.clearLog();
    // Moves away from the end first: setting a scroll bar to the value it already has emits no
    // signal, and the check would pass without testing anything.
    bar->setValue(bar->maximum() - 10);
    bar->setValue(bar->maximum());
    QTest::qWait(80);
    EXPECT_TRUE(queriesTo("/api/court-events").empty()) << "the last page asks for nothing more";
}

// The rows built anew for a reloaded list count from the first layout pass: a pass already
// queued, as on a busy machine, neither moves the reader nor takes the end of the list as reached.
TEST_F(CourtSyncPage, ARebuiltListKeepsTheScrollPlaceAndAsksForNoMorePages)
{
    openCourt();
    ASSERT_TRUE(listSettled());
    QScrollBar *bar = court()->scrollArea()->verticalScrollBar();
    // With more than 1500 px of range, position 1000 is over 500 px from the end, well outside the
    // 300 px that load the next page. A second request could then come only from the rebuild.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 1500; }));
    bar->setValue(1000);
    flushQueued();
    ASSERT_EQ(bar->value(), 1000);

    QObject layoutFirst;
    // Runs on each change of the list provider and delivers the queued layout requests at once, so
    // the layout pass comes before other queued work. It is repeated because laying out one widget
    // can post a new request for its parent.
    container->watch(courtEventListProvider, &layoutFirst,
                     [](const auto &) {
                         for (int pass = 0; pass < 3; ++pass)
                             QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                     });
    // Flips one flag so that the reload brings data that differs from what is shown.
    demo([](fake::CourtSyncDemo &d) { return d.events[0]["isSeen"] = !d.events[0]["isSeen"].get<bool>(); });
    server.clearLog();
    container->invalidate(courtEventListProvider);
    ASSERT_TRUE(listSettled());
    flushQueued();
    EXPECT_EQ(bar->value(), 1000);
    // Only page 1 is loaded again. A list taken as short for a moment, before its rows counted,
    // would have asked for page 2 as well.
    EXPECT_EQ(pagesAsked(queriesTo("/api/court-events")), std::vector<int>{1});
}

// Walks through the filters twice, first with data behind each and then with none, checking the
// selected item, the rows and the query sent to the server.
TEST_F(CourtSyncPage, FiltersKeepTheRowsWhileTheyLoadAndNameWhatIsEmpty)
{
    openCourt();
    ASSERT_TRUE(listSettled());
    // Holds the widgets themselves, so the comparison further down fails even if equal rows were
    // built in their place.
    const QList<CourtEventTile *> before = tiles();

    // Holds back one answer for 400 ms, which leaves time to look at the page while the new filter
    // is still loading.
    server.setFault("GET", "/api/court-events", {.delayMs = 400, .times = 1});
    server.clearLog();
    click(u"filter:karar"_s);
    EXPECT_TRUE(find<SelectorItem>(u"filter:karar"_s)->isSelected());
    EXPECT_FALSE(find<SelectorItem>(u"filter:all"_s)->isSelected());
    EXPECT_EQ(tiles(), before) << "the previous rows stay while the new filter loads";
    // The loading view must not replace rows that are already there.
    EXPECT_FALSE(visible(u"courtListLoading"_s));
    ASSERT_TRUE(listSettled());
    ASSERT_FALSE(tiles().isEmpty());
    for (auto *t : tiles())
        EXPECT_EQ(t->event().type, CourtEventType::karar);
    EXPECT_EQ(queriesTo("/api/court-events").back().toString(), u"type=Karar&page=1&pageSize=30");

    click(u"filter:unmatched"_s);
    // The count is the server's total for this filter; 16 events fit on the first page.
    ASSERT_TRUE(waitUntil([&] { return textOf(u"courtListCount"_s) == u"16 hareket"; }));
    ASSERT_TRUE(listSettled());
    for (auto *t : tiles())
        EXPECT_FALSE(t->event().caseId);
    EXPECT_EQ(queriesTo("/api/court-events").back().toString(), u"onlyUnmatched=true&page=1&pageSize=30");
    // The whole filter is compared, so the "Karar" type chosen before must be gone: one filter
    // replaces another, they do not add up.
    EXPECT_EQ(container->read(courtEventFilterProvider), (CourtEventFilter{.onlyUnmatched = true}));

    // Nothing of a kind, then nothing unmatched: the empty view says which.
    demo([](fake::CourtSyncDemo &d) {
        // Takes out the events of both kinds at once, so each of the next two filters finds
        // nothing.
        std::erase_if(d.events, [](const auto &e) { return e["type"] == "Karar" || e["caseId"].is_null(); });
        return 0;
    });
    click(u"filter:karar"_s);
    ASSERT_TRUE(waitVisible(u"courtListEmpty"_s));
    // Gathers the words of the empty view from both kinds of text widget, so the check does not
    // depend on which of them draws the sentence.
    const auto texts = [&] {
        QStringList out;
        for (auto *t : find<QWidget>(u"courtListEmpty"_s)->findChildren<KitText *>())
            out << t->text();
        for (auto *l : find<QWidget>(u"courtListEmpty"_s)->findChildren<QLabel *>())
            out << l->text();
        return out.join(u'|');
    };
    EXPECT_TRUE(texts().contains(u"Karar kaydı yok."_s)) << texts().toStdString();
    click(u"filter:unmatched"_s);
    // The empty view is already up from the previous filter, so its presence proves nothing; the
    // sentence has to change as well.
    ASSERT_TRUE(waitUntil([&] { return visible(u"courtListEmpty"_s) && texts().contains(u"Eşleşmeyen hareket yok."_s); }));
    click(u"filter:all"_s);
    ASSERT_TRUE(listSettled());
    EXPECT_EQ(queriesTo("/api/court-events").back().toString(), u"page=1&pageSize=30");
}

TEST_F(CourtSyncPage, OkunduFollowsTheLoadedRowsAndMarksEverything)
{
    // Only an event beyond the first page is unseen: the button stays hidden.
    demo([](fake::CourtSyncDemo &d) {
        // Index 100 lies far beyond the 30 rows of the first page, so none of the loaded rows is
        // unseen although the server still has an unseen event.
        for (size_t i = 0; i < d.events.size(); ++i)
            d.events[i]["isSeen"] = i != 100;
        return 0;
    });
    openCourt();
    ASSERT_TRUE(listSettled());
    ASSERT_NE(find<QPushButton>(u"courtMarkAll"_s), nullptr);
    // The button exists but is hidden; isVisibleTo() asks about its state within the page,
    // whatever the window does.
    EXPECT_FALSE(find<QPushButton>(u"courtMarkAll"_s)->isVisibleTo(court()));

    // Five unseen events on the first page and the one at index 100 make six, the number the
    // message has to give. Counting only the loaded rows would give five.
    demo([](fake::CourtSyncDemo &d) {
        for (size_t i = 0; i < 5; ++i)
            d.events[i]["isSeen"] = false;
        return 0;
    });
    click(u"filter:tebligat"_s); // a filtered list: the request still names no case
    ASSERT_TRUE(listSettled());
    click(u"filter:all"_s);
    ASSERT_TRUE(listSettled());
    ASSERT_TRUE(waitVisible(u"courtMarkAll"_s));
    server.clearLog();
    click(u"courtMarkAll"_s);
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
    ASSERT_EQ(posts("/api/court-events/seen-all").size(), 1u);
    // No query at all: the request covers every event and does not carry over a case or filter.
    EXPECT_EQ(posts("/api/court-events/seen-all")[0].rawQuery, "");
    EXPECT_EQ(messages(), QStringList{u"6 hareket okundu işaretlendi."_s});
    EXPECT_FALSE(dialogs->messages[0].isError);
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("/api/court-sync/status").empty(); }))
        << "the synchronisation state loads again";
    // The list has loaded again with nothing unseen, so the button hides itself.
    ASSERT_TRUE(waitUntil([&] { return !find<QPushButton>(u"courtMarkAll"_s)->isVisibleTo(court()); }));

    // A failure: no message and nothing reloads.
    server.clearLog();
    dialogs->messages.clear();
    // One unseen event brings the button back for the second attempt.
    demo([](fake::CourtSyncDemo &d) { return d.events[0]["isSeen"] = false; });
    container->invalidate(courtEventListProvider);
    ASSERT_TRUE(waitVisible(u"courtMarkAll"_s));
    server.clearLog();
    server.setFault("POST", "/api/court-events/seen-all", {.status = 500, .body = R"({"title":"Olmadı"})"});
    // Read after the reload above has shown the button, and compared by address at the end: a list
    // loaded again would be another object.
    const auto list = container->read(courtEventListProvider);
    // Guarded, since the wait below must not touch a page that has gone in the meantime.
    const QPointer<CourtSyncScreen> page = court();
    click(u"courtMarkAll"_s);
    // First wait for the request, then for the action to end. The running count could be 0 before
    // the click has taken effect, and the checks for "no message" would then pass too early.
    ASSERT_TRUE(waitUntil([&] { return posts("/api/court-events/seen-all").size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !page || page->actionsRunning() == 0; })); // the refusal has been handled
    flushQueued();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(container->read(courtEventListProvider).get(), list.get()) << "the list was loaded again";
    EXPECT_TRUE(queriesTo("/api/court-events").empty());
}

TEST_F(CourtSyncPage, OpeningMarksSeenThenGoesToTheCase)
{
    openCourt();
    ASSERT_TRUE(listSettled());
    // Returns a copy of the event, because the tiles are built anew when the list reloads. It
    // looks at the visible tiles only and reports a failure when none matches.
    const auto pick = [&](bool seen, bool linked) -> CourtEvent {
        for (auto *t : tiles())
            if (t->event().isSeen == seen && bool(t->event().caseId) == linked)
                return t->event();
        ADD_FAILURE() << "no such event on the first page";
        return {};
    };
    // A seen event with a case: straight to the case, no request.
    const CourtEvent seen = pick(true, true);
    server.clearLog();
    tap(tileOf(seen.id));
    ASSERT_TRUE(waitUntil([&] { return router->locations().last() == u"/cases/"_s + QString::number(*seen.caseId); }));
    // The event was seen already, so marking it again would be a wasted request.
    EXPECT_TRUE(posts("/api/court-events/" + std::to_string(seen.id) + "/seen").empty());
    router->pop();
    ASSERT_TRUE(listSettled());

    // Unseen: marked, then the case.
    const CourtEvent unseen = pick(false, true);
    tap(tileOf(unseen.id));
    ASSERT_TRUE(waitUntil([&] { return router->locations().last() == u"/cases/"_s + QString::number(*unseen.caseId); }));
    EXPECT_EQ(posts("/api/court-events/" + std::to_string(unseen.id) + "/seen").size(), 1u);
    // Looks at the server's own data too, so the request was not only sent but took effect.
    EXPECT_TRUE(demo([&](fake::CourtSyncDemo &d) { return (*d.event(unseen.id))["isSeen"].get<bool>(); }));
    router->pop();
    // The tile may be missing for a moment while the rows are rebuilt, hence the null check before
    // its event is read.
    ASSERT_TRUE(waitUntil([&] { return tileOf(unseen.id) && tileOf(unseen.id)->event().isSeen; }))
        << "the list loaded again with the event seen";

    // The mark fails: nothing opens, no message, the event stays unseen.
    const CourtEvent other = pick(false, true);
    // The fault is tied to the path of this one event; the marks of other events would still
    // succeed.
    server.setFault("POST", "/api/court-events/" + std::to_string(other.id) + "/seen", {.status = 500, .body = "{}"});
    const QPointer<CourtSyncScreen> page = court();
    tap(tileOf(other.id));
    ASSERT_TRUE(waitUntil([&] { return posts("/api/court-events/" + std::to_string(other.id) + "/seen").size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !page || page->actionsRunning() == 0; })); // the refusal has been handled
    flushQueued();
    // A single location means the court page is still the only one open.
    EXPECT_EQ(router->locations().size(), 1);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(demo([&](fake::CourtSyncDemo &d) { return (*d.event(other.id))["isSeen"].get<bool>(); }));
}

TEST_F(CourtSyncPage, WithoutTheRightToLinkAnUnmatchedEventIsRefused)
{
    openCourt(2); // a lawyer: court events yes, linking no
    ASSERT_TRUE(listSettled());
    CourtEvent unmatched;
    // Keeps the last match of the loop. The id stays 0 when there is none, which the assertion
    // below catches before the tap.
    for (auto *t : tiles())
        if (!t->event().caseId && !t->event().isSeen)
            unmatched = t->event();
    ASSERT_NE(unmatched.id, 0);
    tap(tileOf(unmatched.id));
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
    // Opening marks the event as seen before the right to link is looked at, so the refusal does
    // not undo or prevent the mark.
    EXPECT_EQ(posts("/api/court-events/" + std::to_string(unmatched.id) + "/seen").size(), 1u) << "marked first";
    EXPECT_EQ(messages(), QStringList{u"Bu hareket bir ofis dosyasına bağlanmamış. Bağlamak için yetkiniz yok."_s});
    EXPECT_TRUE(dialogs->messages[0].isError);
    EXPECT_EQ(dialogNamed(u"casePicker"_s), nullptr);
    EXPECT_EQ(router->locations().size(), 1);
}

// Takes the sheet through four endings: dismissed, linked with a known court, linked without court
// data, and refused by the server. The demo data is changed by each step, so the order matters.
TEST_F(CourtSyncPage, LinkingThroughTheCasePickerSheet)
{
    openCourt(1);
    click(u"filter:unmatched"_s);
    ASSERT_TRUE(waitUntil([&] { return textOf(u"courtListCount"_s) == u"16 hareket"; }));
    ASSERT_TRUE(listSettled());
    // A copy, since the list reloads several times below and its tiles do not last. The court name
    // and number must both be there, because the link request is checked against them.
    const CourtEvent event = tiles().front()->event();
    ASSERT_TRUE(event.courtName && event.courtFileNumber);
    // Any office case would do; its file number serves as the search text and its id finds the row
    // to choose.
    const auto office = server.withOffice([](fake::DemoOffice &o) { return o.cases[5]; });
    const qint64 caseId = office["id"].get<qint64>();
    const QString fileNumber = QString::fromStdString(office["fileNumber"].get<std::string>());

    // Dismissed: nothing is sent.
    tap(tileOf(event.id));
    QDialog *sheet = waitDialog(u"casePicker"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<KitText *>(u"casePickerCourt"_s)->text(), *event.courtName + u" · "_s + *event.courtFileNumber);
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return dialogNamed(u"casePicker"_s) == nullptr; }));
    // The sheet is closed by now; the short wait gives a request sent too late the chance to reach
    // the log.
    QTest::qWait(50);
    EXPECT_TRUE(posts("/api/court-sync/links").empty());
    ASSERT_TRUE(listSettled()); // opening marked it seen: the list loaded again
    ASSERT_NE(tileOf(event.id), nullptr);

    // Searched, nothing found, then found and chosen.
    tap(tileOf(event.id));
    sheet = waitDialog(u"casePicker"_s);
    ASSERT_NE(sheet, nullptr);
    auto *picker = sheet->findChild<CourtCasePickerSheet *>();
    ASSERT_EQ(picker->shown().size(), 60u) << "every case option before a query";
    // The sheet stays packed whatever the list holds: the title sits as far above the search as
    // with every option shown, and what is listed is shown whole.
    auto titleToSearch = [&] {
        // The vertical gap between title and search field, both in the coordinates of the sheet,
        // so the position of the window plays no part.
        return picker->searchField()->mapTo(sheet, QPoint(0, 0)).y()
               - sheet->findChild<KitText *>(u"casePickerTitle"_s)->mapTo(sheet, QPoint(0, 0)).y();
    };
    auto shownWhole = [&](QWidget *w) {
        // Whole means not clipped by a parent, which is when the visible region fills the widget's
        // rectangle, and lying entirely inside the sheet.
        return w && w->isVisible() && w->visibleRegion().boundingRect() == w->rect()
               && sheet->rect().contains(QRect(w->mapTo(sheet, QPoint(0, 0)), w->size()));
    };
    // Measured with all 60 options listed and used as the reference for the empty and the narrowed
    // list.
    const int packed = titleToSearch();
    enter(picker->searchField(), u"zzzz"_s);
    ASSERT_TRUE(waitUntil([&] { return !picker->isSearching(); })); // asked of the server
    EXPECT_TRUE(picker->shown().empty());
    auto *none = qobject_cast<KitText *>(shownRow(sheet, u"casePickerEmpty"_s));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), u"Eşleşen dosya yok.");
    // The layout settles only after the new row has been added, so the geometry is polled and not
    // read once.
    EXPECT_TRUE(waitUntil([&] { return titleToSearch() == packed && shownWhole(none); }))
        << titleToSearch() << " against " << packed;
    enter(picker->searchField(), fileNumber);
    ASSERT_TRUE(waitUntil([&] { return !picker->isSearching(); }));
    ASSERT_FALSE(picker->shown().empty());
    // One request with a search text is enough; the unfiltered request that filled the sheet is in
    // the same log.
    bool searched = false;
    for (const auto &r : server.requestsTo("/api/cases"))
        searched = searched || r.rawQuery.find("search=") != std::string::npos;
    EXPECT_TRUE(searched) << "the query goes to the server, beyond the first page";
    // Fetched after the search has ended, as the rows of the earlier query are replaced.
    auto *row = shownRow(sheet, u"casePick:"_s + QString::number(caseId));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(waitUntil([&] { return titleToSearch() == packed && shownWhole(row); }))
        << titleToSearch() << " against " << packed;
    tap(row);
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
    ASSERT_EQ(posts("/api/court-sync/links").size(), 1u);
    // Compared as text, so the order of the keys counts as well. The external id joins court name
    // and file number with a bar: "Kartal 2. Asliye Hukuk Mahkemesi" and "2024/877 E." give
    // "Kartal 2. Asliye Hukuk Mahkemesi|2024/877 E.".
    EXPECT_EQ(posts("/api/court-sync/links")[0].body,
              (fake::OJson{{"externalId", QString(*event.courtName + u'|' + *event.courtFileNumber).toStdString()},
                           {"caseId", caseId},
                           {"courtName", event.courtName->toStdString()},
                           {"courtFileNumber", event.courtFileNumber->toStdString()}})
                  .dump());
    EXPECT_EQ(messages(), QStringList{fileNumber + u" dosyasına bağlandı."_s});
    EXPECT_FALSE(dialogs->messages[0].isError);
    ASSERT_TRUE(waitUntil([&] { return tileOf(event.id) == nullptr; })) << "the linked event leaves the unmatched list";

    // The event without court name or number links as "bilinmeyen" with both sent as null.
    dialogs->messages.clear();
    CourtEvent anonymous;
    // Each poll searches the tiles loaded so far and keeps a copy of the first match. When there
    // is none and no load is under way, it scrolls to the end so that a further page can come in.
    ASSERT_TRUE(waitUntil([&] {
        for (auto *t : tiles())
            if (!t->event().courtName && !t->event().courtFileNumber)
                return (anonymous = t->event()).id != 0;
        if (container->read(courtEventListProvider)->state().isData())
            court()->scrollArea()->verticalScrollBar()->setValue(court()->scrollArea()->verticalScrollBar()->maximum());
        return false;
    }));
    tap(tileOf(anonymous.id));
    sheet = waitDialog(u"casePicker"_s);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<KitText *>(u"casePickerCourt"_s)->text(), QString());
    tap(shownRow(sheet, u"casePick:"_s + QString::number(caseId)));
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
    // The first link is still in the log, so the latest request is the one to compare.
    EXPECT_EQ(posts("/api/court-sync/links").back().body,
              (fake::OJson{{"externalId", "bilinmeyen"}, {"caseId", caseId}, {"courtName", nullptr}, {"courtFileNumber", nullptr}})
                  .dump());

    // The server refuses: its message, in the error style.
    dialogs->messages.clear();
    // The link just made reloads the list; an event picked earlier could be the one that is about
    // to leave it.
    ASSERT_TRUE(listSettled());
    const CourtEvent third = tiles().front()->event();
    server.setFault("POST", "/api/court-sync/links", {.status = 409, .body = R"({"title":"Bu dosya zaten bağlı."})"});
    tap(tileOf(third.id));
    sheet = waitDialog(u"casePicker"_s);
    ASSERT_NE(sheet, nullptr);
    tap(shownRow(sheet, u"casePick:"_s + QString::number(caseId)));
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
    // The text is the title from the body of the 409 answer, not a sentence of the page's own.
    EXPECT_EQ(messages(), QStringList{u"Bu dosya zaten bağlı."_s});
    EXPECT_TRUE(dialogs->messages[0].isError);
}

TEST_F(CourtSyncPage, TheUpdateCardReadsTheSynchronisationState)
{
    openCourt();
    ASSERT_TRUE(waitVisible(u"uyapCardPanel"_s));
    // The expected texts are built from the loaded state because the date of the last
    // synchronisation is relative to now and differs from run to run.
    const CourtSyncState state = container->read(courtSyncStatusProvider).value();
    ASSERT_TRUE(state.lastSyncAt);
    EXPECT_EQ(textOf(u"uyapCardCaption"_s), u"SON GÜNCELLEME");
    EXPECT_EQ(textOf(u"uyapCardDate"_s), Fmt::dayMonth(*state.lastSyncAt) + u' ' + QString::number(state.lastSyncAt->date().year()));
    EXPECT_EQ(textOf(u"uyapCardAgo"_s), courtDaysAgo(*state.lastSyncAt));
    EXPECT_EQ(textOf(u"uyapCardDetail"_s), u" · saat "_s + Fmt::time(*state.lastSyncAt) + u" · 48 dosya, 6 yeni hareket"_s);
    EXPECT_FALSE(find<QWidget>(u"uyapCardAgo"_s)->property("stale").toBool());
    // Finds the figure inside the box named after its caption, since the value widgets all carry
    // the same name.
    const auto statValue = [&](const QString &name) { return find<QWidget>(u"stat:"_s + name)->findChild<KitText *>(u"statValue"_s); };
    EXPECT_EQ(statValue(u"Yeni hareket"_s)->text(), QString::number(state.unseenEventCount));
    EXPECT_TRUE(statValue(u"Yeni hareket"_s)->property("alert").toBool());
    EXPECT_EQ(statValue(u"Bekleyen tebligat"_s)->text(), QString::number(state.pendingTebligatCount));
    // The caption differs but the widget is the same kind, so the alert mark has to depend on
    // which figure it is and not just on a number above zero.
    EXPECT_FALSE(statValue(u"Bekleyen tebligat"_s)->property("alert").toBool()) << "only the first figure turns red";
    EXPECT_EQ(statValue(u"Takipteki dosya"_s)->text(), u"20");

    // Five days old with bridges: stale; the same without bridges is not.
    const struct {
        bool bridges;
        bool stale;
    } rows[] = {{true, true}, {false, false}};
    // The order of the rows matters: the second one clears the bridges, and nothing puts them
    // back.
    for (const auto &r : rows) {
        // Names the row in a failure message, as both rows share the same assertions.
        SCOPED_TRACE(r.bridges);
        demo([&](fake::CourtSyncDemo &d) {
            // 60 * 24 * 5 = 7200 minutes, which the card has to show as "5 gün önce".
            d.lastSyncAt = fake::isoFromNow(-60LL * 24 * 5);
            if (!r.bridges)
                d.bridges.clear();
            // With every event seen, the first figure drops to 0 and must lose its alert colour.
            for (auto &e : d.events)
                e["isSeen"] = true;
            return 0;
        });
        container->invalidate(courtSyncStatusProvider);
        // The comparison holds when there are accounts in the first row and none in the second. It
        // is needed because in the second row the card already says "5 gün önce" from the first,
        // so the text alone would not show that the new state has arrived.
        ASSERT_TRUE(waitUntil([&] {
            const auto v = container->read(courtSyncStatusProvider);
            return v.isData() && v.value().accounts.empty() != r.bridges && textOf(u"uyapCardAgo"_s) == u"5 gün önce";
        }));
        ASSERT_TRUE(waitUntil([&] { return statValue(u"Yeni hareket"_s)->text() == u"0"; }));
        EXPECT_EQ(find<QWidget>(u"uyapCardAgo"_s)->property("stale").toBool(), r.stale);
        EXPECT_FALSE(statValue(u"Yeni hareket"_s)->property("alert").toBool()) << "0 is drawn in the normal colour";
    }

    // Never synchronised: no detail line.
    demo([](fake::CourtSyncDemo &d) { return d.lastSyncAt = nullptr; });
    container->invalidate(courtSyncStatusProvider);
    ASSERT_TRUE(waitUntil([&] { return textOf(u"uyapCardDate"_s) == u"Henüz güncellenmedi"; }));
    // Without a date the widget is not there at all, where a hidden one would still be found by
    // name.
    EXPECT_EQ(find<QWidget>(u"uyapCardAgo"_s), nullptr);

    // A failure shows its message with a retry that loads the card again.
    server.setFault("GET", "/api/court-sync/status", {.status = 500, .body = R"({"title":"Sunucu yanıt vermedi."})", .times = 1});
    // The fault answers once only, so this load fails and the one started by the retry button
    // succeeds.
    container->invalidate(courtSyncStatusProvider);
    ASSERT_TRUE(waitVisible(u"uyapCardError"_s));
    auto *retry = find<ErrorView>(u"uyapCardError"_s)->retryButton();
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(waitVisible(u"uyapCardPanel"_s));

    click(u"uyapLogin"_s);
    ASSERT_TRUE(waitUntil([&] { return router->locations().last() == u"/uyap/giris"; }));
}

TEST_F(CourtSyncPage, TheUdfRowPicksAUdfFileAndTheTourTargetsAreThere)
{
    openCourt();
    ASSERT_TRUE(listSettled());
    // The keys by which the guided tour finds its targets; they are looked up while the page is
    // open.
    for (const char *key : {"uyap.kart", "uyap.udf", "uyap.filtre", "uyap.ilk", "uyap.okundu", "uyap.giris"})
        EXPECT_TRUE(OgreticiHedefleri::varMi(QString::fromLatin1(key))) << key;
    // Set up before the click, so that the request for a file is recorded and answered with a
    // cancel instead of waiting for a person.
    ScriptedFileDialogs files;
    files.cancel();
    click(u"udfOpen"_s);
    ASSERT_TRUE(waitUntil([&] { return files.requests.size() == 1; }));
    // One extension only: the dialog must not offer files of another kind.
    EXPECT_EQ(files.requests[0].extensions, QStringList{u"udf"_s});
}

// The bridge accounts are reached from this page, by those who manage court sync only.
TEST_F(CourtSyncPage, ThoseWhoManageCourtSyncReachTheBridges)
{
    openCourt(1);
    ASSERT_TRUE(listSettled());
    ASSERT_TRUE(visible(u"bridgesOpen"_s));
    click(u"bridgesOpen"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/uyap/kopruler"; }));
}

TEST_F(CourtSyncPage, OthersAreNotOfferedTheBridges)
{
    openCourt(2); // "courtSync.read" without "courtSync.manage"
    ASSERT_TRUE(listSettled());
    // The button is built for this user too and merely hidden, so the test asks for both its
    // existence and its visibility.
    EXPECT_NE(find(u"bridgesOpen"_s), nullptr);
    EXPECT_FALSE(visible(u"bridgesOpen"_s));
}

TEST_F(CourtSyncPage, TheListFailureOffersARetryFromPageOne)
{
    // Set before the page opens, because its first load has to fail. It holds for one request,
    // which leaves the retry to succeed; openCourt() accepts the error view as the end of loading.
    server.setFault("GET", "/api/court-events", {.status = 500, .body = R"({"title":"Hareketler alınamadı."})", .times = 1});
    openCourt();
    ASSERT_TRUE(waitVisible(u"courtListError"_s));
    // Drops the failed request from the log, so the check at the end sees the retry alone.
    server.clearLog();
    QTest::mouseClick(find<ErrorView>(u"courtListError"_s)->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(listSettled());
    EXPECT_EQ(tiles().size(), 30);
    EXPECT_EQ(pagesAsked(queriesTo("/api/court-events")), std::vector<int>{1});
}

TEST_F(CourtSyncPage, RoutesAndTheUyapTabAreRegistered)
{
    // No window is opened: the routes are registered against the signed-in container and only the
    // registry is questioned.
    signIn(1);
    // Frames that hand the page back unchanged, enough to build the registry without the home
    // shell.
    const PageFrames frames{[](const QString &, qreal, QWidget *p) { return p; },
                            [](const QString &, const QString &, QWidget *p) { return p; },
                            [](const QString &, QWidget *p) { return p; }};
    RouteRegistry registry(*container, frames);
    registerCourtEventRoutes(registry);
    EXPECT_TRUE(registry.owns(u"/uyap"_s));
    EXPECT_TRUE(registry.owns(u"/uyap/kopruler"_s));
    EXPECT_FALSE(registry.owns(u"/uyap/giris"_s)) << "the portal page is not ours";
    // Exactly one, so registering the routes neither leaves the tab out nor adds it twice.
    EXPECT_EQ(registry.tabs().count(u"UYAP"_s), 1u);
}

} // namespace
