/*
 * Drives the reports screen against the test server, from the click on a card to the saved file,
 * the attempt to open it and the message shown. The fixture sends downloads to a temporary folder
 * and records each file handed to the opener, so a test waits on that record or on the dialogs'
 * messages before it checks anything. Other tests go round the screen: they fetch or write whole
 * reports and compare their rows with the office's data, reading PDFs through the poppler
 * command-line tools. Server faults have to be set before the action that sends the request they
 * are meant for.
 */
#include "app/core/fmt.h"
#include "app/core/ui/files.h"
#include "app/data/report_providers.h"
#include "app/features/reports/reports_screen.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_labels.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/demo_office.h"
#include "testserver/report_pdf.h"

#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <map>
#include <quazip.h>
#include <quazipfile.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Gives each test its own Downloads folder by way of a private XDG configuration, and replaces the
// program that opens files with a recorder. Tests that need the real opener clear the seam
// themselves.
class Reports : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        // The folder must exist first: opening a file for writing does not create its parents.
        QDir(m_root.path()).mkpath(u"config"_s);
        // Only the path is set, the folder is not created. One test makes it beforehand and
        // another puts a plain file in its place.
        downloads = m_root.filePath(u"İndirilenler"_s);
        QFile dirs(m_root.filePath(u"config/user-dirs.dirs"_s));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        // Qt looks up the Downloads location in this file under XDG_CONFIG_HOME, and the value
        // must be quoted. Closing the file writes it out before anything reads it.
        dirs.write((u"XDG_DOWNLOAD_DIR=\""_s + downloads + u"\"\n"_s).toUtf8());
        dirs.close();
        qputenv("XDG_CONFIG_HOME", m_root.filePath(u"config"_s).toUtf8());
        setDosyaAciciSeam([this](const QString &path, const QString &label) { opened.append({path, label}); });
    }
    void TearDown() override
    {
        // The recorder captures this fixture, so it has to go before the fixture does.
        setDosyaAciciSeam({});
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        ScreenFixture::TearDown();
    }
    // Shows the reports page on top of a plain start page, which leaves a page to return to when a
    // test pops the route.
    void open(long long user = 1)
    {
        // Taken before the screen exists, so it is a lower bound for the end of the range the
        // screen picks for itself.
        openedAt = QDateTime::currentDateTime();
        std::vector<RouteDef> pages{{u"/rapor"_s, [this](const RouteState &) { return new ReportsScreen(*container); }}};
        start(user, [](const RouteState &) { return new QLabel(u"ana"_s); }, 1300, true, pages);
        router->push(u"/rapor"_s);
        settle();
    }
    ReportCard *card(const QString &id) { return find<ReportCard>(u"rapor:"_s + id); }
    // Null while the card or its button does not exist, which lets waiting code call it over and
    // over.
    QPushButton *button(const QString &id, const QString &name)
    {
        ReportCard *c = card(id);
        return c ? c->findChild<QPushButton *>(name) : nullptr;
    }
    void press(const QString &id, const QString &name)
    {
        // Waits for visibility because a busy card hides its buttons. A failed assertion here
        // leaves only this helper; the calling test runs on with the failure recorded.
        ASSERT_TRUE(waitUntil([&] {
            QPushButton *b = button(id, name);
            return b && b->isVisible();
        })) << id.toStdString();
        // Looked up again rather than kept from the wait, so no pointer outlives the check that
        // found it.
        QPushButton *b = button(id, name);
        b->click();
        settle();
    }
    // The query of the latest request to the path, or an empty one if there was none. A test that
    // downloads the same report twice sees the second.
    QUrlQuery lastQuery(const std::string &path)
    {
        const auto sent = server.requestsTo(path);
        return sent.empty() ? QUrlQuery() : QUrlQuery(QString::fromStdString(sent.back().rawQuery));
    }
    // Hidden files are included so that a partial download under a dotted name would be counted. A
    // folder that does not exist gives an empty list.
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
    // Upper bound for the range's end: the card is already there, so the screen has chosen its
    // range by now.
    const QDateTime after = QDateTime::currentDateTime();
    const auto defs = container->read(reportListProvider).value();
    ASSERT_EQ(defs.size(), 4u);
    for (const ReportDefinition &d : defs) {
        SCOPED_TRACE(d.id.toStdString());
        ASSERT_TRUE(card(d.id));
        // The date chip must be there exactly when the report uses the range; both a missing and a
        // surplus chip fail.
        EXPECT_EQ(card(d.id)->findChild<StatusChip *>(u"rapor.tarihli"_s) != nullptr, d.usesDateRange);
        EXPECT_TRUE(card(d.id)->actionsBeside());
    }
    auto *screen = find<ReportsScreen>(u"reportsScreen"_s);
    ASSERT_TRUE(screen);
    // One millisecond of slack at the lower bound.
    EXPECT_GE(screen->rangeEnd(), openedAt.addMSecs(-1));
    EXPECT_LE(screen->rangeEnd(), after);
    EXPECT_EQ(screen->rangeStart(), screen->rangeEnd().addDays(-30));
    EXPECT_EQ(textOf(u"raporlar.aralik"_s), Fmt::date(screen->rangeStart()) + u" – "_s + Fmt::date(screen->rangeEnd()));
    EXPECT_TRUE(waitVisible(u"raporlar.not"_s));

    // a file of the user's own in Downloads is never touched
    QDir().mkpath(downloads);
    // Its name differs from the reports' names, so it also counts as one of the files in the
    // folder at the end.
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
    // Only the first 22 characters count: 13 for "Dosya-durumu-", 8 for the date and 1 for the
    // hyphen. The time after them may differ, since the expected name is built after the download
    // and a minute can pass in between.
    EXPECT_EQ(QFileInfo(opened[0].path).fileName().left(22), name.left(22));
    QFile xlsx(opened[0].path);
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    const QByteArray workbook = xlsx.readAll();
    // A workbook is a ZIP archive, which starts with these bytes. Entry names are stored
    // uncompressed, so the sheet's path can be found in the raw data.
    EXPECT_TRUE(workbook.startsWith("PK\x03\x04"));
    EXPECT_TRUE(workbook.contains("xl/worksheets/sheet1.xml"));

    // with a range: "from" and "to" are the screen's range in UTC; the name loses its colon
    press(u"is-ozeti"_s, u"rapor.pdf"_s);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }));
    const QUrlQuery q = lastQuery("/api/reports/is-ozeti");
    EXPECT_EQ(q.queryItemValue(u"format"_s), u"pdf"_s);
    // Both sides are compared as moments in time after parsing, so the way the query escapes or
    // writes the date does not matter.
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
    // The user's own file and the two reports.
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
    // A missing tool fails the test instead of skipping it, because without the tools nothing
    // below would be checked.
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
    // The "-" makes pdftotext write to standard output, where the helper reads it.
    const QString text = run(pdftotext, {opened[0].path, u"-"_s});
    for (const QString &expected : {u"Dosya durumu"_s, u"Av. Selin Aydın"_s, u"Askıda"_s, u"Arşiv"_s, u"Sorumlu avukat"_s}) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_TRUE(text.contains(expected)) << text.left(400).toStdString();
    }
    // The same words with their Turkish letters flattened to plain ones: finding them would mean
    // the report had replaced letters its font should carry.
    for (const QString &flattened : {u"Aydin"_s, u"Askida"_s, u"Arsivlendi"_s})
        EXPECT_FALSE(text.contains(flattened)) << flattened.toStdString();
    const QString fonts = run(pdffonts, {opened[0].path});
    EXPECT_TRUE(fonts.contains(u"DejaVuSans"_s)) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(u" yes "_s)) << fonts.toStdString();
}

