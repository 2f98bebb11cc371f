/*
 * Drives document upload and opening through real widgets against a fake server, with scripted
 * answers in place of the file picker and message dialogs. The flows are coroutines: a test signs
 * in with start, queues the picker's answer, launches the flow, works the sheet if one opens, and
 * calls finish to wait for the result. It then compares three records: the requests the server
 * logged, the messages the scripted dialogs kept, and the progress texts gathered by
 * TransferWatch. Container, server and window are shared by the steps of a test, so faults and
 * messages left by one step are cleared before the next one that would be affected.
 */
#include "app/core/ui/dialogs.h"
#include "app/core/ui/file_dialogs.h"
#include "app/core/ui/files.h"
#include "app/core/ui/app_theme.h"
#include "app/data/document_providers.h"
#include "app/data/session_providers.h"
#include "app/data/team_providers.h"
#include "app/widgets/kit_base.h"
#include "app/features/documents/upload/document_actions.h"
#include "app/features/documents/upload/document_dialogs.h"
#include "app/features/udf/viewer/udf_ekrani.h"
#include "tests/data/program_fixture.h"

#include <QApplication>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// A binary megabyte: the 25 MB limit is therefore 26214400 bytes, not 25000000.
constexpr qint64 kMb = 1024 * 1024;

// Catches every progress window as it is shown and records what it says at each step.
class TransferWatch final : public QObject {
public:
    // The filter sits on the application because the flow creates its progress window itself and
    // gives the test no pointer to it.
    TransferWatch() { qApp->installEventFilter(this); }
    ~TransferWatch() override { qApp->removeEventFilter(this); }

    // One entry for each window. The texts are copies, so they can still be checked after the
    // window has gone.
    struct Seen {
        QString objectName, title;
        QStringList fileNames, statuses;
    };
    std::vector<Seen> seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<TransferDialog *>(watched);
        // A window can be shown more than once; remembering it keeps one entry and one connection,
        // so no status is recorded twice.
        if (dialog && event->type() == QEvent::Show && !m_known.contains(dialog)) {
            m_known.insert(dialog);
            // The slot keeps this index and not a reference, because a later push_back may move
            // the elements of seen.
            const size_t index = seen.size();
            // The first status is read before the bar has moved, which is how a test can see the
            // text shown ahead of any progress.
            seen.push_back({dialog->objectName(), dialog->title(), {dialog->fileName()}, {dialog->statusText()}});
            auto *bar = dialog->findChild<QProgressBar *>(u"transfer.bar"_s);
            // Statuses are sampled when the bar's value changes. A file name is added only when it
            // differs from the last one, so a batch leaves one name for each file in the order
            // they were handled.
            connect(bar, &QProgressBar::valueChanged, this, [this, dialog, index] {
                seen[index].statuses << dialog->statusText();
                if (seen[index].fileNames.last() != dialog->fileName())
                    seen[index].fileNames << dialog->fileName();
            });
        }
        // Returning false lets the event travel on; true would keep the dialog from handling its
        // own show event.
        return false;
    }

private:
    QSet<QObject *> m_known;
};

// Starts a task without waiting and returns a box that fills when it ends. QCoro tasks begin
// running at once, so whatever the flow will ask for, such as the picker's answer, has to be
// queued before this call. The box is shared because the test and the coroutine may let go of it
// in either order.
template<typename T>
std::shared_ptr<std::optional<T>> launch(QCoro::Task<T> task)
{
    auto out = std::make_shared<std::optional<T>>();
    // The lambda captures nothing and takes its data as parameters. Parameters are moved into the
    // coroutine's own frame, while captures would be gone once this function returns.
    auto run = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o) -> QCoro::Task<> {
        // If the task throws, the box stays empty and finish reports it as a timeout.
        o->emplace(co_await std::move(t));
    };
    run(std::move(task), out);
    return out;
}

