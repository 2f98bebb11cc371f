/*
 * Checks the search at three levels: the static helpers of SearchScreen without a server, the
 * repository against the test server's demo office, and the whole screen driven by typing and
 * clicking. Typed text leads, after a pause, to one request whose answer fills the sections, while
 * case law is asked for separately by a button. Screen tests that need chosen answers register a
 * handler, restart the server and only then open the page. Handlers run on the server's threads,
 * so what they count is atomic and the tests wait for results instead of reading them at once.
 */
#include "app/data/ai/ai_launch.h"
#include "app/data/report_providers.h"
#include "app/features/search/search_screen.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_rows.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/demo_office.h"

#include <QElapsedTimer>
#include <QUrl>
#include <atomic>
#include <map>
#include <set>
#include <thread>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

using fake::OJson;

// The route's path and its decoded query.
std::pair<QString, QHash<QString, QString>> splitRoute(const QString &route)
{
    // The query is taken still percent-encoded, so that decodeQuery alone decodes it: a literal
    // %20 in a title travels as %2520 and comes back as %20.
    const QUrl url(route);
    return {url.path(), decodeQuery(url.query(QUrl::FullyEncoded))};
}

// Leaves the other fields of the hit at their defaults; the route depends on kind, id and title
// alone in these tests.
SearchHit hitOf(const QString &tur, std::optional<qint64> id, const QString &baslik = u"Başlık"_s)
{
    SearchHit h;
    h.tur = tur;
    h.id = id;
    h.baslik = baslik;
    return h;
}

TEST(SearchRoutes, EachKindOfHitLeadsToItsPageOrNowhere)
{
    struct Case {
        SearchHit hit;
        std::optional<QString> route;
    };
    // The long id is 2^53 + 1, the first whole number a double cannot hold. Had it passed through
    // one on the way, the route would end in ...992.
    const std::vector<Case> cases{
        {hitOf(u"dosya"_s, 1012), u"/cases/1012"_s},
        {hitOf(u"muvekkil"_s, 104), u"/clients/104"_s},
        {hitOf(u"belge"_s, 4003), u"/documents/4003"_s},
        {hitOf(u"is"_s, 2005), u"/work/2005"_s},
        {hitOf(u"dosya"_s, 9007199254740993LL), u"/cases/9007199254740993"_s},
        // a record hit without an id leads nowhere rather than to "/cases/null"
        {hitOf(u"dosya"_s, std::nullopt), std::nullopt},
        {hitOf(u"muvekkil"_s, std::nullopt), std::nullopt},
        {hitOf(u"belge"_s, std::nullopt), std::nullopt},
        {hitOf(u"is"_s, std::nullopt), std::nullopt},
        // ids no record has
        {hitOf(u"is"_s, 0), std::nullopt},
        {hitOf(u"dosya"_s, -3), std::nullopt},
        // kinds are matched exactly
        {hitOf(u"Dosya"_s, 5), std::nullopt},
        {hitOf(u"dosyalar"_s, 5), std::nullopt},
        {hitOf(u""_s, 5), std::nullopt},
        {hitOf(u"kisi"_s, 5), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.hit.tur + u' ' + (c.hit.id ? QString::number(*c.hit.id) : u"yok"_s)).toStdString());
        EXPECT_EQ(SearchScreen::routeOf(c.hit), c.route);
    }
}

TEST(SearchRoutes, LegislationAndCaseLawOpenANewChatWithTheRequestWritten)
{
    struct Case {
        SearchHit hit;
        QString message;
    };
    // The case-law text repeats the docket in brackets as "E." followed by what esasNo returns.
    // That is why the space after "E." shows up in the first title and is absent for
    // "E.2019/11-600": it comes from the title itself.
    const std::vector<Case> cases{
        {hitOf(u"mevzuat"_s, std::nullopt, u"Türk Borçlar Kanunu"_s), u"Türk Borçlar Kanunu hakkında özet bilgi ver."_s},
        // an id on a text hit changes nothing
        {hitOf(u"mevzuat"_s, 7, u"İş Kanunu"_s), u"İş Kanunu hakkında özet bilgi ver."_s},
        {hitOf(u"ictihat"_s, std::nullopt, u"Yargıtay 9. Hukuk Dairesi E. 2023/1456 K. 2023/8871"_s),
         u"Yargıtay 9. Hukuk Dairesi E. 2023/1456 K. 2023/8871 kararını (E. 2023/1456 K. 2023/8871) bul ve özetle."_s},
        // characters that mean something in a query travel as text
        {hitOf(u"ictihat"_s, std::nullopt, u"HGK E.2019/11-600 & K.2021/45 %20 + ?x=1"_s),
         u"HGK E.2019/11-600 & K.2021/45 %20 + ?x=1 kararını (E.2019/11-600 & K.2021/45 %20 + ?x=1) bul ve özetle."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hit.baslik.toStdString());
        const auto route = SearchScreen::routeOf(c.hit);
        // Stops here when there is no route, because the next line dereferences it.
        ASSERT_TRUE(route);
        const auto [path, query] = splitRoute(*route);
        EXPECT_EQ(path, u"/ai/sohbet"_s);
        EXPECT_EQ(query.value(u"kind"_s), u"genel"_s);
        EXPECT_EQ(query.value(u"mesaj"_s), c.message);
        // written, not sent: the user sends it
        EXPECT_FALSE(query.contains(u"gonder"_s));
        // Exactly kind and mesaj: a title holding & or = must not have split into further
        // parameters.
        EXPECT_EQ(query.size(), 2);
    }
}

