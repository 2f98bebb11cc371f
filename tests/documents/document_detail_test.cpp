/*
 * Drives the document detail page and its text preview against the fake office server, checking
 * what a user is offered, what the page sends and how it reacts to answers, refusals and failures.
 * A case shapes the server's data or its answers, then calls open(), which builds the routes for a
 * user, pushes the document's page and waits for a fresh load. From there it clicks by object name
 * and reads the outcome from the widgets, the messages, the router and the server's request log.
 * The preview cases build on the same fixture and reach their screen through the detail page's
 * button.
 */
#include "app/data/ai_providers.h"
#include "app/data/document_providers.h"
#include "app/features/documents/document_detail_screen.h"
#include "app/features/documents/document_preview_screen.h"
#include "app/features/documents/document_sheets.h"
#include "app/core/ui/files.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/ogretici_hedefi.h"
#include "tests/documents/document_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The helpers holding ASSERT macros return void because GoogleTest requires it. A failed ASSERT
// leaves just the helper, so the calling case goes on unless it checks for itself.
class DocumentDetailTest : public DocumentScreenFixture {
protected:
    // The document's page on top of a start page, as a tap in a list leaves it.
    void open(long long user, qint64 id, int width = 1300)
    {
        const auto page = [this](const RouteState &s) -> QWidget * {
            return new DocumentDetailScreen(*container, s.pathId());
        };
        // The file name travels in the route's extra, not in the path. A push without one gives a
        // null pointer here and the screen gets an empty name.
        const auto preview = [this](const RouteState &s) -> QWidget * {
            const QString *name = s.extraAs<QString>();
            return new DocumentTextPreviewScreen(*container, s.pathId(), name ? *name : QString());
        };
        // Other destinations are plain labels named after their path, so a case can follow a link
        // without the real screen: /work/3001 becomes "page:/work/3001".
        const auto named = [](const RouteState &s) -> QWidget * {
            auto *p = new QLabel(s.path);
            p->setObjectName(u"page:"_s + s.path);
            return p;
        };
        // Must come before the page is built. Several cases open the same id repeatedly after
        // changing the user or the server's data, and a kept detail would show the round before.
        container->invalidate(documentDetailProvider(id));
        start(user, named, width, true,
              {{u"/documents/:id"_s, page}, {u"/documents/:id/metin"_s, preview}, {u"/work/:id"_s, named},
               {u"/belgeler"_s, named}});
        // Pushed, not replaced, so the start page stays beneath and closing the document leads
        // back to "/", which the delete case relies on.
        router->push(u"/documents/"_s + QString::number(id));
        // The container outlives the cases: until the fresh load ends, the page may show the
        // detail the previous case left behind.
        ASSERT_TRUE(waitUntil([&] {
            // An error view ends the wait as well as content does, so a case about a failing load
            // can use open() too and must assert for itself which of the two it got.
            return !container->read(documentDetailProvider(id)).isLoading()
                && (visible(u"documentContent"_s) || visible(u"documentError"_s));
        }));
    }
    // Null as soon as another kind of page is on top, such as the preview or a label page. Cases
    // use that to tell whether the detail page is still there.
    DocumentDetailScreen *screen() const { return qobject_cast<DocumentDetailScreen *>(router->currentPage()); }
    QStringList menuEntries() const
    {
        // Stays empty both when another page is on top and when the page has no menu. Otherwise
        // the texts keep the menu's order.
        QStringList out;
        if (screen() && screen()->actionsMenu())
            for (QAction *a : screen()->actionsMenu()->actions())
                out << a->text();
        return out;
    }
    void trigger(const QString &action)
    {
        // Needs the detail page on top, since screen() is used without a null test. The action is
        // found by object name, not by its text, and fired without popping the menu up.
        QMenu *menu = screen()->actionsMenu();
        ASSERT_NE(menu, nullptr);
        auto *a = menu->findChild<QAction *>(action);
        ASSERT_NE(a, nullptr) << action.toStdString();
        a->trigger();
        settle();
    }
    QDialog *sheet(const QString &name) const
    {
        // A dialog is a window of its own, so the search goes through the application's windows.
        // The visibility test passes over a closed dialog of the same name that has not been
        // deleted yet.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return qobject_cast<QDialog *>(w);
        return nullptr;
    }
    // Changes a seeded document on the server.
    void patch(qint64 id, const std::function<void(fake::OJson &)> &fn)
    {
        // The id must exist on the server, as the pointer is dereferenced at once. A page already
        // open does not see the change until it loads again, so cases patch before open().
        server.withOffice([&](fake::DemoOffice &o) { fn(*o.documentById(id)); });
    }
    fake::OJson doc(qint64 id)
    {
        // Returns a copy, which later changes on the server do not alter. The document must still
        // exist, so read what is needed before a case removes it.
        return server.withOffice([&](fake::DemoOffice &o) { return *o.documentById(id); });
    }
};