class Documents : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // folder.
        ASSERT_TRUE(folder.isValid());
        // Copies of opened documents go under the cache folder: one of this test's own.
        qputenv("XDG_CACHE_HOME", folder.filePath(u"cache"_s).toUtf8());
        dialogs = std::make_unique<ScriptedDialogs>();
        files = std::make_unique<ScriptedFileDialogs>();
    }
    // Takes things down from the users to the used: viewers and window first, then the scripted
    // dialogs, then the container that the flows were given by reference.
    void TearDown() override
    {
        // The opener set by a test captures that test's local variables, which no longer exist at
        // this point.
        setDosyaAciciSeam({});
        // A viewer is a top-level widget that deleting the window need not remove. The list is
        // returned by value, so deleting while looping does not disturb it.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<UdfEkrani *>(w))
                delete w;
        window.reset();
        files.reset();
        dialogs.reset();
        container.reset();
        // The folder goes away with the fixture, so the variable must not keep pointing at it for
        // the next test.
        qunsetenv("XDG_CACHE_HOME");
        ProgramFixture::TearDown();
    }

    // Every test of this fixture calls this before using window, which is null until then. The
    // session is restored to its end first, so the flows start with the user already signed in.
    void start(long long user = 1)
    {
        signIn(user);
        runTask(container->read(authControllerProvider)->restore());
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        window->show();
    }

    // A file of the size in the test's folder; large ones are sparse, so nothing is written.
    QString makeFile(const QString &name, qint64 size, const QByteArray &content = "%PDF-1.4 deneme\n")
    {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // At most size bytes are written and resize sets the exact length: 0 gives an empty file,
        // 10 cuts the 16-byte default text, and 25 MB extends it with zeros. Opening for writing
        // truncates, so a repeated name replaces the earlier file.
        f.write(content.left(size));
        EXPECT_TRUE(f.resize(size));
        return path;
    }

    // Finds a shown window by object name and type. A window that is hidden but not yet deleted
    // does not count, so a null result means that nothing of that name and type is on screen.
    template<typename T = QWidget>
    static T *topLevel(const QString &name)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                if (auto *t = qobject_cast<T *>(w))
                    return t;
        return nullptr;
    }
    // Returns null if the sheet does not appear in time, hence the assertion after each call. The
    // predicate stores the pointer it found, so no second search is needed.
    UploadSheet *waitSheet()
    {
        UploadSheet *sheet = nullptr;
        waitUntil([&] { return (sheet = topLevel<UploadSheet>(u"uploadSheet"_s)) != nullptr; });
        return sheet;
    }
    // ASSERT_NE leaves only this helper, not the calling test, which carries on with the button
    // not clicked.
    static void clickIn(QWidget *parent, const QString &name)
    {
        auto *b = parent->findChild<QPushButton *>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static QString submitText(UploadSheet *sheet)
    {
        return sheet->findChild<QPushButton *>(u"uploadSheet.submit"_s)->text();
    }
    // The texts in the order they were shown; whether a message was an error has to be read from
    // dialogs->messages.
    QStringList messages() const
    {
        QStringList out;
        for (const auto &m : dialogs->messages)
            out << m.text;
        return out;
    }
    // Counts attempts, not successes: a refused upload is in the log too, which is why a batch of
    // three with one failure still yields three requests.
    std::vector<fake::LoggedRequest> uploads() const
    {
        std::vector<fake::LoggedRequest> out;
        for (const auto &r : server.requestsTo("/api/documents"))
            if (r.method == "POST")
                out.push_back(r);
        return out;
    }
    // Waits up to 20 seconds for the box from launch to fill. On a timeout it records a failure
    // and returns T{}, so a test that expects false or an empty list still fails when the flow
    // hangs.
    template<typename T>
    T finish(const std::shared_ptr<std::optional<T>> &result)
    {
        EXPECT_TRUE(waitUntil([&] { return result->has_value(); }, std::chrono::seconds(20)));
        return result->has_value() ? **result : T{};
    }
    std::vector<DocumentItem> seededDocuments()
    {
        DocumentFilter all;
        // One page is fetched, so a seeded document beyond the first hundred would not be found.
        all.pageSize = 100;
        return runTask(container->read(documentRepositoryProvider)->list(all)).items;
    }
    // The extension is compared exactly and without a dot. If none matches, the failure is
    // recorded but the test continues with an empty item.
    DocumentItem seeded(const QString &extension)
    {
        for (const DocumentItem &d : seededDocuments())
            if (d.extension == extension)
                return d;
        ADD_FAILURE() << "no seeded ." << extension.toStdString();
        return {};
    }

    QTemporaryDir folder;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<ScriptedFileDialogs> files;
    std::unique_ptr<QWidget> window;
};

