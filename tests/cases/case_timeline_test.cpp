/*
 * Checks how a case's history is put together and drawn. The first group feeds court events,
 * documents and a case detail to buildTimeline and compares the resulting entries, their order
 * included; it also pins the colours of the tones. The second group hands ready-made entries to
 * the CaseTimeline widget and looks up its rows by object name to check texts, attachments, clicks
 * and loading in batches. Small builders supply the input with fixed names, sizes and dates, and
 * the expected texts repeat those values, so a builder and the expectations have to change
 * together.
 */
#include "app/features/cases/case_timeline.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"
#include "tests/support/fakes.h"

#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <ostream>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace kovnel {
// Readable failures of whole-entry comparisons.
void PrintTo(const TimelineEntry &e, std::ostream *os)
{
    *os << "{" << e.date.toString(Qt::ISODate).toStdString() << " [" << e.source.toStdString() << "] "
        << e.title.toStdString() << " | " << e.body.value_or(u"-"_s).toStdString() << " | tone " << int(e.tone)
        << " | file " << e.fileName.value_or(u"-"_s).toStdString() << " " << e.sizeText.value_or(u"-"_s).toStdString()
        << " | doc " << (e.documentId ? std::to_string(*e.documentId) : std::string("-")) << "}";
}
} // namespace kovnel

namespace {

// The arguments run day, hour, month, year, with 10:00 in March 2025 as the default. So at(5) is 5
// March 2025 10:00, at(20, 9, 2) is 20 February 2025 09:00 and at(16, 15, 12, 2025) is 16 December
// 2025 15:00.
QDateTime at(int day, int hour = 10, int month = 3, int year = 2025)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::LocalTime);
}

// The two optional ids link the event to a hearing and to a document, which decides whether those
// get entries of their own. Body, place, scheduled time and service status stay unset here; a case
// that needs them sets them on the result.
CourtEvent courtEvent(qint64 id, CourtEventType type, const QString &title, const QDateTime &when,
                      std::optional<qint64> hearing = {}, std::optional<qint64> document = {})
{
    CourtEvent e;
    e.id = id;
    e.type = type;
    e.title = title;
    e.occurredAt = when;
    e.hearingId = hearing;
    e.documentId = document;
    return e;
}

// Size and uploader are fixed, which is where the expected body "Zeynep Kaya · 240 KB" comes from.
// A caller varies the id, name, time and source.
DocumentItem document(qint64 id, const QString &name, const QDateTime &when,
                      DocumentSource source = DocumentSource::yukleme)
{
    DocumentItem d;
    d.id = id;
    d.fileName = name;
    d.sizeText = u"240 KB"_s;
    d.source = source;
    d.uploadedBy.fullName = u"Zeynep Kaya"_s;
    d.createdAt = when;
    return d;
}

// The title is made from the id, so hearing 12 is expected as "Duruşma 12" and a row can be traced
// back to its input.
Hearing hearing(qint64 id, HearingStatus status, const QDateTime &when, std::optional<QString> place = {})
{
    Hearing h;
    h.id = id;
    h.title = u"Duruşma "_s + QString::number(id);
    h.status = status;
    h.scheduledAt = when;
    h.location = place;
    return h;
}

// The fixed assignee is the first half of the expected body, as in "Mert Aydın · Devam ediyor";
// the second half follows from the status.
WorkItem work(const QString &title, WorkStatus status, const QDateTime &created)
{
    WorkItem w;
    w.title = title;
    w.status = status;
    w.createdAt = created;
    w.assignedTo.fullName = u"Mert Aydın"_s;
    return w;
}

// The case opens on 1 January 2025 at 09:00, before the other default dates, so its opening
// normally ends the list. A closing date adds a second office entry, and without a lawyer the
// opening names just the client.
CaseDetail caseOpened(std::optional<QDateTime> closed = {}, bool lawyer = true)
{
    CaseDetail c;
    c.id = 7;
    c.clientName = u"Ayşe Demir"_s;
    c.openedAt = at(1, 9, 1);
    c.closedAt = closed;
    if (lawyer)
        c.responsibleLawyer = UserSummary{.id = 3, .fullName = u"Av. Selin Arslan"_s};
    return c;
}

