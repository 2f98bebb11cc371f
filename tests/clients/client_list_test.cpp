/*
 * Checks the client list on two levels: plain functions for the summary, filter, shown client and
 * case counts, then the whole screen run against the fixture's server. Screen tests change the
 * server's data, invalidate a provider and poll until the widgets match, because a change on the
 * server alone does not reach the screen. Many of them hold a QPointer or a raw pointer across the
 * change to tell a widget that was kept from one that was built again. Window width decides
 * whether a table with a side panel, a table alone or tiles are shown, so the width given at
 * opening matters to each screen test.
 */
#include "app/data/case_providers.h"
#include "app/features/clients/client_list_screen.h"
#include "app/widgets/common_views.h"
#include "app/widgets/data_table.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/ogretici_hedefi.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include "tests/cases/screen_fixture.h"

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// The name follows from the id, for example "Müvekkil 3", and the fields not set here keep their
// defaults.
ClientListItem client(qint64 id, ClientType type, bool active = true)
{
    ClientListItem c;
    c.id = id;
    c.fullName = u"Müvekkil "_s + QString::number(id);
    c.type = type;
    c.isActive = active;
    return c;
}

class ClientList : public ScreenFixture {
protected:
    void open(long long user = 1, int width = 1400, bool sidebar = true)
    {
        start(user, [this](const RouteState &) { return new ClientsScreen(*container); }, width, sidebar);
        // Table, tiles and empty view all count as listed, so the same helper serves wide windows,
        // narrow ones and an office without clients.
        ASSERT_TRUE(waitUntil([&] { return listed(); }));
    }
    // Null while another page, such as a client's own page, is on top of the list.
    ClientsScreen *screen() const { return qobject_cast<ClientsScreen *>(router->currentPage()); }
    // `n` more clients, "Ek Müvekkil 0…", ids from 900, after the demo office's 28.
    void addClients(int n)
    {
        server.withOffice([n](fake::DemoOffice &o) {
            // A copy, not a reference, because push_back may move the elements. Cloning an
            // existing client also gives the new ones every field the server expects; only id and
            // name are replaced.
            const fake::OJson model = o.clients.front();
            for (int i = 0; i < n; ++i) {
                fake::OJson c = model;
                c["id"] = 900 + i;
                c["fullName"] = "Ek Müvekkil " + std::to_string(i);
                o.clients.push_back(c);
            }
        });
    }
    // 300 more cases of client 100, "2026/1…", ids from 70000, after its own; returns the ids of
    // all its cases in the server's order.
    std::vector<qint64> addCasesOfClient100()
    {
        std::vector<qint64> ids;
        server.withOffice([&ids](fake::DemoOffice &o) {
            const fake::OJson model = o.cases.front();
            for (int i = 0; i < 300; ++i) {
                fake::OJson k = model;
                k["id"] = 70000 + i;
                k["clientId"] = 100;
                k["fileNumber"] = "2026/" + std::to_string(i + 1);
                o.cases.push_back(k);
            }
            // Collected by walking all cases after the additions, so the client's own earlier
            // cases come first, then 70000 to 70299, just as the server stores them.
            for (const auto &k : o.cases)
                if (k["clientId"] == 100)
                    ids.push_back(k["id"].get<qint64>());
        });
        return ids;
    }
    bool listed() const { return visible(u"clientTable"_s) || visible(u"clientTiles"_s) || visible(u"clientEmpty"_s); }
    ClientPanel *panel() const
    {
        auto *p = find<ClientPanel>(u"clientPanel"_s);
        // A panel that exists but is hidden counts as none, so tests can treat a null result as
        // "no panel on screen".
        return p && p->isVisible() ? p : nullptr;
    }
    // With no panel the result is -1, which matches no client, so waits can go on polling while
    // the panel is absent or being replaced.
    qint64 panelId() const { return panel() ? panel()->clientId() : -1; }
    QString emptyText() const
    {
        QStringList texts;
        if (auto *e = find<EmptyView>(u"clientEmpty"_s))
            for (auto *t : e->findChildren<KitText *>())
                texts << t->text();
        // All texts of the view are joined, so comparing with a single sentence also proves that
        // the view shows nothing else.
        return texts.join(u'|');
    }
};

