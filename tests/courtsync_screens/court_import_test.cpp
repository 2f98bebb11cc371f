// The court export import: the picker, the size limit checked before reading, the upload behind
// its progress dialog, the server's refusals and the result dialog.

#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/core/ui/file_dialogs.h"
#include "app/features/courtsync/screens/court_import.h"
#include "tests/courtsync_screens/court_screen_fixture.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Keeps the outcome where the test can see it: no value while the import runs, then its result.
// The shared pointer is a parameter, so the coroutine holds its own share and can still write
// after a test has returned early. The widget and container are plain pointers and must outlive
// it.
QCoro::Task<> runImportInto(QWidget *context, ProviderContainer *container, std::shared_ptr<std::optional<bool>> out)
{
    *out = co_await importCourtExport(context, *container);
}

// Supplies files in a temporary folder and starts imports without waiting for them, so that a test
// can look at the dialogs while an import is still running.
class CourtImport : public CourtScreenFixture {
protected:
    void SetUp() override
    {
        CourtScreenFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    // The file is closed when this function returns, so the content is on disk before the caller
    // uses the path.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // A file of the size given, text all the way: one court file line, then one line of
    // blanks (the fake server's form reader slows down badly on many short lines).
    QString writeSized(const QString &name, qint64 size)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray head = "Kartal 2. Asliye Hukuk Mahkemesi;2024/999 E.\n";
        f.write(head);
        // One block of 1 MiB is written again and again. For 32 MiB the 45 bytes of the first line
        // leave 33554387: 31 full blocks and a last one of 1048531 bytes.
        const QByteArray blanks(1 << 20, ' ');
        qint64 left = size - head.size();
        while (left > 0) {
            const qint64 n = std::min<qint64>(left, blanks.size());
            f.write(blanks.constData(), n);
            left -= n;
        }
        // Closed before the size is checked, because buffered bytes would not be counted yet. A
        // size smaller than the first line cannot be met and fails that check.
        f.close();
        EXPECT_EQ(QFileInfo(path).size(), size);
        return path;
    }
    // Returns while the import is still under way. The scripted file dialog must exist before this
    // is called, since the import asks for a file as its first step.
    std::shared_ptr<std::optional<bool>> startImport()
    {
        auto out = std::make_shared<std::optional<bool>>();
        startDetached(runImportInto(court(), container.get(), out), u"test: "_s);
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(CourtImport, RefusalsAndBadFilesEndWithAClearMessage)
{
    openCourt();
    ASSERT_TRUE(listSettled());
    struct Row {
        const char *name;
        std::function<QString()> file; // the path the picker gives
        bool reachesServer;
        QString message;
    };
    // The limit and the missing file stop the import in the program, so no upload is sent; the
    // other three are refused by the server. The second row is a single byte over the limit, and
    // the next test sends a file exactly at it.
    const Row rows[] = {
        {"empty file", [&] { return write(u"bos.csv"_s, {}); }, true, u"Dökümde okunabilir dosya satırı yok."_s},
        {"one byte over 32 MiB", [&] { return writeSized(u"buyuk.csv"_s, courtExportMaxBytes + 1); }, false,
         u"Döküm dosyası en fazla 32 MB olabilir."_s},
        {"binary", [&] { return write(u"resim.csv"_s, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); }, true,
         u"Döküm bir metin dosyası değil; UYAP'tan indirdiğiniz CSV, JSON ya da TXT dosyasını seçin."_s},
        {"wrong extension", [&] { return write(u"dokum.pdf"_s, "%PDF-1.4\n"); }, true,
         u"Bu dosya türü desteklenmiyor; CSV, JSON ya da TXT yükleyin."_s},
        {"file gone after picking", [&] { return dir.filePath(u"silindi.csv"_s); }, false,
         u"Aktarım başarısız: Dosya okunamadı: silindi.csv"_s},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        server.clearLog();
        dialogs->messages.clear();
        // A new one for each row, so its list of requests starts empty and the count of one below
        // belongs to this row.
        ScriptedFileDialogs files;
        // The row's file is made only now. For the last row the path is given without any file
        // being written.
        files.answer({r.file()});
        auto done = startImport();
        ASSERT_TRUE(waitUntil([&] { return done->has_value(); }, std::chrono::seconds(30)));
        // The outer star follows the shared pointer, the inner one reads the result: the import
        // has ended and reports that nothing was taken in.
        EXPECT_FALSE(**done);
        ASSERT_EQ(files.requests.size(), 1);
        EXPECT_EQ(files.requests[0].extensions, (QStringList{u"csv"_s, u"json"_s, u"txt"_s}));
        EXPECT_EQ(server.requestsTo("/api/court-sync/import").size(), r.reachesServer ? 1u : 0u);
        EXPECT_EQ(messages(), QStringList{r.message});
        ASSERT_FALSE(dialogs->messages.isEmpty());
        EXPECT_TRUE(dialogs->messages[0].isError);
        EXPECT_EQ(dialogNamed(u"courtImportProgress"_s), nullptr);
        EXPECT_EQ(dialogNamed(u"courtImportResult"_s), nullptr);
        EXPECT_TRUE(server.requestsTo("/api/court-sync/status").empty()) << "nothing reloads";
    }

    // The picker fails, or is cancelled.
    {
        dialogs->messages.clear();
        ScriptedFileDialogs files;
        // The second argument runs in place of a working picker and throws, so the error comes
        // from choosing the file and gets its own opening words in the message.
        files.answer({}, [] { throw AppError(u"Dosya penceresi açılamadı."_s); });
        auto done = startImport();
        ASSERT_TRUE(waitUntil([&] { return done->has_value(); }));
        EXPECT_FALSE(**done);
        EXPECT_EQ(messages(), QStringList{u"Dosya seçilemedi: Dosya penceresi açılamadı."_s});
    }
    {
        dialogs->messages.clear();
        ScriptedFileDialogs files;
        files.cancel();
        auto done = startImport();
        ASSERT_TRUE(waitUntil([&] { return done->has_value(); }));
        EXPECT_FALSE(**done);
        EXPECT_TRUE(messages().isEmpty());
        // The log was last cleared for the missing file, which sent nothing, so it must still be
        // empty after both of these attempts.
        EXPECT_TRUE(server.requestsTo("/api/court-sync/import").empty());
    }
}

TEST_F(CourtImport, AnAcceptedFileShowsProgressThenTheResultAndReloads)
{
    openCourt();
    ASSERT_TRUE(listSettled());
    // Exactly 32 MiB passes, under a name with quotes and a line break.
    const QString name = u"aralık \"son\"\ndöküm.csv"_s;
    // The largest size allowed, which shows that the limit itself is still accepted.
    const QString path = writeSized(name, courtExportMaxBytes);
    // The delay keeps the upload open long enough for the progress dialog to be seen.
    server.setFault("POST", "/api/court-sync/import", {.delayMs = 300, .times = 1});
    ScriptedFileDialogs files;
    files.answer({path});
    // Cleared after the page has loaded, so a status request seen later can only be the reload
    // that follows the import.
    server.clearLog();
    auto done = startImport();
    QDialog *progress = waitDialog(u"courtImportProgress"_s);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->findChild<KitText *>(u"courtImportFile"_s)->text(), name);
    QDialog *result = nullptr;
    // The condition also stores the dialog it finds. The wait is long because 32 MiB are uploaded
    // and parsed; if it runs out, the check below prints the messages shown so far.
    waitInLoop([&] { return (result = dialogNamed(u"courtImportResult"_s)) != nullptr; }, std::chrono::seconds(30));
    ASSERT_NE(result, nullptr) << messages().join(u'|').toStdString();
    EXPECT_EQ(dialogNamed(u"courtImportProgress"_s), nullptr) << "the progress dialog closes first";
    const auto sent = server.requestsTo("/api/court-sync/import");
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].parts.size(), 1u);
    EXPECT_EQ(sent[0].parts[0].name, "file");
    EXPECT_EQ(sent[0].parts[0].content.size(), size_t(courtExportMaxBytes)) << "uploaded unchanged";
    // Only the end of the name is compared: how the quotes and the line break are replaced is left
    // open, as long as no line break remains.
    EXPECT_NE(sent[0].parts[0].filename.find("döküm.csv"), std::string::npos);
    EXPECT_EQ(sent[0].parts[0].filename.find('\n'), std::string::npos) << "no line break in the part header";
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("/api/court-sync/status").empty(); })) << "invalidated";
    EXPECT_FALSE(done->has_value()) << "waits for the result dialog";

    QStringList rows;
    for (auto *row : result->findChildren<QWidget *>())
        if (row->objectName().startsWith(u"result:"))
            rows << row->objectName() + u'=' + row->findChild<QLabel *>(u"value"_s)->text();
    // The file holds one court line, so one file is seen and one event made. Counts that are zero
    // here, such as hearings, get no row.
    EXPECT_EQ(rows, (QStringList{u"result:filesSeen=1"_s, u"result:eventsCreated=1"_s}));
    EXPECT_NE(result->findChild<QWidget *>(u"resultUnmatched"_s), nullptr);
    QTest::mouseClick(result->findChild<QPushButton *>(u"resultOk"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return done->has_value(); }));
    EXPECT_TRUE(**done);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(CourtImport, ProgressBarAndResultDialogRows)
{
    openCourt();
    CourtImportProgress progress(court()->window(), u"dokum.csv"_s);
    // A maximum of 0 is how a Qt progress bar shows that work goes on without a known end.
    EXPECT_EQ(progress.bar()->maximum(), 0) << "no total yet: runs without a value";
    progress.setFraction(0.25);
    EXPECT_EQ(progress.bar()->maximum(), 1000);
    // The fraction is scaled to the maximum of 1000, so 0.25 becomes 250.
    EXPECT_EQ(progress.bar()->value(), 250);
    progress.setFraction(std::nullopt);
    EXPECT_EQ(progress.bar()->maximum(), 0);
    progress.show();
    // A dialog normally closes on Escape; this one has to stay for as long as the upload runs.
    QTest::keyClick(&progress, Qt::Key_Escape);
    EXPECT_TRUE(progress.isVisible()) << "the user cannot close it";

    const auto rowsOf = [](QDialog *d) {
        QStringList out;
        for (auto *row : d->findChildren<QWidget *>())
            if (row->objectName().startsWith(u"result:"))
                out << row->objectName().mid(7);
        // Cuts off "result:", which is seven characters, and leaves the name of the count.
        return out;
    };
    // The first two rows are shown even for a zero, as the created events here; the other counts
    // appear only when they are above zero.
    CourtSyncResult quiet{.filesSeen = 4, .eventsCreated = 0};
    // The dialog has a parent but is owned here, so it is deleted at the end of the test and not
    // with the page.
    std::unique_ptr<QDialog> a(makeCourtImportResultDialog(court(), quiet));
    EXPECT_EQ(rowsOf(a.get()), (QStringList{u"filesSeen"_s, u"eventsCreated"_s}));
    EXPECT_EQ(a->findChild<QWidget *>(u"resultUnmatched"_s), nullptr);
    EXPECT_TRUE(a->findChildren<QLabel *>(u"resultWarning"_s).isEmpty());

    CourtSyncResult busy{.filesSeen = 9, .eventsCreated = 3, .eventsUpdated = 2, .hearingsCreated = 1,
                         .hearingsUpdated = 5, .unmatchedFiles = 2,
                         .warnings = {u"Eşleşmeyen dosya: Kartal 2024/1"_s, u"<b>işaret</b>"_s}};
    std::unique_ptr<QDialog> b(makeCourtImportResultDialog(court(), busy));
    EXPECT_EQ(rowsOf(b.get()), (QStringList{u"filesSeen"_s, u"eventsCreated"_s, u"eventsUpdated"_s, u"hearingsCreated"_s,
                                            u"hearingsUpdated"_s}));
    auto *box = b->findChild<QWidget *>(u"resultUnmatched"_s);
    ASSERT_NE(box, nullptr);
    // The number comes from the unmatched count, not from the two warnings, which have their own
    // labels.
    EXPECT_TRUE(box->findChild<QLabel *>()->text().startsWith(
        u"2 UYAP dosyası ofisteki bir dosyayla eşleştirilemedi. Eşleşmeyenler sekmesinden elle bağlayabilirsiniz.\n\nİpucu: ofis dosyalarının \"Esas no\""_s));
    const auto warnings = b->findChildren<QLabel *>(u"resultWarning"_s);
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0]->text(), u"• Eşleşmeyen dosya: Kartal 2024/1");
    // The second warning contains markup, and a plain label shows its tags as text and does not
    // act on them.
    EXPECT_EQ(warnings[1]->textFormat(), Qt::PlainText);
}

} // namespace
