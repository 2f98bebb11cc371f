#include "app/core/fmt.h"
#include "app/core/ui/files.h"
#include "app/data/report_providers.h"
#include "app/features/reports/reports_screen.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_labels.h"
#include "tests/cases/screen_fixture.h"

#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class Reports : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        QDir(m_root.path()).mkpath(u"config"_s);
        downloads = m_root.filePath(u"İndirilenler"_s);
        QFile dirs(m_root.filePath(u"config/user-dirs.dirs"_s));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write((u"XDG_DOWNLOAD_DIR=\""_s + downloads + u"\"\n"_s).toUtf8());
        dirs.close();
        qputenv("XDG_CONFIG_HOME", m_root.filePath(u"config"_s).toUtf8());
        setDosyaAciciSeam([this](const QString &path, const QString &label) { opened.append({path, label}); });
    }
    void TearDown() override
    {
        setDosyaAciciSeam({});
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        ScreenFixture::TearDown();
    }
    void open(long long user = 1)
    {
        openedAt = QDateTime::currentDateTime();
        std::vector<RouteDef> pages{{u"/rapor"_s, [this](const RouteState &) { return new ReportsScreen(*container); }}};
        start(user, [](const RouteState &) { return new QLabel(u"ana"_s); }, 1300, true, pages);
        router->push(u"/rapor"_s);
        settle();
    }
    ReportCard *card(const QString &id) { return find<ReportCard>(u"rapor:"_s + id); }
    QPushButton *button(const QString &id, const QString &name)
    {
        ReportCard *c = card(id);
        return c ? c->findChild<QPushButton *>(name) : nullptr;
    }
    void press(const QString &id, const QString &name)
    {
        ASSERT_TRUE(waitUntil([&] {
            QPushButton *b = button(id, name);
            return b && b->isVisible();
        })) << id.toStdString();
        QPushButton *b = button(id, name);
        b->click();
        settle();
    }
    QUrlQuery lastQuery(const std::string &path)
    {
        const auto sent = server.requestsTo(path);
        return sent.empty() ? QUrlQuery() : QUrlQuery(QString::fromStdString(sent.back().rawQuery));
    }
    QStringList files() const { return QDir(downloads).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    struct Opened {
        QString path, label;
    };
    QList<Opened> opened;
    QString downloads;
    QDateTime openedAt;

private:
    QTemporaryDir m_root;
    QByteArray m_oldConfig;
};