TEST(ClientListLogic, SummaryTypeFilterAndShownClient)
{
    // Two people (1 and 3) and two companies (2 and 4). Client 3 is inactive yet still counts as a
    // person in the summary.
    const std::vector<ClientListItem> all{client(1, ClientType::gercekKisi), client(2, ClientType::tuzelKisi),
                                          client(3, ClientType::gercekKisi, false), client(4, ClientType::tuzelKisi)};
    Paged<ClientListItem> page;
    page.items = all;
    page.totalCount = 4;
    EXPECT_EQ(clientSummary(&page, true), u"4 müvekkil · 2 kişi · 2 şirket");
    // The flag only decides whether people are counted in words: without it their part is dropped,
    // while the total stays 4.
    EXPECT_EQ(clientSummary(&page, false), u"4 müvekkil · 2 şirket");
    // Four items of 250 are at hand, so counts by type would cover only part of the clients and
    // are left out.
    page.totalCount = 250; // more than were sent: the server's total alone
    EXPECT_EQ(clientSummary(&page, true), u"250 müvekkil");
    // A type with no clients gets no "0 şirket" part. Without the people part, the total then
    // stands alone.
    page.items = {client(1, ClientType::gercekKisi)};
    page.totalCount = 1;
    EXPECT_EQ(clientSummary(&page, true), u"1 müvekkil · 1 kişi");
    EXPECT_EQ(clientSummary(&page, false), u"1 müvekkil");
    EXPECT_EQ(clientSummary(nullptr, true), std::nullopt);

    const auto companies = clientsByType(all, ClientType::tuzelKisi);
    ASSERT_EQ(companies.size(), 2u);
    // The companies are 2 and 4, so index 1 holding 4 shows that filtering keeps the list's order.
    EXPECT_EQ(companies[1].id, 4);
    EXPECT_EQ(clientsByType(all, std::nullopt).size(), 4u);

    // A selection counts only while it is in the list. With client 3 selected and the list cut
    // down to companies 2 and 4, the first one, 2, is shown; an empty list shows nobody, whatever
    // is selected.
    const struct {
        const char *name;
        std::vector<ClientListItem> list;
        std::optional<qint64> selected;
        std::optional<qint64> shown;
    } rules[] = {
        {"selected and listed", all, 3, 3},
        {"selected but filtered out", companies, 3, 2},
        {"nothing selected", all, std::nullopt, 1},
        {"empty list", {}, 3, std::nullopt},
    };
    for (const auto &r : rules) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(shownClientId(r.list, r.selected), r.shown);
    }
    // A round trip: pill 2 turned into a type and back must give 2 again, which keeps the two
    // mappings in step.
    EXPECT_EQ(clientTypePillIndex(clientTypeForPill(2)), 2);
    EXPECT_EQ(clientTypeLabel(ClientType::tuzelKisi), u"Şirket");
}

TEST(ClientListLogic, CaseCountsAndAvatarColours)
{
    auto k = [](CaseStatus s) {
        CaseListItem c;
        c.status = s;
        return c;
    };
    EXPECT_EQ(clientCaseCounts({}), u"");
    // Closed and archived cases are counted together, hence "2 kapalı" from one of each. A group
    // with no cases is left out, as the single closed case below shows.
    EXPECT_EQ(clientCaseCounts({k(CaseStatus::aktif), k(CaseStatus::aktif), k(CaseStatus::askida), k(CaseStatus::kapandi),
                                k(CaseStatus::arsivlendi)}),
              u"2 açık · 1 askıda · 2 kapalı");
    EXPECT_EQ(clientCaseCounts({k(CaseStatus::kapandi)}), u"1 kapalı");

    // Initials come from the first two words, so "A.Ş." plays no part. A name of one word, like
    // "ışıl" below, gives its first two letters in capitals.
    ClientAvatar company(u"Boğaziçi Lojistik A.Ş."_s, ClientType::tuzelKisi, 40, false);
    EXPECT_EQ(company.initials(), u"BL");
    EXPECT_EQ(company.textColor(), AppColors::accentDeep.resolved());
    EXPECT_EQ(company.backgroundColor(), AppColors::accentSoft.resolved());
    // The last argument marks the avatar as muted, which replaces its usual colours with the faint
    // ones.
    ClientAvatar inactive(u"ışıl"_s, ClientType::gercekKisi, 40, true);
    EXPECT_EQ(inactive.initials(), u"IŞ");
    EXPECT_EQ(inactive.textColor(), AppColors::faint.resolved());
    EXPECT_EQ(inactive.backgroundColor(), AppColors::surfaceHigh.resolved());
}