// The rows of a workbook's one sheet, each as its cells' texts.
std::vector<QStringList> workbookRows(const QString &path)
{
    // Failure to open the archive, find the sheet or read it gives no rows, which the caller
    // catches by asserting a minimum number of rows.
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(u"xl/worksheets/sheet1.xml"_s))
        return {};
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    std::vector<QStringList> rows;
    QXmlStreamReader xml(entry.readAll());
    while (!xml.atEnd()) {
        xml.readNext();
        // A row element starts a new list, and each t element adds its text to the latest one. A
        // cell without a t element adds nothing, so column numbers count only the cells that have
        // one.
        if (xml.isStartElement() && xml.name() == u"row")
            rows.emplace_back();
        else if (xml.isStartElement() && xml.name() == u"t" && !rows.empty())
            rows.back() << xml.readElementText();
    }
    return rows;
}

// Runs a tool from the PATH and returns what it prints. A tool that is not found gives an empty
// text, which is why the tests assert that their tools exist first.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(program), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString withoutSpaces(QString text)
{
    // The parameter is a copy, so the caller's text keeps its spaces.
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// Where each row of `rows` is found in the PDF's text, one after the other; the index of the first
// row missing, or -1. Compared without white space, so a cell wrapped over lines still counts.
qsizetype firstRowMissing(const QString &pdfText, const std::vector<QStringList> &rows)
{
    const QString text = withoutSpaces(pdfText);
    qsizetype at = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        // The cells are joined without a separator, as the PDF's text has lost its white space
        // too.
        const qsizetype found = text.indexOf(withoutSpaces(rows[r].join(QString())), at);
        if (found < 0)
            return qsizetype(r);
        // The next search starts one character after the start of this match, so rows must come in
        // order and a repeated row needs its own occurrence. With two rows "AB", the text "ABAB"
        // matches at 0 and 2; the text "AB" reports row 1 as missing.
        at = found + 1;
    }
    return -1;
}