TEST_F(Reports, TheListTheRangeCardAndDownloadsInEitherFormat)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return card(u"is-ozeti"_s) != nullptr; }));
    const QDateTime after = QDateTime::currentDateTime();
    const auto defs = container->read(reportListProvider).value();
    ASSERT_EQ(defs.size(), 4u);
    for (const ReportDefinition &d : defs) {
        SCOPED_TRACE(d.id.toStdString());
        ASSERT_TRUE(card(d.id));
        EXPECT_EQ(card(d.id)->findChild<StatusChip *>(u"rapor.tarihli"_s) != nullptr, d.usesDateRange);
        EXPECT_TRUE(card(d.id)->actionsBeside());
    }
    auto *screen = find<ReportsScreen>(u"reportsScreen"_s);
    ASSERT_TRUE(screen);
    EXPECT_GE(screen->rangeEnd(), openedAt.addMSecs(-1));
    EXPECT_LE(screen->rangeEnd(), after);
    EXPECT_EQ(screen->rangeStart(), screen->rangeEnd().addDays(-30));
    EXPECT_EQ(textOf(u"raporlar.aralik"_s), Fmt::date(screen->rangeStart()) + u" – "_s + Fmt::date(screen->rangeEnd()));
    EXPECT_TRUE(waitVisible(u"raporlar.not"_s));

    // a file of the user's own in Downloads is never touched
    QDir().mkpath(downloads);
    QFile own(QDir(downloads).filePath(u"dilekce.xlsx"_s));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("benim");
    own.close();

    // without a range: only the format goes, whatever range is shown
    press(u"dosya-durumu"_s, u"rapor.excel"_s);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(lastQuery("/api/reports/dosya-durumu").toString(), u"format=xlsx"_s);
    const QString name = u"Dosya-durumu-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmm"_s) + u".xlsx"_s;
    EXPECT_EQ(opened[0].label, u"Excel"_s);
    EXPECT_EQ(QFileInfo(opened[0].path).fileName().left(22), name.left(22));
    QFile xlsx(opened[0].path);
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    const QByteArray workbook = xlsx.readAll();
    EXPECT_TRUE(workbook.startsWith("PK\x03\x04"));
    EXPECT_TRUE(workbook.contains("xl/worksheets/sheet1.xml"));

    // with a range: "from" and "to" are the screen's range in UTC; the name loses its colon
    press(u"is-ozeti"_s, u"rapor.pdf"_s);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }));
    const QUrlQuery q = lastQuery("/api/reports/is-ozeti");
    EXPECT_EQ(q.queryItemValue(u"format"_s), u"pdf"_s);
    EXPECT_EQ(QDateTime::fromString(q.queryItemValue(u"to"_s, QUrl::FullyDecoded), Qt::ISODateWithMs),
              screen->rangeEnd().toUTC());
    EXPECT_EQ(QDateTime::fromString(q.queryItemValue(u"from"_s, QUrl::FullyDecoded), Qt::ISODateWithMs),
              screen->rangeStart().toUTC());
    EXPECT_EQ(opened[1].label, u"PDF"_s);
    EXPECT_TRUE(QFileInfo(opened[1].path).fileName().startsWith(u"Aylık-iş--özet-"_s));
    QFile pdf(opened[1].path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray doc = pdf.readAll();
    EXPECT_TRUE(doc.startsWith("%PDF-1.4"));
    EXPECT_TRUE(doc.trimmed().endsWith("%%EOF"));

    // the own file is as it was, and no partial file is left behind
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), "benim");
    EXPECT_EQ(files().size(), 3) << files().join(u", "_s).toStdString();
    for (const QString &f : files())
        EXPECT_FALSE(f.startsWith(u'.')) << f.toStdString();
    // each saved file is named with a way to its folder
    ASSERT_EQ(dialogs->messages.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QFileInfo file(opened[i].path);
        EXPECT_EQ(dialogs->messages[i].text, u"Rapor kaydedildi: "_s + file.fileName() + u" ("_s +
                                                 QDir::toNativeSeparators(file.absolutePath()) + u")"_s);
        EXPECT_FALSE(dialogs->messages[i].isError);
        EXPECT_EQ(dialogs->messageActions[i].label, u"Klasörde göster"_s);
        EXPECT_TRUE(bool(dialogs->messageActions[i].run));
    }
    EXPECT_FALSE(card(u"is-ozeti"_s)->isBusy());
}

// The demo office's report reads as a real one: Turkish letters and labels, in a font the file
// carries.
TEST_F(Reports, TheOfficesPdfPrintsTurkishInAnEmbeddedFont)
{
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    const QString pdffonts = QStandardPaths::findExecutable(u"pdffonts"_s);
    ASSERT_FALSE(pdftotext.isEmpty() || pdffonts.isEmpty()) << "poppler-utils (scripts/setup)";
    open();
    press(u"dosya-durumu"_s, u"rapor.pdf"_s);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    const auto run = [](const QString &program, const QStringList &args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString text = run(pdftotext, {opened[0].path, u"-"_s});
    for (const QString &expected : {u"Dosya durumu"_s, u"Av. Selin Aydın"_s, u"Askıda"_s, u"Arşiv"_s, u"Sorumlu avukat"_s}) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_TRUE(text.contains(expected)) << text.left(400).toStdString();
    }
    for (const QString &flattened : {u"Aydin"_s, u"Askida"_s, u"Arsivlendi"_s})
        EXPECT_FALSE(text.contains(flattened)) << flattened.toStdString();
    const QString fonts = run(pdffonts, {opened[0].path});
    EXPECT_TRUE(fonts.contains(u"DejaVuSans"_s)) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(u" yes "_s)) << fonts.toStdString();
}