TEST_F(ClientList, OneRequestPerSearchAndTypesOnTheDevice)
{
    open();
    ASSERT_TRUE(screen()->showsPanel());
    auto queries = queriesTo("/api/clients");
    ASSERT_EQ(queries.size(), 1u);
    // The whole query is pinned: an empty search is still sent, inactive clients are not asked
    // for, and one page of 200 is requested.
    EXPECT_EQ(queries[0].toString(), u"search=&includeInactive=false&page=1&pageSize=200");
    ASSERT_TRUE(waitVisible(u"clientSummary"_s));
    EXPECT_EQ(textOf(u"clientSummary"_s), u"28 müvekkil · 22 kişi · 6 şirket");
    ASSERT_TRUE(waitUntil([&] { return find<AppDataTable>(u"clientTable"_s)->rows().size() == 28; }));

    // Choosing a type filters the answer already received: 6 of 28 rows stay and no second request
    // is made. The summary goes on describing the whole answer, not the filtered rows.
    click(u"clientType:2"_s);
    ASSERT_TRUE(waitUntil([&] { return find<AppDataTable>(u"clientTable"_s)->rows().size() == 6; }));
    EXPECT_EQ(queriesTo("/api/clients").size(), 1u);
    EXPECT_EQ(textOf(u"clientSummary"_s), u"28 müvekkil · 22 kişi · 6 şirket");

    // Unlike the type, a search goes to the server, with the text passed on exactly as typed. The
    // company filter is still on, so the single row satisfies both.
    enter(find<QLineEdit>(u"clientSearch"_s), u"LOJİSTİK"_s);
    ASSERT_TRUE(waitUntil([&] { return queriesTo("/api/clients").size() == 2; }));
    EXPECT_EQ(value(queriesTo("/api/clients").back(), u"search"_s), u"LOJİSTİK");
    // The table's visibility is tested before its rows are read, because find may have no table to
    // return while the list is being replaced.
    ASSERT_TRUE(waitUntil([&] { return container->read(clientListProvider).isData() && visible(u"clientTable"_s)
                                      && find<AppDataTable>(u"clientTable"_s)->rows().size() == 1; }));

    // a type with none among the received clients, search or not
    container->set(clientSearchProvider, u"Ahmet"_s);
    // The search and the type are set straight on the providers here. Together they match nobody,
    // and the text for a failed search appears.
    container->set(clientTypeFilterProvider, std::optional<ClientType>(ClientType::tuzelKisi));
    ASSERT_TRUE(waitUntil([&] { return visible(u"clientEmpty"_s) && container->read(clientListProvider).isData(); }));
    EXPECT_EQ(emptyText(), u"Aramanıza uyan müvekkil bulunamadı.");
    container->set(clientSearchProvider, QString());
    ASSERT_TRUE(waitUntil([&] { return container->read(clientListProvider).isData() && visible(u"clientTable"_s); }));
    // Only the companies go, so people are still received while the filter hides them all. Even
    // with the search empty, this must read as "nothing matches", not as an office without
    // clients.
    server.withOffice([](fake::DemoOffice &o) {
        std::erase_if(o.clients, [](const fake::OJson &c) { return c["type"] == "TuzelKisi"; });
    });
    container->invalidate(clientListProvider);
    ASSERT_TRUE(waitUntil([&] { return visible(u"clientEmpty"_s) && container->read(clientListProvider).isData(); }));
    EXPECT_EQ(emptyText(), u"Aramanıza uyan müvekkil bulunamadı.");
    server.withOffice([](fake::DemoOffice &o) { o.clients.clear(); });
    // The type filter is lifted together with the removal of the last clients; only an empty
    // answer without filters may say that there are no clients yet.
    container->set(clientTypeFilterProvider, std::optional<ClientType>());
    container->invalidate(clientListProvider);
    ASSERT_TRUE(waitUntil([&] { return emptyText() == u"Henüz müvekkil yok." && container->read(clientListProvider).isData(); }));
}