TEST(SearchRoutes, TheDocketNumberIsWhatFollowsTheLastEDot)
{
    // The rest of the title is returned untrimmed, so "E. 1 E. 2022/7" gives " 2022/7" with its
    // leading space. A title without the mark comes back whole, and one that ends with it gives an
    // empty string.
    const std::vector<std::pair<QString, QString>> cases{
        {u"Yargıtay 3. HD E. 2022/5521 K. 2023/102"_s, u" 2022/5521 K. 2023/102"_s},
        {u"Yargıtay 3. HD E.2022/5521"_s, u"2022/5521"_s},
        // the last one counts
        {u"İBAM E. 1 E. 2022/7"_s, u" 2022/7"_s},
        {u"Danıştay 10. Daire 2020/4410"_s, u"Danıştay 10. Daire 2020/4410"_s},
        {u"Karar E."_s, u""_s},
        // only a capital E with its dot
        {u"yargıtay e. 2020/1"_s, u"yargıtay e. 2020/1"_s},
        {u""_s, u""_s},
    };
    for (const auto &[title, esas] : cases) {
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(SearchScreen::esasNo(title), esas);
    }
}

// ---- the server's search -------------------------------------------------------------------

class SearchServer : public ProgramFixture {
protected:
    // Signs in before reading the provider, so the repository acts for that user. Calling it again
    // with another id switches the user, as the refusal test does between its cases.
    std::shared_ptr<SearchRepository> repository(long long user)
    {
        signIn(user);
        return container->read(searchRepositoryProvider);
    }
    static QStringList titles(const std::vector<SearchHit> &hits)
    {
        QStringList out;
        for (const SearchHit &h : hits)
            out << h.baslik;
        return out;
    }
};

TEST_F(SearchServer, FindsEveryKindOfRecordWithTurkishCaseFolding)
{
    const auto repo = repository(1);
    struct Case {
        QString q;
        // A pointer to member chooses which section of the answer a case looks at; it is applied
        // below as answer.*c.list.
        std::vector<SearchHit> SearchResults::*list;
        QString expected; // a title that must be among the hits; empty: the list is empty
    };
    using R = SearchResults;
    const std::vector<Case> cases{
        {u"İŞE İADE"_s, &R::dosyalar, u"2025/103 · İşe iade davası"_s},
        {u"işe iade"_s, &R::dosyalar, u"2025/103 · İşe iade davası"_s},
        {u"ÇİĞDEM ÖZDEMİR"_s, &R::muvekkiller, u"Çiğdem Özdemir"_s},
        // dotless I pairs with ı, not with i
        {u"IŞIL"_s, &R::muvekkiller, u"Işıl Şahin"_s},
        {u"ışıl şahin"_s, &R::muvekkiller, u"Işıl Şahin"_s},
        {u"isil"_s, &R::muvekkiller, {}},
        {u"BİLİRKİŞİ RAPORU"_s, &R::belgeler, u"Bilirkişi raporu 118.pdf"_s},
        {u"iş-2003"_s, &R::isler, u"İcra takibi başlatılacak"_s},
        {u"GÖRÜŞME"_s, &R::isler, u"Müvekkil ile görüşme"_s},
        {u"borçlar"_s, &R::mevzuat, u"Türk Borçlar Kanunu"_s},
        {u"iik"_s, &R::mevzuat, u"İcra ve İflas Kanunu"_s},
        {u"6100"_s, &R::mevzuat, u"Hukuk Muhakemeleri Kanunu"_s},
        // the court and the opposing party are searched too
        {u"KADIKÖY 1. TÜKETİCİ"_s, &R::dosyalar, u"2025/121 · Ayıplı mal davası"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.q.toStdString());
        // One request fills all the sections, but each case judges its own. A matching title is
        // enough, so further hits in that section do no harm.
        const SearchResults answer = runTask(repo->search(c.q));
        const QStringList found = titles(answer.*c.list);
        if (c.expected.isEmpty())
            EXPECT_TRUE(found.isEmpty()) << found.join(u", "_s).toStdString();
        else
            EXPECT_TRUE(found.contains(c.expected)) << found.join(u", "_s).toStdString();
    }
    // every record hit carries its id, the texts none
    const SearchResults all = runTask(repo->search(u"2025/1"_s));
    // Without at least one case among the hits, the loop below could pass having checked little or
    // nothing.
    ASSERT_FALSE(all.dosyalar.empty());
    for (const auto *list : {&all.dosyalar, &all.muvekkiller, &all.belgeler, &all.isler})
        for (const SearchHit &h : *list)
            EXPECT_TRUE(h.id && SearchScreen::routeOf(h)) << h.baslik.toStdString();
}