// What the page offers follows the abilities the server gives each user for the document.
TEST_F(DocumentDetailTest, AbilitiesTableAcrossUsers)
{
    // a document of the partner, shared with the lawyer and the intern
    patch(4000, [](fake::OJson &d) {
        d["uploadedBy"] = fake::OJson{{"id", 1}, {"fullName", "Av. Selin Aydın"}, {"role", "Ortak"}, {"title", "Kurucu Ortak"}};
        d["_shares"] = fake::OJson::array();
        // Gives shares 91002 and 91003. Their sender is copied from the uploader set just above,
        // so that assignment has to come first.
        for (long long to : {2, 3}) {
            fake::OJson s;
            s["id"] = 91000 + to;
            s["sharedWith"] = fake::OJson{{"id", to}, {"fullName", to == 2 ? "Av. Mehmet Kaya" : "Zeynep Demir"},
                                          {"role", to == 2 ? "Avukat" : "Stajyer"}, {"title", nullptr}};
            s["sharedBy"] = d["uploadedBy"];
            s["createdAt"] = "2026-12-10T09:00:00Z";
            s["note"] = nullptr;
            s["seenAt"] = nullptr;
            d["_shares"].push_back(s);
        }
    });
    // The three flags are the expected share button, the remove entry in the menu and the access
    // log's header, in that order.
    const struct {
        const char *name;
        long long user;
        bool share, remove, log;
    } cases[] = {
        {"partner (the uploader, reads all)", 1, true, true, true},
        {"lawyer it was sent to: may send on, not remove", 2, true, false, false},
        {"intern it was sent to: neither", 3, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.user, 4000);
        ASSERT_TRUE(visible(u"documentContent"_s));
        EXPECT_EQ(visible(u"documentShare"_s), c.share);
        EXPECT_EQ(menuEntries().contains(u"Belgeyi kaldır"_s), c.remove);
        // Editing is the first entry for all three users, even for the intern, who may neither
        // send nor remove.
        EXPECT_EQ(menuEntries().first(), u"Tür ve açıklamayı düzenle"_s);
        EXPECT_EQ(visible(u"accessHeader"_s), c.log) << "the log only for those allowed, though the server sent shares";
    }
}

