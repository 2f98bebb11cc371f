// Not a test: writes what the search screen shows, for a person to look at. Runs only when
// KOVNEL_ARAMA_SHOTS names a folder (KOVNEL_ARAMA_DARK=1 for the dark theme).

#include "app/core/ui/app_theme.h"
#include "app/features/search/search_screen.h"
#include "app/widgets/kit_fields.h"
#include "tests/cases/screen_fixture.h"
#include "testserver/demo_office.h"

#include <QApplication>
#include <QDir>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// An empty folder marks a skipped run. GoogleTest calls TearDown even then, so TearDown looks at
// it before touching the theme.
class SearchLook : public ScreenFixture {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("KOVNEL_ARAMA_SHOTS");
        if (folder.isEmpty())
            GTEST_SKIP() << "KOVNEL_ARAMA_SHOTS is not set";
        dark = qEnvironmentVariable("KOVNEL_ARAMA_DARK") == u"1";
        // The theme belongs to the whole application, so it is set before any window is made, and
        // TearDown puts the light one back for the tests that follow.
        AppTheme::applyMode(*qApp, dark);
        QDir().mkpath(folder);
        ScreenFixture::SetUp();
    }
    void TearDown() override
    {
        if (!folder.isEmpty())
            AppTheme::applyMode(*qApp, false);
        ScreenFixture::TearDown();
    }
    void openAt(int width, long long user = 1)
    {
        // Drops the window and router of the width before, so each width starts on a page that
        // holds no earlier text or results.
        window.reset();
        router.reset();
        std::vector<RouteDef> pages{{u"/arama"_s, [this](const RouteState &) { return new SearchScreen(*container); }}};
        start(user, [](const RouteState &) { return new QLabel(u"ana"_s); }, width, false, pages, 760);
        router->push(u"/arama"_s);
        settle();
    }
    AppSearchField *field() const { return find<AppSearchField>(u"arama.alan"_s); }
    void shot(const QString &name)
    {
        // Gives the screen 250 ms to finish painting before the picture is taken. The file name
        // joins state, width and theme, as in arama_bos_1600_light.png.
        QTest::qWait(250);
        window->grab().save(folder + u'/' + name + (dark ? u"_dark"_s : u"_light"_s) + u".png"_s);
    }
    QString folder;
    bool dark = false;
};

TEST_F(SearchLook, EveryStateAtBothWidths)
{
    // Every width goes through the same sequence, and the order matters: several pictures depend
    // on the text or results left by the step before.
    for (const int width : {1600, 1280, 700}) {
        const QString w = QString::number(width);
        openAt(width);
        shot(u"arama_bos_"_s + w);
        // the demo office's own answer, with the case law asked for
        enter(field(), u"işe iade"_s);
        ASSERT_TRUE(waitVisible(u"arama.bolum:dosyalar"_s));
        click(u"arama.ictihatAra"_s);
        ASSERT_TRUE(waitVisible(u"arama.bolum:ictihat"_s));
        shot(u"arama_ise_iade_"_s + w);
        // a number that several kinds of record carry
        enter(field(), u"2025/10"_s);
        ASSERT_TRUE(waitVisible(u"arama.bolum:belgeler"_s));
        shot(u"arama_dosya_no_"_s + w);
        enter(field(), u"borçlar"_s);
        ASSERT_TRUE(waitVisible(u"arama.bolum:mevzuat"_s));
        shot(u"arama_mevzuat_"_s + w);
        enter(field(), u"zzqx"_s);
        ASSERT_TRUE(waitVisible(u"arama.bulunamadi"_s));
        shot(u"arama_sonuc_yok_"_s + w);
        // The delay of 1500 ms must outlast the 250 ms wait in shot(), or the picture would show
        // the finished search instead of the running one. It applies to one request.
        server.setFault("GET", "/api/search/ictihat", fake::Fault{.delayMs = 1500, .times = 1});
        click(u"arama.ictihatAra"_s);
        shot(u"arama_ictihat_araniyor_"_s + w);
        ASSERT_TRUE(waitVisible(u"arama.ictihatYok"_s));
        shot(u"arama_ictihat_yok_"_s + w);
        // Set before the text is entered, since the request follows from typing. It is used up by
        // that one request, so the case-law search needs a failure of its own.
        server.setFault("GET", "/api/search",
                        fake::Fault{.status = 503, .body = R"({"title":"Sunucu şu an yanıt vermiyor."})", .times = 1});
        enter(field(), u"kira tespit"_s);
        ASSERT_TRUE(waitVisible(u"arama.hata"_s));
        server.setFault("GET", "/api/search/ictihat",
                        fake::Fault{.status = 500, .body = R"({"title":"İçtihat hizmeti şu an kapalı."})", .times = 1});
        click(u"arama.ictihatAra"_s);
        ASSERT_TRUE(waitVisible(u"arama.ictihatHata"_s));
        shot(u"arama_hata_"_s + w);
        enter(field(), u"kira"_s);
        ASSERT_TRUE(waitVisible(u"arama.bolum:dosyalar"_s));
        server.setFault("GET", "/api/search", fake::Fault{.status = 500, .body = R"({"title":"Sunucu hatası"})", .times = 1});
        // The false keeps "kira" in the field and adds to it, so the results of "kira" are still
        // there to be pictured beneath the failure.
        enter(field(), u" sözleşmesi"_s, false);
        ASSERT_TRUE(waitVisible(u"arama.hata"_s));
        shot(u"arama_hata_eski_sonuclar_"_s + w);
        // Leaves the long-title search, and the next width, with the server's ordinary answers.
        server.clearFaults();
        // a long query with long titles
        enter(field(), u"Karadeniz İnşaat"_s);
        ASSERT_TRUE(waitVisible(u"arama.bolum:muvekkiller"_s));
        shot(u"arama_uzun_"_s + w);
    }
}

} // namespace
