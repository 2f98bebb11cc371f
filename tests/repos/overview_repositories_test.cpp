/*
 * Runs the notification, dashboard, calendar, report and search repositories against the fixture's
 * test server and checks both the request sent and the decoded answer. The call tests hand a table
 * to runTable, which clears the request log before each row and then expects a single request
 * besides token renewals. Rows run in order on the same server state, so a later row can rely on
 * what an earlier one changed. After the tables come refusals, behaviour offline and a change of
 * user through signIn. The report test follows one file on disk instead.
 */
#include "app/data/calendar_repositories.h"
#include "app/data/case_repositories.h"
#include "app/data/notification_repositories.h"
#include "tests/repos/repo_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

using OverviewRepositoriesTest = RepoFixture;

// Escapes the reserved characters too, so ':' becomes %3A and '/' becomes %2F. The log holds the
// query in raw form, and an unescaped expectation would not match it.
std::string encoded(const QString &s) { return QUrl::toPercentEncoding(s).toStdString(); }

// The rows share one inbox, so their order matters: the count of 6 has to be read before the two
// rows that mark messages read, and the final 0 depends on both having run.
TEST_F(OverviewRepositoriesTest, NotificationCallsAsSentAndDecoded)
{
    NotificationRepository repo(client);
    runTable({
        {"all, newest first",
         [&] {
             const auto list = runTask(repo.list());
             ASSERT_EQ(list.size(), 21u); // 12 recent, 9 older ones already read
             EXPECT_EQ(list[0].id, 6011);
             EXPECT_FALSE(list[0].isRead);
             EXPECT_TRUE(list[11].isRead);
         },
         {"GET", "/api/notifications", "onlyUnread=false", ""}},
        {"an afterId of 0 is not sent", [&] { EXPECT_EQ(runTask(repo.list(true, 0)).size(), 6u); },
         {"GET", "/api/notifications", "onlyUnread=true", ""}},
        {"the poll's question",
         [&] {
             // With newest first, the third and last hit is 6009, the id just after the one passed
             // in, so the bound itself is left out.
             const auto list = runTask(repo.list(true, 6008));
             ASSERT_EQ(list.size(), 3u);
             EXPECT_EQ(list[2].id, 6009);
         },
         {"GET", "/api/notifications", "onlyUnread=true&afterId=6008", ""}},
        {"unread count", [&] { EXPECT_EQ(runTask(repo.unreadCount()), 6); },
         {"GET", "/api/notifications/unread-count", "", ""}},
        {"mark one read", [&] { runTask(repo.markRead(6011)); }, {"POST", "/api/notifications/6011/read", "", ""}},
        {"mark all read without a body", [&] { runTask(repo.markAllRead()); },
         {"POST", "/api/notifications/read-all", "", ""}},
        {"nothing unread any more", [&] { EXPECT_EQ(runTask(repo.unreadCount()), 0); },
         {"GET", "/api/notifications/unread-count", "", ""}},
    });
    // someone else's notification is not there for this user
    EXPECT_EQ(expectApiError(repo.markRead(6020)).statusCode(), 404);

    struct Case {
        const char *answer;
        qint64 count;
    };
    // A whole number is accepted bare or as a string. The other shapes give 0 instead of an error:
    // 7.5 is not cut down to 7, and an object is not searched for its number.
    for (const Case c : {Case{"7", 7}, Case{R"("7")", 7}, Case{"7.5", 0}, Case{R"({"count":7})", 0}, Case{R"("yedi")", 0},
                         Case{"null", 0}}) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(NotificationRepository::countFrom(parseJson(QByteArray(c.answer))), c.count);
    }
}