// The open button and the text preview button: the preview only for documents that cannot be
// shown and whose extension, exactly as written, is one of the list.
TEST_F(DocumentDetailTest, OpenAndPreviewButtons)
{
    const struct {
        const char *name;
        const char *extension;
        bool canPreview;
        QString open;
        bool preview;
    } cases[] = {
        {"viewable pdf", "pdf", true, u"Görüntüle"_s, false},
        {"docx that cannot be shown", "docx", false, u"İndir ve aç"_s, true},
        {"PDF in capitals", "PDF", false, u"İndir ve aç"_s, false},
        {"a zip", "zip", false, u"İndir ve aç"_s, false},
        {"markdown", "md", false, u"İndir ve aç"_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are written in each round, so nothing of the round before leaks in: after
        // the viewable pdf, the docx round turns canPreview off again.
        patch(4004, [&](fake::OJson &d) {
            d["extension"] = c.extension;
            d["canPreview"] = c.canPreview;
        });
        open(1, 4004);
        EXPECT_EQ(textOf(u"documentOpen"_s), c.open);
        EXPECT_EQ(visible(u"documentTextPreview"_s), c.preview);
    }
}

TEST_F(DocumentDetailTest, InfoLinksSharesAndLog)
{
    patch(4001, [](fake::OJson &d) {
        d["description"] = "İkinci celse için.";
        d["workItemId"] = 3001;
        // A work item with an id but no title must still get its row, with general wording in
        // place of the title, as checked below.
        d["workItemTitle"] = nullptr;
        d["_shares"] = fake::OJson::array();
        fake::OJson a;
        a["id"] = 92001;
        a["sharedWith"] = fake::OJson{{"id", 3}, {"fullName", "Zeynep Demir"}, {"role", "Stajyer"}, {"title", nullptr}};
        a["sharedBy"] = fake::OJson{{"id", 1}, {"fullName", "Av. Selin Aydın"}, {"role", "Ortak"}, {"title", nullptr}};
        a["createdAt"] = "2026-12-10T09:00:00Z";
        a["note"] = "Duruşmadan önce bakın.";
        a["seenAt"] = "2026-12-11T09:00:00Z";
        // The second share starts as a copy and keeps the sender and the time. Its note and seen
        // time are cleared, so the two rows cover both forms of the subtitle and of the chip.
        fake::OJson b = a;
        b["id"] = 92002;
        b["sharedWith"] = fake::OJson{{"id", 2}, {"fullName", "Av. Mehmet Kaya"}, {"role", "Avukat"}, {"title", nullptr}};
        b["note"] = nullptr;
        b["seenAt"] = nullptr;
        d["_shares"].push_back(a);
        d["_shares"].push_back(b);
    });
    open(1, 4001);
    EXPECT_EQ(textOf(u"documentDescription"_s), u"İkinci celse için."_s);
    EXPECT_TRUE(textOf(u"documentUploadLine"_s).endsWith(u" yükledi"_s));
    EXPECT_TRUE(visible(u"linkCase"_s));
    EXPECT_TRUE(visible(u"linkClient"_s));
    auto *work = find<AppRow>(u"linkWork"_s);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->titleText()->text(), u"İş"_s);
    EXPECT_EQ(work->subtitleText()->text(), u"Bağlı olduğu iş"_s);

    // findChildren follows the order of the children, so the first row is expected to be share
    // 92001 and the second 92002.
    const auto rows = find(u"documentShares"_s)->findChildren<AppRow *>(u"shareRow"_s);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->subtitleText()->text(), u"Duruşmadan önce bakın."_s) << "a note replaces sender and time";
    EXPECT_TRUE(rows[1]->subtitleText()->text().startsWith(u"Av. Selin Aydın gönderdi · "_s));
    EXPECT_EQ(rows[0]->findChild<StatusChip *>(u"shareSeen"_s)->label(), u"Açtı"_s);
    EXPECT_EQ(rows[1]->findChild<StatusChip *>(u"shareSeen"_s)->label(), u"Açmadı"_s);

    auto *log = find<DocumentAccessLogView>(u"accessLog"_s);
    ASSERT_NE(log, nullptr);
    // The expected name comes from the server's own log entry, so the seeded document needs at
    // least one entry.
    EXPECT_EQ(log->rowText(0), QString::fromStdString(doc(4001)["_log"][0]["user"]["fullName"].get<std::string>()) + u" yükledi"_s);
    // Comes last because it leaves the page whose rows were just examined. The number in the new
    // location is the workItemId set at the start.
    work->tap();
    settle();
    EXPECT_EQ(router->location(), u"/work/3001"_s);
}

TEST_F(DocumentDetailTest, NoLinksWithoutFileNumberAndEmptyLogText)
{
    // The case title is left in place on purpose. With the file number, the work item and the
    // client gone, no link remains and the whole section must disappear.
    patch(4002, [](fake::OJson &d) {
        d["caseFileNumber"] = nullptr;
        d["workItemId"] = nullptr;
        d["clientId"] = nullptr;
        d["clientName"] = nullptr;
    });
    {
        // Copied after the patch, so it carries the nulls. Stored records keep shares and log
        // inside the document under underscore names, while the answer has them beside it, hence
        // the erasing. Writing the answer by hand allows an empty log together with the right to
        // see it.
        fake::OJson item = doc(4002);
        item.erase("_shares");
        item.erase("_log");
        item["sizeText"] = "21 KB";
        const fake::OJson out{{"document", item}, {"shares", fake::OJson::array()}, {"accessLog", fake::OJson::array()},
                              {"abilities", {{"canShare", true}, {"canDelete", true}, {"canSeeAccessLog", true}}}};
        server.setFault("GET", "/api/documents/4002", {.status = 200, .body = out.dump()});
    }
    open(1, 4002);
    EXPECT_FALSE(visible(u"documentLinks"_s)) << "a case title without its file number is no link";
    // The two empty lists behave differently: the log keeps its header and says it is empty, while
    // the shares header goes away.
    EXPECT_TRUE(visible(u"accessHeader"_s));
    EXPECT_EQ(textOf(u"accessEmpty"_s), u"Henüz erişim kaydı yok."_s);
    EXPECT_FALSE(visible(u"sharesHeader"_s));
}

