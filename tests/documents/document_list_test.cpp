#include "app/data/document_providers.h"
#include "app/features/documents/document_list_screen.h"
#include "app/features/documents/document_section.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/ogretici_hedefi.h"
#include "tests/documents/document_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

TEST(DocumentEmptyMessage, FirstRuleThatApplies)
{
    const auto with = [](QString scope, std::optional<DocumentKind> kind, std::optional<QString> search,
                         std::optional<qint64> uploader) {
        DocumentFilter f;
        f.scope = scope;
        f.kind = kind;
        f.search = search;
        f.uploadedById = uploader;
        return f;
    };
    const struct {
        const char *name;
        DocumentFilter filter;
        QString expected;
    } cases[] = {
        {"a kind in shared", with(u"shared"_s, DocumentKind::karar, {}, {}), u"Bu filtrelere uyan belge yok."_s},
        {"an uploader alone", with(u"all"_s, {}, {}, 3), u"Bu filtrelere uyan belge yok."_s},
        {"a search in mine", with(u"mine"_s, {}, u"kira"_s, {}), u"Bu filtrelere uyan belge yok."_s},
        {"shared", with(u"shared"_s, {}, {}, {}),
         u"Size gönderilmiş belge yok.\nMeslektaşınız belge gönderdiğinde burada görünür."_s},
        {"mine", with(u"mine"_s, {}, u""_s, {}), u"Henüz belge yüklemediniz."_s},
        {"all", with(u"all"_s, {}, {}, {}), u"Görebileceğiniz belge yok."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(documentEmptyMessage(c.filter), c.expected);
    }
}

class DocumentListTest : public DocumentScreenFixture {
protected:
    // `filter`: the archive's filter as another screen left it in this session (set after the
    // sign-in, which starts every session's choices afresh).
    void open(long long user, int width = 1300, std::optional<DocumentFilter> filter = std::nullopt)
    {
        start(user,
              [this, filter](const RouteState &) {
                  if (filter)
                      container->set(documentFilterProvider, *filter);
                  return new DocumentListScreen(*container);
              },
              width, true,
              {{u"/documents/:id"_s, [](const RouteState &s) {
                    auto *p = new QLabel(s.path);
                    p->setObjectName(u"page:"_s + s.path);
                    return p;
                }}});
        ASSERT_TRUE(settled());
    }
    DocumentListScreen *screen() const { return qobject_cast<DocumentListScreen *>(router->currentPage()); }
    bool listed() const
    {
        return visible(u"documentScroll"_s) || visible(u"documentListEmpty"_s) || visible(u"documentListError"_s);
    }
    bool settled()
    {
        return waitUntil([&] {
            const auto s = container->read(documentListProvider)->state();
            return (s.isData() && !s.value().loadingMore && listed() && screen()
                    && screen()->shownCount() == int(s.value().items.size()))
                   || (s.isError() && listed());
        });
    }
    QList<DocumentTile *> tiles() const
    {
        QList<DocumentTile *> out;
        if (QWidget *page = router->currentPage())
            for (auto *t : page->findChildren<DocumentTile *>())
                if (t->isVisibleTo(page))
                    out << t;
        return out;
    }
    std::set<long long> shownIds() const
    {
        std::set<long long> out;
        for (auto *t : tiles())
            out.insert(t->documentId());
        return out;
    }
    void chooseScope(const QString &scope)
    {
        auto *tab = find<Tappable>(u"scope:"_s + scope);
        ASSERT_NE(tab, nullptr);
        tab->tap();
        ASSERT_TRUE(settled());
    }
    QDialog *sheet(const QString &name) const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return qobject_cast<QDialog *>(w);
        return nullptr;
    }
    void clickIn(QDialog *d, const QString &name)
    {
        auto *b = d->findChild<QPushButton *>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        b->click();
        settle();
    }
    int filterCount() const
    {
        QWidget *b = find(u"documentFilterButton"_s);
        return b ? b->property("count").toInt() : -1;
    }
    DocumentFilter filter() { return container->read(documentFilterProvider); }
    // What the server holds for a user, by its own rule (uploader, share, or reading all).
    std::set<long long> expected(long long user, const QString &scope)
    {
        std::set<long long> out;
        server.withOffice([&](fake::DemoOffice &o) {
            bool all = false;
            for (const auto &a : o.accounts)
                if (a.user["id"] == user)
                    all = std::find(a.permissions.begin(), a.permissions.end(), "documents.readAll") != a.permissions.end();
            for (const auto &d : o.documents) {
                const bool mine = d["uploadedBy"]["id"] == user;
                bool shared = false;
                for (const auto &s : d["_shares"])
                    shared = shared || s["sharedWith"]["id"] == user;
                if (!(all || mine || shared))
                    continue;
                if ((scope == u"mine" && !mine) || (scope == u"shared" && !(shared && !mine)))
                    continue;
                out.insert(d["id"].get<long long>());
            }
        });
        return out;
    }
    qint64 total() { return container->read(documentListProvider)->state().value().totalCount; }
    QString emptyText() const
    {
        QWidget *e = find(u"documentListEmpty"_s);
        if (!e)
            return {};
        for (auto *t : e->findChildren<KitText *>())
            return t->text();
        return {};
    }
    void checkScopes(long long user, const QString &thirdTab);
};