// The unit is chosen before rounding: 1048575 bytes is one short of a megabyte, so it stays in KB
// and rounds up to "1024 KB". Whole KB are rounded to the nearest, with 2560 / 1024 = 2.5 going up
// to 3; megabytes keep one decimal.
TEST(DocumentUploadRules, SizeTextAndKindGuess)
{
    const struct {
        qint64 bytes;
        const char *text;
    } sizes[] = {{0, "0 B"},           {812, "812 B"},          {1023, "1023 B"},         {1024, "1 KB"},
                 {1600, "2 KB"},       {2560, "3 KB"},          {1048575, "1024 KB"},     {1048576, "1.0 MB"},
                 {3565158, "3.4 MB"},  {5347737, "5.1 MB"},     {26214400, "25.0 MB"},    {209715200, "200.0 MB"}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(s.bytes);
        EXPECT_EQ(documentSizeText(s.bytes), QString::fromUtf8(s.text));
    }
    // Words in the name are tried first, in a fixed order of precedence, then the extension, and
    // diger is what remains. So "durusma.UDF" becomes dilekce through its extension, but
    // "Gerekceli Karar.udf" becomes karar through its word.
    const struct {
        const char *name;
        DocumentKind kind;
    } names[] = {
        {"karar_dilekce.pdf", DocumentKind::dilekce},     // the petition words come first
        {"Vekaletname sözleşmesi.docx", DocumentKind::vekaletname},
        {"FOTO.JPG", DocumentKind::fotograf},
        {"notlar", DocumentKind::diger},
        {"durusma.UDF", DocumentKind::dilekce},
        {"TEBLIGAT.pdf", DocumentKind::tebligat},         // I becomes i, not ı
        {"Cevap LAYİHASI.pdf", DocumentKind::diger},      // İ lower-cases to i and a combining dot
        {"Gerekceli Karar.udf", DocumentKind::karar},
        {"Bilirkişi raporu.pdf", DocumentKind::bilirkisi},
        {"haciz ihbarnamesi.pdf", DocumentKind::icra},
        {"masraf faturasi.png", DocumentKind::makbuz},   // a word beats the extension
        {"hesap.ods", DocumentKind::tablo},
        {"gorusme.m4a", DocumentKind::kayit},
        {"arsiv.tar.gz", DocumentKind::diger},
        {"Kira SÖZLEŞME.pdf", DocumentKind::sozlesme},
    };
    for (const auto &n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(guessDocumentKind(QString::fromUtf8(n.name)), n.kind);
    }
    // 0.416 is 41.6 percent and rounds to 42. Without a fraction the text says that the transfer
    // is being prepared, not 0%.
    EXPECT_EQ(TransferDialog::percentText(0.416), u"42%");
    EXPECT_EQ(TransferDialog::percentText(1.0), u"100%");
    EXPECT_EQ(TransferDialog::percentText(std::nullopt), u"Hazırlanıyor…");

    DocumentTarget target{.caseId = 1004};
    DocumentFilter expected;
    expected.caseId = 1004;
    expected.pageSize = 100;
    EXPECT_EQ(target.toFilter(), expected);
    // Without a case the filter leaves the field empty, which differs from asking for a case
    // numbered 0.
    EXPECT_EQ(DocumentTarget{}.toFilter().caseId, std::nullopt);
}

TEST(DocumentTransferWindow, OnlyTheOperationClosesIt)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto *dialog = new TransferDialog(&window, TransferDialog::Kind::upload, u"Belge yükleniyor"_s, u"a.pdf"_s);
    dialog->open();
    // Escape, close() and reject() are the three ways a user or the window system could dismiss
    // the dialog; all must leave it open while the transfer runs.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->close());
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());
    // A total of 0 means there is no fraction to show, so the text stays at the preparing stage
    // and nothing is divided by zero.
    dialog->report(0, 0);
    EXPECT_EQ(dialog->statusText(), u"Hazırlanıyor…");
    dialog->report(416, 1000);
    EXPECT_EQ(dialog->statusText(), u"42%");
    dialog->finish();
    EXPECT_FALSE(dialog->isVisible());
    delete dialog;
}