TEST_F(OverviewRepositoriesTest, DashboardCallsAsSentAndDecoded)
{
    DashboardRepository repo(client);
    runTable({
        {"start page",
         [&] {
             const Dashboard d = runTask(repo.get());
             EXPECT_GT(d.mine.openCount, 0);
             EXPECT_EQ(d.upcomingHearings.size(), 5u);
             // A failed ASSERT leaves only this lambda, which protects the dereferences below;
             // runTable still goes on to check the request.
             ASSERT_TRUE(d.office.has_value());
             EXPECT_EQ(d.office->teamWorkload.size(), 6u);
             EXPECT_GT(d.office->activeCaseCount, 0);
         },
         {"GET", "/api/dashboard", "", ""}},
        {"lawyers",
         [&] {
             const auto lawyers = runTask(repo.lawyers());
             ASSERT_EQ(lawyers.size(), 4u);
             EXPECT_EQ(lawyers[0].lawyer.fullName, u"Av. Selin Aydın");
             EXPECT_EQ(lawyers[0].totalCaseCount, 20);
             EXPECT_TRUE(lawyers[0].nextHearingAt.has_value());
         },
         {"GET", "/api/dashboard/lawyers", "", ""}},
    });
    // a lawyer sees no office figures and may not open the oversight
    signIn(2);
    EXPECT_FALSE(runTask(repo.get()).office.has_value());
    EXPECT_EQ(expectApiError(repo.lawyers()).message(), u"Bu işlem için yetkiniz yok.");
}

TEST_F(OverviewRepositoriesTest, CalendarCallsAsSentAndDecoded)
{
    CalendarRepository repo(client);
    // Starts at local midnight a week ago; with 45 days added the range ends 38 days from today.
    // The appointment two days ahead falls inside it, which the search after the table needs.
    const QDateTime from(QDate::currentDate().addDays(-7), QTime(0, 0), Qt::LocalTime);
    const QDateTime to = from.addDays(45);
    const std::string range = "from=" + encoded(formatUtcIso(from)) + "&to=" + encoded(formatUtcIso(to));
    CalendarEntryInput entry;
    entry.title = u"Müvekkil görüşmesi"_s;
    entry.kind = CalendarEntryKind::muvekkilGorusmesi;
    entry.startsAt = QDateTime(QDate::currentDate().addDays(2), QTime(14, 0), Qt::LocalTime);
    entry.caseId = 1000;
    // Filled by the feed row and compared in the row after it, so those two must keep their order.
    // Left unfilled, it would let the comparison pass without showing that the link changed.
    QString firstFeed;
    runTable({
        {"my calendar",
         [&] {
             const CalendarView v = runTask(repo.view(from, to));
             ASSERT_TRUE(v.owner.has_value());
             EXPECT_EQ(v.owner->id, 1);
             ASSERT_FALSE(v.events.empty());
             for (size_t i = 1; i < v.events.size(); ++i)
                 EXPECT_LE(v.events[i - 1].startsAt, v.events[i].startsAt);
         },
         {"GET", "/api/calendar", range, ""}},
        {"a colleague's calendar shared with me",
         [&] { EXPECT_EQ(runTask(repo.view(from, to, 2)).owner->id, 2); },
         {"GET", "/api/calendar", range + "&ownerId=2", ""}},
        {"new appointment",
         [&] {
             const CalendarEvent e = runTask(repo.createEntry(entry));
             EXPECT_EQ(e.source, CalendarEventSource::randevu);
             EXPECT_EQ(e.startsAt, entry.startsAt);
             EXPECT_EQ(e.caseFileNumber, u"2025/100");
         },
         {"POST", "/api/calendar/entries", "", dumpJson(entry.toJson()).toStdString()}},
        {"feed", [&] { firstFeed = runTask(repo.feed()).url; }, {"GET", "/api/calendar/feed", "", ""}},
        {"new feed link",
         [&] {
             const QString url = runTask(repo.rotateFeed()).url;
             EXPECT_TRUE(url.startsWith(QString::fromStdString(server.baseUrl()) + u"/ical/"_s));
             EXPECT_NE(url, firstFeed);
         },
         {"POST", "/api/calendar/feed/rotate", "", ""}},
        {"sharing",
         [&] {
             // Has to run before the share and unshare rows, which change the viewers. The one
             // calendar shared with this user belongs to user 2, whose calendar the ownerId=2 row
             // above could open.
             const CalendarSharing s = runTask(repo.sharing());
             ASSERT_EQ(s.sharedByMe.size(), 1u);
             EXPECT_EQ(s.sharedByMe[0].viewer.id, 4);
             ASSERT_EQ(s.sharedWithMe.size(), 1u);
             EXPECT_EQ(s.sharedWithMe[0].owner.id, 2);
         },
         {"GET", "/api/calendar/sharing", "", ""}},
        {"share",
         [&] {
             const CalendarShare s = runTask(repo.share(3, true));
             EXPECT_EQ(s.viewer.id, 3);
             EXPECT_TRUE(s.canEdit);
         },
         {"POST", "/api/calendar/sharing", "", R"({"viewerId":3,"canEdit":true})"}},
        // a share is addressed by its viewer (user 4 sees user 1's calendar)
        {"unshare", [&] { runTask(repo.unshare(4)); }, {"DELETE", "/api/calendar/sharing/4", "", ""}},
    });
    // the appointment is in the calendar now
    bool found = false;
    for (const auto &e : runTask(repo.view(from, to)).events)
        found = found || e.title == entry.title;
    EXPECT_TRUE(found);

    // the feed is asked every time and is never answered from the cache
    server.clearLog();
    runTask(repo.feed());
    EXPECT_EQ(server.requestsTo("/api/calendar/feed").size(), 1u);
    server.goOffline();
    EXPECT_TRUE(expectApiError(repo.feed()).isConnectionError());
    // Sharing and unsharing above changed only sharedByMe, so the size is still the 1 seen in the
    // table, this time without a server to ask.
    EXPECT_EQ(runTask(repo.sharing()).sharedWithMe.size(), 1u); // cacheable
    server.goOnline();

    // someone whose calendar was not shared with the user stays closed
    signIn(3);
    EXPECT_EQ(expectApiError(repo.view(from, to, 2)).statusCode(), 403);
}