// Each scope as each kind of user shows what the server lets that user see; an assistant sees
// only what was sent to her.
void DocumentListTest::checkScopes(long long user, const QString &thirdTab)
{
    open(user);
    auto *third = find<SelectorItem>(u"scope:all"_s);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->label(), thirdTab);
    for (const QString &scope : {u"shared"_s, u"mine"_s, u"all"_s}) {
        SCOPED_TRACE(scope.toStdString());
        chooseScope(scope);
        const std::set<long long> want = expected(user, scope);
        if (want.empty()) {
            EXPECT_TRUE(visible(u"documentListEmpty"_s));
            continue;
        }
        EXPECT_EQ(total(), qint64(want.size()));
        for (long long id : shownIds())
            EXPECT_TRUE(want.count(id)) << id;
        EXPECT_EQ(shownIds().size(), std::min<size_t>(want.size(), 30));
    }
}

// The list opened again with its answer at hand: made before it has its place (the router's
// way), its cards wait for the page to be shown instead of being styled twice, and show with it.
TEST_F(DocumentListTest, AKeptListShowsItsCardsWithThePage)
{
    open(1);
    ASSERT_FALSE(tiles().isEmpty());
    auto *page = new DocumentListScreen(*container);
    const auto built = page->findChildren<DocumentTile *>();
    ASSERT_FALSE(built.isEmpty());
    for (auto *tile : built)
        EXPECT_FALSE(tile->testAttribute(Qt::WA_WState_Polished));
    QWidget place;
    auto *column = new QVBoxLayout(&place);
    column->addWidget(page);
    place.resize(1300, 820);
    place.show();
    EXPECT_TRUE(waitUntil([&] {
        const auto shown = page->findChildren<DocumentTile *>();
        return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [](auto *t) { return t->isVisible(); });
    }));
}

// Made apart, the list cannot know the height it will have: it builds what a screen holds, not
// the whole page, and once shown in a taller place it adds at once the cards missing from view
// (before any paint), each in its own place below the one before.
TEST_F(DocumentListTest, AListMadeApartFillsItsPlaceWhenShown)
{
    open(1);
    ASSERT_EQ(container->read(documentListProvider)->state().value().items.size(), 30u);
    auto *page = new DocumentListScreen(*container);
    const int made = page->tilesBuilt();
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 30) << "the rest of the page comes after the first paint";
    QWidget place;
    auto *column = new QVBoxLayout(&place);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    place.resize(1300, 2200);
    place.show();
    const int viewport = page->scrollArea()->viewport()->height();
    ASSERT_GT(viewport, 1800);
    QList<DocumentTile *> shown;
    for (auto *t : page->findChildren<DocumentTile *>())
        if (t->isVisible())
            shown << t;
    std::sort(shown.begin(), shown.end(), [](auto *a, auto *b) { return a->y() < b->y(); });
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_GT(page->tilesBuilt(), made);
    EXPECT_LT(page->tilesBuilt(), 30);
    EXPECT_GE(shown.back()->geometry().bottom(), viewport) << "no empty room at the foot of the first frame";
    for (int i = 1; i < shown.size(); ++i)
        EXPECT_LT(shown[i - 1]->geometry().bottom(), shown[i]->y()) << i;
}