// Each document of the demo office is found once by its own name: no two documents of a case
// look alike in the list (the same name, case and client).
TEST_F(SearchServer, EveryDocumentIsFoundOnceByItsName)
{
    const auto repo = repository(1);
    // The names are copied out as strings, so the searches run after withOffice has returned and
    // hold no reference into the office's data.
    const QStringList names = server.withOffice([](fake::DemoOffice &o) {
        QStringList out;
        for (const OJson &d : o.documents)
            out << QString::fromStdString(d["fileName"].get<std::string>());
        return out;
    });
    // Keeps the test from passing on an empty or shrunken office, where the loop would prove
    // little.
    ASSERT_GE(names.size(), 80);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // A search by file name may bring other documents as well; only titles equal to the name
        // are counted. Their subtitles are gathered so that a failure shows which entries look
        // alike.
        const SearchResults answer = runTask(repo->search(name));
        QStringList alike;
        for (const SearchHit &h : answer.belgeler)
            if (h.baslik == name)
                alike << h.altBaslik;
        EXPECT_EQ(alike.size(), 1) << alike.join(u" | "_s).toStdString();
    }
}

TEST_F(SearchServer, CaseLawHitsCarryTheDocketInTheirTitle)
{
    // Asked in capitals, with the dotted İ, to show that case-law titles are matched with the same
    // folding as the records.
    const auto hits = runTask(repository(2)->searchCaseLaw(u"İŞE İADE"_s));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].tur, u"ictihat"_s);
    EXPECT_FALSE(hits[0].id);
    EXPECT_EQ(hits[0].baslik, u"Yargıtay 9. Hukuk Dairesi E. 2023/1456 K. 2023/8871"_s);
    EXPECT_EQ(SearchScreen::esasNo(hits[0].baslik), u" 2023/1456 K. 2023/8871"_s);
    // Text that matches nothing gives an empty list and not an error, which the screen relies on
    // to tell "none" from "failed".
    EXPECT_TRUE(runTask(repository(2)->searchCaseLaw(u"zzqx"_s)).empty());
}

TEST_F(SearchServer, ACallerSeesOnlyTheWorkAndDocumentsTheyMayRead)
{
    // the assistant reads cases, clients and documents, but only the work given to or by her
    const SearchResults answer = runTask(repository(4)->search(u"İŞ-"_s));
    // Works out the expected ids from the office's own data: work where user 4 is the assignee or
    // the one who assigned it. The server's answer is then held against this list.
    const QStringList own = server.withOffice([](fake::DemoOffice &o) {
        QStringList ids;
        for (const OJson &w : o.workItems)
            if (w["assignedTo"]["id"] == 4 || w["assignedBy"]["id"] == 4)
                ids << QString::number(w["id"].get<long long>());
        return ids;
    });
    // An empty answer would satisfy the loop below without showing that anything was filtered.
    ASSERT_FALSE(answer.isler.empty());
    // A hit without an id becomes -1, which is not among the office's ids, so it fails the check
    // instead of being dereferenced.
    for (const SearchHit &h : answer.isler)
        EXPECT_TRUE(own.contains(QString::number(h.id.value_or(-1)))) << h.id.value_or(-1);
    const SearchResults docs = runTask(repository(4)->search(u"dilekçesi"_s));
    for (const SearchHit &h : docs.belgeler) {
        // A document may be seen when user 4 uploaded it or is named in one of its shares. One
        // that the office does not know counts as not visible.
        const bool visible = server.withOffice([&](fake::DemoOffice &o) {
            const OJson *d = o.documentById(*h.id);
            if (!d)
                return false;
            if ((*d)["uploadedBy"]["id"] == 4)
                return true;
            for (const OJson &s : (*d)["_shares"])
                if (s["sharedWith"]["id"] == 4)
                    return true;
            return false;
        });
        EXPECT_TRUE(visible) << *h.id;
    }
}