TEST_F(ClientList, PanelShowsTheSelectedClientWhileTheFilterHoldsIt)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return panelId() == 100; })); // the first client, nothing selected
    // The panel falls back to the first client without storing it as a selection. Its row is still
    // marked, so the mark follows the client shown, not the provider.
    EXPECT_FALSE(container->read(selectedClientIdProvider).has_value());
    EXPECT_TRUE(find<AppDataTable>(u"clientTable"_s)->rows()[0]->isSelected());

    // 104 is the first company
    click(u"clientRow:104"_s);
    EXPECT_EQ(container->read(selectedClientIdProvider), 104);
    ASSERT_TRUE(waitUntil([&] { return panelId() == 104; }));
    EXPECT_TRUE(find<TableLine>(u"clientRow:104"_s)->isSelected());
    ASSERT_TRUE(waitVisible(u"panelName"_s));
    EXPECT_EQ(textOf(u"panelName"_s), u"Boğaziçi Lojistik A.Ş.");
    EXPECT_EQ(textOf(u"contact:VKN"_s), u"1000031676"); // a company's number unmasked
    EXPECT_TRUE(OgreticiHedefleri::konum(u"muvekkil.panel"_s).has_value());

    // Pill 1 keeps only people, so company 104 leaves the list and the panel falls back to 100.
    // The stored selection stays 104, which is why pill 0 brings 104 back without another click.
    click(u"clientType:1"_s);
    ASSERT_TRUE(waitUntil([&] { return panelId() == 100; }));
    EXPECT_EQ(container->read(selectedClientIdProvider), 104);
    click(u"clientType:0"_s);
    ASSERT_TRUE(waitUntil([&] { return panelId() == 104; }));

    // a person's identity number is masked; the panel's buttons open the forms
    click(u"clientRow:101"_s);
    ASSERT_TRUE(waitUntil([&] { return panelId() == 101 && visible(u"contact:T.C. kimlik"_s); }));
    // Three leading and two trailing digits stay, with six stars between them, so the length is
    // still 11.
    EXPECT_EQ(textOf(u"contact:T.C. kimlik"_s), u"100******29");
    ASSERT_TRUE(waitVisible(u"panelCaseCounts"_s));
    click(u"panelNewCase"_s);
    EXPECT_EQ(router->location(), u"/cases/new?clientId=101");
    // Back to the list, where the panel must still show client 101 for the next click to open that
    // client's form.
    router->pop();
    click(u"panelEdit"_s);
    EXPECT_EQ(router->location(), u"/clients/101/edit");
}

// A long list shows its first rows at once and the rest after; choosing a client moves the
// selection over the rows already built instead of building them again.
TEST_F(ClientList, LongListCompletesInOrderAndChoosingKeepsTheRows)
{
    addClients(70);
    open();
    auto *table = find<AppDataTable>(u"clientTable"_s);
    ASSERT_NE(table, nullptr);
    // The demo office's 28 clients plus 70. The wait is needed because the table may be visible
    // before its last rows are built.
    ASSERT_TRUE(waitUntil([&] { return table->rows().size() == 98; }));
    ASSERT_TRUE(container->read(clientListProvider).isData());
    // a copy: the value read is a temporary
    const auto items = container->read(clientListProvider).value().items;
    ASSERT_EQ(items.size(), 98u);
    const QList<TableLine *> rows = table->rows();
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->objectName(), u"clientRow:"_s + QString::number(items[size_t(i)].id));
        // Only the final row closes the table: no rule below it and rounded corners. A row that
        // was the last one for a while during building must have given both up.
        const bool last = i == rows.size() - 1;
        EXPECT_EQ(rows[i]->hasBottomRule(), !last);
        EXPECT_EQ(rows[i]->hasRoundedBottom(), last);
        EXPECT_EQ(rows[i]->isSelected(), i == 0);
    }
    EXPECT_FALSE(table->header()->hasRoundedBottom());

    // A row far down, so the selection has to reach one that was not among the first built.
    const qint64 late = items[90].id;
    // Turns null if the row is destroyed, so the checks below can tell a moved selection from a
    // table built again.
    QPointer<TableLine> first = rows[0];
    click(u"clientRow:"_s + QString::number(late));
    ASSERT_TRUE(waitUntil([&] { return panelId() == late; }));
    EXPECT_EQ(find<AppDataTable>(u"clientTable"_s), table);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isSelected());
    EXPECT_TRUE(rows[90]->isSelected());
    // Exactly one selected row: the old mark has to go as well as the new one appear.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](TableLine *r) { return r->isSelected(); }), 1);
}