TEST_F(DocumentListTest, ScopesAsPartner) { checkScopes(1, u"Ofis"_s); }
TEST_F(DocumentListTest, ScopesAsLawyer) { checkScopes(2, u"Tümü"_s); }
TEST_F(DocumentListTest, ScopesAsIntern) { checkScopes(3, u"Tümü"_s); }

TEST_F(DocumentListTest, ScopesAsAssistantSeeOnlyWhatWasSentToHer)
{
    std::set<long long> own = expected(4, u"mine"_s);
    EXPECT_TRUE(expected(4, u"shared"_s).empty());
    EXPECT_EQ(expected(4, u"all"_s), own) << "nothing of the others before a share";
    server.withOffice([](fake::DemoOffice &o) {
        fake::OJson s;
        s["id"] = 90001;
        s["sharedWith"] = o.userSummary(4);
        s["sharedBy"] = o.userSummary(2);
        s["createdAt"] = "2026-12-01T09:00:00Z";
        s["note"] = nullptr;
        s["seenAt"] = nullptr;
        (*o.documentById(4005))["_shares"].push_back(s);
    });
    checkScopes(4, u"Tümü"_s);
    own.insert(4005);
    EXPECT_EQ(shownIds(), own) << "her own uploads and the one sent to her";
    EXPECT_EQ(expected(4, u"shared"_s), std::set<long long>{4005});
    // "Gelen" carries the unseen count
    ASSERT_TRUE(waitUntil([&] { return find<SelectorItem>(u"scope:shared"_s)->count() == 1; }));
}

TEST_F(DocumentListTest, FilterSheetChipsAndTheirQuery)
{
    open(1);
    click(u"documentFilterButton"_s);
    QDialog *d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = sheet(u"documentFilterDialog"_s)) != nullptr; }));
    clickIn(d, u"filterKind:Karar"_s);
    clickIn(d, u"filterKind:Tebligat"_s);
    EXPECT_FALSE(d->findChild<QPushButton *>(u"filterKind:Karar"_s)->isChecked());
    EXPECT_TRUE(d->findChild<QPushButton *>(u"filterKind:Tebligat"_s)->isChecked());
    clickIn(d, u"filterSource:UyapAktarim"_s);
    clickIn(d, u"filterApply"_s);
    ASSERT_TRUE(settled());
    EXPECT_EQ(filter().kind, DocumentKind::tebligat);
    EXPECT_EQ(filter().source, DocumentSource::uyapAktarim);
    EXPECT_EQ(filterCount(), 2);
    EXPECT_EQ(textOf(u"chip:kind"_s), u"Tebligat"_s);
    EXPECT_EQ(textOf(u"chip:source"_s), u"UYAP"_s);
    const auto q = queriesTo("/api/documents").back();
    EXPECT_EQ(value(q, u"kind"_s), u"Tebligat"_s);
    EXPECT_EQ(value(q, u"source"_s), u"UyapAktarim"_s);
    EXPECT_EQ(value(q, u"page"_s), u"1"_s);
    for (auto *t : tiles()) {
        EXPECT_EQ(t->kindLabel(), u"Tebligat"_s);
        // the card draws its chips: screen readers hear them from the card
        EXPECT_TRUE(t->accessibleDescription().contains(u"Tebligat"_s)) << t->accessibleDescription().toStdString();
        EXPECT_TRUE(t->accessibleDescription().contains(u"UYAP"_s)) << t->accessibleDescription().toStdString();
    }

    // removing a chip clears only its part
    click(u"chip:source"_s);
    ASSERT_TRUE(settled());
    EXPECT_EQ(filter().source, std::nullopt);
    EXPECT_EQ(filter().kind, DocumentKind::tebligat);
    EXPECT_FALSE(visible(u"chip:source"_s));

    // tapping the chosen kind again leaves no kind; dismissing changes nothing
    click(u"documentFilterButton"_s);
    ASSERT_TRUE(waitUntil([&] { return (d = sheet(u"documentFilterDialog"_s)) != nullptr; }));
    clickIn(d, u"filterKind:Tebligat"_s);
    EXPECT_EQ(d->findChild<DocumentFilterSheet *>()->draft().kind, std::nullopt);
    d->reject();
    settle();
    EXPECT_EQ(filter().kind, DocumentKind::tebligat);
}