TEST_F(Documents, AddDocumentAsksSendsThePartsInOrderAndShowsProgress)
{
    start(1);
    const DocumentTarget target{.caseId = 1004};
    // the case's list is fetched again after the upload
    const auto before = runTask(container->future(linkedDocumentsProvider(target.toFilter())));
    // 3150049 bytes, a little over 3 MB, so the sheet shows "3.0 MB". The name holds two kind
    // words, and the petition word decides the preselected chip.
    const QString path = makeFile(u"Karar_dilekce.pdf"_s, 3 * kMb + 4321);
    files->answer({path});
    TransferWatch watch;
    auto result = launch(addDocument(window.get(), *container, target));

    UploadSheet *sheet = waitSheet();
    ASSERT_NE(sheet, nullptr);
    // the picker offered the server's extensions, without their dots
    ASSERT_EQ(files->requests.size(), 1);
    EXPECT_EQ(files->requests[0].kind, FileDialogRequest::Kind::open);
    EXPECT_EQ(files->requests[0].extensions,
              (QStringList{u"pdf"_s, u"udf"_s, u"doc"_s, u"docx"_s, u"xls"_s, u"xlsx"_s, u"jpg"_s, u"jpeg"_s, u"png"_s,
                           u"heic"_s, u"txt"_s, u"tiff"_s, u"m4a"_s, u"mp3"_s, u"zip"_s}));
    EXPECT_EQ(sheet->findChild<KitText *>(u"uploadSheet.size"_s)->text(), u"3.0 MB");
    EXPECT_EQ(sheet->selectedKind(), DocumentKind::dilekce);
    EXPECT_TRUE(sheet->findChild<QPushButton *>(u"uploadSheet.kind.Dilekce"_s)->isChecked());
    // colleagues are offered once they are loaded, never the signed-in user
    ASSERT_TRUE(waitUntil([&] { return sheet->findChild<QPushButton *>(u"uploadSheet.user.2"_s) != nullptr; }));
    EXPECT_EQ(sheet->findChild<QPushButton *>(u"uploadSheet.user.1"_s), nullptr);
    EXPECT_EQ(submitText(sheet), u"Yükle");
    // Clicking a colleague toggles the choice, and the submit text follows: it mentions sending
    // only while somebody is selected.
    clickIn(sheet, u"uploadSheet.user.3"_s);
    EXPECT_EQ(submitText(sheet), u"Yükle ve gönder");
    clickIn(sheet, u"uploadSheet.user.3"_s);
    EXPECT_EQ(submitText(sheet), u"Yükle");
    // 4 is clicked before 2 to show that the order of choosing is kept, not sorted; the same order
    // later appears in the request as "4,2".
    clickIn(sheet, u"uploadSheet.user.4"_s);
    clickIn(sheet, u"uploadSheet.user.2"_s);
    EXPECT_EQ(sheet->selectedUserIds(), (std::vector<qint64>{4, 2}));
    for (const char *chip : {"uploadSheet.user.2", "uploadSheet.user.4"})
        EXPECT_TRUE(sheet->findChild<QPushButton *>(QString::fromLatin1(chip))->isChecked()) << chip;
    EXPECT_FALSE(sheet->findChild<QPushButton *>(u"uploadSheet.user.3"_s)->isChecked());
    // one kind at a time
    clickIn(sheet, u"uploadSheet.kind.Karar"_s);
    clickIn(sheet, u"uploadSheet.kind.Karar"_s);
    EXPECT_EQ(sheet->selectedKind(), DocumentKind::karar);
    int checked = 0;
    for (auto *b : sheet->findChildren<QPushButton *>())
        checked += b->objectName().startsWith(u"uploadSheet.kind."_s) && b->isChecked();
    EXPECT_EQ(checked, 1);
    // The outer spaces are there to be trimmed; the description part below arrives without them.
    sheet->findChild<QPlainTextEdit *>(u"uploadSheet.description"_s)->setPlainText(u"  3. celse için itiraz eki "_s);
    clickIn(sheet, u"uploadSheet.submit"_s);

    EXPECT_TRUE(finish(result));
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    // For the file part the name is compared instead of its 3 MB of content, whose length is
    // checked separately. Using a vector makes the order of the parts matter.
    std::vector<std::pair<std::string, std::string>> parts;
    for (const auto &p : sent[0].parts)
        parts.emplace_back(p.name, p.name == "file" ? p.filename : p.content);
    EXPECT_EQ(parts, (std::vector<std::pair<std::string, std::string>>{{"file", "Karar_dilekce.pdf"},
                                                                        {"kind", "Karar"},
                                                                        {"description", "3. celse için itiraz eki"},
                                                                        {"caseId", "1004"},
                                                                        {"shareWithUserIds", "4,2"},
                                                                        {"fromCamera", "false"}}));
    EXPECT_EQ(sent[0].parts[0].content.size(), size_t(3 * kMb + 4321));
    EXPECT_EQ(sent[0].parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(messages(), QStringList{u"Belge eklendi."_s});
    // the progress window: its title and file, then the fraction up to the whole
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0].objectName, u"uploadProgressDialog");
    EXPECT_EQ(watch.seen[0].title, u"Belge yükleniyor");
    EXPECT_EQ(watch.seen[0].fileNames, QStringList{u"Karar_dilekce.pdf"_s});
    EXPECT_EQ(watch.seen[0].statuses.first(), u"Hazırlanıyor…");
    EXPECT_EQ(watch.seen[0].statuses.last(), u"100%");
    // The flow has ended, so its progress window must no longer be on screen.
    EXPECT_EQ(topLevel(u"uploadProgressDialog"_s), nullptr);
    const auto after = runTask(container->future(linkedDocumentsProvider(target.toFilter())));
    EXPECT_EQ(after.size(), before.size() + 1);
}