TEST_F(SearchServer, RefusesCallersWithoutRightsAndQueriesItCannotSearch)
{
    // staff without any of the office's records
    server.withOffice([](fake::DemoOffice &o) { o.accountById(4)->permissions = {"hearings.read"}; });
    struct Case {
        long long user;
        QString q;
        int status;
        QString message;
    };
    // The length is judged after trimming, so " a " is one character and too short although three
    // were sent. The long query has 201 characters, one over the limit. The first case has a valid
    // text, so what refuses it is the missing right.
    const std::vector<Case> cases{
        {4, u"dava"_s, 403, u"Arama yapma yetkiniz yok."_s},
        {1, u" a "_s, 400, u"Arama metni en az 2 karakter olmalı."_s},
        {1, QString(201, u'ş'), 400, u"Arama metni en fazla 200 karakter olabilir."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.q.left(10).toStdString());
        const auto repo = repository(c.user);
        // Both searches must refuse with the same status and wording, so each case runs through
        // the two of them.
        for (const bool caseLaw : {false, true}) {
            const ApiException e = caseLaw ? expectApiError(repo->searchCaseLaw(c.q)) : expectApiError(repo->search(c.q));
            EXPECT_EQ(e.statusCode(), c.status);
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// ---- the screen ----------------------------------------------------------------------------

class SearchPage : public ScreenFixture {
protected:
    void open(long long user = 1)
    {
        // Takes the place of the real target pages: the label shows the full location, and its
        // objectName carries the path.
        const auto standIn = [](const RouteState &s) {
            auto *page = new QLabel(s.uri.toString());
            page->setObjectName(u"page:"_s + s.path);
            return page;
        };
        // The builder reads the container when the page is built, not when this list is made.
        std::vector<RouteDef> pages{
            {u"/arama"_s, [this](const RouteState &) { return new SearchScreen(*container); }},
            {u"/documents/:id"_s, standIn},
            {u"/work/:id"_s, standIn},
            {u"/ai/sohbet"_s, standIn},
        };
        start(user, [](const RouteState &) { return new QLabel(u"ana"_s); }, 1280, false, pages);
        router->push(u"/arama"_s);
        settle();
        // An ASSERT in a helper returns from the helper only; the test that called open() goes on
        // after the failure is recorded.
        ASSERT_TRUE(waitVisible(u"arama.alan"_s));
    }
    AppSearchField *field() const { return find<AppSearchField>(u"arama.alan"_s); }
    // Adds to the text in the field unless clearFirst is set: "ab" and then "c" searches for
    // "abc".
    void type(const QString &text, bool clearFirst = false) { enter(field(), text, clearFirst); }
    // Reads the running state from a property of the bar, not from its visibility. The page must
    // be open, since the widget is used without a null check.
    bool searching() const { return find(u"arama.yukleniyor"_s)->property("calisiyor").toBool(); }
    // A hidden section counts as having no titles, because its rows may still hold the texts of an
    // earlier answer.
    QStringList rowTitles(const QString &section) const
    {
        QStringList out;
        QWidget *box = find(u"arama.bolum:"_s + section);
        if (!box || !box->isVisible())
            return out;
        for (AppRow *r : box->findChildren<AppRow *>())
            out << r->titleText()->text();
        return out;
    }
    // Answers the general search with one case hit titled after the query; `slow` queries
    // answer late.
    void answerWithTheQuery(std::set<std::string> slow = {})
    {
        // slow is captured by value, since the handler goes on running after this function has
        // returned.
        server.route("GET", "/api/search", [this, slow](const httplib::Request &req, httplib::Response &res) {
            const std::string q = req.get_param_value("q");
            if (slow.count(q))
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            OJson hit;
            // Kind and id are the same for every query, so the title "q=..." is the only thing
            // that tells which text an answer belongs to.
            hit["tur"] = "dosya";
            hit["id"] = 1000;
            hit["baslik"] = "q=" + q;
            OJson out;
            out["dosyalar"] = OJson::array({hit});
            res.set_content(out.dump(), "application/json");
            // Counts answers the handler has finished, not answers the screen has received, so
            // tests still wait for the screen after reading it.
            answered.fetch_add(1);
        });
        restart();
    }
    // Routes a test adds take effect when the server starts again (on its port).
    void restart()
    {
        // The port is read before stopping and asked for again, so the address the program already
        // uses stays good.
        const int port = server.port();
        server.stop();
        ASSERT_EQ(server.start(port), port);
    }
    // Raised on a server thread and read by the test, hence atomic.
    std::atomic<int> answered{0};
};

TEST_F(SearchPage, AsksTheServerOnce300MsAfterTheLastKeyStroke)
{
    answerWithTheQuery();
    open();
    // one character, spaces around it included, sends nothing
    type(u" a"_s);
    EXPECT_FALSE(searching());
    // Waits 150 ms past the pause, so a request that was wrongly planned would have gone out by
    // now.
    QTest::qWait(SearchScreen::debounceMs + 150);
    EXPECT_TRUE(queriesTo("/api/search").empty());
    // further characters within the pause make one request for all of them, trimmed
    type(u"bc "_s);
    // The bar runs from the key stroke on, during the pause as well, before a request exists.
    EXPECT_TRUE(searching());
    // Started just after the last key was typed, so it can read slightly less than the true pause;
    // the check below allows 5 ms for that.
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    ASSERT_TRUE(waitInLoop([&] { return !server.requestsTo("/api/search").empty(); }));
    EXPECT_GE(sinceLastKey.elapsed(), SearchScreen::debounceMs - 5);
    ASSERT_TRUE(waitUntil([&] { return rowTitles(u"dosyalar"_s) == QStringList{u"q=abc"_s}; }));
    EXPECT_FALSE(searching());
    const auto queries = queriesTo("/api/search");
    // One request for "bc " typed on top of " a": the field holds " abc " and the server is asked
    // for "abc". The size is asserted before the first entry is read.
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(value(queries[0], u"q"_s), u"abc"_s);
    // back to one character: the results go at once, with the case-law button, and nothing is sent
    type(u"x"_s, true);
    EXPECT_TRUE(rowTitles(u"dosyalar"_s).isEmpty());
    EXPECT_FALSE(visible(u"arama.ictihatAra"_s));
    EXPECT_FALSE(searching());
}

TEST_F(SearchPage, ALateAnswerForAnEarlierTextIsNeverShown)
{
    answerWithTheQuery({"abc"});
    open();
    type(u"ab"_s);
    ASSERT_TRUE(waitUntil([&] { return rowTitles(u"dosyalar"_s) == QStringList{u"q=ab"_s}; }));
    // typing on: the last answer stays under the running bar until the new one comes
    type(u"c"_s);
    settle();
    EXPECT_TRUE(searching());
    EXPECT_EQ(rowTitles(u"dosyalar"_s), QStringList{u"q=ab"_s});
    // The request for "abc" has to be under way before the next key. Typed within the pause, "d"
    // would replace it, and there would be no late answer to test.
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/search").size() == 2; }));
    // "abc" is on its slow way; "abcd" overtakes it
    type(u"d"_s);
    // Three finished answers mean "ab", "abcd" and also the slow "abc". Only after that does an
    // unchanged screen prove that the late one was dropped.
    ASSERT_TRUE(waitUntil([&] { return answered.load() == 3; }));
    EXPECT_TRUE(waitUntil([&] { return !searching() && rowTitles(u"dosyalar"_s) == QStringList{u"q=abcd"_s}; }));
    // Lets an answer that has just arrived be handled before the rows are read once more.
    settle();
    EXPECT_EQ(rowTitles(u"dosyalar"_s), QStringList{u"q=abcd"_s});
}

// A user who moved to a row before the answer to what they typed came keeps no focus on a row
// that now shows another hit (Enter would open that one); the field takes it back. So too when
// the rows go with a text too short to search.
TEST_F(SearchPage, AFocusedRowShowingAnotherHitHandsTheFocusBackToTheField)
{
    answerWithTheQuery();
    open();
    // The first round adds "ab" to "abc", so the row is refilled with "q=abcab". The second clears
    // the field to "x", too short to search, and the rows go away.
    for (const auto &[typed, clearFirst, shown] :
         std::vector<std::tuple<QString, bool, QStringList>>{{u"ab"_s, false, {u"q=abcab"_s}},
                                                              {u"x"_s, true, {}}}) {
        SCOPED_TRACE(typed.toStdString());
        // True in the first round only; the second starts from the row the first one left.
        if (rowTitles(u"dosyalar"_s).isEmpty()) {
            type(u"abc"_s, true);
            ASSERT_TRUE(waitUntil([&] { return !searching() && rowTitles(u"dosyalar"_s) == QStringList{u"q=abc"_s}; }));
        }
        settle();
        // The same pointer is asked again after the answer, which rests on rows being refilled in
        // place and not destroyed.
        QWidget *row = find(u"arama.sonuc:dosyalar:0"_s);
        // Focus is given as the Tab key would give it, the way a user leaves the field for a row.
        row->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitUntil([&] { return row->hasFocus(); }));
        type(typed, clearFirst);
        ASSERT_TRUE(waitUntil([&] { return !searching() && rowTitles(u"dosyalar"_s) == shown; }));
        settle();
        EXPECT_FALSE(row->hasFocus());
        EXPECT_TRUE(field()->hasFocus());
    }
}

TEST_F(SearchPage, ShowsEverySectionAndOpensEachHit)
{
    server.route("GET", "/api/search", [](const httplib::Request &, httplib::Response &res) {
        const auto hit = [](const char *tur, OJson id, const char *title, const char *sub) {
            OJson h;
            h["tur"] = tur;
            // A null id is left out of the JSON altogether, which is how the server's text hits
            // look.
            if (!id.is_null())
                h["id"] = id;
            h["baslik"] = title;
            h["altBaslik"] = sub;
            return h;
        };
        OJson out;
        // Two hits lead nowhere for different reasons: a case without an id, and further down a
        // "karar" hit that has an id but a kind with no page.
        out["dosyalar"] = OJson::array({hit("dosya", 1012, "2025/136 · Alacak davası", "Ahmet Yılmaz"),
                                        hit("dosya", OJson(), "Kimliksiz dosya", "")});
        out["muvekkiller"] = OJson::array({hit("muvekkil", 104, "Boğaziçi Lojistik A.Ş.", "Tüzel kişi")});
        out["belgeler"] = OJson::array({hit("belge", 4003, "Vekaletname 109.pdf", "2025/109")});
        out["isler"] = OJson::array({hit("is", 2005, "Vekaletname yenilenecek", "İŞ-2005")});
        out["mevzuat"] = OJson::array({hit("mevzuat", OJson(), "Türk Borçlar Kanunu", "6098 sayılı kanun"),
                                       hit("karar", 9, "Bilinmeyen tür", "")});
        res.set_content(out.dump(), "application/json");
    });
    restart();
    open();
    type(u"ka"_s);
    // The last section is the one awaited, since the checks that follow need all five on screen.
    ASSERT_TRUE(waitUntil([&] { return visible(u"arama.bolum:mevzuat"_s); }));
    // the sections in their fixed order, top to bottom
    int lastY = -1;
    for (const char *key : {"dosyalar", "muvekkiller", "belgeler", "isler", "mevzuat"}) {
        QWidget *box = find(u"arama.bolum:"_s + QString::fromLatin1(key));
        ASSERT_TRUE(box && box->isVisible()) << key;
        // Positions are mapped to the window so that sections can be compared whatever widget they
        // sit in.
        const int y = box->mapTo(window.get(), QPoint()).y();
        EXPECT_GT(y, lastY) << key;
        lastY = y;
    }
    EXPECT_EQ(textOf(u"arama.baslik:isler"_s), u"İşler"_s);
    EXPECT_FALSE(visible(u"arama.bulunamadi"_s));
    struct Case {
        QString row;
        QString location; // empty: the tap does nothing
    };
    // The location keeps the message percent-encoded, so the legislation row is compared in that
    // form and not as readable text.
    const std::vector<Case> cases{
        {u"arama.sonuc:dosyalar:0"_s, u"/cases/1012"_s},
        {u"arama.sonuc:dosyalar:1"_s, {}},
        {u"arama.sonuc:muvekkiller:0"_s, u"/clients/104"_s},
        {u"arama.sonuc:belgeler:0"_s, u"/documents/4003"_s},
        {u"arama.sonuc:isler:0"_s, u"/work/2005"_s},
        {u"arama.sonuc:mevzuat:0"_s, u"/ai/sohbet?kind=genel&mesaj=T%C3%BCrk%20Bor%C3%A7lar%20Kanunu%20hakk%C4%B1nda%20%C3%B6zet%20bilgi%20ver."_s},
        {u"arama.sonuc:mevzuat:1"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        auto *row = find<AppRow>(c.row);
        ASSERT_TRUE(row);
        // The chevron must agree with the route: a row that leads nowhere must not promise a page.
        EXPECT_EQ(row->hasChevron(), !c.location.isEmpty());
        click(c.row);
        if (c.location.isEmpty()) {
            EXPECT_EQ(router->location(), u"/arama"_s);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return router->location() == c.location; })) << router->location().toStdString();
        // Goes back and waits for the search page, because the next row can be clicked only once
        // it is shown again.
        router->pop();
        ASSERT_TRUE(waitUntil([&] { return router->location() == u"/arama"_s; }));
    }
}

// Answers one after another refill the rows of the last: each must show its own hits as a page
// opened with it would, whatever rows the answers before it left.
TEST_F(SearchPage, EachAnswerShowsAsOnAFreshPageWhateverCameBefore)
{
    struct Hit {
        std::optional<long long> id;
        const char *title;
        const char *sub; // "": none
    };
    // dosyalar and muvekkiller for each text
    const std::map<std::string, std::pair<std::vector<Hit>, std::vector<Hit>>> answers{
        {"ka", {{{1, "Bir", "b1"}, {2, "İki", "b2"}, {3, "Üç", "b3"}}, {{7, "Ayşe Kaya", "Gerçek kişi"}}}},
        // longer, with a row that loses its subtitle and one that leads nowhere
        {"kar",
         {{{1, "Bir", "b1"}, {20, "Yirmi", "b20"}, {30, "Otuz", ""}, {std::nullopt, "Kimliksiz", "b?"},
           {5, "Beş uzun bir başlık, iki satıra taşabilecek kadar uzun bir dosya başlığı olsun diye yazıldı", "b5"}},
          {}}},
        {"kara", {{{9, "Dokuz", "b9"}}, {{7, "Ayşe Kaya", "Gerçek kişi"}, {8, "Mehmet Demir", "Gerçek kişi"}}}},
        {"karan", {{{40, "Kırk", "b40"}, {41, "Kırk bir", "b41"}, {42, "Kırk iki", ""}, {43, "Kırk üç", "b43"}}, {}}},
    };
    // The texts grow by one letter while the case rows go from 3 to 5, to 1, to 4, so rows are
    // added, taken away and brought back. The section of clients appears and disappears along the
    // way.
    server.route("GET", "/api/search", [answers](const httplib::Request &req, httplib::Response &res) {
        const auto list = [](const char *tur, const std::vector<Hit> &hits) {
            OJson out = OJson::array();
            for (const Hit &h : hits) {
                OJson j;
                j["tur"] = tur;
                // A hit without an id has no such key, while an empty subtitle is still sent as an
                // empty string.
                if (h.id)
                    j["id"] = *h.id;
                j["baslik"] = h.title;
                j["altBaslik"] = h.sub;
                out.push_back(j);
            }
            return out;
        };
        // at() throws for a text that is not in the map, so the steps below may type only texts
        // that have an entry.
        const auto &[dosyalar, muvekkiller] = answers.at(req.get_param_value("q"));
        OJson out;
        out["dosyalar"] = list("dosya", dosyalar);
        out["muvekkiller"] = list("muvekkil", muvekkiller);
        res.set_content(out.dump(), "application/json");
    });
    restart();
    open();
    const auto shows = [&](const QString &section, const std::vector<Hit> &hits) {
        SCOPED_TRACE(section.toStdString());
        QStringList titles;
        for (const Hit &h : hits)
            titles << QString::fromUtf8(h.title);
        EXPECT_EQ(rowTitles(section), titles);
        for (int i = 0; i < int(hits.size()); ++i) {
            auto *row = find<AppRow>(u"arama.sonuc:"_s + section + u':' + QString::number(i));
            ASSERT_TRUE(row && row->isVisible()) << i;
            const Hit &h = hits[size_t(i)];
            EXPECT_EQ(row->titleText()->text(), QString::fromUtf8(h.title));
            // A row may have no subtitle widget at all; that is taken as equal to an empty
            // subtitle. It catches a refilled row that keeps the subtitle of the hit before, as
            // "Üç" with "b3" giving way to "Otuz" without one.
            EXPECT_EQ(row->subtitleText() ? row->subtitleText()->text() : QString(), QString::fromUtf8(h.sub));
            // Chevron and tapping are set per hit, so a row that showed "Otuz" and now shows the
            // hit without an id must lose both.
            EXPECT_EQ(row->hasChevron(), h.id.has_value());
            EXPECT_EQ(row->isTappable(), h.id.has_value());
            // The name read out by assistive tools must be renewed with the title, though a
            // sighted user would not notice a stale one.
            EXPECT_EQ(row->accessibleName(), QString::fromUtf8(h.title));
        }
    };
    // typed on over the rows shown, and anew after the field was emptied (the sections hidden)
    const std::vector<std::pair<const char *, const char *>> steps{
        {"ka", "ka"}, {"r", "kar"}, {"a", "kara"}, {"n", "karan"}, {"kar", "kar"}, {"a", "kara"}, {"n", "karan"}};
    for (size_t step = 0; step < steps.size(); ++step) {
        const auto [typed, q] = steps[step];
        SCOPED_TRACE(q);
        const auto &[dosyalar, muvekkiller] = answers.at(q);
        // Steps 0 and 4 clear the field first, so "kar" in step 4 is typed anew; the other steps
        // add one letter to what stands there.
        type(QString::fromLatin1(typed), step == 0 || step == 4);
        // Waits for the number of rows only; shows() then compares their contents, so a stale
        // title is reported as such and not as a timeout.
        ASSERT_TRUE(waitUntil([&] { return !searching() && rowTitles(u"dosyalar"_s).size() == int(dosyalar.size()); }));
        settle();
        shows(u"dosyalar"_s, dosyalar);
        shows(u"muvekkiller"_s, muvekkiller);
        EXPECT_EQ(visible(u"arama.bolum:muvekkiller"_s), !muvekkiller.empty());
    }
    settle();
    // Taken before the click below leaves the page, after seven answers have passed through the
    // same rows.
    const QImage refilled = find(u"arama.icerik"_s)->grab().toImage();
    // a refilled row opens its own hit
    click(u"arama.sonuc:dosyalar:1"_s);
    // "karan" is the last text, and its second hit has id 41; an id kept from an earlier answer
    // would open another case.
    ASSERT_TRUE(waitUntil([&] { return router->location() == u"/cases/41"_s; })) << router->location().toStdString();

    // Window and router are thrown away so that "karan" can be shown on a page whose rows have
    // held nothing else.
    window.reset();
    router.reset();
    open();
    type(u"karan"_s);
    ASSERT_TRUE(waitUntil([&] { return !searching() && rowTitles(u"dosyalar"_s).size() == 4; }));
    settle();
    // QImage compares pixel by pixel, so spacing or heights left over from earlier rows fail here
    // even when every text is right. Both pictures are taken after settle() for the same reason.
    EXPECT_EQ(find(u"arama.icerik"_s)->grab().toImage(), refilled);
}

TEST_F(SearchPage, ANothingFoundSearchSaysSoAndCaseLawIsAskedOnRequest)
{
    open(2);
    type(u"zzqx"_s);
    ASSERT_TRUE(waitVisible(u"arama.bulunamadi"_s));
    // Looks for the exact text in both kinds of label a page may use, and gives false when the
    // named widget does not exist.
    const auto says = [&](const QString &name, const QString &text) {
        QWidget *w = find(name);
        if (!w)
            return false;
        for (KitText *t : w->findChildren<KitText *>())
            if (t->text() == text)
                return true;
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->text() == text)
                return true;
        return false;
    };
    EXPECT_TRUE(says(u"arama.bulunamadi"_s, u"\"zzqx\" için sonuç bulunamadı."_s));
    // no case-law hits either: the button gives way to one line, no section
    click(u"arama.ictihatAra"_s);
    // The empty result has its own line, kept apart from the general "nothing found" and from a
    // failure.
    ASSERT_TRUE(waitVisible(u"arama.ictihatYok"_s));
    EXPECT_FALSE(visible(u"arama.ictihatAra"_s));
    EXPECT_FALSE(visible(u"arama.bolum:ictihat"_s));
    // changing the text brings the button back
    type(u"işe iade"_s, true);
    ASSERT_TRUE(waitVisible(u"arama.ictihatAra"_s));
    EXPECT_FALSE(visible(u"arama.ictihatYok"_s));
    click(u"arama.ictihatAra"_s);
    ASSERT_TRUE(waitUntil([&] { return !rowTitles(u"ictihat"_s).isEmpty(); }));
    EXPECT_EQ(rowTitles(u"ictihat"_s), QStringList{u"Yargıtay 9. Hukuk Dairesi E. 2023/1456 K. 2023/8871"_s});
    EXPECT_FALSE(visible(u"arama.ictihatAra"_s));
    const auto queries = queriesTo("/api/search/ictihat");
    // One request for "zzqx" and one for "işe iade", each from its click: typing alone asks for no
    // case law.
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_EQ(value(queries[1], u"q"_s), u"işe iade"_s);
    click(u"arama.sonuc:ictihat:0"_s);
    ASSERT_TRUE(waitUntil([&] { return router->location().startsWith(u"/ai/sohbet"_s); }));
    EXPECT_EQ(splitRoute(router->location()).second.value(u"mesaj"_s),
              u"Yargıtay 9. Hukuk Dairesi E. 2023/1456 K. 2023/8871 kararını (E. 2023/1456 K. 2023/8871) bul ve özetle."_s);
}