TEST_F(DocumentDetailTest, ShareFlowCountsAndInvalidates)
{
    const struct {
        const char *name;
        // The unpick list is clicked after the pick list, and a second click takes a person off
        // again: {2, 3} and then {2} leaves one. One recipient gets a message without a number,
        // three get the count.
        std::vector<long long> pick;
        std::vector<long long> unpick;
        QString button;
        QString message;
    } cases[] = {
        {"two chosen, one taken back", {2, 3}, {2}, u"1 kişiye gönder"_s, u"Belge gönderildi."_s},
        {"three", {2, 3, 6}, {}, u"3 kişiye gönder"_s, u"3 kişiye gönderildi."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(1, 4003);
        // Read in each round, because both rounds share one document and the check at the end is
        // for growth, not for a fixed number.
        const size_t before = doc(4003)["_shares"].size();
        // Cleared after the page has loaded, so the single POST expected below belongs to this
        // round.
        server.clearLog();
        click(u"documentShare"_s);
        QDialog *d = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (d = sheet(u"documentShareDialog"_s)) != nullptr; }));
        auto *send = d->findChild<QPushButton *>(u"shareSend"_s);
        EXPECT_EQ(send->text(), u"Kişi seçin"_s);
        EXPECT_FALSE(send->isEnabled());
        for (long long id : c.pick)
            d->findChild<QPushButton *>(u"shareUser:"_s + QString::number(id))->click();
        for (long long id : c.unpick)
            d->findChild<QPushButton *>(u"shareUser:"_s + QString::number(id))->click();
        EXPECT_EQ(send->text(), c.button);
        d->findChild<QPlainTextEdit *>(u"shareNote"_s)->setPlainText(u"   "_s);
        send->click();
        ASSERT_TRUE(waitUntil([&] { return messages().contains(c.message); }));
        const auto posts = server.requestsTo("/api/documents/4003/share");
        ASSERT_EQ(posts.size(), 1u);
        const auto body = fake::OJson::parse(posts[0].body);
        EXPECT_FALSE(body.contains("note")) << "a blank note is not sent";
        // the page shows the new shares without a manual refresh
        ASSERT_TRUE(waitUntil([&] {
            // Looked up again on each try, since a reload may replace the section or leave it out
            // for a moment.
            auto *g = find(u"documentShares"_s);
            return g && size_t(g->findChildren<AppRow *>(u"shareRow"_s).size()) > before;
        }));
    }
}

// A sheet's action (a free coroutine that outlives the page) answered after the window and
// the container are gone.
TEST_F(DocumentDetailTest, ADeleteAnsweredAfterTheProgramWentAwayTouchesNothing)
{
    open(1, 4006);
    // Held back, so the request is still unanswered when everything is torn down. It has to be set
    // before the action sends the request.
    server.setFault("DELETE", "/api/documents/4006", {.held = true});
    // A weak pointer, so that the case itself does not keep the repository alive after the
    // container is gone.
    std::weak_ptr<DocumentRepository> repo = container->read(documentRepositoryProvider);
    dialogs->answer(true);
    trigger(u"documentDelete"_s);
    tearDownWhileHeld(repo);
}