// "Temizle" keeps the search and the uploader set elsewhere; the uploader has no chip but counts.
TEST_F(DocumentListTest, ClearKeepsSearchAndUploader)
{
    DocumentFilter start;
    start.kind = DocumentKind::karar;
    start.search = u"zzzz-yok"_s;
    start.uploadedById = 3;
    open(1, 1300, start);
    EXPECT_EQ(filterCount(), 2);
    click(u"documentFilterButton"_s);
    QDialog *d = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (d = sheet(u"documentFilterDialog"_s)) != nullptr; }));
    clickIn(d, u"filterClear"_s);
    ASSERT_TRUE(settled());
    EXPECT_EQ(filter().kind, std::nullopt);
    EXPECT_EQ(filter().search, u"zzzz-yok"_s);
    EXPECT_EQ(filter().uploadedById, 3);
    EXPECT_EQ(filterCount(), 1);
    EXPECT_FALSE(visible(u"chip:kind"_s));
    EXPECT_TRUE(visible(u"chip:search"_s));
    ASSERT_TRUE(visible(u"documentListEmpty"_s));
    EXPECT_EQ(emptyText(), u"Bu filtrelere uyan belge yok."_s);
}

TEST_F(DocumentListTest, SearchFollowsTypingSubmitsOnEnterAndClears)
{
    open(1);
    EXPECT_FALSE(visible(u"documentSearch"_s));
    click(u"documentSearchToggle"_s);
    ASSERT_TRUE(waitVisible(u"documentSearch"_s));
    auto *field = find<QLineEdit>(u"documentSearch"_s);
    const size_t before = documentListRequests();
    enter(field, u"kira"_s);
    // once the typing pauses, one search for the whole word, no Enter needed
    ASSERT_TRUE(waitUntil([&] { return filter().search == u"kira"_s; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(documentListRequests(), before + 1);
    EXPECT_EQ(textOf(u"chip:search"_s), u"\"kira\""_s);
    for (auto *t : tiles())
        EXPECT_TRUE(t->accessibleName().contains(u"Kira"_s, Qt::CaseInsensitive)
                    || t->findChild<KitText *>(u"documentDescription"_s));
    // Enter searches at once, without waiting for the pause
    enter(field, u"vekalet"_s);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(filter().search, u"vekalet"_s);
    ASSERT_TRUE(settled());
    // the chip clears the filter, not the field
    click(u"chip:search"_s);
    ASSERT_TRUE(settled());
    EXPECT_EQ(filter().search, u""_s);
    EXPECT_EQ(find<QLineEdit>(u"documentSearch"_s)->text(), u"vekalet"_s);
    // searched, then closed: both emptied
    QTest::keyClick(find<QLineEdit>(u"documentSearch"_s), Qt::Key_Return);
    ASSERT_TRUE(settled());
    click(u"documentSearchToggle"_s);
    ASSERT_TRUE(settled());
    EXPECT_EQ(filter().search, u""_s);
    click(u"documentSearchToggle"_s);
    ASSERT_TRUE(waitVisible(u"documentSearch"_s));
    EXPECT_EQ(find<QLineEdit>(u"documentSearch"_s)->text(), QString());
}

// Coming back to the archive with a search kept in the filter: the field starts closed and
// empty, the search shows as its chip.
TEST_F(DocumentListTest, AKeptSearchOpensWithTheFieldClosed)
{
    DocumentFilter kept;
    kept.search = u"kira"_s;
    open(1, 1300, kept);
    EXPECT_FALSE(screen()->searchOpen());
    EXPECT_FALSE(visible(u"documentSearch"_s));
    EXPECT_EQ(textOf(u"chip:search"_s), u"\"kira\""_s);
    click(u"documentSearchToggle"_s);
    ASSERT_TRUE(waitVisible(u"documentSearch"_s));
    EXPECT_EQ(find<QLineEdit>(u"documentSearch"_s)->text(), QString());
}

// Scrolling near the end loads the next page; the rows already shown stay as they are.
TEST_F(DocumentListTest, EndlessPagesAppendWithoutRebuilding)
{
    open(1, 1300);
    ASSERT_EQ(tiles().size(), 30);
    DocumentTile *first = tiles().front();
    EXPECT_TRUE(visible(u"documentFooter"_s));
    EXPECT_FALSE(visible(u"documentTotal"_s)) << "more to come: empty space";
    for (int page = 2; page <= 3; ++page) {
        auto *bar = screen()->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        ASSERT_TRUE(waitUntil([&] { return tiles().size() == std::min(30 * page, 80); }));
        ASSERT_TRUE(settled());
        EXPECT_EQ(value(queriesTo("/api/documents").back(), u"page"_s), QString::number(page));
    }
    EXPECT_EQ(tiles().front(), first);
    EXPECT_EQ(screen()->tilesBuilt(), 80);
    EXPECT_EQ(textOf(u"documentTotal"_s), u"Toplam 80 belge"_s);
    // at the end nothing more is asked
    const size_t asked = documentListRequests();
    screen()->scrollArea()->verticalScrollBar()->setValue(0);
    screen()->scrollArea()->verticalScrollBar()->setValue(screen()->scrollArea()->verticalScrollBar()->maximum());
    QTest::qWait(200);
    EXPECT_EQ(documentListRequests(), asked);
}

// A reload of the same query (after a change elsewhere) keeps the rows on screen until the
// answer comes; a new filter shows the placeholders.
TEST_F(DocumentListTest, SameQueryReloadKeepsRowsNewFilterShowsSkeletons)
{
    open(1);
    // The list may delete its tiles when the scope changes: hold the first one weakly.
    QPointer<DocumentTile> first = tiles().front();
    // The answers are held long enough for the screen to be looked at while they are awaited.
    server.setFault("GET", "/api/documents", {.delayMs = 1500, .times = 2});
    size_t asked = documentListRequests();
    invalidateDocumentData(*container);
    ASSERT_TRUE(waitUntil([&] { return documentListRequests() > asked; }));
    EXPECT_FALSE(visible(u"documentSkeletons"_s));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    ASSERT_TRUE(settled());
    EXPECT_EQ(tiles().front(), first.data());
    server.setFault("GET", "/api/documents", {.delayMs = 1500, .times = 1});
    asked = documentListRequests();
    find<Tappable>(u"scope:mine"_s)->tap();
    ASSERT_TRUE(waitUntil([&] { return documentListRequests() > asked; }));
    EXPECT_TRUE(waitUntil([&] { return visible(u"documentSkeletons"_s) && (!first || !first->isVisible()); }));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(tiles().isEmpty());
}

// A change elsewhere reloads the list while the reader is down in it: the cards built anew put the
// reader back in their place, also when a layout pass comes first (a busy machine), and the end
// of the list is not taken as reached.
TEST_F(DocumentListTest, AReloadedListKeepsTheScrollPlaceAndAsksForNoMorePages)
{
    open(1);
    ASSERT_EQ(tiles().size(), 30);
    QScrollBar *bar = screen()->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 1500; }));
    bar->setValue(1000);
    flushQueued();
    ASSERT_EQ(bar->value(), 1000);

    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "a layout pass first" : "as it comes");
        QObject probe;
        if (busy)
            container->watch(documentListProvider, &probe, [](const auto &) { layOutAtOnce(); });
        server.withOffice([](fake::DemoOffice &o) {
            for (auto &d : o.documents)
                d["fileName"] = "Yeni " + d["fileName"].get<std::string>();
        });
        server.clearLog();
        container->invalidate(documentListProvider);
        ASSERT_TRUE(waitUntil([&] { return documentListRequests() > 0; }));
        ASSERT_TRUE(settled());
        flushQueued();
        EXPECT_EQ(bar->value(), 1000);
        EXPECT_EQ(documentListRequests(), 1u);
        EXPECT_EQ(value(queriesTo("/api/documents").back(), u"page"_s), u"1"_s);
    }

    // Made again out of sight, under a page opened from it: no page is asked for, and the way
    // back finds the reader's place.
    auto *list = screen();
    router->push(u"/documents/4001"_s);
    settle();
    ASSERT_FALSE(list->isVisible());
    server.withOffice([](fake::DemoOffice &o) { o.documents.front()["fileName"] = "Başka ad.pdf"; });
    server.clearLog();
    container->invalidate(documentListProvider);
    ASSERT_TRUE(waitUntil([&] {
        const auto s = container->read(documentListProvider)->state();
        return s.isData() && documentListRequests() > 0 && list->shownCount() == int(s.value().items.size());
    }));
    layOutAtOnce();
    flushQueued();
    router->pop();
    ASSERT_TRUE(settled());
    flushQueued();
    EXPECT_EQ(bar->value(), 1000);
    EXPECT_EQ(documentListRequests(), 1u);
}