// A renewed answer refills the rows on screen in place: the table, its rows and the scroll place
// stay; no paint shows a row in view with an earlier answer; rows past the new end go.
TEST_F(ClientList, ARenewedAnswerRefillsTheRowsInPlace)
{
    addClients(70);
    open();
    auto *table = find<AppDataTable>(u"clientTable"_s);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(waitUntil([&] { return table->rows().size() == 98; }));
    auto *scroll = find<QScrollArea>(u"clientScroll"_s);
    ASSERT_NE(scroll, nullptr);
    // Row 60 is scrolled to the top, so the renewed rows in view lie far from the first ones and
    // the scroll place has something to lose.
    scroll->verticalScrollBar()->setValue(table->rows()[60]->y());
    settle();
    // Read back instead of assumed, since the bar limits the value to its range. Steps that keep
    // all rows must end at this same place.
    const int place = scroll->verticalScrollBar()->value();
    ASSERT_GT(place, 0);

    const auto rowShows = [](TableLine *row, const ClientListItem &c) {
        auto *name = row->findChild<KitText *>(u"clientName"_s);
        auto *kind = row->findChild<KitText *>(u"clientKind"_s);
        auto *avatar = row->findChild<ClientAvatar *>();
        // A new avatar built from the same client supplies the expected initials and colours, so
        // the check follows the widget's own rules instead of repeating them.
        const ClientAvatar fresh(c.fullName, c.type, 34, !c.isActive);
        return row->objectName() == u"clientRow:"_s + QString::number(c.id) && name && name->text() == c.fullName
               && kind && kind->text() == clientTypeLabel(c.type) && avatar && avatar->initials() == fresh.initials()
               && avatar->backgroundColor() == fresh.backgroundColor() && avatar->textColor() == fresh.textColor();
    };
    // Sees each paint event before the table handles it, so the callback judges the rows as they
    // are about to be drawn. Returning false lets the paint go ahead.
    struct PaintWatch : QObject {
        std::function<void()> onPaint;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && onPaint)
                onPaint();
            return false;
        }
    } watch;
    table->installEventFilter(&watch);

    struct Step {
        const char *what;
        std::function<void(fake::DemoOffice &)> change;
        bool shrinks;
        bool changes;
    };
    // The steps build on each other, as each one edits the same office: 98 rows for the first two,
    // then 70, then 60. The unchanged answer comes first, as a case where nothing needs
    // repainting.
    const Step steps[] = {
        {"the same answer", [](fake::DemoOffice &) {}, false, false},
        {"every client renamed, one e-mail changed",
         [](fake::DemoOffice &o) {
             for (auto &c : o.clients)
                 c["fullName"] = "Yeni " + c["fullName"].get<std::string>();
             o.clients[60]["email"] = "degisti@ornek.com.tr";
         },
         false, true},
        {"clients past the 70th gone",
         [](fake::DemoOffice &o) { o.clients.erase(o.clients.begin() + 70, o.clients.end()); }, true, true},
        {"the first ten gone: every row shows another client",
         [](fake::DemoOffice &o) { o.clients.erase(o.clients.begin(), o.clients.begin() + 10); }, true, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // Taken before the change. In the last step the client in row 0 is gone but the row object
        // must stay: rows are reused by position, not by client.
        QPointer<TableLine> kept = table->rows()[0];
        QPointer<TableLine> dropped = table->rows().last();
        server.withOffice(step.change);
        int stalePainted = 0, paints = 0;
        // Data alone is not enough, since the previous answer may still be held while the new one
        // loads.
        const auto renewed = [&] {
            const auto list = container->read(clientListProvider);
            return list.isData() && !list.isLoading();
        };
        watch.onPaint = [&] {
            if (!renewed())
                return;
            ++paints;
            const auto items = container->read(clientListProvider).value().items;
            // Only rows inside the visible part count as stale. Those out of view may be refilled
            // later, and the wait below covers them.
            const QRect seen = table->visibleRegion().boundingRect();
            const QList<TableLine *> rows = table->rows();
            for (int i = 0; i < rows.size(); ++i)
                if (rows[i]->geometry().intersects(seen) && !rowShows(rows[i], items[size_t(i)]))
                    ++stalePainted;
        };
        container->invalidate(clientListProvider);
        // Ends once the row count and the contents of every row, in view or not, match the renewed
        // answer.
        ASSERT_TRUE(waitUntil([&] {
            if (!renewed())
                return false;
            const auto items = container->read(clientListProvider).value().items;
            if (table->rows().size() != qsizetype(items.size()))
                return false;
            for (int i = 0; i < table->rows().size(); ++i)
                if (!rowShows(table->rows()[i], items[size_t(i)]))
                    return false;
            return true;
        }));
        // what changed is painted, and the rows dropped go after that paint
        if (step.changes) {
            EXPECT_TRUE(waitUntil([&] { return paints > 0; }));
        }
        if (step.shrinks) {
            // The former last row has to be destroyed, not just hidden. The scroll place is
            // compared only where no rows go, because a shorter table may force the bar to move.
            EXPECT_TRUE(waitUntil([&] { return dropped.isNull(); }));
        } else {
            EXPECT_EQ(scroll->verticalScrollBar()->value(), place);
        }
        // The callback refers to locals of this round, so it must be cleared before they go out of
        // scope and another paint arrives.
        watch.onPaint = {};
        EXPECT_EQ(stalePainted, 0);
        EXPECT_EQ(find<AppDataTable>(u"clientTable"_s), table);
        EXPECT_EQ(kept.data(), table->rows()[0]);
        const QList<TableLine *> rows = table->rows();
        // After a shrink, a row from the middle has become the last one and must take over the
        // rounded end.
        EXPECT_TRUE(rows.last()->hasRoundedBottom());
        EXPECT_FALSE(rows.last()->hasBottomRule());
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](TableLine *r) { return r->isSelected(); }), 1);
    }
    // a refilled row taps through to the client it now shows
    const qint64 sixth = container->read(clientListProvider).value().items[5].id;
    click(u"clientRow:"_s + QString::number(sixth));
    ASSERT_TRUE(waitUntil([&] { return panelId() == sixth; }));
    EXPECT_EQ(find<TableLine>(u"clientRow:"_s + QString::number(sixth)), table->rows()[5]);
    EXPECT_TRUE(table->rows()[5]->isSelected());
    EXPECT_FALSE(table->rows()[0]->isSelected());
}