// Reads the number from pdfinfo's "Pages:" line. Without such a line the capture is empty and the
// result is 0, which fails the callers' minimum.
int pageCount(const QString &pdf)
{
    static const QRegularExpression pages(u"Pages:\\s+(\\d+)"_s);
    return pages.match(runTool(u"pdfinfo"_s, {pdf})).captured(1).toInt();
}

// Every report of the demo office holds every record it reports on, in the workbook and in the
// PDF alike: the PDF runs over as many pages as the rows take, each numbered.
TEST_F(Reports, EveryRowOfEveryReportIsInEachFormat)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty() ||
                 QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty())
        << "poppler-utils (scripts/setup)";
    open();
    ASSERT_TRUE(waitUntil([&] { return card(u"is-ozeti"_s) != nullptr; }));
    const auto defs = container->read(reportListProvider).value();
    ASSERT_EQ(defs.size(), 4u);
    // The records each report lists, by the text of its first column that names the record.
    std::map<QString, std::pair<int, QStringList>> expected; // report: (column, names)
    // The expected names come straight from the office's data, not from a report, so a record
    // dropped by both formats is still noticed.
    server.withOffice([&](fake::DemoOffice &office) {
        // A value that is not text becomes an empty name instead of being left out, so the number
        // of expected rows stays right.
        const auto text = [](const fake::OJson &v) {
            return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
        };
        for (const auto &k : office.cases)
            expected[u"dosya-durumu"_s].second << text(k["fileNumber"]);
        // The other reports keep column 0, the value a new map entry starts with; here the file
        // number is in the second column.
        expected[u"durusma-takvimi"_s].first = 1;
        for (const auto &h : office.hearings)
            if (h["status"] == "Planlandi")
                expected[u"durusma-takvimi"_s].second << text(h["caseFileNumber"]);
        for (const auto &w : office.workItems) {
            expected[u"is-ozeti"_s].second << text(w["title"]);
            // One row is expected per time entry, so a title appears as often as its work item has
            // entries. The key is checked before it is read, as a work item may have no entries at
            // all.
            for (size_t i = 0; w.contains("timeEntries") && i < w["timeEntries"].size(); ++i)
                expected[u"zaman-kayitlari"_s].second << text(w["title"]);
        }
    });
    ASSERT_GT(expected[u"dosya-durumu"_s].second.size(), 55); // more than one page of rows
    // a period that holds every record
    const QDateTime from(QDate(2000, 1, 1), QTime(0, 0)), to = QDateTime::currentDateTime().addYears(20);
    const auto repository = container->read(reportRepositoryProvider);
    QTemporaryDir folder;
    for (const ReportDefinition &d : defs) {
        SCOPED_TRACE(d.id.toStdString());
        // Both stay empty for a report that takes no range.
        std::optional<QDateTime> f, t;
        if (d.usesDateRange) {
            f = from;
            t = to;
        }
        // Fetched through the repository rather than the screen, which allows a range and a target
        // folder of the test's own choosing.
        const QString xlsx = runTask(repository->download(d, ReportFormat::xlsx, f, t, nullptr, folder.path()));
        const QString pdf = runTask(repository->download(d, ReportFormat::pdf, f, t, nullptr, folder.path()));
        std::vector<QStringList> rows = workbookRows(xlsx);
        ASSERT_GE(rows.size(), 4u); // the title, the period, a gap and the header
        // Drops the title, the period and the gap. The header is now row 0: the name check starts
        // after it, while the PDF check includes it.
        rows.erase(rows.begin(), rows.begin() + 3);
        // Checked first, because the lookup below would quietly add an empty entry for an unknown
        // report.
        ASSERT_TRUE(expected.count(d.id));
        const auto &[column, names] = expected[d.id];
        QStringList listed;
        for (size_t r = 1; r < rows.size(); ++r)
            listed << rows[r].value(column);
        // Sorted on both sides: the order of the rows is free here, but a missing, extra or
        // doubled record still shows.
        QStringList sortedNames = names;
        sortedNames.sort();
        listed.sort();
        EXPECT_EQ(listed, sortedNames);

        // With -raw the text keeps the order in which the PDF draws it, so a row's cells come out
        // next to each other instead of being rearranged by layout.
        const QString text = runTool(u"pdftotext"_s, {u"-raw"_s, pdf, u"-"_s});
        EXPECT_EQ(firstRowMissing(text, rows), -1) << text.toStdString();
        const int pages = pageCount(pdf);
        ASSERT_GE(pages, 1);
        for (int p = 1; p <= pages; ++p)
            EXPECT_TRUE(text.contains(u"Sayfa %1 / %2"_s.arg(p).arg(pages))) << p;
        if (d.id == u"dosya-durumu") {
            EXPECT_GE(pages, 2);
        }
    }
}