// Fills TimelineEntry by position, so the arguments must keep the order of its fields. The last
// three describe the attachment and its document and stay empty for entries without one.
TimelineEntry entry(const QDateTime &date, const QString &source, const QString &title, std::optional<QString> body,
                    TimelineTone tone, std::optional<QString> file = {}, std::optional<QString> size = {},
                    std::optional<qint64> doc = {})
{
    return TimelineEntry{date, source, title, body, tone, file, size, doc};
}

// The opening entry expected from caseOpened() with its lawyer. Its date, lawyer and client must
// match that builder, since most rows of the table end with it.
const TimelineEntry kOpened = entry(at(1, 9, 1), u"Ofis"_s, u"Dosya açıldı"_s,
                                    u"Av. Selin Arslan · Müvekkil: Ayşe Demir"_s, TimelineTone::neutral);

TEST(CaseTimelineBuild, RulesOfTheEntries)
{
    const struct {
        const char *name;
        std::vector<CourtEvent> events;
        std::vector<DocumentItem> documents;
        CaseDetail detail;
        std::vector<TimelineEntry> expected; // newest first, all dates distinct
    } cases[] = {
        {"an empty case still shows its opening", {}, {}, caseOpened(), {kOpened}},
        {"a closed case shows its closing above the opening, without a lawyer only the client",
         {}, {}, caseOpened(at(20, 9, 2), false),
         {entry(at(20, 9, 2), u"Ofis"_s, u"Dosya kapandı"_s, std::nullopt, TimelineTone::neutral),
          entry(at(1, 9, 1), u"Ofis"_s, u"Dosya açıldı"_s, u"Müvekkil: Ayşe Demir"_s, TimelineTone::neutral)}},
        {"a court event that created a hearing hides that hearing, not the others",
         {courtEvent(1, CourtEventType::islem, u"Duruşma günü verildi"_s, at(5), 11)},
         {},
         [] {
             auto c = caseOpened();
             // The event names hearing 11, so that hearing's entry of 20 March is missing from the
             // expected list. Hearing 12 stays and stands at its own date, 25 March, above the
             // event of 5 March; its place follows the status in the body.
             c.hearings = {hearing(11, HearingStatus::planlandi, at(20)), hearing(12, HearingStatus::planlandi, at(25), u"Salon 3"_s)};
             return c;
         }(),
         {entry(at(25), u"Duruşma"_s, u"Duruşma 12"_s, u"Planlandı · Salon 3"_s, TimelineTone::accent),
          entry(at(5), u"UYAP · takvime eklendi"_s, u"Duruşma günü verildi"_s, std::nullopt, TimelineTone::accent),
          kOpened}},
        {"a court event with a linked document hides the document's entry and carries it as an attachment",
         {courtEvent(1, CourtEventType::evrak, u"Bilirkişi raporu"_s, at(6), {}, 40)},
         {document(40, u"rapor.pdf"_s, at(6, 9)), document(41, u"vekalet.pdf"_s, at(3))},
         caseOpened(),
         {entry(at(6), u"UYAP · belge eklendi"_s, u"Bilirkişi raporu"_s, std::nullopt, TimelineTone::success,
                u"rapor.pdf"_s, u"240 KB"_s, 40),
          entry(at(3), u"Belge"_s, u"Belge eklendi: vekalet.pdf"_s, u"Zeynep Kaya · 240 KB"_s, TimelineTone::neutral,
                std::nullopt, std::nullopt, 41),
          kOpened}},
        {"a court event whose document is not listed keeps the id but draws no attachment",
         {courtEvent(1, CourtEventType::karar, u"Karar"_s, at(6), {}, 99)}, {}, caseOpened(),
         {entry(at(6), u"UYAP · belge eklendi"_s, u"Karar"_s, std::nullopt, TimelineTone::success, std::nullopt,
                std::nullopt, 99),
          kOpened}},
        {"a service of documents is an alert even with a hearing and a document",
         {courtEvent(1, CourtEventType::tebligat, u"Tebligat"_s, at(7), 11, 40)},
         {document(40, u"teblig.pdf"_s, at(7))},
         [] {
             auto c = caseOpened();
             // The event links both hearing 11 and document 40, and neither gets an entry of its
             // own. Its type outranks the links: the source is "e-Tebligat" and not one of the
             // "UYAP · …" forms, while the document still comes along as the attachment.
             c.hearings = {hearing(11, HearingStatus::planlandi, at(20))};
             return c;
         }(),
         {entry(at(7), u"e-Tebligat"_s, u"Tebligat"_s, std::nullopt, TimelineTone::alert, u"teblig.pdf"_s,
                u"240 KB"_s, 40),
          kOpened}},
        {"hearing and survey events are blue, other plain ones grey",
         {courtEvent(1, CourtEventType::durusma, u"Duruşma"_s, at(8)), courtEvent(2, CourtEventType::kesif, u"Keşif"_s, at(9)),
          courtEvent(3, CourtEventType::araKarar, u"Ara karar"_s, at(10))},
         {}, caseOpened(),
         {entry(at(10), u"UYAP"_s, u"Ara karar"_s, std::nullopt, TimelineTone::neutral),
          entry(at(9), u"UYAP"_s, u"Keşif"_s, std::nullopt, TimelineTone::accent),
          entry(at(8), u"UYAP"_s, u"Duruşma"_s, std::nullopt, TimelineTone::accent), kOpened}},
        {"a court event without text says when, where and the service status; its own text wins",
         [] {
             // The body is joined from the scheduled time, the place and the service status, in
             // that order. The entry itself stands at the time the event occurred, 8 March, and
             // not at the scheduled 12 March 14:00.
             auto a = courtEvent(1, CourtEventType::tebligat, u"Tebligat"_s, at(8));
             a.scheduledAt = at(12, 14);
             a.location = u"Ankara 3. Asliye"_s;
             a.tebligatStatus = TebligatStatus::teblig;
             // With a text of its own the event shows that text alone; "Ankara" does not appear in
             // the expected body.
             auto b = courtEvent(2, CourtEventType::islem, u"İşlem"_s, at(9));
             b.location = u"Ankara"_s;
             b.body = u"Dosya hakime gönderildi"_s;
             // An empty body counts as no text, so the place is shown just as it would be for an
             // unset body.
             auto c = courtEvent(3, CourtEventType::islem, u"Boş metin"_s, at(10));
             c.body = u""_s;
             c.location = u"Ankara"_s;
             return std::vector{a, b, c};
         }(),
         {}, caseOpened(),
         {entry(at(10), u"UYAP"_s, u"Boş metin"_s, u"Ankara"_s, TimelineTone::neutral),
          entry(at(9), u"UYAP"_s, u"İşlem"_s, u"Dosya hakime gönderildi"_s, TimelineTone::neutral),
          entry(at(8), u"e-Tebligat"_s, u"Tebligat"_s, u"12.03.2025 14:00 · Ankara 3. Asliye · Tebliğ edildi"_s,
                TimelineTone::alert),
          kOpened}},
        {"hearings: planned is blue even in the past, held, postponed and cancelled are grey",
         {}, {},
         [] {
             auto c = caseOpened();
             // Hearing 1 is on 2 February 2024, before the case was opened, so it sorts below the
             // opening: entries are ordered purely by date and the opening has no fixed last
             // place. Hearing 3 has an empty place, which must add no separator after "Ertelendi".
             c.hearings = {hearing(1, HearingStatus::planlandi, at(2, 10, 2, 2024)), hearing(2, HearingStatus::yapildi, at(3)),
                           hearing(3, HearingStatus::ertelendi, at(4), u""_s), hearing(4, HearingStatus::iptal, at(5))};
             return c;
         }(),
         {entry(at(5), u"Duruşma"_s, u"Duruşma 4"_s, u"İptal"_s, TimelineTone::neutral),
          entry(at(4), u"Duruşma"_s, u"Duruşma 3"_s, u"Ertelendi"_s, TimelineTone::neutral),
          entry(at(3), u"Duruşma"_s, u"Duruşma 2"_s, u"Yapıldı"_s, TimelineTone::neutral), kOpened,
          entry(at(2, 10, 2, 2024), u"Duruşma"_s, u"Duruşma 1"_s, u"Planlandı"_s, TimelineTone::accent)}},
        {"work items stand at their creation; only completed ones are green",
         {}, {},
         [] {
             auto c = caseOpened();
             // Given as 4, 6 and 5 March and expected as 6, 5 and 4, so the order comes from the
             // creation dates and not from the input. A finished item keeps the title "İş açıldı"
             // and shows its state in the body and the tone.
             c.workItems = {work(u"Cevap dilekçesi"_s, WorkStatus::tamamlandi, at(4)),
                            work(u"Tanık listesi"_s, WorkStatus::devamEdiyor, at(6)),
                            work(u"Harç"_s, WorkStatus::iptal, at(5))};
             return c;
         }(),
         {entry(at(6), u"İş"_s, u"İş açıldı: Tanık listesi"_s, u"Mert Aydın · Devam ediyor"_s, TimelineTone::neutral),
          entry(at(5), u"İş"_s, u"İş açıldı: Harç"_s, u"Mert Aydın · İptal"_s, TimelineTone::neutral),
          entry(at(4), u"İş"_s, u"İş açıldı: Cevap dilekçesi"_s, u"Mert Aydın · Tamamlandı"_s, TimelineTone::success),
          kOpened}},
        {"a document written by the assistant says so",
         {}, {document(50, u"taslak.udf"_s, at(9), DocumentSource::yapayZeka)}, caseOpened(),
         {entry(at(9), u"Yapay zekâ"_s, u"Belge eklendi: taslak.udf"_s, u"Zeynep Kaya · 240 KB"_s,
                TimelineTone::neutral, std::nullopt, std::nullopt, 50),
          kOpened}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Compares whole vectors, so a surplus entry, a wrong order or one differing field fails
        // the row. On failure GoogleTest prints the entries through PrintTo, which it finds
        // because it sits in the namespace of TimelineEntry.
        EXPECT_EQ(buildTimeline(c.events, c.documents, c.detail), c.expected);
    }
}

// Nothing promises an order among entries of the same moment. The test therefore fixes the places
// around such a group and compares the group itself as a set.
TEST(CaseTimelineBuild, EqualDatesStayTogetherInAnyOrder)
{
    // The closing, work item A and event C all fall on 10 March 10:00. With event D on the 12th,
    // item B on the 4th and the opening on 1 January that makes six entries.
    auto detail = caseOpened(at(10));
    detail.workItems = {work(u"A"_s, WorkStatus::yeni, at(10)), work(u"B"_s, WorkStatus::yeni, at(4))};
    const std::vector events{courtEvent(1, CourtEventType::islem, u"C"_s, at(10)),
                             courtEvent(2, CourtEventType::islem, u"D"_s, at(12))};
    const auto entries = buildTimeline(events, {}, detail);
    // Stops the test here on a wrong count, since the fixed indexes up to 5 are read below.
    ASSERT_EQ(entries.size(), 6u);
    // The strict comparison puts later dates first and lets equal dates pass in either order.
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto &a, const auto &b) { return a.date > b.date; }));
    EXPECT_EQ(entries.front().title, u"D"_s);
    QStringList sameDay;
    // Positions 1 to 3 hold the three entries of 10 March, between D at 0 and B at 4. Their titles
    // are sorted before the comparison, so the order in which they came does not matter.
    for (size_t i = 1; i <= 3; ++i)
        sameDay << entries[i].title;
    sameDay.sort();
    EXPECT_EQ(sameDay, (QStringList{u"C"_s, u"Dosya kapandı"_s, u"İş açıldı: A"_s}));
    EXPECT_EQ(entries[4].title, u"İş açıldı: B"_s);
    EXPECT_EQ(entries[5].title, u"Dosya açıldı"_s);
}

