// The archive at office scale and names and texts no one should have to type.

#include "app/data/document_providers.h"
#include "app/features/documents/document_detail_screen.h"
#include "app/features/documents/document_list_screen.h"
#include "app/features/documents/document_section.h"
#include "app/widgets/kit_base.h"
#include "tests/documents/document_fixture.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QPushButton>
#include <QScrollBar>
#include <ctime>
#include <iostream>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Notes when the first document card is painted.
// The main thread's own CPU time: what the screen costs between an answer and its paint, whatever
// else the machine runs (other test programs share its cores).
qint64 mainThreadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class FirstTilePaint : public QObject {
public:
    explicit FirstTilePaint(QElapsedTimer &clock) : m_clock(clock) { qApp->installEventFilter(this); }
    ~FirstTilePaint() override { qApp->removeEventFilter(this); }
    qint64 at = -1;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (at < 0 && e->type() == QEvent::Paint && qobject_cast<DocumentTile *>(o))
            at = mainThreadCpuNs();

        return false;
    }

private:
    QElapsedTimer &m_clock;
};

// Each answer over 5,000 documents costs the unoptimised fake server seconds of work, and a
// machine running many tests at once gives it a fraction of a core.
constexpr std::chrono::seconds kLargeArchive{60};

class DocumentStressTest : public DocumentScreenFixture {
protected:
    void openList(long long user = 1)
    {
        start(user, [this](const RouteState &) { return new DocumentListScreen(*container); }, 1300, true,
              {{u"/documents/:id"_s, [this](const RouteState &s) { return new DocumentDetailScreen(*container, s.pathId()); }}});
    }
    DocumentListScreen *list() const { return qobject_cast<DocumentListScreen *>(router->currentPage()); }
    QList<DocumentTile *> tiles() const
    {
        QList<DocumentTile *> out;
        if (QWidget *page = router->currentPage())
            for (auto *t : page->findChildren<DocumentTile *>())
                if (t->isVisibleTo(page))
                    out << t;
        return out;
    }
};

// 5,000 documents: the first page is painted after each answer, and the next page adds its
// rows without building the shown ones again.
TEST_F(DocumentStressTest, FiveThousandDocuments)
{
    server.withOffice([](fake::DemoOffice &o) {
        const std::vector<fake::OJson> seed = o.documents;
        for (int i = 0; o.documents.size() < 5000; ++i) {
            fake::OJson d = seed[size_t(i) % seed.size()];
            d["id"] = 100000 + i;
            d["fileName"] = "Arşiv belgesi " + std::to_string(i) + ".pdf";
            o.documents.push_back(d);
        }
    });
    QElapsedTimer clock;
    clock.start();
    qint64 answered = -1;
    QObject probe;
    // registered before the screen's own watch, so it learns of the answer first
    container->watch(documentListProvider, &probe, [&](const auto &state) {
        if (answered < 0 && state.isData())
            answered = mainThreadCpuNs();
    });
    FirstTilePaint painted(clock);
    openList();
    ASSERT_TRUE(waitUntil([&] { return painted.at > 0; }, kLargeArchive));
    EXPECT_EQ(container->read(documentListProvider)->state().value().totalCount, 5000);
    // The median of several fresh first pages (a change of scope builds a new list each time).
    std::vector<double> firstPaints{(painted.at - answered) / 1e6};
    for (int i = 0; i < 6; ++i) {
        answered = -1;
        painted.at = -1;
        container->set(documentFilterProvider, DocumentFilter{}.copyWith({.scope = i % 2 ? u"all"_s : u"mine"_s}));
        ASSERT_TRUE(waitUntil([&] { return painted.at > 0 && answered > 0; }, kLargeArchive));
        firstPaints.push_back((painted.at - answered) / 1e6);
    }
    std::sort(firstPaints.begin(), firstPaints.end());
    const double median = firstPaints[firstPaints.size() / 2];
    // Its budget (one frame) is bench_screens' to hold: a loaded machine cannot fail it here.
    std::cerr << "5000 documents: first page painted after its answer in " << firstPaints.front() << " to "
              << firstPaints.back() << " ms, median " << median << " ms\n";
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 30; }, kLargeArchive));

    DocumentTile *first = tiles().front();
    const int builtBefore = list()->tilesBuilt();
    auto *bar = list()->scrollArea()->verticalScrollBar();
    QElapsedTimer page;
    page.start();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 60; }, kLargeArchive));
    std::cerr << "5000 documents: page 2 appended in " << page.elapsed() << " ms (request included)\n";
    EXPECT_EQ(list()->tilesBuilt() - builtBefore, 30) << "page 2 built only its own 30 rows";
    EXPECT_EQ(tiles().front(), first);
}