// The limit is inclusive: 26214400 bytes opens the sheet, one more byte is refused, even though
// the message rounds that size to "25.0 MB". A cancelled picker says nothing, while a failed one
// gives its reason.
TEST_F(Documents, PickedFilesOutsideTheLimitsNeverReachTheServer)
{
    start(1);
    const QString exact = makeFile(u"tam.pdf"_s, 25 * kMb);
    const QString over = makeFile(u"fazla.pdf"_s, 25 * kMb + 1);
    const QString huge = makeFile(u"kocaman.pdf"_s, 200 * kMb);
    const QString gone = folder.filePath(u"silindi.pdf"_s);
    const struct {
        const char *name;
        // A function, so that each row queues its picker answer when its turn comes and not while
        // the table is being built.
        std::function<void()> script;
        bool sheetOpens;
        QStringList messages;
    } rows[] = {
        {"exactly the limit opens the sheet", [&] { files->answer({exact}); }, true, {}},
        {"one byte over", [&] { files->answer({over}); }, false,
         {u"Dosya 25.0 MB — en fazla 25 MB yüklenebilir."_s}},
        {"200 MB", [&] { files->answer({huge}); }, false, {u"Dosya 200.0 MB — en fazla 25 MB yüklenebilir."_s}},
        {"cancelled", [&] { files->cancel(); }, false, {}},
        {"picker fails", [&] { files->answer({exact}, [] { throw AppError(u"Portal meşgul"_s); }); }, false,
         {u"Dosya seçilemedi: Portal meşgul"_s}},
        {"file gone before it was read", [&] { files->answer({gone}); }, false,
         {u"Dosya seçilemedi: silindi.pdf okunamıyor ya da artık yerinde değil."_s}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        dialogs->messages.clear();
        r.script();
        auto result = launch(addDocument(window.get(), *container, {}));
        if (r.sheetOpens) {
            UploadSheet *sheet = waitSheet();
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->findChild<KitText *>(u"uploadSheet.size"_s)->text(), u"25.0 MB");
            sheet->reject(); // dismissed: nothing is said
        }
        // False in all rows, including the accepted file, because its sheet is dismissed. That is
        // also why no upload may have been logged at the end.
        EXPECT_FALSE(finish(result));
        EXPECT_EQ(messages(), r.messages);
    }
    EXPECT_TRUE(uploads().empty());
}

// The title in a server's refusal is shown as it stands, while a local failure to read the file
// gets a prefix and names the file.
TEST_F(Documents, RefusedAndFailedUploadsSayWhy)
{
    start(1);
    const QString path = folder.filePath(u"ek.pdf"_s);
    const struct {
        const char *name;
        std::optional<fake::Fault> fault;
        bool removeFile;
        QString message;
    } rows[] = {
        {"too large for the server", fake::Fault{.status = 413, .body = R"({"title":"Dosya 25 MB sınırını aşıyor."})"},
         false, u"Dosya 25 MB sınırını aşıyor."_s},
        {"refused as invalid", fake::Fault{.status = 400, .body = R"({"title":"Geçersiz belge türü."})"}, false,
         u"Geçersiz belge türü."_s},
        {"file removed while the sheet was open", std::nullopt, true,
         u"Belge yüklenemedi: \u201Cek.pdf\u201D bulunamadı; seçildikten sonra taşınmış ya da silinmiş olabilir."_s},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        // A fault from the row before would otherwise answer this row's upload as well.
        server.clearFaults();
        if (r.fault)
            server.setFault("POST", "/api/documents", *r.fault);
        dialogs->messages.clear();
        // Made anew for each row, so that no row depends on whether an earlier one removed the
        // file.
        makeFile(u"ek.pdf"_s, 2048);
        files->answer({path});
        auto result = launch(addDocument(window.get(), *container, {}));
        UploadSheet *sheet = waitSheet();
        ASSERT_NE(sheet, nullptr);
        // The file has been picked and measured by now, so the failure arises when its content is
        // needed for sending.
        if (r.removeFile)
            QFile::remove(path);
        clickIn(sheet, u"uploadSheet.submit"_s);
        EXPECT_FALSE(finish(result));
        EXPECT_EQ(messages(), QStringList{r.message});
        // The progress window has to go after a failure too; waiting allows for it closing
        // slightly later than the result arrives.
        EXPECT_TRUE(waitUntil([] { return topLevel(u"uploadProgressDialog"_s) == nullptr; }));
    }
}

TEST_F(Documents, WithoutTheRightsNobodyIsOfferedAndTheServerRefuses)
{
    start(3); // an intern: may read documents, neither upload nor share them
    (void)runTask(container->future(assignableUsersProvider));
    files->answer({makeFile(u"ek.pdf"_s, 2048)});
    auto result = launch(addDocument(window.get(), *container, {}));
    UploadSheet *sheet = waitSheet();
    ASSERT_NE(sheet, nullptr);
    flushQueued();
    // Visibility is asked relative to the sheet, so the answer is about the recipients section
    // itself and not about whether the sheet is on screen.
    EXPECT_FALSE(sheet->findChild<QWidget *>(u"uploadSheet.recipients"_s)->isVisibleTo(sheet));
    EXPECT_EQ(sheet->findChild<QPushButton *>(u"uploadSheet.user.2"_s), nullptr);
    clickIn(sheet, u"uploadSheet.submit"_s);
    EXPECT_FALSE(finish(result));
    EXPECT_EQ(messages(), QStringList{u"Bu işlem için yetkiniz yok."_s});
}