// On a narrow window a change elsewhere renews the list while the reader is down in it: the tiles
// made again keep the reader's place, also when a layout pass comes first (a busy machine).
TEST_F(ClientList, RenewedTilesKeepTheScrollPlace)
{
    addClients(70);
    open(1, 700, false);
    ASSERT_TRUE(waitVisible(u"clientTiles"_s));
    QScrollBar *bar = find<QScrollArea>(u"clientScroll"_s)->verticalScrollBar();
    // The range must reach well past 1500, so that the value is not cut down when it is set.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 2000; }));
    bar->setValue(1500);
    flushQueued();
    ASSERT_EQ(bar->value(), 1500);
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "a layout pass first" : "as it comes");
        QObject probe;
        // The second round forces a layout as soon as the provider reports a change, instead of
        // leaving it to the event loop.
        if (busy)
            container->watch(clientListProvider, &probe, [](const auto &) { layOutAtOnce(); });
        // Each round adds another dot to the names, so the answer differs every time and the tiles
        // really are made again.
        server.withOffice([](fake::DemoOffice &o) {
            for (auto &c : o.clients)
                c["fullName"] = c["fullName"].get<std::string>() + ".";
        });
        QPointer<QWidget> before = find(u"clientTiles"_s);
        container->invalidate(clientListProvider);
        // Waits for the old tiles to be destroyed as well. Visibility alone would already be true
        // for the tiles about to be replaced.
        ASSERT_TRUE(waitUntil([&] { return !before && visible(u"clientTiles"_s); }));
        flushQueued();
        EXPECT_EQ(bar->value(), 1500);
    }
}