// Names with path parts, line breaks, 500 characters, direction marks, emoji and markup are
// shown as they are, each within its own card.
TEST_F(DocumentStressTest, HostileNamesStayPlainAndInTheirCards)
{
    const std::vector<std::string> names = {
        "../../etc/passwd.pdf",
        "..",
        "a/b\\\\c:d*e?.pdf",
        "birinci satır\nikinci satır\r\nüçüncü.pdf",
        std::string(500, 'x') + ".pdf",
        "\u200F\u202Efdp.exe\u202C.pdf",
        "📄 Karar 😀 👩‍⚖️.pdf",
        "<b>kalın</b> &amp; <img src=x>.pdf",
    };
    server.withOffice([&](fake::DemoOffice &o) {
        for (size_t i = 0; i < names.size(); ++i) {
            fake::OJson &d = o.documents[i];
            d["fileName"] = names[i];
            d["description"] = names[(i + 3) % names.size()];
            d["createdAt"] = "2030-01-01T00:00:0" + std::to_string(i) + "Z"; // first in the list
        }
    });
    openList();
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 30; }));
    const QList<DocumentTile *> shown = tiles();
    const int listWidth = list()->scrollArea()->viewport()->width();
    for (int i = 0; i < int(names.size()); ++i) {
        DocumentTile *t = shown[i];
        SCOPED_TRACE(names[size_t(7 - i)]);
        auto *name = t->findChild<KitText *>(u"documentName"_s);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QString::fromStdString(names[size_t(7 - i)])) << "shown exactly, as plain text";
        EXPECT_LE(name->lineCountFor(name->width()), 2);
        EXPECT_LE(t->geometry().right(), listWidth);
        EXPECT_LT(t->height(), 260) << "two lines of name and of description at most";
        if (i + 1 < shown.size()) {
            EXPECT_LE(t->geometry().bottom(), shown[i + 1]->geometry().top()) << "cards do not overlap";
        }
    }
    const qint64 longId = shown[3]->documentId();
    // a searched "&" stays a character in its chip, not a keyboard shortcut
    DocumentFilter amp;
    amp.search = u"Ali & Veli"_s;
    container->set(documentFilterProvider, amp);
    ASSERT_TRUE(waitVisible(u"chip:search"_s));
    auto *chip = find<QPushButton>(u"chip:search"_s);
    EXPECT_EQ(chip->text(), u"\"Ali && Veli\""_s);
    EXPECT_TRUE(chip->shortcut().isEmpty());
    container->set(documentFilterProvider, DocumentFilter{});
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 30; }));

    // the document page of the longest name keeps within the page
    router->push(u"/documents/"_s + QString::number(longId));
    ASSERT_TRUE(waitVisible(u"documentContent"_s));
    QWidget *content = find(u"documentContent"_s);
    auto *title = find<KitText>(u"documentTitle"_s);
    EXPECT_EQ(title->text(), QString::fromStdString(names[4]));
    EXPECT_LE(title->mapTo(content, QPoint(title->width(), 0)).x(), content->width());
}

// An access log of 10,000 entries opens at once: lines are painted, not built.
TEST_F(DocumentStressTest, TenThousandAccessEntries)
{
    fake::OJson log = fake::OJson::array();
    for (int i = 0; i < 10000; ++i) {
        log.push_back({{"id", i},
                       {"user", {{"id", 2}, {"fullName", i % 2 ? "Av. Mehmet Kaya" : "Ad\nSoyad \u202Eters"}, {"role", "Avukat"}}},
                       {"action", i % 3 ? "Goruntuleme" : "Indirme"},
                       {"createdAt", "2026-12-01T09:00:00Z"}});
    }
    fake::OJson detail;
    server.withOffice([&](fake::DemoOffice &o) {
        fake::OJson item = *o.documentById(4001);
        item.erase("_shares");
        item.erase("_log");
        item["sizeText"] = "21 KB";
        detail = {{"document", item}, {"shares", fake::OJson::array()}, {"accessLog", log},
                  {"abilities", {{"canShare", true}, {"canDelete", true}, {"canSeeAccessLog", true}}}};
    });
    server.setFault("GET", "/api/documents/4001", {.status = 200, .body = detail.dump(), .contentType = "application/json; charset=utf-8"});
    start(1, [this](const RouteState &) { return new DocumentDetailScreen(*container, 4001); });
    ASSERT_TRUE(waitVisible(u"accessLog"_s));
    auto *view = find<DocumentAccessLogView>(u"accessLog"_s);
    EXPECT_EQ(view->rowCount(), 10000);
    EXPECT_EQ(view->height(), 10000 * DocumentAccessLogView::rowHeight);
    EXPECT_EQ(view->rowText(0), u"Ad\nSoyad \u202Eters indirdi"_s);
    // one painted view, no widget per line
    EXPECT_TRUE(view->findChildren<QWidget *>().isEmpty());
    // scrolling to the end paints the last lines
    auto *scroll = find<QScrollArea>(u"documentScroll"_s);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    EXPECT_FALSE(scroll->viewport()->grab().isNull());
}

} // namespace