// A saved report whose opening fails is still reported as saved; the failure to open is its own
// short message.
TEST_F(Reports, ASavedReportThatCannotBeOpenedIsStillSaved)
{
    setDosyaAciciSeam({});
    QTemporaryDir noPrograms;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", noPrograms.path().toUtf8()); // no xdg-open to be found
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    open();
    press(u"dosya-durumu"_s, u"rapor.excel"_s);
    ASSERT_TRUE(waitUntil([&] { return dialogs->messages.size() == 2; }));
    ASSERT_EQ(files().size(), 1);
    const QString saved = u"Rapor kaydedildi: "_s + files().front() + u" ("_s + QDir::toNativeSeparators(downloads) + u")"_s;
    EXPECT_EQ(dialogs->messages[0].text, saved);
    EXPECT_EQ(dialogs->messages[1].text, saved + u"\nDosya açılamadı: dosya açıcı (xdg-utils) kurulu değil."_s);
    EXPECT_TRUE(dialogs->messages[1].isError);
    EXPECT_EQ(dialogs->messageActions[1].label, u"Klasörde göster"_s);
}

// A failure of ours, not the server's, carries the "Rapor alınamadı: " prefix.
TEST_F(Reports, ALocalFailureSaysTheReportWasNotReceived)
{
    QFile blocker(downloads); // a file where the Downloads folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open();
    press(u"dosya-durumu"_s, u"rapor.excel"_s);
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messages.isEmpty(); }));
    EXPECT_TRUE(dialogs->messages.front().text.startsWith(u"Rapor alınamadı: "_s)) << dialogs->messages.front().text.toStdString();
    EXPECT_TRUE(dialogs->messages.front().isError);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Reports, APickedRangeIsWholeLocalDaysAndACancelKeepsTheOld)
{
    open();
    ASSERT_TRUE(waitVisible(u"raporlar.aralikKarti"_s));
    auto *screen = find<ReportsScreen>(u"reportsScreen"_s);
    const QDateTime before = screen->rangeStart();
    struct Case {
        const char *what;
        std::optional<QVariant> first, last;
        bool changes;
    } cases[] = {
        {"cancel at the first day", std::nullopt, std::nullopt, false},
        {"cancel at the last day", QVariant(QDate(2025, 3, 1)), std::nullopt, false},
        {"both days", QVariant(QDate(2025, 3, 1)), QVariant(QDate(2025, 3, 31)), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->requests.clear();
        dialogs->answer(c.first);
        if (c.first)
            dialogs->answer(c.last);
        click(u"raporlar.aralikKarti"_s);
        ASSERT_FALSE(dialogs->requests.isEmpty());
        EXPECT_EQ(dialogs->requests[0].firstDate, QDate(2020, 1, 1));
        EXPECT_EQ(dialogs->requests[0].lastDate, QDate::currentDate().addDays(730));
        if (!c.changes) {
            EXPECT_EQ(screen->rangeStart(), before);
            continue;
        }
        ASSERT_EQ(dialogs->requests.size(), 2);
        EXPECT_EQ(dialogs->requests[1].firstDate, QDate(2025, 3, 1)); // the end cannot come before the start
        EXPECT_EQ(textOf(u"raporlar.aralik"_s), u"01.03.2025 – 31.03.2025"_s);
    }
    press(u"zaman-kayitlari"_s, u"rapor.excel"_s);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    const QUrlQuery q = lastQuery("/api/reports/zaman-kayitlari");
    // Istanbul is three hours ahead of UTC
    EXPECT_EQ(q.queryItemValue(u"from"_s, QUrl::FullyDecoded), u"2025-02-28T21:00:00.000Z"_s);
    EXPECT_EQ(q.queryItemValue(u"to"_s, QUrl::FullyDecoded), u"2025-03-30T21:00:00.000Z"_s);
}

TEST_F(Reports, EachDownloadKeepsItsOwnBusyMark)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return card(u"is-ozeti"_s) != nullptr; }));
    // The longer download is held until the shorter one has ended, however slow the machine.
    server.setFault("GET", "/api/reports/is-ozeti", {.held = true});
    server.setFault("GET", "/api/reports/zaman-kayitlari", {.delayMs = 200});
    press(u"is-ozeti"_s, u"rapor.excel"_s);
    EXPECT_TRUE(card(u"is-ozeti"_s)->isBusy());
    EXPECT_TRUE(visible(u"rapor.hazirlaniyor"_s));
    EXPECT_FALSE(button(u"is-ozeti"_s, u"rapor.excel"_s)->isVisible());
    EXPECT_TRUE(button(u"zaman-kayitlari"_s, u"rapor.pdf"_s)->isVisible()); // other cards keep their buttons
    press(u"zaman-kayitlari"_s, u"rapor.pdf"_s);
    EXPECT_TRUE(card(u"zaman-kayitlari"_s)->isBusy());
    EXPECT_TRUE(card(u"is-ozeti"_s)->isBusy());
    // the shorter one ends first; the longer one's card stays busy until its own end
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_FALSE(card(u"zaman-kayitlari"_s)->isBusy());
    EXPECT_TRUE(card(u"is-ozeti"_s)->isBusy());
    EXPECT_TRUE(opened[0].path.endsWith(u".pdf"_s));
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }));
    EXPECT_FALSE(card(u"is-ozeti"_s)->isBusy());
    EXPECT_TRUE(opened[1].path.endsWith(u".xlsx"_s));
}