// One report is downloaded, fails twice and is downloaded again. The same folder and clock minute
// give the same file name each time, so all four downloads aim at one path.
TEST_F(OverviewRepositoriesTest, ReportsAreNamedByTheClockAndReplacedOnlyWhenComplete)
{
    ReportRepository repo(client);
    const auto defs = runTask(repo.list());
    ASSERT_EQ(defs.size(), 4u);
    const ReportDefinition monthly = defs[1];
    EXPECT_EQ(monthly.name, u"Aylık iş: özet");
    EXPECT_TRUE(monthly.usesDateRange);
    EXPECT_FALSE(defs[0].usesDateRange);

    // Seconds are dropped, not rounded: 09:05:59 still gives 0905.
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2025, 3, 7), QTime(9, 5, 59), Qt::LocalTime));
    // The colon and the space after it each become a hyphen and runs are not merged, hence the two
    // hyphens in the expected name.
    EXPECT_EQ(ReportRepository::fileNameFor(monthly, ReportFormat::xlsx, *clock), u"Aylık-iş--özet-20250307-0905.xlsx");
    EXPECT_EQ(ReportRepository::fileNameFor({.name = u"a\\b/c:d*e?f\"g<h>i|j k"_s}, ReportFormat::pdf, *clock),
              u"a-b-c-d-e-f-g-h-i-j-k-20250307-0905.pdf");
    clock->set(QDateTime(QDate(2025, 12, 31), QTime(23, 0), Qt::LocalTime));
    EXPECT_EQ(ReportRepository::fileNameFor(defs[0], ReportFormat::pdf, *clock), u"Dosya-durumu-20251231-2300.pdf");
    // Back to the minute used first, so the downloads below get 20250307-0905 in their name.
    clock->set(QDateTime(QDate(2025, 3, 7), QTime(9, 5), Qt::LocalTime));

    QTemporaryDir dir;
    const QString folder = dir.filePath(u"İndirilenler"_s); // made when missing
    // Local midnight on 1 March is expected in the query as 21:00 UTC on 28 February, so the test
    // needs a local zone of UTC+3. The end, 23:59, becomes 20:59 UTC in the same way.
    const QDateTime from(QDate(2025, 3, 1), QTime(0, 0), Qt::LocalTime);
    const QDateTime to(QDate(2025, 3, 31), QTime(23, 59), Qt::LocalTime);
    server.clearLog();
    const QString path = runTask(repo.download(monthly, ReportFormat::xlsx, from, to, clock, folder));
    EXPECT_EQ(path, folder + u"/Aylık-iş--özet-20250307-0905.xlsx"_s);
    EXPECT_EQ(lastSent(), (Sent{"GET", "/api/reports/is-ozeti",
                                "format=xlsx&from=2025-02-28T21%3A00%3A00.000Z&to=2025-03-31T20%3A59%3A00.000Z", ""}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray first = f.readAll();
    f.close();
    // An xlsx file is a zip archive, and these four bytes open one. The period is then looked for
    // in the raw bytes, which works only while the test server stores that text uncompressed.
    EXPECT_TRUE(first.startsWith("PK\x03\x04"));
    // the period as the office reads it: the local days asked for
    EXPECT_TRUE(first.contains("01.03.2025 – 31.03.2025"));

    // a failed second download in the same minute leaves the first file as it was
    server.setFault("GET", "/api/reports/is-ozeti", {.status = 200, .body = std::string(100000, 'x'),
                                                     .contentType = "application/octet-stream", .dropMidBody = true});
    // every attempt is cut, and the next fault holds for every request too: the network layer
    // may send a cut GET again on its own, even after it has reported the failure
    expectApiError(repo.download(monthly, ReportFormat::xlsx, std::nullopt, std::nullopt, clock, folder));
    server.clearFaults();
    server.setFault("GET", "/api/reports/is-ozeti", {.status = 500, .body = R"({"title":"Rapor hazırlanamadı."})"});
    // Here the server answers in full with an error, while the cut transfer before it began as a
    // 200. Neither may touch the file.
    EXPECT_EQ(expectApiError(repo.download(monthly, ReportFormat::xlsx, std::nullopt, std::nullopt, clock, folder)).statusCode(),
              500);
    server.clearFaults();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);
    f.close();
    // Hidden files are listed too, so a partial download left under a dotted name would raise the
    // count above 1.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // a successful one in the same minute replaces it; without a range only the format is sent
    server.clearLog();
    // The returned path is the same as before, so it can't show that the file was replaced;
    // comparing the bytes below does.
    EXPECT_EQ(runTask(repo.download(monthly, ReportFormat::xlsx, std::nullopt, std::nullopt, clock, folder)), path);
    EXPECT_EQ(lastSent().rawQuery, "format=xlsx");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), first);
    f.close();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // an id from the server that would leave the reports is refused before anything is sent
    server.clearLog();
    // Apart from the empty one, these ids would change the address if pasted into it: by climbing
    // with dots, starting a query with '?' or bringing in a separator as %2F or a backslash.
    for (const char16_t *id : {u"../users", u"..", u"", u"a?format=pdf", u"x%2Fy", u"a\\b"}) {
        SCOPED_TRACE(QString::fromUtf16(id).toStdString());
        EXPECT_THROW(runTask(repo.download({.id = QString::fromUtf16(id), .name = u"R"_s}, ReportFormat::pdf,
                                           std::nullopt, std::nullopt, clock, folder)),
                     AppError);
    }
    // An empty log shows that the ids were refused on the client's side, for the whole loop at
    // once.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(ReportRepository::reportPath(u"dosya durumu"_s), u"/api/reports/dosya durumu");
}

