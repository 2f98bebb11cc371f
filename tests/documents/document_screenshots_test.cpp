// Pictures of the document screens for a person to look at: KOVNEL_BELGE_EKRAN=<folder> under a
// display (QT_QPA_PLATFORM=xcb, e.g. Xvfb); skipped otherwise.

#include "app/core/ui/app_theme.h"
#include "app/data/document_providers.h"
#include "app/features/documents/document_detail_screen.h"
#include "app/features/documents/document_list_screen.h"
#include "app/features/documents/document_preview_screen.h"
#include "app/features/documents/document_section.h"
#include "tests/documents/document_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Each step brings the window into a state, waits for a named widget that marks it, and then calls
// snap(). closeSheets() has to run before a step that follows an open sheet, since the sheet would
// otherwise cover the next picture.
class DocumentScreenShots : public DocumentScreenFixture {
protected:
    // Takes the screen rather than the window's own widget, so sheets in windows of their own are
    // in the picture too. For `arsiv`, dark and 1280 the file is `arsiv-koyu-1280.png`. The folder
    // must already exist, as saving creates none.
    void snap(const QString &out, const QString &what, bool dark, int width)
    {
        // At least 40 x 10 ms, about 0.4 s, with events handled all along, so that late paints and
        // short animations are over before the grab.
        for (int i = 0; i < 40; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
        // The cut starts at the screen's top left corner, so the window has to stand at (0, 0) and
        // be 800 high to fill it.
        QGuiApplication::primaryScreen()
            ->grabWindow(0)
            .copy(0, 0, width, 800)
            .save(u"%1/%2-%3-%4.png"_s.arg(out, what, dark ? u"koyu"_s : u"acik"_s).arg(width));
    }
    // Rejecting closes a sheet without accepting what it holds, and settle() then lets the closing
    // run its course before the next step.
    void closeSheets()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                d->reject();
        settle();
    }
    std::vector<RouteDef> routes()
    {
        return {{u"/documents/:id"_s, [this](const RouteState &s) { return new DocumentDetailScreen(*container, s.pathId()); }},
                {u"/documents/:id/metin"_s, [this](const RouteState &s) {
                     // The pointer is null when the route was opened without a string as its
                     // extra; the preview then gets an empty name.
                     const QString *n = s.extraAs<QString>();
                     return new DocumentTextPreviewScreen(*container, s.pathId(), n ? *n : QString());
                 }},
                {u"/belgeler"_s, [this](const RouteState &) { return new DocumentListScreen(*container); }},
                {u"/kayit-sayfasi"_s, [this](const RouteState &) {
                     // One page with a case section and a work item section, so that both appear
                     // in a single picture.
                     auto *page = new QWidget;
                     auto *l = new QVBoxLayout(page);
                     l->setContentsMargins(28, 20, 28, 20);
                     l->addWidget(new DocumentSection(*container, DocumentTarget{.caseId = 1000}, u"Dosyadaki belgeler"_s,
                                                      u"Bu dosyaya belge eklenmedi."_s));
                     l->addWidget(new DocumentSection(*container, DocumentTarget{.workItemId = 424242}, u"İşin belgeleri"_s,
                                                      u"Bu işe belge eklenmedi."_s));
                     l->addStretch(1);
                     return page;
                 }}};
    }
};