// The writer's own pages: a long cell wraps in its column instead of being cut, and without the
// embedded font the standard one prints every row the same way.
TEST_F(Reports, TheReportPdfWrapsLongCellsAndPagesWithEitherFont)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) << "poppler-utils (scripts/setup)";
    std::vector<std::vector<std::string>> table{{"No", "Konu", "Durum"}};
    for (int i = 0; i < 140; ++i) {
        // Cells use plain ASCII letters, so the same text can be expected from both fonts.
        std::string topic = "Alacak davasi " + std::to_string(i);
        // Rows 3, 10, 17 and so on up to 136 get a topic long enough to need many lines; row 50,
        // with its single long word, is not among them.
        if (i % 7 == 3)
            for (int w = 0; w < 40; ++w)
                topic += " uzun konu metni " + std::to_string(w);
        if (i == 50)
            topic += " " + std::string(300, 'x'); // one word wider than its column
        table.push_back({"2025/" + std::to_string(100 + i), topic, i % 2 ? "Derdest" : "Kapandi"});
    }
    // The same table as Qt strings, header included, in the form firstRowMissing takes.
    std::vector<QStringList> rows;
    for (const auto &row : table) {
        rows.emplace_back();
        for (const auto &cell : row)
            rows.back() << QString::fromStdString(cell);
    }
    QTemporaryDir folder;
    for (const fake::ReportFont font : {fake::ReportFont::embedded, fake::ReportFont::standard}) {
        SCOPED_TRACE(int(font));
        // The font's number in the name keeps the two PDFs apart.
        const QString path = folder.filePath(u"tablo%1.pdf"_s.arg(int(font)));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(fake::tablePdf("Dosyalar", "Tüm kayıtlar", table, font)));
        // Closing writes out what is buffered, so the tool that runs next sees the whole file.
        out.close();
        const QString text = runTool(u"pdftotext"_s, {u"-raw"_s, path, u"-"_s});
        EXPECT_EQ(firstRowMissing(text, rows), -1) << text.toStdString();
        const int pages = pageCount(path);
        EXPECT_GE(pages, 4);
        // Both marks are replaced by the one argument, so this looks for the last page's label:
        // with 5 pages, "Sayfa 5 / 5".
        EXPECT_TRUE(text.contains(u"Sayfa %1 / %1"_s.arg(pages)));
        // each page repeats the header
        EXPECT_EQ(text.count(u"No Konu Durum"_s), pages) << text.left(600).toStdString();
    }
}

// A saved report whose opening fails is still reported as saved; the failure to open is its own
// short message.
TEST_F(Reports, ASavedReportThatCannotBeOpenedIsStillSaved)
{
    // Removes the recorder so that the real opening code runs and looks for its program in the
    // PATH.
    setDosyaAciciSeam({});
    QTemporaryDir noPrograms;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", noPrograms.path().toUtf8()); // no xdg-open to be found
    // Runs on every way out, including a failed assertion, so later tests get the real PATH back.
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    open();
    press(u"dosya-durumu"_s, u"rapor.excel"_s);
    // Saving and opening report separately: the first message stands on its own, the second
    // repeats it and adds the reason.
    ASSERT_TRUE(waitUntil([&] { return dialogs->messages.size() == 2; }));
    ASSERT_EQ(files().size(), 1);
    const QString saved = u"Rapor kaydedildi: "_s + files().front() + u" ("_s + QDir::toNativeSeparators(downloads) + u")"_s;
    EXPECT_EQ(dialogs->messages[0].text, saved);
    EXPECT_EQ(dialogs->messages[1].text, saved + u"\nDosya açılamadı: dosya açıcı (xdg-utils) kurulu değil."_s);
    EXPECT_TRUE(dialogs->messages[1].isError);
    EXPECT_EQ(dialogs->messageActions[1].label, u"Klasörde göster"_s);
}