TEST(ReportDefinition, Decoding)
{
    // An id and a name are enough. The flag falls back to false and the description to empty; a
    // null and an empty QString compare equal, so either would pass.
    const auto d = ReportDefinition::fromJson(parseJson(R"({"id":"r1","name":"Rapor"})"));
    EXPECT_EQ(d.description, QString());
    EXPECT_FALSE(d.usesDateRange);
    EXPECT_THROW(ReportDefinition::fromJson(parseJson(R"({"id":5})")), DecodeError);
    EXPECT_THROW(ReportDefinition::fromJson(parseJson(R"({"id":"r","usesDateRange":"true"})")), DecodeError);
    EXPECT_EQ(reportFormatLabel(ReportFormat::xlsx), u"Excel");
    EXPECT_EQ(reportFormatExtension(ReportFormat::pdf), u"pdf");
}

TEST_F(OverviewRepositoriesTest, SearchCallsAreNeverCached)
{
    SearchRepository repo(client);
    const QString address = u"https://www.resmigazete.gov.tr/eskiler/2025/01/20250105-1.htm"_s;
    runTable({
        {"office search",
         [&] {
             const SearchResults r = runTask(repo.search(u"dilekçe"_s));
             EXPECT_FALSE(r.belgeler.empty());
             ASSERT_FALSE(r.isler.empty());
             EXPECT_EQ(r.isler[0].tur, u"is");
             EXPECT_TRUE(r.dosyalar.empty());
         },
         {"GET", "/api/search", "q=dilek%C3%A7e", ""}},
        {"case law",
         [&] {
             // The space goes out as %20, not as a plus sign, and ş as its two UTF-8 bytes, C5 and
             // 9F.
             const auto hits = runTask(repo.searchCaseLaw(u"işe iade"_s));
             ASSERT_EQ(hits.size(), 1u);
             EXPECT_TRUE(hits[0].baslik.startsWith(u"Yargıtay 9. Hukuk Dairesi"));
         },
         {"GET", "/api/search/ictihat", "q=i%C5%9Fe%20iade", ""}},
        {"today's gazette", [&] { EXPECT_TRUE(runTask(repo.resmiGazete()).bulundu); }, {"GET", "/api/resmi-gazete", "", ""}},
        {"the gazette of a day",
         [&] {
             const ResmiGazete g = runTask(repo.resmiGazete(QDate(2025, 1, 5)));
             EXPECT_EQ(g.tarih.date(), QDate(2025, 1, 5));
             EXPECT_EQ(g.sayi, 32370);
             EXPECT_EQ(g.kalemler.size(), 8u);
         },
         {"GET", "/api/resmi-gazete", "tarih=2025-01-05", ""}},
        {"an item's text",
         [&] {
             const ResmiGazeteMetni m = runTask(repo.resmiGazeteMetni(address));
             EXPECT_TRUE(m.okunabilir);
             EXPECT_TRUE(m.metin.startsWith(u"MADDE 1"));
         },
         {"GET", "/api/resmi-gazete/metin", "adres=" + encoded(address), ""}},
    });
    server.goOffline();
    EXPECT_TRUE(expectApiError(repo.search(u"kira"_s)).isConnectionError());
    // The same day was fetched in the table a moment ago, so a cached copy would have answered
    // here.
    EXPECT_TRUE(expectApiError(repo.resmiGazete(QDate(2025, 1, 5))).isConnectionError());
    server.goOnline();
    // The length is taken without the outer spaces: three characters are passed, but only one
    // counts.
    EXPECT_EQ(expectApiError(repo.search(u" k "_s)).message(), u"Arama metni en az 2 karakter olmalı.");
}