TEST_F(Documents, ChatBatchTakesTheFirstFilesAndUploadsThemInTurn)
{
    start(1);
    TransferWatch watch;
    const QStringList picked{makeFile(u"a_dilekce.pdf"_s, 4000), makeFile(u"bos.pdf"_s, 0),
                             makeFile(u"FOTO.JPG"_s, 9000), makeFile(u"d.exe"_s, 10), makeFile(u"e.pdf"_s, 10)};
    files->answer(picked);
    // The limit of 3 is applied to the picked list before types are checked, so d.exe is dropped
    // without a message. The empty bos.pdf keeps its place: its failure does not let e.pdf move
    // up.
    auto result = launch(sohbeteBelgeYukle(window.get(), *container, 1004, 3));
    const std::vector<DocumentItem> uploaded = finish(result);

    ASSERT_EQ(files->requests.size(), 1u);
    EXPECT_EQ(files->requests[0].kind, FileDialogRequest::Kind::openMany);
    EXPECT_TRUE(files->requests[0].extensions.isEmpty());
    // the first and third; the second failed and is the one message; d.exe and e.pdf unmentioned
    ASSERT_EQ(uploaded.size(), 2u);
    EXPECT_EQ(uploaded[0].fileName, u"a_dilekce.pdf");
    EXPECT_EQ(uploaded[1].fileName, u"FOTO.JPG");
    EXPECT_EQ(messages(), QStringList{u"bos.pdf: Dosya boş."_s});
    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 3u);
    // No sheet is shown for a chat batch, so each kind is guessed from the file name; bos.pdf has
    // no known word and becomes Diger.
    const char *kinds[] = {"Dilekce", "Diger", "Fotograf"};
    const char *names[] = {"a_dilekce.pdf", "bos.pdf", "FOTO.JPG"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::vector<std::string> order;
        for (const auto &p : sent[i].parts)
            order.push_back(p.name + "=" + (p.name == "file" ? p.filename : p.content));
        EXPECT_EQ(order, (std::vector<std::string>{std::string("file=") + names[i], std::string("kind=") + kinds[i],
                                                   "caseId=1004", "fromCamera=false"}));
    }
    // The batch shares one window, titled with the number of files; only the file name in it
    // changes.
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0].objectName, u"cokluYuklemeDialog");
    EXPECT_EQ(watch.seen[0].title, u"3 belge yükleniyor");
    EXPECT_EQ(watch.seen[0].fileNames, (QStringList{u"a_dilekce.pdf"_s, u"bos.pdf"_s, u"FOTO.JPG"_s}));
    EXPECT_EQ(topLevel(u"cokluYuklemeDialog"_s), nullptr);
}

TEST_F(Documents, ChatBatchWithEveryFileRefusedOpensNoWindow)
{
    start(1);
    TransferWatch watch;
    const QStringList picked{makeFile(u"a.exe"_s, 10), makeFile(u"b.pdf"_s, 25 * kMb + 1)};
    files->answer(picked);
    EXPECT_TRUE(finish(launch(sohbeteBelgeYukle(window.get(), *container, std::nullopt, 10))).empty());
    // Files refused for type and for size are gathered into one message instead of one each.
    EXPECT_EQ(messages(), QStringList{u"a.exe, b.pdf: bu tür ya da 25 MB üstü dosya eklenemez."_s});

    // a server that allows no type at all refuses everything
    container->overrideWith(documentLimitsProvider, [](Ref) -> QCoro::Task<DocumentLimits> {
        // The size in the message comes from these limits, so it reads 10 MB here where the
        // server's own limit gave 25.
        co_return DocumentLimits{.maxFileSizeMb = 10, .allowedExtensions = {}};
    });
    dialogs->messages.clear();
    files->answer({makeFile(u"c.pdf"_s, 10)});
    EXPECT_TRUE(finish(launch(sohbeteBelgeYukle(window.get(), *container, std::nullopt, 10))).empty());
    EXPECT_EQ(messages(), QStringList{u"c.pdf: bu tür ya da 10 MB üstü dosya eklenemez."_s});
    EXPECT_TRUE(watch.seen.empty());
    EXPECT_TRUE(uploads().empty());
}