// A desktop that cannot open the report nor show its folder (xdg-open: "no method available"):
// both failures are said, and the report stays where the first message put it.
TEST_F(Reports, ADesktopThatCannotOpenOrShowTheFolderSaysSo)
{
    setDosyaAciciSeam({});
    QTemporaryDir bin;
    const QString opener = bin.filePath(u"xdg-open"_s);
    {
        // The inner block closes the script before it is run; Linux refuses to execute a file that
        // is still open for writing.
        QFile f(opener);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    }
    // A newly written file has no execute permission, and the script could not be started without
    // it.
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The script's folder comes first, so it is found before an xdg-open installed on the machine.
    qputenv("PATH", (bin.path() + u":/usr/bin:/bin"_s).toUtf8());
    const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
    open();
    press(u"dosya-durumu"_s, u"rapor.pdf"_s);
    ASSERT_TRUE(waitUntil([&] { return dialogs->messages.size() == 2; }));
    ASSERT_EQ(files().size(), 1);
    const QString where = files().front() + u" ("_s + QDir::toNativeSeparators(downloads) + u")"_s;
    EXPECT_EQ(dialogs->messages[0].text, u"Rapor kaydedildi: "_s + where);
    // Not marked as an error: the report was saved, and the message says where. The failed folder
    // request further down is marked as one.
    EXPECT_EQ(dialogs->messages[1],
              (ScriptedDialogs::Message{
                  u"Bu bilgisayarda PDF dosyasını açacak bir program yok. Dosya İndirilenler klasörüne kaydedildi."_s, false}));
    // the first message's "Klasörde göster"
    ASSERT_EQ(dialogs->messageActions[0].label, u"Klasörde göster"_s);
    // Runs the recorded action directly, as pressing it in the message would.
    dialogs->messageActions[0].run();
    ASSERT_TRUE(waitUntil([&] { return dialogs->messages.size() == 3; }));
    EXPECT_EQ(dialogs->messages[2],
              (ScriptedDialogs::Message{
                  u"Klasör açılamadı: bu bilgisayarda klasörü gösterecek bir program yok. Dosya: "_s + where, true}));
}

// A failure of ours, not the server's, carries the "Rapor alınamadı: " prefix.
TEST_F(Reports, ALocalFailureSaysTheReportWasNotReceived)
{
    // A plain file at this path keeps the folder from being created, so the download fails on this
    // machine although the server answers normally.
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
        // An empty answer stands for cancelling the dialog. The case that changes the range comes
        // last, since the cancelled ones compare with the range read before the loop.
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
        // The second answer is queued only when a second dialog will open. After a cancelled first
        // day it would be left over for the next case.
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
        // Two requests prove that the days are asked for one after the other, the first day and
        // then the last.
        ASSERT_EQ(dialogs->requests.size(), 2);
        EXPECT_EQ(dialogs->requests[1].firstDate, QDate(2025, 3, 1)); // the end cannot come before the start
        EXPECT_EQ(textOf(u"raporlar.aralik"_s), u"01.03.2025 – 31.03.2025"_s);
    }
    press(u"zaman-kayitlari"_s, u"rapor.excel"_s);
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    const QUrlQuery q = lastQuery("/api/reports/zaman-kayitlari");
    // Istanbul is three hours ahead of UTC
    EXPECT_EQ(q.queryItemValue(u"from"_s, QUrl::FullyDecoded), u"2025-02-28T21:00:00.000Z"_s);
    // The range ends at local midnight at the start of 31 March, which is 21:00 UTC on the 30th.
    EXPECT_EQ(q.queryItemValue(u"to"_s, QUrl::FullyDecoded), u"2025-03-30T21:00:00.000Z"_s);
}