TEST_F(SearchPage, ACaseLawAnswerForAnEarlierTextIsDropped)
{
    std::atomic<int> caseLawAnswered{0};
    server.route("GET", "/api/search/ictihat", [&](const httplib::Request &req, httplib::Response &res) {
        // Only the earlier text is slow, so its answer comes after the field has moved on to the
        // longer one.
        if (req.get_param_value("q") == "işe iade")
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        OJson hit;
        hit["tur"] = "ictihat";
        hit["baslik"] = "Karar: " + req.get_param_value("q");
        res.set_content(OJson::array({hit}).dump(), "application/json");
        caseLawAnswered.fetch_add(1);
    });
    restart();
    open();
    type(u"işe iade"_s);
    click(u"arama.ictihatAra"_s);
    // The busy state is a property of the button. It is awaited so that the search is surely
    // running before the text changes.
    ASSERT_TRUE(waitUntil([&] { return find(u"arama.ictihatAra"_s)->property("mesgul").toBool(); }));
    EXPECT_FALSE(find(u"arama.ictihatAra"_s)->isEnabled());
    // Adds to the field, which then reads "işe iade davası"; the handler does not hold that text
    // back.
    type(u" davası"_s);
    // the new text may be searched in case law at once, while the old search still runs
    ASSERT_TRUE(waitUntil([&] { return visible(u"arama.ictihatAra"_s) && find(u"arama.ictihatAra"_s)->isEnabled(); }));
    // Waits until the slow answer has been written, then settles, so that the empty section below
    // means it was dropped and not merely still on its way.
    ASSERT_TRUE(waitUntil([&] { return caseLawAnswered.load() == 1; }));
    settle();
    settle();
    EXPECT_TRUE(rowTitles(u"ictihat"_s).isEmpty());
    EXPECT_TRUE(visible(u"arama.ictihatAra"_s));
    click(u"arama.ictihatAra"_s);
    ASSERT_TRUE(waitUntil([&] { return rowTitles(u"ictihat"_s) == QStringList{u"Karar: işe iade davası"_s}; }));
}