// A client with hundreds of cases: the panel builds the rows near what it shows and more as it
// is scrolled, every case in the server's order.
TEST_F(ClientList, PanelBuildsCaseRowsAsItScrolls)
{
    const std::vector<qint64> ids = addCasesOfClient100();
    open();
    ASSERT_TRUE(waitUntil([&] { return panelId() == 100 && visible(u"panelName"_s); }));
    settle();
    // Some rows but not all: building every row at once would fail the second check.
    const int first = panel()->caseRowsBuilt();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, int(ids.size()));
    auto *scroll = panel()->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // The condition scrolls on purpose. Reaching the bottom has more rows built, which moves the
    // bottom further down, so the jump is repeated until all rows exist.
    ASSERT_TRUE(waitUntil([&] {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return panel()->caseRowsBuilt() == int(ids.size());
    }));
    QList<qint64> shown;
    for (auto *row : panel()->findChildren<Tappable *>()) {
        // "panelCase:" is 10 characters long, so mid(10) leaves the case's id. Comparing the
        // complete list shows that no case is missing, doubled or out of order.
        if (row->objectName().startsWith(u"panelCase:"_s))
            shown << row->objectName().mid(10).toLongLong();
    }
    EXPECT_EQ(std::vector<qint64>(shown.begin(), shown.end()), ids);
}

// The panel's client changed elsewhere while the reader is down in its cases: the panel made again
// keeps their place.
TEST_F(ClientList, APanelMadeAgainKeepsTheScrollPlace)
{
    addCasesOfClient100();
    open();
    ASSERT_TRUE(waitUntil([&] { return panelId() == 100 && visible(u"panelName"_s); }));
    // Becomes null when the panel is made again, which is how the wait below knows that the old
    // scroll area is gone.
    QPointer<QScrollArea> scroll = panel()->findChild<QScrollArea *>();
    ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 3000; }));
    scroll->verticalScrollBar()->setValue(3000);
    flushQueued();
    ASSERT_EQ(scroll->verticalScrollBar()->value(), 3000);

    server.withOffice([](fake::DemoOffice &o) { o.clients[0]["phone"] = "0212 000 00 00"; });
    // Only the client's details are read again, not the list. The new phone number makes the
    // answer differ, so the panel has to be rebuilt.
    container->invalidate(clientDetailProvider(100));
    ASSERT_TRUE(waitUntil([&] { return !scroll && panel() && !container->read(clientDetailProvider(100)).isLoading(); }));
    flushQueued();
    EXPECT_EQ(panel()->findChild<QScrollArea *>()->verticalScrollBar()->value(), 3000);
}

TEST_F(ClientList, PanelWithoutContactsOrCasesAndItsFailure)
{
    server.withOffice([](fake::DemoOffice &o) {
        // All five contact fields are emptied and the client's cases removed before the screen
        // opens, so its very first answer leads to both notices.
        for (const char *key : {"identityNumber", "phone", "email", "address", "contactPerson"})
            o.clients[0][key] = nullptr;
        std::erase_if(o.cases, [](const fake::OJson &k) { return k["clientId"] == 100; });
    });
    open();
    ASSERT_TRUE(waitUntil([&] { return panelId() == 100 && visible(u"panelNoContact"_s); }));
    EXPECT_EQ(textOf(u"panelNoContact"_s), u"İletişim bilgisi girilmemiş.");
    EXPECT_EQ(textOf(u"panelNoCases"_s), u"Bu müvekkile ait dosya yok.");

    // The failure is served once: the first read of client 101 shows the error, and the retry gets
    // the real answer.
    server.setFault("GET", "/api/clients/101", {.status = 404, .body = R"({"title":"Müvekkil bulunamadı."})", .times = 1});
    click(u"clientRow:101"_s);
    ASSERT_TRUE(waitVisible(u"panelError"_s));
    QTest::mouseClick(find<ErrorView>(u"panelError"_s)->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitVisible(u"panelName"_s));
}