TEST_F(Reports, EachDownloadKeepsItsOwnBusyMark)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return card(u"is-ozeti"_s) != nullptr; }));
    // The longer download is held until the shorter one has ended, however slow the machine.
    server.setFault("GET", "/api/reports/is-ozeti", {.held = true});
    // The delay leaves time to see this card busy before its download ends.
    server.setFault("GET", "/api/reports/zaman-kayitlari", {.delayMs = 200});
    press(u"is-ozeti"_s, u"rapor.excel"_s);
    EXPECT_TRUE(card(u"is-ozeti"_s)->isBusy());
    EXPECT_TRUE(visible(u"rapor.hazirlaniyor"_s));
    // The busy mark takes the place of the card's own buttons.
    EXPECT_FALSE(button(u"is-ozeti"_s, u"rapor.excel"_s)->isVisible());
    EXPECT_TRUE(button(u"zaman-kayitlari"_s, u"rapor.pdf"_s)->isVisible()); // other cards keep their buttons
    press(u"zaman-kayitlari"_s, u"rapor.pdf"_s);
    EXPECT_TRUE(card(u"zaman-kayitlari"_s)->isBusy());
    EXPECT_TRUE(card(u"is-ozeti"_s)->isBusy());
    // the shorter one ends first; the longer one's card stays busy until its own end
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
    EXPECT_FALSE(card(u"zaman-kayitlari"_s)->isBusy());
    // The held download has had no answer yet, so a busy mark shared between the cards would be
    // caught here.
    EXPECT_TRUE(card(u"is-ozeti"_s)->isBusy());
    EXPECT_TRUE(opened[0].path.endsWith(u".pdf"_s));
    // Only now does the server answer the first request, which makes its file the second one
    // opened.
    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return opened.size() == 2; }));
    EXPECT_FALSE(card(u"is-ozeti"_s)->isBusy());
    EXPECT_TRUE(opened[1].path.endsWith(u".xlsx"_s));
}

TEST_F(Reports, RefusalsShowTheirMessageAndOpenNothing)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return card(u"dosya-durumu"_s) != nullptr; }));
    // Each body carries a title, and that title is expected as the whole message, with no prefix
    // of the program's own.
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
        // Cleared so that the wait below cannot be met by the previous case's message.
        dialogs->messages.clear();
        server.setFault("GET", "/api/reports/dosya-durumu", c.fault);
        press(u"dosya-durumu"_s, u"rapor.pdf"_s);
        ASSERT_TRUE(waitUntil([&] { return !dialogs->messages.isEmpty(); }));
        EXPECT_EQ(dialogs->messages.front().text.toStdString(), c.message.toStdString());
        EXPECT_TRUE(dialogs->messages.front().isError);
        EXPECT_FALSE(card(u"dosya-durumu"_s)->isBusy());
        // The buttons must come back after a failure, so that the user can try again.
        EXPECT_TRUE(button(u"dosya-durumu"_s, u"rapor.pdf"_s)->isVisible());
        server.clearFaults();
    }
    EXPECT_TRUE(opened.isEmpty());
    // A refused download must leave nothing in the folder, not even a hidden partial file.
    EXPECT_TRUE(files().isEmpty()) << files().join(u", "_s).toStdString();
}

TEST_F(Reports, AFailedListOffersRetryAndAnEmptyOneStillShowsTheRange)
{
    // Set before the page opens, because the list is requested as soon as it does.
    server.setFault("GET", "/api/reports", {.status = 500, .body = R"({"title":"Raporlar yüklenemedi."})"});
    open();
    ASSERT_TRUE(waitVisible(u"raporlar.hata"_s));
    server.clearFaults();
    // Emptied before the retry, so the second request succeeds with no reports. The range card and
    // the note must appear even then.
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
    // Waited for, as the new layout need not be in place when resize returns. Widening the window
    // again shows that the switch works both ways.
    ASSERT_TRUE(waitUntil([&] { return !card(u"is-ozeti"_s)->actionsBeside(); }));
    resize(1300);
    EXPECT_TRUE(waitUntil([&] { return card(u"is-ozeti"_s)->actionsBeside(); }));
}

TEST_F(Reports, AScreenClosedDuringADownloadLeavesTheFileUnopened)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return card(u"dosya-durumu"_s) != nullptr; }));
    // The delay keeps the download running while the page is closed.
    server.setFault("GET", "/api/reports/dosya-durumu", {.delayMs = 300});
    press(u"dosya-durumu"_s, u"rapor.excel"_s);
    router->pop();
    settle();
    // The download outlives its screen: the file still arrives in the folder.
    ASSERT_TRUE(waitUntil([&] { return files().size() == 1; }));
    // Something that must not happen cannot be waited for, so a late opening or message gets a
    // short time to turn up.
    QTest::qWait(100);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

} // namespace
