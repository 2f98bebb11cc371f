/*
 * Covers the documents side in two layers. The plain tests check values without a server: the
 * query of a filter, the parts of an upload form, and the names and folder of local copies. The
 * fixture tests then drive the repository against the test server, including downloads that are
 * cut short and an upload repeated after the access token expired. They run with a temporary cache
 * folder, set up after the base fixture, so that checks on the folder's content see only the
 * copies of the running test.
 */
#include "app/data/document_repository.h"
#include "tests/repos/repo_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Joins a query as name=value pairs with & in the order it holds them. An entry whose value has no
// text is skipped, so an unset filter leaves no trace, not even an empty "kind=".
std::string wire(const Query &q)
{
    std::string out;
    for (const auto &[name, value] : q) {
        if (!value.text())
            continue;
        if (!out.empty())
            out += '&';
        out += ss(name) + "=" + ss(*value.text());
    }
    return out;
}

// Its own cache folder for each test, so that test processes running side by side do not
// clear each other's copies.
class PrivateCacheHome {
public:
    // The old value is read before the body overwrites the variable, so the destructor can put it
    // back.
    PrivateCacheHome() : m_saved(qgetenv("XDG_CACHE_HOME"))
    {
        // In test mode Qt uses its own test folders and ignores XDG_CACHE_HOME, so the mode must
        // be off for the variable to take effect.
        QStandardPaths::setTestModeEnabled(false);
        qputenv("XDG_CACHE_HOME", m_dir.path().toUtf8());
    }
    ~PrivateCacheHome()
    {
        // qgetenv gives an empty result for an unset variable, so empty is restored by unsetting
        // it.
        if (m_saved.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", m_saved);
    }
    QString path() const { return m_dir.path(); }

private:
    // Removes the folder and the copies in it when this object is destroyed, which happens after
    // the destructor body has reset the variable.
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

class DocumentRepositoryTest : public RepoFixture {
protected:
    void SetUp() override
    {
        RepoFixture::SetUp();
        // Must exist before a test asks for the copies folder, since the path follows from the
        // environment at that moment.
        m_cache = std::make_unique<PrivateCacheHome>();
    }
    void TearDown() override { m_cache.reset(); }

    std::unique_ptr<PrivateCacheHome> m_cache;

    static QStringList folderEntries()
    {
        // Hidden files are listed too, so that a leftover partial file with a leading dot would
        // not escape the checks for an empty folder.
        return QDir(documentCopiesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

TEST(DocumentFilter, QueryCopyEqualityAndCount)
{
    const DocumentFilter archive;
    EXPECT_EQ(wire(archive.toQuery()), "scope=all&page=1&pageSize=30");
    const DocumentFilter section{.caseId = 1000, .pageSize = 100};
    EXPECT_EQ(wire(section.toQuery()), "scope=all&caseId=1000&page=1&pageSize=100");

    // Fields not named in the change keep their value, here the case id and the page size. The
    // search text is trimmed on its way into the query.
    const DocumentFilter narrowed = section.copyWith({.scope = u"shared"_s,
                                                      .kind = DocumentKind::karar,
                                                      .source = DocumentSource::uyapAktarim,
                                                      .uploadedById = 2,
                                                      .search = u"  karar "_s});
    EXPECT_EQ(wire(narrowed.toQuery()),
              "scope=shared&caseId=1000&kind=Karar&source=UyapAktarim&uploadedById=2&search=karar&page=1&pageSize=100");
    // Seven values differ from a default filter here, yet the count is 3, so some do not count as
    // filters. Kind and source do: the copy below that clears both is left with 1.
    EXPECT_EQ(narrowed.activeFilterCount(), 3);
    EXPECT_EQ(archive.activeFilterCount(), 0);

    // the next page keeps every filter, the owner ids and the page size
    const DocumentFilter next = narrowed.copyWith({.page = 2});
    EXPECT_EQ(wire(next.toQuery()),
              "scope=shared&caseId=1000&kind=Karar&source=UyapAktarim&uploadedById=2&search=karar&page=2&pageSize=100");
    // a clear switch wins over a value given with it
    const DocumentFilter cleared = narrowed.copyWith({.kind = DocumentKind::dilekce, .clearKind = true, .clearSource = true});
    EXPECT_FALSE(cleared.kind.has_value());
    EXPECT_FALSE(cleared.source.has_value());
    EXPECT_EQ(cleared.activeFilterCount(), 1);
    // A search of blanks trims to nothing and is dropped from the query, not sent as an empty
    // value.
    EXPECT_EQ(wire(narrowed.copyWith({.search = u"   "_s}).toQuery()),
              "scope=shared&caseId=1000&kind=Karar&source=UyapAktarim&uploadedById=2&page=1&pageSize=100");

    const DocumentFilter twin{.caseId = 1000, .pageSize = 100};
    EXPECT_EQ(twin, section);
    // Equal filters must hash alike, or a hash table keyed by filter would miss an entry it holds.
    EXPECT_EQ(qHash(twin), qHash(section));
    // The page is part of the comparison, so two pages of one list are different keys.
    EXPECT_NE(section.copyWith({.page = 2}), section);
}

TEST(DocumentUpload, PartsInOrderAndCopy)
{
    DocumentUpload bare{.bytes = QByteArray("x"), .fileName = u"a.pdf"_s, .kind = DocumentKind::dilekce};
    // Writes the form as one line in sending order, with the file name in angle brackets for a
    // file part and the plain value for the others.
    const auto names = [](const MultipartForm &form) {
        QStringList out;
        for (const auto &p : form.parts())
            out << p.name + u'=' + (p.isFile ? u"<" + p.fileName + u'>' : p.value);
        return out.join(u' ');
    };
    // fromCamera is sent even when false, while the unset description, owner ids and share list
    // are left out.
    EXPECT_EQ(names(bare.toForm()), u"file=<a.pdf> kind=Dilekce fromCamera=false");

    const DocumentUpload full = bare.copyWith(u"  Duruşma tutanağı "_s, DocumentKind::karar, {3, 5, 8});
    // copyWith takes just the description, kind and share list, so the owner ids and the camera
    // flag are set on a mutable copy.
    DocumentUpload owned = full;
    owned.caseId = 1000;
    owned.workItemId = 2005;
    owned.clientId = 121;
    owned.fromCamera = true;
    EXPECT_EQ(names(owned.toForm()), u"file=<a.pdf> kind=Karar description=Duruşma tutanağı caseId=1000 workItemId=2005 "
                                     u"clientId=121 shareWithUserIds=3,5,8 fromCamera=true");
    // copyWith replaces the three values, unset ones included, and keeps the rest
    const DocumentUpload back = owned.copyWith(std::nullopt, DocumentKind::diger, {});
    EXPECT_FALSE(back.description.has_value());
    EXPECT_TRUE(back.shareWithUserIds.empty());
    EXPECT_EQ(back.caseId, 1000);
    EXPECT_TRUE(back.fromCamera);
    EXPECT_EQ(back.bytes, QByteArray("x"));

    // a blank description is left out; nothing to send at all is the caller's error
    EXPECT_EQ(names(bare.copyWith(u"   "_s, DocumentKind::dilekce, {}).toForm()), names(bare.toForm()));
    // Neither bytes nor a path is given. The error comes from building the form, before a request
    // exists.
    EXPECT_THROW(DocumentUpload{.fileName = u"a.pdf"_s}.toForm(), AppError);
}

TEST(DocumentCopies, NamesAndPrivateFolder)
{
    struct Case {
        qint64 id;
        const char16_t *name, *expected;
    };
    // Each character that is not allowed in a file name becomes one underscore: in the first row
    // the colon and the slash turn "Dilekçe: 1/2.pdf" into "42-Dilekçe_ 1_2.pdf". Spaces, brackets
    // and Turkish letters stay. The id prefix keeps equal names of different documents apart and
    // turns ".." into an ordinary file name instead of the parent folder.
    const Case cases[] = {
        {42, u"Dilekçe: 1/2.pdf", u"42-Dilekçe_ 1_2.pdf"},
        {7, u"a\\b*c?d\"e<f>g|h.udf", u"7-a_b_c_d_e_f_g_h.udf"},
        {8, u"Şirket sözleşmesi (son).docx", u"8-Şirket sözleşmesi (son).docx"},
        {9, u"..", u"9-.."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        EXPECT_EQ(documentCopyName(c.id, QString::fromUtf16(c.name)), QString::fromUtf16(c.expected));
    }

    const PrivateCacheHome cache;
    // The call has to create the folder as well as name it, because the steps below change its
    // rights and write into it.
    const QString folder = documentCopiesFolder();
    EXPECT_TRUE(folder.startsWith(cache.path() + u'/'));
    EXPECT_EQ(folder, QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/belgeler"_s);
    // looser rights on an existing folder are taken back
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::ExeOther);
    // The second call is what tightens the rights. Qt also reports the current user's own rights
    // in the User bits; they are masked out so that the comparison is exact for owner, group and
    // others.
    EXPECT_EQ(QFileInfo(documentCopiesFolder()).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // With a file inside, clearing has to remove the content before the folder itself can go.
    QFile f(folder + u"/1-x.pdf"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    clearDocumentCopies();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(DocumentRepositoryTest, CallsAsSentAndDecoded)
{
    // The rows build on each other: document 4001 starts with one share and has three after users
    // 3 and 5 are added.
    DocumentRepository repo(client);
    runTable({
        {"the archive's first page",
         [&] {
             const auto page = runTask(repo.list(DocumentFilter{}));
             EXPECT_EQ(page.items.size(), 30u);
             EXPECT_EQ(page.totalCount, 80);
             EXPECT_TRUE(page.hasNextPage);
         },
         {"GET", "/api/documents", "scope=all&page=1&pageSize=30", ""}},
        {"a case's documents of one kind",
         [&] {
             const auto page = runTask(repo.list(DocumentFilter{.caseId = 1000, .kind = DocumentKind::dilekce, .pageSize = 100}));
             // An empty page would let the loop below pass without checking a document.
             ASSERT_FALSE(page.items.empty());
             for (const auto &d : page.items) {
                 EXPECT_EQ(d.caseId, 1000);
                 EXPECT_EQ(d.kind, DocumentKind::dilekce);
                 EXPECT_EQ(d.contextLabel()->left(8), u"2025/100");
             }
         },
         {"GET", "/api/documents", "scope=all&caseId=1000&kind=Dilekce&page=1&pageSize=100", ""}},
        {"one document",
         [&] {
             const DocumentDetail d = runTask(repo.get(4001));
             EXPECT_EQ(d.document.fileName, u"Cevap dilekçesi 109.udf");
             ASSERT_EQ(d.shares.size(), 1u);
             EXPECT_EQ(d.shares[0].note, u"Duruşmadan önce göz atar mısınız?");
             EXPECT_TRUE(d.abilities.canShare);
         },
         {"GET", "/api/documents/4001", "", ""}},
        {"change without description",
         [&] { EXPECT_EQ(runTask(repo.update(4001, DocumentKind::karar, std::nullopt)).document.kind, DocumentKind::karar); },
         {"PUT", "/api/documents/4001", "", R"({"kind":"Karar","description":null})"}},
        {"share with a blank note sends only the ids",
         [&] { EXPECT_EQ(runTask(repo.share(4001, {3, 5}, u"   "_s)).shares.size(), 3u); },
         {"POST", "/api/documents/4001/share", "", R"({"userIds":[3,5]})"}},
        {"share with a note sends it trimmed",
         [&] { runTask(repo.share(4002, {2}, u"  Göz atın.  "_s)); },
         {"POST", "/api/documents/4002/share", "", R"({"userIds":[2],"note":"Göz atın."})"}},
        {"text", [&] { EXPECT_TRUE(runTask(repo.text(4000)).startsWith(u"%PDF")); },
         {"GET", "/api/documents/4000/text", "", ""}},
        {"a photo has no text", [&] { EXPECT_EQ(runTask(repo.text(4011)), QString()); },
         {"GET", "/api/documents/4011/text", "", ""}},
        {"inbox count", [&] { EXPECT_EQ(runTask(repo.inboxCount()), 0); }, {"GET", "/api/documents/inbox-count", "", ""}},
        {"limits",
         [&] {
             const DocumentLimits l = runTask(repo.limits());
             EXPECT_EQ(l.maxFileSizeMb, 25);
             EXPECT_TRUE(l.pickerExtensions().contains(u"udf"_s));
         },
         {"GET", "/api/documents/limits", "", ""}},
        {"team activity",
         [&] {
             const auto rows = runTask(repo.teamActivity());
             ASSERT_EQ(rows.size(), 6u);
             qint64 uploaded = 0;
             for (const auto &r : rows)
                 uploaded += r.uploadedCount;
             // The uploads of the six people add up to the 80 documents of the archive. The delete
             // row stands after this one, as it would lower the sum.
             EXPECT_EQ(uploaded, 80);
         },
         {"GET", "/api/documents/team-activity", "", ""}},
        {"delete", [&] { runTask(repo.delete_(4079)); }, {"DELETE", "/api/documents/4079", "", ""}},
    });

    // the shares landed: user 5 now has an unseen document in the inbox
    signIn(5);
    // Only the share of 4001 reached user 5; the one of 4002 went to user 2. Hence 1, where the
    // user signed in before had 0.
    EXPECT_EQ(runTask(repo.inboxCount()), 1);
    // and the count is 0 when the server leaves it out
    server.setFault("GET", "/api/documents/inbox-count", {.status = 200, .body = "{}"});
    EXPECT_EQ(runTask(repo.inboxCount()), 0);
}

TEST_F(DocumentRepositoryTest, DownloadKeepsOneCompleteCopyPerDocument)
{
    DocumentRepository repo(client);
    // An id and a file name are enough for a download: the id selects the content, and both make
    // up the name of the copy.
    DocumentItem item;
    item.id = 4000;
    item.fileName = u"Dilekçe: 1/2.pdf"_s;
    const QString expected = documentCopiesFolder() + u"/4000-Dilekçe_ 1_2.pdf"_s;
    int progressCalls = 0;
    bool visibleEarly = false;
    // While the content arrives the copy's own name must not exist yet: a run that ends here
    // (a crash, a lost connection) would otherwise leave a half file that is served later.
    const QString path = runTask(repo.download(item, [&](qint64, qint64) {
        ++progressCalls;
        // Once true the flag stays true, so a single early sighting in a series of progress calls
        // is not lost.
        visibleEarly = visibleEarly || QFileInfo::exists(expected);
    }));
    EXPECT_EQ(path, expected);
    // Guards the check that follows: without a progress call the early look would never have
    // happened.
    EXPECT_GT(progressCalls, 0);
    EXPECT_FALSE(visibleEarly);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    EXPECT_TRUE(content.startsWith("%PDF"));
    EXPECT_EQ(runTask(repo.downloadBytes(item)), content);

    // a second download of the same document is served from the copy
    server.clearLog();
    progressCalls = 0;
    // The log was emptied just before, so an empty log afterwards proves that no request went out.
    // No progress is reported either, because nothing is transferred.
    EXPECT_EQ(runTask(repo.download(item, [&progressCalls](qint64, qint64) { ++progressCalls; })), path);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(progressCalls, 0);
    // The finished copy must be the sole file, with no temporary one left beside it.
    EXPECT_EQ(folderEntries(), QStringList{u"4000-Dilekçe_ 1_2.pdf"_s});
}

TEST_F(DocumentRepositoryTest, ACopyCutShortIsNeverServedLater)
{
    DocumentRepository repo(client);
    DocumentItem item;
    item.id = 4002;
    item.fileName = u"Bilirkişi raporu 106.pdf"_s;
    const QString target = documentCopiesFolder() + u"/4002-Bilirkişi raporu 106.pdf"_s;

    // The status is 200, so the missing rest of the body is the one sign that the download failed.
    server.setFault("GET", "/api/documents/4002/content",
                    {.status = 200, .body = std::string(200000, 'p'), .contentType = "application/pdf",
                     .dropMidBody = true});
    // every attempt is cut, and the next fault holds for every request too: the network layer
    // may send a cut GET again on its own, even after it has reported the failure
    expectApiError(repo.download(item));
    server.clearFaults();
    EXPECT_FALSE(QFileInfo::exists(target));
    // Checking the whole folder, not just the target name, also catches a partial file kept under
    // another name.
    EXPECT_TRUE(folderEntries().isEmpty());

    // A refusal has a body too, and that JSON must not end up stored as the document.
    server.setFault("GET", "/api/documents/4002/content", {.status = 403, .body = R"({"title":"Bu belge paylaşılmamış."})"});
    EXPECT_EQ(expectApiError(repo.download(item)).statusCode(), 403);
    server.clearFaults();
    EXPECT_TRUE(folderEntries().isEmpty());

    // the next call fetches again and keeps the whole file
    const QString path = runTask(repo.download(item));
    EXPECT_EQ(path, target);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
}

TEST_F(DocumentRepositoryTest, UploadReportsProgressAndSendsTheFormAgainAfterRenewal)
{
    DocumentRepository repo(client);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"tutanak.pdf"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 9 bytes of header and 307,200 of filling make 307,209 bytes.
    const QByteArray content = "%PDF-1.4\n" + QByteArray(300 * 1024, 't');
    f.write(content);
    // Closing flushes the buffer, so the upload finds the complete file on disk.
    f.close();

    // Makes the first attempt fail on its token after sign-in, which forces a renewal and a second
    // sending of the form.
    server.expireAccessTokens();
    // Gives a path instead of bytes, so the repeated attempt has to read the file from its
    // beginning again.
    const DocumentUpload upload{.path = path,
                                .fileName = u"Duruşma tutanağı.pdf"_s,
                                .kind = DocumentKind::karar,
                                .description = u" 12 Mart duruşması "_s,
                                .caseId = 1000,
                                .shareWithUserIds = {3, 5, 6}};
    std::vector<std::pair<qint64, qint64>> progress;
    const DocumentDetail d = runTask(repo.upload(upload, [&progress](qint64 s, qint64 t) { progress.emplace_back(s, t); }));

    // the expired attempt and the repeated one, with one renewal between
    EXPECT_EQ(server.requestsTo("/api/documents").size(), 2u);
    EXPECT_EQ(server.requestsTo("/api/auth/refresh").size(), 1u);
    EXPECT_EQ(d.document.fileName, u"Duruşma tutanağı.pdf");
    EXPECT_EQ(d.document.kind, DocumentKind::karar);
    EXPECT_EQ(d.document.description, u"12 Mart duruşması");
    EXPECT_EQ(d.document.caseId, 1000);
    // The upload named just the case, so the client's name was filled in by the server.
    EXPECT_EQ(d.document.clientName, u"Ahmet Yılmaz");
    EXPECT_EQ(d.document.source, DocumentSource::yukleme);
    ASSERT_EQ(d.shares.size(), 3u);
    EXPECT_EQ(d.shares[2].sharedWith.id, 6);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, progress.back().second);
    // The total covers the entire form, with its boundaries and the other parts, and is therefore
    // larger than the file.
    EXPECT_GT(progress.back().second, qint64(content.size()));
    // the repeated attempt reports from the start again, and only forwards
    size_t restart = 0;
    // Finds the last place where the sent count drops. For 100, 300, 0, 200 that is index 2, and
    // from there on the counts may not fall. Without a drop it stays 0 and the whole series is
    // checked.
    for (size_t i = 1; i < progress.size(); ++i)
        if (progress[i].first < progress[i - 1].first)
            restart = i;
    for (size_t i = restart + 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i].first, progress[i - 1].first);

    // the server holds the whole file of the repeated attempt
    DocumentItem stored;
    stored.id = d.document.id;
    // Comparing the stored bytes shows that the second attempt sent the file from its first byte
    // and not just a remainder.
    EXPECT_EQ(runTask(repo.downloadBytes(stored)), content);
}

TEST_F(DocumentRepositoryTest, UploadFromMemorySendsOnlyThePartsThatAreSet)
{
    std::vector<std::string> received;
    // Replaces the upload handler with one that records the parts it receives. Attempts that fail
    // authorization return early and record nothing, so a repeated request does not list its parts
    // twice.
    server.route("POST", "/api/documents", [&received, this](const httplib::Request &req, httplib::Response &res) {
        if (!server.authorize(req, res))
            return;
        for (const auto &[name, part] : req.files)
            received.push_back(name + "=" + (part.filename.empty() ? part.content : "<" + part.filename + ">"));
        // An error answer ends the call without a full document having to be made up.
        res.status = 400;
        res.set_content(R"({"title":"Kayıt için yeterli."})", "application/json");
    });
    // The server is restarted after the route is added. Client and sign-in belong to the earlier
    // run, so both are made anew before the upload.
    server.stop();
    ASSERT_GT(server.start(), 0);
    client = makeClient();
    signIn();

    DocumentRepository repo(client);
    const DocumentUpload upload{.bytes = QByteArray("foto"), .fileName = u"kamera.jpg"_s, .kind = DocumentKind::fotograf};
    // Both handlers discard the outcome, so the expected 400 does not throw out of runTask; what
    // counts is what the handler received.
    runTask(repo.upload(upload).then([](DocumentDetail) {}, [](const std::exception &) {}));
    // Sorting makes the comparison independent of the order in which the server lists the parts.
    // The sending order is checked in the DocumentUpload test.
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, (std::vector<std::string>{"file=<kamera.jpg>", "fromCamera=false", "kind=Fotograf"}));

    // The vector is shared with the handler, so the first upload's parts must go before the second
    // is recorded.
    received.clear();
    runTask(repo.upload(upload.copyWith(std::nullopt, DocumentKind::fotograf, {3, 5, 8}))
                .then([](DocumentDetail) {}, [](const std::exception &) {}));
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, (std::vector<std::string>{"file=<kamera.jpg>", "fromCamera=false", "kind=Fotograf",
                                                  "shareWithUserIds=3,5,8"}));
}

TEST_F(DocumentRepositoryTest, ServerRefusesWhatTheUserMayNotDo)
{
    DocumentRepository repo(client);
    signIn(4); // an assistant: reads only what was uploaded by or shared with her
    // Reading a document she may not see answers 404, as if it did not exist, while deleting the
    // same one answers 403.
    EXPECT_EQ(expectApiError(repo.get(4001)).statusCode(), 404);
    EXPECT_EQ(expectApiError(repo.delete_(4001)).statusCode(), 403);
    EXPECT_EQ(expectApiError(repo.teamActivity()).statusCode(), 403);
    // The list is not refused but narrowed to what she may see.
    const auto page = runTask(repo.list(DocumentFilter{}));
    for (const auto &d : page.items)
        EXPECT_EQ(d.uploadedBy.id, 4);
}

} // namespace
