/*
 * Checks how a request to open the assistant is written as a route and read back from one.
 * AiLaunch::route() encodes the fields into a query, the helper below plays the router's part, and
 * aiLaunchOfRoute() turns the result into a new AiLaunch. fromQuery() is also fed hand-written
 * queries to show what it drops. The remaining tests cover the nonce, which differs for each
 * launch and is kept by opened().
 */
#include "app/data/ai/ai_launch.h"
#include "app/features/ai/ai_links.h"
#include "app/routing/router.h"
#include "tests/support/printers.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// What the router hands a page: the location as a URL, its query decoded.
AiLaunch throughRouter(const QString &location)
{
    RouteState state;
    state.uri = QUrl(location);
    state.path = state.uri.path();
    const QString last = state.path.section(u'/', -1);
    // Only a path of two parts whose last is neither fixed word carries an id: "/ai/31" gives 31,
    // "/ai/sohbet" gives none. The query is no part of path(), so slashes in it do not count.
    if (state.path.count(u'/') == 2 && last != u"sohbet" && last != u"yeni")
        state.params.insert(u"id"_s, last);
    return aiLaunchOfRoute(state);
}

// Starts from a default launch and lets the caller set just the fields a case is about, so a row
// can be built in place.
AiLaunch launchWith(std::function<void(AiLaunch &)> fill)
{
    AiLaunch l;
    fill(l);
    return l;
}

} // namespace

TEST(AiLaunchRoute, WritesTheQueryInOrderAndEncoded)
{
    struct Case {
        const char *name;
        AiLaunch launch;
        QString route;
    };
    // A conversation id wins over all other fields. Spaces are written as a plus, so a real plus
    // has to become %2B, and attachments are turned into a JSON array before they are encoded.
    const std::vector<Case> cases{
        {"nothing", AiLaunch{}, u"/ai/sohbet"_s},
        {"a conversation ignores the rest", launchWith([](AiLaunch &l) {
             l.conversationId = 5;
             l.message = u"x"_s;
             l.send = true;
         }),
         u"/ai/5"_s},
        {"kind, case, message, send", launchWith([](AiLaunch &l) {
             l.kind = AiConversationKind::ozetleme;
             l.caseId = 12;
             l.message = u"Dosyayı özetle"_s;
             l.send = true;
         }),
         u"/ai/sohbet?kind=Ozetleme&caseId=12&mesaj=Dosyay%C4%B1+%C3%B6zetle&gonder=1"_s},
        {"reserved characters", launchWith([](AiLaunch &l) { l.message = u"a+b&c=d/e?f#g%"_s; }),
         u"/ai/sohbet?mesaj=a%2Bb%26c%3Dd%2Fe%3Ff%23g%25"_s},
        {"hint, attachments, picker", launchWith([](AiLaunch &l) {
             l.hint = u"Soru"_s;
             l.ekler = {AiEk{7, u"a b.pdf"_s}};
             l.belgeIste = true;
         }),
         u"/ai/sohbet?ipucu=Soru&ekler=%5B%7B%22documentId%22%3A7%2C%22fileName%22%3A%22a+b.pdf%22%7D%5D&belge=1"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.launch.route(), c.route);
    }
}

TEST(AiLaunchRoute, QueryRoundTripsThroughTheRouter)
{
    // "%41" must come back as typed and not as "A", which fails if the text is decoded twice or
    // not encoded at all. The last launch has an empty message, which must stay different from
    // having none.
    const std::vector<AiLaunch> cases{
        AiLaunch{},
        launchWith([](AiLaunch &l) {
            l.kind = AiConversationKind::dilekceHazirlama;
            l.caseId = 40;
            l.message = u"İşçinin ŞİRKETE açtığı dava: ğüşıöç ĞÜŞİÖÇ"_s;
            l.send = true;
        }),
        launchWith([](AiLaunch &l) { l.message = u"  a + b & c = d  %41 %zz 😀 \n ikinci satır"_s; }),
        launchWith([](AiLaunch &l) {
            l.hint = u"Belge & ek?"_s;
            l.ekler = {AiEk{3, u"Dilekçe (son).docx"_s}, AiEk{9, u""_s}, AiEk{11, u"a&b=c+d.pdf"_s}};
            l.belgeIste = true;
        }),
        launchWith([](AiLaunch &l) {
            l.caseId = -3;
            l.message = u""_s;
        }),
    };
    for (const AiLaunch &launch : cases) {
        SCOPED_TRACE(launch.route().toStdString());
        const AiLaunch back = throughRouter(launch.route());
        EXPECT_EQ(back.kind, launch.kind);
        EXPECT_EQ(back.caseId, launch.caseId);
        EXPECT_EQ(back.message, launch.message);
        EXPECT_EQ(back.send, launch.send);
        EXPECT_EQ(back.hint, launch.hint);
        // An assertion, because the loop below indexes both lists by the same position.
        ASSERT_EQ(back.ekler.size(), launch.ekler.size());
        for (size_t i = 0; i < back.ekler.size(); ++i) {
            EXPECT_EQ(back.ekler[i].documentId, launch.ekler[i].documentId);
            EXPECT_EQ(back.ekler[i].fileName, launch.ekler[i].fileName);
        }
        EXPECT_EQ(back.belgeIste, launch.belgeIste);
        // "sohbet" must not be taken for a conversation id.
        EXPECT_FALSE(back.conversationId);
        // The nonce is not part of the route, so the launch read back gets one of its own.
        EXPECT_NE(back.nonce, launch.nonce);
    }
}