// Two themes by two widths make four passes. A pass takes 12 pictures, or 10 when the list has
// fewer than two cards, so a full run leaves 48 files.
TEST_F(DocumentScreenShots, Goruntuler)
{
    const QString out = qEnvironmentVariable("KOVNEL_BELGE_EKRAN");
    if (out.isEmpty())
        GTEST_SKIP() << "KOVNEL_BELGE_EKRAN not set";
    dialogs.reset(); // messages as the user sees them
    // The office data is changed before the first start(), so the screens load it already in this
    // state.
    server.withOffice([](fake::DemoOffice &o) {
        fake::OJson &d = *o.documentById(4001);
        d["description"] = "3. celse için bilirkişi raporuna itiraz; ekleriyle birlikte.";
        // One share with a note and a seen time (to 3, id 93003) and one with neither (to 6, id
        // 93006), so the detail page is pictured with both forms.
        for (long long to : {3, 6}) {
            fake::OJson s;
            s["id"] = 93000 + to;
            s["sharedWith"] = o.userSummary(to);
            s["sharedBy"] = o.userSummary(1);
            s["createdAt"] = "2026-12-14T09:00:00Z";
            // Both arms are wrapped in OJson because a conditional expression needs one common
            // type.
            s["note"] = to == 3 ? fake::OJson("Duruşmadan önce göz atar mısınız?") : fake::OJson();
            s["seenAt"] = to == 3 ? fake::OJson("2026-12-15T10:00:00Z") : fake::OJson();
            d["_shares"].push_back(s);
        }
        fake::OJson &x = *o.documentById(4004);
        x["canPreview"] = false;
    });
    for (bool dark : {false, true}) {
        AppTheme::applyMode(*qApp, dark);
        for (int width : {1280, 700}) {
            const bool wide = width >= 1000;
            // The pass before made this list fail with a 500 under the same default filter.
            // Resetting the filter alone would not be a change then, so the list is invalidated as
            // well to be loaded anew.
            container->set(documentFilterProvider, DocumentFilter{});
            container->invalidate(documentListProvider);
            start(1, [this](const RouteState &) { return new DocumentListScreen(*container); }, width, wide, routes(), 800);
            window->move(0, 0);
            waitUntil([&] { return visible(u"documentTotal"_s) || visible(u"documentFooter"_s); });
            snap(out, u"arsiv"_s, dark, width);
            // the first card under the pointer, then the second one reached with the keyboard
            if (auto *tiles = find<QWidget>(u"documentTiles"_s)) {
                const auto cards = tiles->findChildren<DocumentTile *>();
                // Two cards are needed: the first for the pointer, the second for the focus.
                if (cards.size() > 1) {
                    QTest::mouseMove(cards[0], cards[0]->rect().center());
                    snap(out, u"arsiv-uzerinde"_s, dark, width);
                    // Takes the pointer off the first card, so the next picture shows the focus
                    // without the hover.
                    QTest::mouseMove(window.get(), QPoint(1, 1));
                    // The Tab reason makes this focus count as coming from the keyboard, not from
                    // a click.
                    cards[1]->setFocus(Qt::TabFocusReason);
                    snap(out, u"arsiv-secili"_s, dark, width);
                    cards[1]->clearFocus();
                }
            }
            click(u"documentFilterButton"_s);
            snap(out, u"arsiv-filtre"_s, dark, width);
            closeSheets();
            // The filter is set on the provider directly, not through the sheet, with a search
            // text meant to match no document.
            DocumentFilter none;
            none.kind = DocumentKind::karar;
            none.search = u"olmayan bir söz"_s;
            container->set(documentFilterProvider, none);
            waitVisible(u"documentListEmpty"_s);
            snap(out, u"arsiv-bos"_s, dark, width);
            // The fault has to be in place before the filter changes, because that change is what
            // makes the list ask the server again.
            server.setFault("GET", "/api/documents", {.status = 500, .body = R"({"title":"Sunucu şu an yanıt veremiyor."})"});
            container->set(documentFilterProvider, DocumentFilter{});
            waitVisible(u"documentListError"_s);
            snap(out, u"arsiv-hata"_s, dark, width);
            server.clearFaults();

            router->push(u"/documents/4001"_s);
            waitVisible(u"documentContent"_s);
            snap(out, u"belge"_s, dark, width);
            // Scrolled to its end, the page shows what did not fit into the 800 pixels of the
            // picture before.
            if (auto *scroll = find<QScrollArea>(u"documentScroll"_s))
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            snap(out, u"belge-alt"_s, dark, width);
            click(u"documentShare"_s);
            snap(out, u"belge-gonder"_s, dark, width);
            closeSheets();
            router->push(u"/documents/4004"_s);
            waitVisible(u"documentContent"_s);
            click(u"documentTextPreview"_s);
            waitVisible(u"previewText"_s);
            snap(out, u"onizleme"_s, dark, width);
            // The path names a single document, so the detail page gets a 404 in place of its
            // record.
            server.setFault("GET", "/api/documents/4010", {.status = 404, .body = R"({"title":"Belge bulunamadı."})"});
            router->push(u"/documents/4010"_s);
            waitVisible(u"documentError"_s);
            snap(out, u"belge-hata"_s, dark, width);
            server.clearFaults();
            router->go(u"/kayit-sayfasi"_s);
            // The count is not shown for an empty list, so this wait ends only once a section has
            // documents to count.
            waitUntil([&] { return visible(u"documentSectionCount"_s); });
            snap(out, u"bolum"_s, dark, width);
        }
    }
    // The theme belongs to the whole application, so it is set back to light for tests that run
    // later in the same process.
    AppTheme::applyMode(*qApp, false);
}

} // namespace