// The panel goes by the content area (the screen less the column's 28 px on either side), not
// by the screen's own width.
TEST_F(ClientList, ThePanelNeedsAContentAreaOf900)
{
    // A window of 1228 less the 272 outside the screen leaves 956, and less 28 on either side
    // exactly 900, the smallest area with a panel. One pixel less, 1227, must hide it.
    open(1, 272 + 28 + 900 + 28);
    EXPECT_TRUE(screen()->showsPanel());
    resize(272 + 28 + 899 + 28);
    ASSERT_TRUE(waitUntil([&] { return !screen()->showsPanel(); }));
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(ClientList, NarrowTilesAndTheListWithoutPanel)
{
    // a wide window whose list area is under 900: no panel, a row opens the client's page
    open(1, 1100);
    // Wide enough for the table but not for the panel: the two are decided separately.
    EXPECT_TRUE(screen()->isWide());
    EXPECT_FALSE(screen()->showsPanel());
    EXPECT_EQ(panel(), nullptr);
    // Without a panel no client is being shown beside the list, so the first row is not marked,
    // and a click opens a page without storing a selection.
    EXPECT_FALSE(find<AppDataTable>(u"clientTable"_s)->rows()[0]->isSelected());
    click(u"clientRow:102"_s);
    EXPECT_EQ(router->location(), u"/clients/102");
    EXPECT_FALSE(container->read(selectedClientIdProvider).has_value());
    router->pop();

    sidebarStandIn->hide();
    resize(700);
    ASSERT_TRUE(waitVisible(u"clientTiles"_s));
    // The narrow summary leaves out the people and names only the companies.
    EXPECT_EQ(textOf(u"clientSummary"_s), u"28 müvekkil · 6 şirket");
    EXPECT_TRUE(OgreticiHedefleri::konum(u"muvekkil.ilk"_s).has_value());
    EXPECT_TRUE(OgreticiHedefleri::konum(u"muvekkil.tur"_s).has_value());
    EXPECT_TRUE(OgreticiHedefleri::konum(u"muvekkil.yeni"_s).has_value());
    // an inactive client the server returns is listed muted with "Pasif"
    server.withOffice([](fake::DemoOffice &o) { o.clients[2]["isActive"] = false; });
    container->invalidate(clientListProvider);
    // The tile of client 102 has to be gone and the renewed list in before the next tile is
    // clicked.
    ASSERT_TRUE(waitUntil([&] {
        auto *tile = find<ClientTile>(u"clientTile:102"_s);
        return !tile && container->read(clientListProvider).isData();
    }));
    // (the list asks for active clients only, so an inactive one drops out of it)
    click(u"clientTile:103"_s);
    EXPECT_EQ(router->location(), u"/clients/103");
}

TEST_F(ClientList, InactiveRowsAndRights)
{
    // the server's answer decides: an inactive client in it is shown muted and marked
    server.setFault("GET", "/api/clients",
                    {.status = 200,
                     .body = R"({"items":[{"id":7,"fullName":"Eski Müvekkil","type":"GercekKisi","isActive":false,)"
                             R"("activeCaseCount":0}],"page":1,"totalCount":1,"hasNextPage":false})"});
    open(4, 700, false);
    ASSERT_TRUE(waitVisible(u"clientTiles"_s));
    auto *tile = find<ClientTile>(u"clientTile:7"_s);
    ASSERT_NE(tile, nullptr);
    // With no open cases the line says so in words instead of showing a zero, and "Pasif" is added
    // because the answer marks the client inactive.
    EXPECT_EQ(tile->findChild<KitText *>(u"clientLine"_s)->text(), u"Açık dosya yok · Pasif");
    EXPECT_EQ(tile->findChild<ClientAvatar *>()->textColor(), AppColors::faint.resolved());
    EXPECT_FALSE(visible(u"clientAdd"_s)); // the assistant cannot add clients

    // without either write right the panel has no buttons
    resize(1300);
    // The panel has to be there first; otherwise the missing buttons below would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return panelId() == 7; }));
    EXPECT_EQ(textOf(u"clientKind"_s), u"Kişi · Pasif");
    EXPECT_FALSE(visible(u"panelEdit"_s));
    EXPECT_FALSE(visible(u"panelNewCase"_s));
}

} // namespace