TEST_F(Reports, RefusalsShowTheirMessageAndOpenNothing)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return card(u"dosya-durumu"_s) != nullptr; }));
    struct Case {
        const char *what;
        fake::Fault fault;
        QString message;
    } cases[] = {
        {"refused", {.status = 403, .body = R"({"title":"Bu raporu alma yetkiniz yok."})"}, u"Bu raporu alma yetkiniz yok."_s},
        {"server error", {.status = 500, .body = R"({"title":"Rapor hazırlanamadı."})"}, u"Rapor hazırlanamadı."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->messages.clear();
        server.setFault("GET", "/api/reports/dosya-durumu", c.fault);
        press(u"dosya-durumu"_s, u"rapor.pdf"_s);
        ASSERT_TRUE(waitUntil([&] { return !dialogs->messages.isEmpty(); }));
        EXPECT_EQ(dialogs->messages.front().text.toStdString(), c.message.toStdString());
        EXPECT_TRUE(dialogs->messages.front().isError);
        EXPECT_FALSE(card(u"dosya-durumu"_s)->isBusy());
        EXPECT_TRUE(button(u"dosya-durumu"_s, u"rapor.pdf"_s)->isVisible());
        server.clearFaults();
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(files().isEmpty()) << files().join(u", "_s).toStdString();
}

TEST_F(Reports, AFailedListOffersRetryAndAnEmptyOneStillShowsTheRange)
{
    server.setFault("GET", "/api/reports", {.status = 500, .body = R"({"title":"Raporlar yüklenemedi."})"});
    open();
    ASSERT_TRUE(waitVisible(u"raporlar.hata"_s));
    server.clearFaults();
    server.withOffice([](fake::DemoOffice &o) { o.reports.clear(); });
    find<ErrorView>(u"raporlar.hata"_s)->retryButton()->click();
    ASSERT_TRUE(waitVisible(u"raporlar.aralikKarti"_s));
    EXPECT_TRUE(visible(u"raporlar.not"_s));
    EXPECT_TRUE(visible(u"raporlar.bos"_s));
}

TEST_F(Reports, ANarrowCardPutsItsButtonsUnderTheTexts)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return card(u"is-ozeti"_s) != nullptr; }));
    resize(272 + 500);
    ASSERT_TRUE(waitUntil([&] { return !card(u"is-ozeti"_s)->actionsBeside(); }));
    resize(1300);
    EXPECT_TRUE(waitUntil([&] { return card(u"is-ozeti"_s)->actionsBeside(); }));
}

TEST_F(Reports, AScreenClosedDuringADownloadLeavesTheFileUnopened)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return card(u"dosya-durumu"_s) != nullptr; }));
    server.setFault("GET", "/api/reports/dosya-durumu", {.delayMs = 300});
    press(u"dosya-durumu"_s, u"rapor.excel"_s);
    router->pop();
    settle();
    ASSERT_TRUE(waitUntil([&] { return files().size() == 1; }));
    QTest::qWait(100);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

} // namespace