TEST_F(DocumentDetailTest, DeleteAsksFirstAndClosesThePage)
{
    open(1, 4006);
    dialogs->answer(false);
    trigger(u"documentDelete"_s);
    settle();
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_EQ(dialogs->requests[0].title, u"Belgeyi kaldır"_s);
    EXPECT_TRUE(dialogs->requests[0].message.startsWith(u"\""_s + QString::fromStdString(doc(4006)["fileName"]) + u"\" listelerden kaldırılacak."_s));
    EXPECT_TRUE(dialogs->requests[0].destructive);
    // Loading the detail uses the same path, so requests are expected here. The loop then checks
    // that none of them was a DELETE after the answer was no.
    EXPECT_TRUE(server.requestsTo("/api/documents/4006").size() >= 1);
    for (const auto &r : server.requestsTo("/api/documents/4006"))
        EXPECT_NE(r.method, "DELETE");

    // The refused question left the page open, so the same menu can be used again, this time with
    // a yes.
    dialogs->answer(true);
    trigger(u"documentDelete"_s);
    ASSERT_TRUE(waitUntil([&] { return messages().contains(u"Belge kaldırıldı."_s); }));
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"_s; }));
    EXPECT_TRUE(server.withOffice([](fake::DemoOffice &o) { return o.documentById(4006) == nullptr; }));
}

// Opened on its own (a notification's tap replaces the stack): after the removal the archive
// takes the page's place instead of an error view about the removed document.
TEST_F(DocumentDetailTest, DeleteWithNothingUnderItGoesToTheArchive)
{
    open(1, 4006);
    router->go(u"/documents/4006"_s);
    ASSERT_TRUE(waitUntil([&] { return visible(u"documentContent"_s); }));
    // Guards the setup: with a page beneath, this case would merely repeat the ordinary way back.
    ASSERT_FALSE(router->canPop());
    dialogs->answer(true);
    trigger(u"documentDelete"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/belgeler"_s; }));
    // A depth of 1 shows that the archive replaced the page and was not put on top of it, so there
    // is no way back to the removed document.
    EXPECT_EQ(router->depth(), 1);
    EXPECT_TRUE(messages().contains(u"Belge kaldırıldı."_s));
}

TEST_F(DocumentDetailTest, RefusedDeleteReportsTheServersMessage)
{
    // The fault covers DELETE alone, so the detail still loads normally. The title in the
    // refusal's body is the text the user must see.
    server.setFault("DELETE", "/api/documents/4006", {.status = 403, .body = R"({"title":"Bu belgeyi silme yetkiniz yok."})"});
    open(1, 4006);
    dialogs->answer(true);
    trigger(u"documentDelete"_s);
    ASSERT_TRUE(waitUntil([&] { return messages().contains(u"Bu belgeyi silme yetkiniz yok."_s); }));
    EXPECT_NE(screen(), nullptr) << "the page stays";
}

TEST_F(DocumentDetailTest, EditSendsKindAndBlankDescriptionAsNull)
{
    open(1, 4007);
    trigger(u"documentEdit"_s);
    QDialog *d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = sheet(u"documentEditDialog"_s)) != nullptr; }));
    // Clicked twice on purpose: a plain checkable button would switch off at the second click, and
    // this choice must not.
    auto *karar = d->findChild<QPushButton *>(u"editKind:Karar"_s);
    karar->click();
    karar->click();
    EXPECT_TRUE(karar->isChecked()) << "the chosen kind stays chosen";
    // Spaces and line breaks alone count as blank. The description then goes out as an explicit
    // null, unlike the blank share note, whose key is left out.
    d->findChild<QPlainTextEdit *>(u"editDescription"_s)->setPlainText(u"  \n "_s);
    d->findChild<QPushButton *>(u"editSave"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return messages().contains(u"Belge güncellendi."_s); }));
    const auto puts = server.requestsTo("/api/documents/4007");
    // The path also receives the GET of the detail, so the loop picks out the PUT. The flag keeps
    // the case from passing when no PUT was sent at all.
    bool seen = false;
    for (const auto &r : puts)
        if (r.method == "PUT") {
            seen = true;
            EXPECT_EQ(fake::OJson::parse(r.body), fake::OJson::parse(R"({"kind":"Karar","description":null})"));
        }
    EXPECT_TRUE(seen);
    ASSERT_TRUE(waitUntil([&] { return find<StatusChip>(u"documentKind"_s) && find<StatusChip>(u"documentKind"_s)->label() == u"Karar"_s; }));
}