TEST_F(OverviewRepositoriesTest, TheServerChecksTheSessionAndKnowsOnlyItsOwnAddresses)
{
    // With the secret store emptied the client has no session to show, so the server refuses these
    // paths with 401. After signIn(4) the user is known but lacks the right, which gives 403
    // instead.
    secrets->items.clear();
    for (const char *path : {"/api/cases", "/api/work-items", "/api/documents", "/api/calendar/feed", "/api/reports"}) {
        SCOPED_TRACE(path);
        const auto e = expectApiError(client->get(QString::fromUtf8(path)));
        EXPECT_EQ(e.statusCode(), 401);
    }
    signIn(4);
    EXPECT_EQ(expectApiError(ReportRepository(client).list()).statusCode(), 403);
    EXPECT_EQ(expectApiError(UserRepository(client).list(false)).statusCode(), 403);
    const auto e = expectApiError(client->get(u"/api/olmayan/adres"_s));
    EXPECT_EQ(e.statusCode(), 404);
    EXPECT_EQ(e.message(), u"Kayıt bulunamadı.");
    // The log proves that the request arrived, so the 404 is the server's answer and not one made
    // up by the client.
    const auto raw = server.requestsTo("/api/olmayan/adres");
    ASSERT_FALSE(raw.empty());
}

} // namespace
