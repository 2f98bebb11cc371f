/*
 * Checks the document section that record pages embed: when it shows itself, what it asks the
 * server for, and where its tiles and buttons lead. A test opens a small record page around one
 * section as a chosen user, waits until the section has settled, and compares the widgets with the
 * fake server's own data. The container is shared by the page and the test, so a test can
 * invalidate the list or read the assistant's selection behind the section's back. Rights, faults
 * and file dialog answers have to be set before the step that uses them.
 */
#include "app/core/ui/app_theme.h"
#include "app/data/ai_providers.h"
#include "app/data/document_providers.h"
#include "app/features/documents/document_section.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_labels.h"
#include "tests/documents/document_fixture.h"
#include "tests/support/theme_restore.h"

#include "app/core/ui/file_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The helpers look widgets up anew at each call and keep no pointers, so they stay usable after a
// page is opened again or a list is redrawn.
class DocumentSectionTest : public DocumentScreenFixture {
protected:
    // A page that holds one section under a marker, as record pages embed it.
    void open(long long user, DocumentTarget target, int width = 1300)
    {
        // The target is captured by value because the builder may run after open() has returned.
        start(user, [this, target](const RouteState &) {
            auto *page = new QWidget;
            page->setObjectName(u"recordPage"_s);
            auto *column = new QVBoxLayout(page);
            column->addWidget(new DocumentSection(*container, target, u"Dosyadaki belgeler"_s,
                                                  u"Bu dosyaya belge eklenmedi."_s));
            column->addStretch(1);
            return page;
        }, width, true, {{u"/documents/:id"_s, [](const RouteState &s) {
                             // A plain label stands in for the detail screen, so a tap has a route
                             // to land on without loading a document.
                             auto *p = new QLabel(s.path);
                             p->setObjectName(u"page:"_s + s.path);
                             return p;
                         }}});
    }
    DocumentSection *section() const { return find<DocumentSection>(u"documentSection"_s); }
    // True once loading has ended in one of its three ways: empty text, error line or tiles. A
    // wait on it therefore also ends on a failure, and the test has to check which one it got.
    bool shown() const
    {
        return visible(u"documentSectionEmpty"_s) || visible(u"documentSectionError"_s) || !tiles().isEmpty();
    }
    // Searches the current page alone, so tiles of pages beneath it do not count.
    // isVisibleTo(page) leaves out tiles hidden inside the page, yet does not depend on the page
    // itself being on screen. Without a current page the list is empty.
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

TEST_F(DocumentSectionTest, WithoutReadRightTakesNoRoomAndAsksNothing)
{
    // Revoked before the page opens, so the section is built without the right from the start.
    revoke(4, "documents.read");
    open(4, DocumentTarget{.caseId = 1000});
    ASSERT_TRUE(waitUntil([&] { return section() != nullptr; }));
    DocumentSection *s = section();
    EXPECT_FALSE(s->isVisible());
    // Being hidden is not enough here: the size hint must be zero too, so the section claims no
    // space of its own.
    EXPECT_EQ(s->sizeHint(), QSize(0, 0));
    EXPECT_EQ(documentListRequests(), 0u);
    EXPECT_FALSE(visible(u"documentSectionHeader"_s));
}

TEST_F(DocumentSectionTest, CaseDocumentsWithCountTilesAndTheWayToEach)
{
    // The expected number comes from the server's data, so the test holds when the demo documents
    // change. The check for emptiness keeps it from passing with nothing to show.
    const auto expected = documentIdsWhere([](const fake::OJson &d) { return d["caseId"] == 1000; });
    ASSERT_FALSE(expected.empty());
    open(1, DocumentTarget{.caseId = 1000});
    ASSERT_TRUE(waitUntil([&] { return shown(); }));
    const auto ts = tiles();
    ASSERT_EQ(size_t(ts.size()), expected.size());
    EXPECT_EQ(textOf(u"documentSectionCount"_s), QString::number(qsizetype(expected.size())));
    // one request for the target's first hundred, in every scope
    const auto q = queriesTo("/api/documents");
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(value(q[0], u"caseId"_s), u"1000"_s);
    EXPECT_EQ(value(q[0], u"scope"_s), u"all"_s);
    EXPECT_EQ(value(q[0], u"pageSize"_s), u"100"_s);
    // dense tiles without the context line
    EXPECT_FALSE(visible(u"documentContext"_s));
    // The tile is asked for its id after the tap, so the record page has to stay alive beneath the
    // page just opened.
    ts.front()->tap();
    settle();
    EXPECT_EQ(router->location(), u"/documents/"_s + QString::number(ts.front()->documentId()));
}

TEST_F(DocumentSectionTest, EmptyTargetShowsItsText)
{
    open(4, DocumentTarget{.clientId = 999999});
    ASSERT_TRUE(waitUntil([&] { return shown(); }));
    EXPECT_EQ(textOf(u"documentSectionEmpty"_s), u"Bu dosyaya belge eklenmedi."_s);
    EXPECT_FALSE(visible(u"documentSectionCount"_s)) << "no count for an empty list";
}

TEST_F(DocumentSectionTest, FailedListShowsTheErrorLineWithoutCount)
{
    // A good load comes first, so the error has to replace tiles and a count already drawn.
    open(1, DocumentTarget{.caseId = 1000});
    ASSERT_TRUE(waitUntil([&] { return shown(); }));
    // The fault is set before the invalidation, since the invalidation is what sends the list's
    // next request. The text is then compared by its fixed beginning, not by what follows it.
    server.setFault("GET", "/api/documents", fake::Fault{.status = 500, .body = R"({"title":"Sunucu hatası."})"});
    container->invalidate(linkedDocumentsProvider);
    ASSERT_TRUE(waitVisible(u"documentSectionError"_s));
    EXPECT_TRUE(textOf(u"documentSectionError"_s).startsWith(u"Belgeler yüklenemedi: "_s));
    EXPECT_FALSE(visible(u"documentSectionCount"_s));
}

// A section made again with its list at hand (the page opened again) draws that list once, as
// it is made: nothing of it is drawn to be thrown away.
TEST_F(DocumentSectionTest, MadeWithItsListAtHandDrawsItOnce)
{
    // This first page leaves the list loaded in the container, where the second section finds it.
    open(1, DocumentTarget{.caseId = 1000});
    ASSERT_TRUE(waitUntil([&] { return shown(); }));
    // Owns the second section and destroys it at the end of the test.
    QWidget holder;
    auto *again = new DocumentSection(*container, DocumentTarget{.caseId = 1000}, u"Dosyadaki belgeler"_s,
                                      u"Bu dosyaya belge eklenmedi."_s, &holder);
    // No events run between the making and the counting, so this sees just what the constructor
    // built. Children drawn first and left to deleteLater() would still be found and would push
    // the count above one.
    EXPECT_EQ(again->findChildren<SectionHeader *>().size(), 1);
    EXPECT_EQ(again->findChildren<DocumentTile *>().size(), tiles().size());
}

// The AI shortcuts hand the document to the assistant with the section's case (none for a
// client or work item section).
TEST_F(DocumentSectionTest, AiShortcutsCarryTheSectionsCase)
{
    // The case id expected in the launch: 1000 for the case section, no value for the client
    // section.
    const struct {
        const char *name;
        DocumentTarget target;
        std::optional<qint64> caseId;
    } cases[] = {
        {"case section", DocumentTarget{.caseId = 1000}, 1000},
        {"client section", DocumentTarget{.clientId = 100}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(1, c.target);
        ASSERT_TRUE(waitUntil([&] { return !tiles().isEmpty() && tiles().front()->reviewButton(); }));
        DocumentTile *tile = tiles().front();
        EXPECT_EQ(tile->reviewButton()->text(), u"İncele"_s);
        EXPECT_EQ(tile->summarizeButton()->text(), u"Özetle"_s);
        // Read before the click, so the tile is not needed once the click may have led away from
        // its page.
        const qint64 id = tile->documentId();
        QTest::mouseClick(tile->reviewButton(), Qt::LeftButton);
        settle();
        const auto launch = container->read(aiSelectionProvider);
        // Stops the test here when there is no launch, as the lines below dereference it.
        ASSERT_TRUE(launch.has_value());
        EXPECT_EQ(launch->caseId, c.caseId);
        EXPECT_EQ(launch->kind, AiConversationKind::belgeInceleme);
        EXPECT_TRUE(launch->send);
        // The id goes along in the message text: for document 4001 it has to end in
        // `[belgeId=4001]`.
        EXPECT_TRUE(launch->message->endsWith(u" belgesini incele. [belgeId="_s + QString::number(id) + u"]"_s));
        // The tile is looked up again, as the one clicked may no longer be on the current page.
        ASSERT_TRUE(waitUntil([&] { return !tiles().isEmpty() && tiles().front()->summarizeButton(); }));
        QTest::mouseClick(tiles().front()->summarizeButton(), Qt::LeftButton);
        settle();
        // The first click left belgeInceleme here, so this passes only if the second click
        // replaced the selection.
        EXPECT_EQ(container->read(aiSelectionProvider)->kind, AiConversationKind::ozetleme);
    }
}

// The AI shortcuts' text is in the accent of the theme shown, after every switch of theme.
TEST_F(DocumentSectionTest, AiShortcutsFollowEverySwitchOfTheme)
{
    ThemeRestore restore;
    ASSERT_TRUE(restore.app);
    // With equal accents the checks below could not tell a followed switch from a missed one.
    ASSERT_NE(AppColors::accent.lightValue(), AppColors::accent.darkValue());
    // Starting in light makes every step of the loop a real change: to dark, back to light, and to
    // dark again.
    AppTheme::applyMode(*restore.app, false);
    open(1, DocumentTarget{.caseId = 1000});
    ASSERT_TRUE(waitUntil([&] { return !tiles().isEmpty() && tiles().front()->reviewButton(); }));
    // The same tile is kept through all switches, so its buttons must be restyled in place; a
    // newly built tile would not prove that.
    DocumentTile *tile = tiles().front();
    for (const bool dark : {true, false, true}) {
        SCOPED_TRACE(dark);
        AppTheme::applyMode(*restore.app, dark);
        // name() gives the `#rrggbb` form without alpha, which is the form the style sheet has to
        // contain.
        const QString accent = QColor::fromRgba(dark ? AppColors::accent.darkValue() : AppColors::accent.lightValue()).name();
        for (QPushButton *b : {tile->reviewButton(), tile->summarizeButton()}) {
            SCOPED_TRACE(b->text().toStdString());
            EXPECT_TRUE(b->styleSheet().contains(u"color: "_s + accent + u";"_s)) << b->styleSheet().toStdString();
        }
    }
}

// "Belge ekle" only for writers; it uploads to the section's own record and the section follows.
TEST_F(DocumentSectionTest, AddButtonForWritersUploadsToTheTarget)
{
    open(4, DocumentTarget{.clientId = 999999});
    ASSERT_TRUE(waitUntil([&] { return shown(); }));
    EXPECT_FALSE(visible(u"documentSectionAdd"_s)) << "the assistant reads but does not write";

    // The directory lives until the test ends, so the file is still there when the upload reads
    // it. Closing the file writes its bytes out first.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(u"bilirkisi_itiraz.pdf"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 itiraz");
    file.close();
    // Set up before the button is clicked, so the choice of file is answered with this path and
    // nobody has to pick one.
    ScriptedFileDialogs files;
    files.answer({file.fileName()});
    // Just the difference matters, so the case may begin with any number of documents: with 2
    // before, 3 are expected in the tiles, on the server and in the count.
    const size_t before = documentIdsWhere([](const fake::OJson &d) { return d["caseId"] == 1003; }).size();
    open(1, DocumentTarget{.caseId = 1003});
    ASSERT_TRUE(waitUntil([&] { return shown(); }));
    click(u"documentSectionAdd"_s);
    QWidget *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // The sheet is a window of its own and not a child of the page, so it is searched among
        // the top-level widgets.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"uploadSheet"_s && w->isVisible())
                sheet = w;
        return sheet != nullptr;
    }));
    auto *submit = sheet->findChild<QPushButton *>(u"uploadSheet.submit"_s);
    ASSERT_NE(submit, nullptr);
    submit->click();
    // The test invalidates nothing here; the new tile appears only if the section reloads by
    // itself after the upload.
    ASSERT_TRUE(waitUntil([&] { return size_t(tiles().size()) == before + 1; }));
    EXPECT_EQ(documentIdsWhere([](const fake::OJson &d) { return d["caseId"] == 1003; }).size(), before + 1);
    EXPECT_EQ(textOf(u"documentSectionCount"_s), QString::number(qsizetype(before + 1)));
}

} // namespace