TEST(CaseTimelineBuild, ToneColours)
{
    const struct {
        TimelineTone tone;
        // Values are 0xAARRGGBB with full opacity. The dot is checked in its light and dark
        // variants, the tag text and its background in the light one.
        QRgb dotLight, dotDark, tag, tagBackground;
    } cases[] = {
        {TimelineTone::neutral, 0xFFDCDFE5, 0xFF2A2F3D, 0xFF4B5563, 0xFFEEF0F3},
        {TimelineTone::success, 0xFF1A7F55, 0xFF4CC38A, 0xFF1A7F55, 0xFFE0F2E9},
        {TimelineTone::accent, 0xFF2F52C2, 0xFF6F8EF7, 0xFF23419A, 0xFFE6EBF8},
        {TimelineTone::alert, 0xFFC23A5E, 0xFFFF6B8A, 0xFFA8385A, 0xFFF8E7EC},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.tone));
        EXPECT_EQ(timelineDotColor(c.tone).lightValue(), c.dotLight);
        EXPECT_EQ(timelineDotColor(c.tone).darkValue(), c.dotDark);
        EXPECT_EQ(timelineTagColor(c.tone).lightValue(), c.tag);
        EXPECT_EQ(timelineTagBackground(c.tone).lightValue(), c.tagBackground);
    }
}