TEST_F(DocumentListTest, FailedPageShowsErrorAndRetryReloads)
{
    server.setFault("GET", "/api/documents", {.status = 500, .body = R"({"title":"Belge listesi alınamadı."})", .times = 1});
    open(1);
    ASSERT_TRUE(visible(u"documentListError"_s));
    auto *error = find<ErrorView>(u"documentListError"_s);
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return tiles().size() == 30; }));
}

// The floating "Belge ekle" and the empty view's action only for writers.
TEST_F(DocumentListTest, AddButtonsFollowTheWriteRight)
{
    const struct {
        const char *name;
        long long user;
        bool add;
    } cases[] = {{"partner", 1, true}, {"intern", 3, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentFilter nothing;
        nothing.search = u"hiçbir belgede olmayan söz"_s;
        open(c.user, 1300, nothing);
        EXPECT_EQ(visible(u"documentAddFab"_s), c.add);
        ASSERT_TRUE(visible(u"documentListEmpty"_s));
        EXPECT_EQ(find<EmptyView>(u"documentListEmpty"_s)->actionButton() != nullptr, c.add);
        EXPECT_EQ(OgreticiHedefleri::konum(u"belgeler.ekle"_s).has_value(), c.add);
    }
}

TEST_F(DocumentListTest, TourTargetsAndTiles)
{
    open(1);
    const QStringList keys{u"belgeler.kapsam"_s, u"belgeler.ara"_s, u"belgeler.filtre"_s, u"belgeler.ilk"_s};
    for (const QString &k : keys)
        EXPECT_TRUE(OgreticiHedefleri::konum(k).has_value()) << k.toStdString();
    // the archive's tiles carry what they belong to and no AI buttons; a tap opens the document
    DocumentTile *t = tiles().front();
    EXPECT_EQ(t->reviewButton(), nullptr);
    EXPECT_NE(t->findChild<KitText *>(u"documentContext"_s), nullptr);
    const qint64 id = t->documentId();
    t->tap();
    settle();
    EXPECT_EQ(router->location(), u"/documents/"_s + QString::number(id));
}

} // namespace