TEST_F(Documents, AScreenThatGoesAwayEndsTheAskingButNotABatchUnderWay)
{
    start(1);
    // the sheet goes with its screen: nothing uploaded, nothing said
    auto *page = new QWidget(window.get());
    files->answer({makeFile(u"dilekce.pdf"_s, 100)});
    auto asked = launch(addDocument(page, *container, {}));
    ASSERT_NE(waitSheet(), nullptr);
    delete page;
    EXPECT_FALSE(finish(asked));
    EXPECT_TRUE(waitUntil([] { return topLevel(u"uploadSheet"_s) == nullptr; }));

    // a batch that has begun runs to the end; the chat's lists are still refreshed
    const DocumentTarget chatCase{.caseId = 1004};
    const size_t before = runTask(container->future(linkedDocumentsProvider(chatCase.toFilter()))).size();
    page = new QWidget(window.get());
    // The first upload is held for 150 ms so that the page is deleted while the batch is still
    // running.
    server.setFault("POST", "/api/documents", fake::Fault{.delayMs = 150, .times = 1});
    files->answer({makeFile(u"a.pdf"_s, 100), makeFile(u"bos.pdf"_s, 0), makeFile(u"c.pdf"_s, 100)});
    auto batch = launch(sohbeteBelgeYukle(page, *container, 1004, 5));
    ASSERT_TRUE(waitUntil([] { return topLevel(u"cokluYuklemeDialog"_s) != nullptr; }));
    delete page;
    const std::vector<DocumentItem> uploaded = finish(batch);
    ASSERT_EQ(uploaded.size(), 2u);
    EXPECT_EQ(uploaded[1].fileName, u"c.pdf");
    // bos.pdf fails in this batch too, but with the page gone there is nowhere to report it.
    EXPECT_TRUE(dialogs->messages.isEmpty()) << messages().join(u" | "_s).toStdString();
    EXPECT_EQ(topLevel(u"cokluYuklemeDialog"_s), nullptr);
    EXPECT_EQ(runTask(container->future(linkedDocumentsProvider(chatCase.toFilter()))).size(), before + 2);
    EXPECT_TRUE(uploads().size() == 3u);
}

TEST_F(Documents, OpeningUsesTheViewerOrTheDesktopProgram)
{
    start(1);
    std::vector<std::pair<QString, QString>> opened;
    // The seam records path and label in place of starting a desktop program.
    setDosyaAciciSeam([&opened](const QString &path, const QString &label) { opened.emplace_back(path, label); });

    // a UDF goes to the viewer from memory, whatever the case of its extension
    DocumentItem udf = seeded(u"udf"_s);
    udf.fileName = u"Tutanak.UDF"_s;
    udf.extension = u"UDF"_s;
    // openDocument yields no value and launch needs one to store, so this wrapper returns true
    // when opening has ended. Its arguments are parameters for the same reason as in launch.
    auto viewing = launch([](QWidget *w, ProviderContainer *c, DocumentItem d) -> QCoro::Task<bool> {
        co_await openDocument(w, *c, d);
        co_return true;
    }(window.get(), container.get(), udf));
    UdfEkrani *viewer = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if ((viewer = qobject_cast<UdfEkrani *>(w)) && viewer->isVisible())
                return true;
        return false;
    }));
    EXPECT_EQ(viewer->dosyaAdi(), u"Tutanak.UDF");
    EXPECT_TRUE(opened.empty());
    viewer->close();
    EXPECT_TRUE(finish(viewing));
    // The viewer was fed from memory, so the folder of private copies must still be empty.
    EXPECT_TRUE(QDir(documentCopiesFolder()).entryList(QDir::Files).isEmpty());

    // anything else from the private copy, which the second opening reuses
    const DocumentItem pdf = seeded(u"pdf"_s);
    const std::string content = "/api/documents/" + std::to_string(pdf.id) + "/content";
    runTask(openDocument(window.get(), *container, pdf));
    runTask(openDocument(window.get(), *container, pdf));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].second, u"PDF");
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_EQ(QFileInfo(opened[0].first).absolutePath(), QFileInfo(documentCopiesFolder()).absoluteFilePath());
    // Two openings but one content request: the second was served from the copy on disk.
    EXPECT_EQ(server.requestsTo(content).size(), 1u);
    EXPECT_TRUE(messages().isEmpty());

    // a name without an extension is handed over with an empty kind
    DocumentItem bare = pdf;
    bare.fileName = u"rapor"_s;
    bare.extension.clear();
    runTask(openDocument(window.get(), *container, bare));
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2].second, u"");
}