TEST(AiLaunchQuery, ReadsWhatParsesAndDropsTheRest)
{
    struct Case {
        const char *name;
        QString query;
        std::function<void(const AiLaunch &)> check;
    };
    // In "+12" the plus decodes to a space, and a number with a space is refused. Twenty digits do
    // not fit in 64 bits. An unknown kind falls back to genel, while a missing one stays unset.
    // One attachment with a text id drops the whole list, even the valid one beside it, but a
    // missing file name only leaves the name empty.
    const std::vector<Case> cases{
        {"gonder other than 1", u"mesaj=x&gonder=true"_s, [](const AiLaunch &l) { EXPECT_FALSE(l.send); }},
        {"belge other than 1", u"belge=01"_s, [](const AiLaunch &l) { EXPECT_FALSE(l.belgeIste); }},
        {"caseId not decimal", u"caseId=12a"_s, [](const AiLaunch &l) { EXPECT_FALSE(l.caseId); }},
        {"caseId with spaces", u"caseId=+12"_s, [](const AiLaunch &l) { EXPECT_FALSE(l.caseId); }},
        {"caseId too large", u"caseId=99999999999999999999"_s, [](const AiLaunch &l) { EXPECT_FALSE(l.caseId); }},
        {"unknown kind", u"kind=xyz"_s, [](const AiLaunch &l) { EXPECT_EQ(l.kind, AiConversationKind::genel); }},
        {"no kind", u"mesaj=x"_s, [](const AiLaunch &l) { EXPECT_FALSE(l.kind); }},
        {"key without value", u"mesaj"_s, [](const AiLaunch &l) { EXPECT_EQ(l.message, u""_s); }},
        {"text document id drops all", u"ekler=%5B%7B%22documentId%22%3A1%7D%2C%7B%22documentId%22%3A%222%22%7D%5D"_s,
         [](const AiLaunch &l) { EXPECT_TRUE(l.ekler.empty()); }},
        {"not an array", u"ekler=%7B%22documentId%22%3A1%7D"_s, [](const AiLaunch &l) { EXPECT_TRUE(l.ekler.empty()); }},
        {"invalid json", u"ekler=%5B%7B"_s, [](const AiLaunch &l) { EXPECT_TRUE(l.ekler.empty()); }},
        {"element not an object", u"ekler=%5B1%5D"_s, [](const AiLaunch &l) { EXPECT_TRUE(l.ekler.empty()); }},
        {"file name missing", u"ekler=%5B%7B%22documentId%22%3A4%7D%5D"_s, [](const AiLaunch &l) {
             ASSERT_EQ(l.ekler.size(), 1u);
             EXPECT_EQ(l.ekler[0].fileName, u""_s);
         }},
        {"broken percent stays", u"mesaj=%E%zz%"_s, [](const AiLaunch &l) { EXPECT_EQ(l.message, u"%E%zz%"_s); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The query goes straight to decodeQuery() without passing through QUrl, so broken escapes
        // arrive exactly as written.
        c.check(AiLaunch::fromQuery(decodeQuery(c.query)));
    }
}

TEST(AiLaunchNonce, TwoLaunchesInOneMicrosecondDiffer)
{
    std::vector<qint64> nonces;
    // A loop this tight can create several launches within one tick of the clock, so the time
    // alone would repeat. Each nonce must be greater than the one before, not merely different.
    for (int i = 0; i < 2000; ++i)
        nonces.push_back(AiLaunch{}.nonce);
    for (size_t i = 1; i < nonces.size(); ++i)
        ASSERT_GT(nonces[i], nonces[i - 1]);
    // Still the time in microseconds, not a bare counter.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
    // The allowance is 5 seconds in microseconds, wide enough for a slow run but far too narrow
    // for a counter that starts near zero.
    EXPECT_LT(std::llabs(nonces.back() - now), 5'000'000);
}

TEST(AiLaunchOpened, KeepsTheNonceAndDropsWhatWasSent)
{
    // Every field that opened() should clear is set first, so that a value left behind would show.
    AiLaunch l;
    l.caseId = 4;
    l.kind = AiConversationKind::derinArastirma;
    l.message = u"m"_s;
    l.hint = u"h"_s;
    l.send = true;
    l.belgeIste = true;
    l.ekler = {AiEk{1, u"a.pdf"_s}};
    const AiLaunch o = l.opened(77);
    EXPECT_EQ(o.conversationId, 77);
    EXPECT_EQ(o.caseId, 4);
    EXPECT_EQ(o.kind, AiConversationKind::derinArastirma);
    EXPECT_EQ(o.nonce, l.nonce);
    EXPECT_FALSE(o.send);
    EXPECT_FALSE(o.belgeIste);
    EXPECT_FALSE(o.message);
    EXPECT_FALSE(o.hint);
    EXPECT_TRUE(o.ekler.empty());
    // The case and kind are still held but do not appear, because a route with a conversation id
    // carries nothing else.
    EXPECT_EQ(o.route(), u"/ai/77"_s);
}

TEST(AiLaunchRoute, YeniReadsTheCaseAndIdRoutesOpenTheConversation)
{
    // "yeni" reads the same query as "sohbet", with the same rule that a case number which does
    // not parse is dropped.
    EXPECT_EQ(throughRouter(u"/ai/yeni?caseId=9"_s).caseId, 9);
    EXPECT_FALSE(throughRouter(u"/ai/yeni?caseId=x"_s).caseId);
    EXPECT_EQ(throughRouter(u"/ai/31"_s).conversationId, 31);
}
