// The history of a long case: 500 court events (a fifth with a hearing, a fifth with a
// document), 200 documents, 100 work items and 60 hearings. Reports how long building the
// entries takes (budget: well under 1 ms), how soon the first window of rows is painted and how
// long the later batches take.
// Usage: bench_case_timeline [rounds]   (QT_QPA_PLATFORM=offscreen works)
//        bench_case_timeline show light|dark [width] [png]   (the first entries in a window, to look at)
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_theme.h"
#include "app/features/cases/case_timeline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kovnel;
using namespace Qt::StringLiterals;

// Fills one fixed set of events, documents and case detail, then either shows a sample of it or
// measures with it. Both ways pass the data through buildTimeline and hand the entries to a
// CaseTimeline inside a scroll area. Show mode ends in its own event loop and measures nothing.
// Otherwise buildTimeline is timed alone first, and the entry count from those rounds later tells
// when the widget has added its last row. The widget steps share one scroll area, pixmap and
// timer, so each figure depends on the steps before it.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool show = argc > 1 && QByteArray(argv[1]) == "show";
    // Text that is not a number gives 0 from atoi and is raised to 1, so at least one sample
    // exists for the median, best and worst below.
    const int rounds = argc > 1 && !show ? std::max(1, atoi(argv[1])) : 200;

    const QDateTime base(QDate(2025, 1, 1), QTime(9, 0), Qt::LocalTime);
    std::vector<CourtEvent> events;
    for (int i = 0; i < 500; ++i) {
        CourtEvent e;
        e.id = i + 1;
        e.type = i % 7 == 0 ? CourtEventType::tebligat : CourtEventType::islem;
        e.title = u"Dosyaya evrak eklendi "_s + QString::number(i);
        // The sources advance at different steps (events 7 hours, documents 11, work items 17,
        // hearings 5 days), so their dates interleave instead of forming one block per source.
        e.occurredAt = base.addSecs(qint64(i) * 3'600 * 7);
        if (i % 5 == 1)
            e.hearingId = i;
        // Document ids are the even numbers 0 to 398, so only some links find a document: event 12
        // points at documents[6], event 7 at no document. The remainder makes late events reuse
        // ids: 402 gives 2, as event 2 does.
        if (i % 5 == 2)
            e.documentId = i % 400;
        if (i % 3 == 0)
            e.location = u"Ankara 3. Asliye Hukuk Mahkemesi"_s;
        events.push_back(e);
    }
    std::vector<DocumentItem> documents;
    for (int i = 0; i < 200; ++i) {
        DocumentItem d;
        d.id = i * 2;
        d.fileName = u"belge-"_s + QString::number(i) + u".pdf"_s;
        d.sizeText = u"120 KB"_s;
        d.uploadedBy.fullName = u"Zeynep Kaya"_s;
        d.createdAt = base.addSecs(qint64(i) * 3'600 * 11);
        documents.push_back(d);
    }
    CaseDetail detail;
    detail.clientName = u"Ayşe Demir"_s;
    detail.openedAt = base.addDays(-30);
    for (int i = 0; i < 100; ++i) {
        WorkItem w;
        w.title = u"İş "_s + QString::number(i);
        w.status = i % 4 == 0 ? WorkStatus::tamamlandi : WorkStatus::devamEdiyor;
        w.assignedTo.fullName = u"Mert Aydın"_s;
        w.createdAt = base.addSecs(qint64(i) * 3'600 * 17);
        detail.workItems.push_back(w);
    }
    for (int i = 0; i < 60; ++i) {
        Hearing h;
        // Multiples of 3 up to 177, so event 6 finds hearings[2] while event 1 and those past 177
        // find none.
        h.id = i * 3;
        h.title = u"Duruşma"_s;
        h.scheduledAt = base.addDays(i * 5);
        detail.hearings.push_back(h);
    }

    if (show) {
        AppFonts::load();
        AppTheme::applyMode(app, argc > 2 && QByteArray(argv[2]) == "dark");
        // Two entries of each source, so that every kind of row shows.
        std::vector<TimelineEntry> entries;
        // A missing key starts at 0, so the first two entries of a source count 1 and 2 and are
        // kept, and the third is dropped.
        QHash<QString, int> perSource;
        for (auto &e : buildTimeline(events, documents, detail))
            if (++perSource[e.source] <= 2)
                entries.push_back(std::move(e));
        entries.insert(entries.begin(), TimelineEntry{QDateTime::currentDateTime().addSecs(-3600), u"e-Tebligat"_s,
                                                      u"Bilirkişi raporu tebliğ edildi"_s,
                                                      u"Rapora karşı iki hafta içinde itiraz edilebilir."_s,
                                                      TimelineTone::alert, u"bilirkisi-raporu-ankara-3-asliye.pdf"_s,
                                                      u"1,2 MB"_s, 4});
        auto *area = new QScrollArea;
        area->setWidgetResizable(true);
        auto *timeline = new CaseTimeline(entries, [](qint64 id) { std::printf("open %lld\n", id); });
        timeline->setContentsMargins(16, 16, 16, 16);
        area->setWidget(timeline);
        area->resize(argc > 3 ? atoi(argv[3]) : 900, 700);
        area->show();
        if (argc > 4) {
            const QString path = QString::fromLocal8Bit(argv[4]);
            // The delay leaves the event loop time to lay out and paint before the grab. With the
            // area as context, the call is dropped if the area is gone.
            QTimer::singleShot(800, area, [area, path] {
                area->grab().save(path);
                QApplication::quit();
            });
        }
        return app.exec();
    }

    std::vector<double> ms;
    size_t count = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const auto entries = buildTimeline(events, documents, detail);
        // Read before the entries go out of scope, so freeing them is not counted.
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        count = entries.size();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("buildTimeline: %zu entries, median %.3f ms, best %.3f ms, worst %.3f ms over %d rounds\n", count,
                ms[ms.size() / 2], ms.front(), ms.back(), rounds);

    // As the case page shows it: inside a scrolling column, one window's height painted.
    QElapsedTimer t;
    t.start();
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *timeline = new CaseTimeline(buildTimeline(events, documents, detail), [](qint64) {});
    area.setWidget(timeline);
    // Covers the scroll area, another buildTimeline and the widget's construction, but no resize,
    // show or painting.
    const double built = double(t.nsecsElapsed()) / 1e6;
    area.resize(900, 700);
    area.show();
    QPixmap pixmap(area.size());
    // Paints at once into the pixmap, without waiting for the event loop to deliver a paint event.
    area.render(&pixmap);
    std::printf("CaseTimeline: %zu entries, first rows built in %.1f ms; built, laid out and the first window painted in %.1f ms\n",
                count, built, double(t.nsecsElapsed()) / 1e6);
    t.restart();
    // The later rows are added only while events are processed. The loop ends when the widget has
    // as many rows as buildTimeline gave entries for the same data.
    while (timeline->builtRows() < int(count))
        QApplication::processEvents();
    std::printf("CaseTimeline: the remaining rows added in %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
    t.restart();
    // Comes after the loop, so the middle is that of the full list and not of the first rows.
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum() / 2);
    area.render(&pixmap);
    std::printf("CaseTimeline: a jump to the middle painted in %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
    return 0;
}