// Searches inside one row, because the parts carry the same object names in every row. The result
// is a list so that a missing part can be checked as size 0.
template<typename T>
QList<T *> rowParts(QWidget *row, const QString &name)
{
    return row->findChildren<T *>(name);
}

TEST(CaseTimelineWidget, EmptyText)
{
    CaseTimeline timeline({}, {});
    timeline.resize(600, 200);
    // The widget must be shown first, because isVisible() stays false while a parent is hidden.
    timeline.show();
    auto *empty = timeline.findChild<KitText *>(u"timelineEmpty"_s);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), u"Henüz hareket yok."_s);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(timeline.findChild<QWidget *>(u"timelineRow0"_s));
}

TEST(CaseTimelineWidget, RowsShowTheirPartsAndOpenDocuments)
{
    // Fixes the present at 16 December 2025 15:00, so the labels "Bugün" and "Dün" do not depend
    // on the day the test runs.
    ManualClock clock(at(16, 15, 12, 2025));
    std::vector<qint64> opened;
    // The four entries cover the attachment cases: a file name with a document id, a file name
    // without an id, an id without a file name, and neither. The third also has an empty body,
    // which must give no body label.
    const std::vector entries{
        entry(at(16, 9, 12, 2025), u"e-Tebligat"_s, u"Tebligat"_s, u"Tebliğ edildi"_s, TimelineTone::alert,
              u"teblig.pdf"_s, u"120 KB"_s, 40),
        entry(at(15, 18, 12, 2025), u"UYAP · belge eklendi"_s, u"Karar"_s, std::nullopt, TimelineTone::success,
              u"karar.pdf"_s, std::nullopt, std::nullopt),
        entry(at(3, 10, 11, 2025), u"Belge"_s, u"Belge eklendi: a.pdf"_s, u""_s, TimelineTone::neutral, std::nullopt,
              std::nullopt, 41),
        entry(at(5, 10, 2, 2023), u"Ofis"_s, u"Dosya açıldı"_s, u"Müvekkil: Ayşe Demir"_s, TimelineTone::neutral),
    };
    CaseTimeline timeline(entries, [&](qint64 id) { opened.push_back(id); }, nullptr, clock);
    timeline.resize(700, 600);
    timeline.show();

    // Today and yesterday are shown with the time, 3 November of the same year without a year, and
    // 5 February 2023 with it. Tags are upper-cased by Turkish rules, so "eklendi" becomes
    // "EKLENDİ" with a dotted İ. The file name decides whether an attachment is drawn, the
    // document id whether it can be tapped.
    const struct {
        const char *date;
        const char *tag;
        bool body, attachment, tappable;
    } rows[] = {
        {"Bugün\n09:00", "E-TEBLİGAT", true, true, true},
        {"Dün\n18:00", "UYAP · BELGE EKLENDİ", false, true, false},
        {"3 Kas", "BELGE", false, false, false},
        {"5 Şub 2023", "OFİS", true, false, false},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        auto *row = timeline.findChild<QWidget *>(u"timelineRow"_s + QString::number(i));
        ASSERT_TRUE(row);
        EXPECT_EQ(rowParts<KitText>(row, u"timelineDate"_s).value(0)->text(), QString::fromUtf8(rows[i].date));
        EXPECT_EQ(rowParts<AppTag>(row, u"timelineTag"_s).value(0)->shownText(), QString::fromUtf8(rows[i].tag));
        EXPECT_EQ(rowParts<KitText>(row, u"timelineTitle"_s).value(0)->text(), entries[i].title);
        EXPECT_EQ(rowParts<KitText>(row, u"timelineBody"_s).size(), rows[i].body ? 1 : 0);
        const auto attachments = rowParts<Tappable>(row, u"timelineAttachment"_s);
        // Asserted, because the checks below index the first attachment.
        ASSERT_EQ(attachments.size(), rows[i].attachment ? 1 : 0);
        if (rows[i].attachment) {
            EXPECT_EQ(attachments[0]->isTappable(), rows[i].tappable);
            // The click is sent whether or not the attachment can be tapped, so the one in row 1,
            // which has no id, is shown to open nothing.
            QTest::mouseClick(attachments[0], Qt::LeftButton);
        }
    }
    // Two attachments were clicked and one id arrived, once: that of row 0.
    EXPECT_EQ(opened, std::vector<qint64>{40});
    // Four entries give rows 0 to 3, so a row 4 would be one too many.
    EXPECT_FALSE(timeline.findChild<QWidget *>(u"timelineRow4"_s));
}