TEST_F(SearchPage, FailuresAreSaidAndCanBeTriedAgain)
{
    answerWithTheQuery();
    open();
    type(u"ab"_s);
    ASSERT_TRUE(waitUntil([&] { return rowTitles(u"dosyalar"_s) == QStringList{u"q=ab"_s}; }));
    struct Case {
        fake::Fault fault;
        QString message;
    };
    // Each planned failure covers a single request, so the retry that follows reaches the ordinary
    // handler. The last case arrives with status 200 and fails only when it is read, so it has no
    // message to compare.
    const std::vector<Case> cases{
        {fake::Fault{.status = 500, .body = R"({"title":"Arama hizmeti yanıt vermedi."})", .times = 1},
         u"Arama yapılamadı: Arama hizmeti yanıt vermedi."_s},
        {fake::Fault{.status = 403, .body = R"({"title":"Arama yapma yetkiniz yok."})", .times = 1},
         u"Arama yapılamadı: Arama yapma yetkiniz yok."_s},
        // one hit whose id is not a number spoils the answer: nothing of it is offered
        {fake::Fault{.status = 200,
                     .body = R"({"dosyalar":[{"tur":"dosya","id":"5/../../hesap-sil","baslik":"x"}]})",
                     .times = 1},
         {}},
    };
    // shown is the title of the last good answer, and text is what the field holds. Text grows
    // from ab to abc, abcc and abccc, one letter for each case.
    QString shown = u"q=ab"_s;
    QString text = u"ab"_s;
    for (const Case &c : cases) {
        SCOPED_TRACE(text.toStdString());
        // Set before the key is typed, as the request goes out by itself after the pause.
        server.setFault("GET", "/api/search", c.fault);
        text += u'c';
        type(u"c"_s);
        ASSERT_TRUE(waitVisible(u"arama.hata"_s));
        EXPECT_FALSE(searching());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(textOf(u"arama.hata.metin"_s), c.message);
        }
        // the sections of the last answer stay under the failure, and nothing was opened
        EXPECT_EQ(rowTitles(u"dosyalar"_s), QStringList{shown});
        EXPECT_EQ(router->location(), u"/arama"_s);
        EXPECT_FALSE(visible(u"arama.bulunamadi"_s));
        click(u"arama.hata.tekrar"_s);
        // The retry asks for the text now in the field: after the first failure that is "abc", so
        // the row becomes "q=abc".
        shown = u"q="_s + text;
        ASSERT_TRUE(waitUntil([&] { return rowTitles(u"dosyalar"_s) == QStringList{shown}; }));
        EXPECT_FALSE(visible(u"arama.hata"_s));
    }
    // a failed case-law search is said in its place and tried again from there
    server.setFault("GET", "/api/search/ictihat",
                    fake::Fault{.status = 503, .body = R"({"title":"İçtihat hizmeti şu an kapalı."})", .times = 1});
    // The field reads "abccc" by now, which matches no case law, so the retry ends in the "none"
    // line and not in a section.
    click(u"arama.ictihatAra"_s);
    ASSERT_TRUE(waitVisible(u"arama.ictihatHata"_s));
    EXPECT_EQ(textOf(u"arama.ictihatHata.metin"_s), u"İçtihat araması yapılamadı: İçtihat hizmeti şu an kapalı."_s);
    EXPECT_FALSE(visible(u"arama.ictihatAra"_s));
    click(u"arama.ictihatHata.tekrar"_s);
    ASSERT_TRUE(waitVisible(u"arama.ictihatYok"_s));
}

} // namespace