TEST_F(Documents, ACutOrRefusedDownloadOpensNothingAndLeavesNoCopy)
{
    start(1);
    std::vector<QString> opened;
    setDosyaAciciSeam([&opened](const QString &path, const QString &) { opened.push_back(path); });
    DocumentItem pdf = seeded(u"pdf"_s);
    const std::string content = "/api/documents/" + std::to_string(pdf.id) + "/content";

    // The fault is armed for two requests; clearFaults below removes whatever is left of it before
    // the next opening.
    server.setFault("GET", content, fake::Fault{.dropMidBody = true, .times = 2});
    runTask(openDocument(window.get(), *container, pdf));
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].isError);
    // Hidden files are listed as well, so a partial download under a dot name would also be
    // noticed.
    EXPECT_TRUE(QDir(documentCopiesFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(topLevel(u"downloadDialog"_s), nullptr);

    // the next opening downloads afresh instead of taking a cut copy
    server.clearFaults();
    runTask(openDocument(window.get(), *container, pdf));
    ASSERT_EQ(opened.size(), 1u);
    QFile copy(opened[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll().startsWith("%PDF"));

    // a document the server does not know: an error on both roads, nothing opened
    dialogs->messages.clear();
    // The same unknown id is tried first as a PDF, which takes the download path, and then as a
    // UDF, which takes the viewer path.
    DocumentItem missing = pdf;
    missing.id = 987654;
    runTask(openDocument(window.get(), *container, missing));
    missing.extension = u"udf"_s;
    runTask(openDocument(window.get(), *container, missing));
    ASSERT_EQ(dialogs->messages.size(), 2);
    EXPECT_TRUE(dialogs->messages[0].isError && dialogs->messages[1].isError);
    EXPECT_EQ(dialogs->messages[1].text, u"Belge bulunamadı.");
    EXPECT_EQ(opened.size(), 1u);
    // The good copy from the earlier opening is the one file left; the failed attempts added none.
    EXPECT_EQ(QDir(documentCopiesFolder()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace

namespace {

// Not a check: with KOVNEL_BELGE_GORUNTU=<folder>, under a real display (Xvfb), it writes what
// the screen shows of the upload sheet, an error and the progress window, at 1280 and 700 px,
// light and dark.
TEST_F(Documents, Goruntuler)
{
    const QString out = qEnvironmentVariable("KOVNEL_BELGE_GORUNTU");
    if (out.isEmpty())
        GTEST_SKIP() << "KOVNEL_BELGE_GORUNTU not set";
    dialogs.reset(); // messages as the user sees them
    start(1);
    const QString name = u"Gerekçeli karar 2025-412 Ankara 3. Asliye Hukuk Mahkemesi duruşma tutanağı ekleri.pdf"_s;
    const QString file = makeFile(name, 3565158);
    const QString huge = makeFile(u"tarama.pdf"_s, 60 * kMb);
    // Runs the event loop for about 300 ms so that painting can settle, then grabs the whole
    // screen, because dialogs are windows of their own, and crops it to the given width. A dark
    // sheet at 700 px is saved as "sayfa-koyu-700.png".
    const auto snap = [&](const QString &what, bool dark, int width) {
        for (int i = 0; i < 30; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
        QGuiApplication::primaryScreen()
            ->grabWindow(0)
            .copy(0, 0, width, 800)
            .save(u"%1/%2-%3-%4.png"_s.arg(out, what, dark ? u"koyu"_s : u"acik"_s).arg(width));
    };
    for (bool dark : {false, true}) {
        AppTheme::applyMode(*qApp, dark);
        for (int width : {1280, 700}) {
            // The window sits at the screen's origin because snap crops from there.
            window->setGeometry(0, 0, width, 800);
            files->answer({file});
            auto asked = launch(addDocument(window.get(), *container, DocumentTarget{.caseId = 1004}));
            UploadSheet *sheet = waitSheet();
            ASSERT_NE(sheet, nullptr);
            ASSERT_TRUE(waitUntil([&] { return sheet->findChild<QPushButton *>(u"uploadSheet.user.2"_s) != nullptr; }));
            clickIn(sheet, u"uploadSheet.user.2"_s);
            sheet->findChild<QPlainTextEdit *>(u"uploadSheet.description"_s)->setPlainText(u"3. celse için bilirkişiye itiraz eki"_s);
            snap(u"sayfa"_s, dark, width);
            // The reply is held for 1.5 seconds, longer than snap's own wait, so the progress
            // window is still up when its picture is taken.
            server.setFault("POST", "/api/documents", fake::Fault{.delayMs = 1500, .times = 1});
            clickIn(sheet, u"uploadSheet.submit"_s);
            ASSERT_TRUE(waitUntil([] { return topLevel(u"uploadProgressDialog"_s) != nullptr; }));
            snap(u"ilerleme"_s, dark, width);
            finish(asked);
            server.clearFaults();
            // At 60 MB this file is over the limit, so the flow ends with the error message and no
            // sheet opens.
            files->answer({huge});
            finish(launch(addDocument(window.get(), *container, {})));
            snap(u"hata"_s, dark, width);
        }
    }
    // The theme belongs to the application, so it is set back to light for tests that run later in
    // the same process.
    AppTheme::applyMode(*qApp, false);
}

} // namespace