TEST_F(DocumentDetailTest, OpenButtonDownloadsAndOpensHere)
{
    // A fresh cache directory keeps files from earlier runs out of the way. Qt takes its cache
    // location from XDG_CACHE_HOME on Linux.
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    std::vector<QString> opened;
    // Records the path in place of opening the file. The function refers to a local vector, so it
    // is taken out again before the case ends.
    setDosyaAciciSeam([&opened](const QString &path, const QString &) { opened.push_back(path); });
    patch(4004, [](fake::OJson &d) { d["canPreview"] = false; });
    open(1, 4004);
    click(u"documentOpen"_s);
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(server.requestsTo("/api/documents/4004/content").size(), 1u);
    EXPECT_TRUE(opened[0].endsWith(QString::fromStdString(doc(4004)["fileName"])));
    setDosyaAciciSeam({});
    qunsetenv("XDG_CACHE_HOME");
}

TEST_F(DocumentDetailTest, FailedDetailShowsErrorAndRetry)
{
    // Used up by the first load, so the retry below reaches the seeded document and succeeds.
    server.setFault("GET", "/api/documents/4008", {.status = 404, .body = R"({"title":"Belge bulunamadı."})", .times = 1});
    open(1, 4008);
    ASSERT_TRUE(visible(u"documentError"_s));
    EXPECT_TRUE(menuEntries().isEmpty()) << "no actions without a detail";
    QTest::mouseClick(find<ErrorView>(u"documentError"_s)->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitVisible(u"documentContent"_s));
    for (const QString &k : {u"belge.ac"_s, u"belge.islemler"_s, u"belge.gonder"_s})
        EXPECT_TRUE(OgreticiHedefleri::konum(k).has_value()) << k.toStdString();
}

// ---- the text preview ----------------------------------------------------------------------

class DocumentPreviewTest : public DocumentDetailTest {
protected:
    void serveText(qint64 id, const std::string &text, int status = 200)
    {
        // With a parameter in its type the fake server sends the answer uncompressed: its
        // strongest compression takes longer than the test on a 20 MB text.
        server.setFault("GET", "/api/documents/" + std::to_string(id) + "/text",
                        {.status = status,
                         .body = status == 200 ? fake::OJson{{"text", text}}.dump() : std::string(R"({"title":"Belge bulunamadı."})"),
                         .contentType = "application/json; charset=utf-8"});
        // The preview button appears just for a document that cannot be shown and has a listed
        // extension, so both fields are set whatever the seeded file was.
        patch(id, [](fake::OJson &d) {
            d["extension"] = "docx";
            d["canPreview"] = false;
        });
    }
    void showPreview(qint64 id)
    {
        open(1, id);
        click(u"documentTextPreview"_s);
        // Any of the three endings will do, and the case checks which one it expected. The long
        // limit is there for the 20 MB text.
        ASSERT_TRUE(waitUntil([&] {
            return visible(u"previewText"_s) || visible(u"previewEmpty"_s) || visible(u"previewError"_s);
        }, std::chrono::seconds(60)));
    }
    void openPreview(qint64 id, const std::string &text, int status = 200)
    {
        serveText(id, text, status);
        showPreview(id);
    }
    size_t textRequests(qint64 id) const { return server.requestsTo("/api/documents/" + std::to_string(id) + "/text").size(); }
};

TEST_F(DocumentPreviewTest, TextAsReceivedAndCopied)
{
    // The blank lines at both ends and the indent are the point: trimming anywhere on the way to
    // the screen or the clipboard would fail the comparison.
    const std::string text = "\n\nMADDE 1 - Taraflar\n  kira bedeli\n\n";
    openPreview(4009, text);
    EXPECT_EQ(find<QPlainTextEdit>(u"previewText"_s)->toPlainText(), QString::fromStdString(text));
    EXPECT_EQ(textOf(u"previewTitle"_s), QString::fromStdString(doc(4009)["fileName"]));
    click(u"previewCopy"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(text));
    EXPECT_TRUE(messages().contains(u"Metin kopyalandı."_s));
    // a second opening in the same run asks nothing
    const size_t asked = textRequests(4009);
    // Takes the preview off, so the next click builds a new screen. An unchanged request count
    // then means the text was kept outside the screen.
    router->pop();
    settle();
    click(u"documentTextPreview"_s);
    ASSERT_TRUE(waitVisible(u"previewText"_s));
    EXPECT_EQ(textRequests(4009), asked);
}

TEST_F(DocumentPreviewTest, BlankTextStillOffersCopy)
{
    // Not an empty string, yet nothing readable: the empty view appears, but copying stays on
    // offer, which a failed load does not allow.
    openPreview(4009, " \n\n \t\n");
    EXPECT_TRUE(visible(u"previewEmpty"_s));
    EXPECT_TRUE(visible(u"previewCopy"_s));
}