TEST(CaseTimelineWidget, LongHistoryArrivesInBatchesInOrder)
{
    std::vector<TimelineEntry> entries;
    // One first batch, one full later batch and five more rows, so that building has to go on past
    // a single later batch and end on a partial one.
    const int total = CaseTimeline::firstBatch + CaseTimeline::laterBatch + 5;
    // Each entry lies one hour before the previous one, entry 2 being 7200 seconds before the
    // first, so the list is already newest first. The title is the index, which lets the rows be
    // matched to it below.
    for (int i = 0; i < total; ++i)
        entries.push_back(entry(at(1).addSecs(-qint64(i) * 3600), u"UYAP"_s, QString::number(i), std::nullopt,
                                TimelineTone::neutral));
    CaseTimeline timeline(entries, {});
    timeline.resize(700, 400);
    timeline.show();
    // Checked before the test waits on the event loop, so the later rows must not have been built
    // along with the first ones.
    EXPECT_EQ(timeline.builtRows(), CaseTimeline::firstBatch);
    // qWaitFor keeps processing events while it waits, which gives the later batches their turn.
    // It returns as soon as the count is reached and gives up after 15 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeline.builtRows() == total; }, 15000));
    // Lets events still pending for the last rows be handled before their positions are read.
    QCoreApplication::processEvents();
    // Starts below zero so that a first row at the very top, y = 0, passes the strict comparison.
    int lastTop = -1;
    for (int i = 0; i < total; ++i) {
        SCOPED_TRACE(i);
        auto *row = timeline.findChild<QWidget *>(u"timelineRow"_s + QString::number(i));
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->isVisible());
        EXPECT_EQ(row->findChild<KitText *>(u"timelineTitle"_s)->text(), QString::number(i));
        // Mapped to the timeline, because a row's own y() is relative to its direct parent and
        // could not be compared across different parents.
        const int top = row->mapTo(&timeline, QPoint(0, 0)).y();
        // Strictly greater, so rows left on top of each other at the same height fail as well as
        // rows in the wrong order.
        EXPECT_GT(top, lastTop);
        lastTop = top;
    }
}

} // namespace