TEST_F(DocumentPreviewTest, FailuresAndRetry)
{
    // Both statuses are served with the same body, "Belge bulunamadı.". The 415 case therefore
    // shows that the app uses words of its own there, while the 404 case shows the body's title
    // being passed on.
    const struct {
        const char *name;
        int status;
        QString message;
    } cases[] = {
        {"the server cannot read this kind", 415, u"Bu belge türü uygulama içinde önizlenemiyor."_s},
        {"not found: the server's words", 404, u"Belge bulunamadı."_s},
    };
    // Each round takes the next document, 4010 and then 4011, so neither a kept answer nor the
    // fault of the first round can affect the second.
    qint64 id = 4010;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openPreview(id, "", c.status);
        auto *error = find<ErrorView>(u"previewError"_s);
        ASSERT_NE(error, nullptr);
        // The error view may hold several texts, and it is enough that one of them is the expected
        // message.
        bool said = false;
        for (auto *t : error->findChildren<KitText *>())
            said = said || t->text() == c.message;
        EXPECT_TRUE(said);
        EXPECT_FALSE(visible(u"previewCopy"_s));
        const size_t asked = textRequests(id);
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return textRequests(id) == asked + 1; }));
        ++id;
    }
}

TEST_F(DocumentPreviewTest, TwentyMegabytesShowWithoutHanging)
{
    // Varied lines, as a real text is: a repetitive one compresses so well that the network
    // layer takes it for a decompression bomb.
    std::string big;
    big.reserve(20 * 1024 * 1024 + 200);
    // Mixes letters of one and two bytes, right-to-left text and an emoji outside the 16-bit
    // range, so lengths in bytes and in UTF-16 units differ.
    const char *const words[] = {"Madde", "kiracı", "bedeli", "beşinci", "gününe", "öder", "‏עברית", "😀", "ihtarname",
                                 "tahliye", "faiz", "/", "..", "mahkeme", "bilirkişi"};
    // A fixed start value gives the same text in each run. The unsigned multiplication wraps at 32
    // bits, which the generator relies on.
    quint32 seed = 12345;
    // BIGMB sets the size in megabytes. Unset, it reads as 0 and the ?: operator falls back to 20.
    // The limit is tested between lines, so the text ends with a whole line slightly past it.
    while (big.size() < size_t(qEnvironmentVariableIntValue("BIGMB") ?: 20) * 1024 * 1024) {
        for (int w = 0; w < 12; ++w) {
            seed = seed * 1664525u + 1013904223u;
            // The 15 must match the number of words above. The shift skips the lowest bits, which
            // repeat after few steps in this kind of generator.
            big += words[(seed >> 8) % 15];
            big += ' ';
            big += std::to_string((seed >> 4) % 100000);
            big += ' ';
        }
        big += '\n';
    }
    serveText(4009, big);
    showPreview(4009);
    // Reports what the error view says before the next assertion stops the case, so a failure
    // shows its cause.
    if (auto *e = find<ErrorView>(u"previewError"_s))
        for (auto *k : e->findChildren<KitText *>())
            ADD_FAILURE() << k->text().toStdString();
    ASSERT_TRUE(visible(u"previewText"_s));
    // Spacing every line of the text (what the screen does below 512 KB) would take minutes on a
    // text this long: here the lines keep their plain height.
    auto *doc = find<QPlainTextEdit>(u"previewText"_s)->document();
    // Looks at both ends of the document, so spacing that was applied to just a part from either
    // end is noticed too.
    EXPECT_EQ(doc->firstBlock().blockFormat().lineHeightType(), int(QTextBlockFormat::SingleHeight));
    EXPECT_EQ(doc->lastBlock().blockFormat().lineHeightType(), int(QTextBlockFormat::SingleHeight));
    // Qt counts the closing paragraph mark as a character, hence the minus one. Both sides count
    // UTF-16 units, so the emoji is two on each, and equality means nothing was cut off.
    EXPECT_EQ(find<QPlainTextEdit>(u"previewText"_s)->document()->characterCount() - 1, QString::fromStdString(big).size());
}

} // namespace
