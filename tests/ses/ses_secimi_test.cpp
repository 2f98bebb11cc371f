/*
 * Drives the voice picker widget against a recording reader, so each press can be checked as the
 * request it sends, the choice it stores and the look of its row. The recorder answers a request
 * by publishing the matching state at once, and the rows take that state from the container, which
 * closes the loop without an engine or audio. The overrides must be in the container before a
 * SesSecimi is built from it. Requests can arrive a turn of the event loop later, so the tests
 * wait for them before comparing the list.
 */
#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/dialogs.h"
#include "app/data/api/session_store.h"
#include "app/data/session_providers.h"
#include "app/features/ses/okuma/ses_secimi.h"
#include "tests/ses/qstring_yazdir.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"
#include "tests/support/theme_restore.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class RecordingSesliOkuma final : public SesliOkuma {
public:
    QCoro::Task<> oku(QString kimlik, QString) override
    {
        istekler << u"oku "_s + kimlik;
        yayinla(SesOkuyor(kimlik));
        co_return;
    }
    QCoro::Task<> dinlet(OkumaSesi ses) override
    {
        istekler << u"dinlet "_s + uyeAdi(ses);
        // The published id is "ses-" plus the voice's name, for example "ses-murat". Rows match on
        // this id; a reading with another prefix, such as "ai-4", is not a sample.
        yayinla(SesOkuyor(u"ses-"_s + uyeAdi(ses)));
        co_return;
    }
    QCoro::Task<> durdur() override
    {
        istekler << u"durdur"_s;
        yayinla(SesBosta());
        co_return;
    }
    // Records without publishing a state, unlike durdur(), so a stop by id leaves the last state
    // standing.
    void kimligiDurdur(const QString &k) override { istekler << u"kimligiDurdur "_s + k; }
    void prepare() override { ++prepares; }
    void yayinlaDisaridan(SesliOkumaDurumu d) { yayinla(std::move(d)); }
    QStringList istekler;
    int prepares = 0;
};

class SesSecimiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        container.overrideWith(sessionStoreProvider,
                               std::make_shared<SessionStore>(std::make_shared<MemorySecretStore>(), prefs));
        container.overrideWith(sesliOkumaProvider, std::static_pointer_cast<SesliOkuma>(okuma));
    }
    std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<RecordingSesliOkuma> okuma = std::make_shared<RecordingSesliOkuma>();
    ProviderContainer container;
};

} // namespace

TEST_F(SesSecimiTest, TappingARowChoosesStoresAndPlaysItsSample)
{
    SesSecimi secim(container);
    QStringList sira;
    for (VoiceRow *s : secim.findChildren<VoiceRow *>())
        sira << s->objectName();
    // This is the order on screen, not that of the engine's numbers: zeynep is first here but has
    // number 1, elif is second with number 0.
    EXPECT_EQ(sira, (QStringList{u"ses-zeynep"_s, u"ses-elif"_s, u"ses-defne"_s, u"ses-murat"_s, u"ses-can"_s,
                                 u"ses-emre"_s}));
    // With nothing stored yet the choice falls back to zeynep.
    EXPECT_TRUE(secim.satir(OkumaSesi::zeynep)->secili());
    EXPECT_EQ(okuma->prepares, 1) << "the samples' first press finds the controller ready";

    secim.satir(OkumaSesi::murat)->tap();
    // Waits for both the request and the stored name, so the checks below don't depend on which of
    // them comes first.
    ASSERT_TRUE(waitUntil([&] { return !okuma->istekler.isEmpty() && prefs->string(u"okuma_sesi"_s) == u"murat"_s; }));
    EXPECT_EQ(container.read(okumaSesiProvider)->state(), OkumaSesi::murat);
    EXPECT_EQ(prefs->string(u"okuma_sesi"_s), u"murat"_s);
    EXPECT_EQ(okuma->istekler, QStringList{u"dinlet murat"_s});
    EXPECT_TRUE(secim.satir(OkumaSesi::murat)->secili());
    EXPECT_FALSE(secim.satir(OkumaSesi::zeynep)->secili());
    EXPECT_TRUE(secim.satir(OkumaSesi::murat)->caliyor());
    EXPECT_EQ(secim.satir(OkumaSesi::murat)->dugme()->toolTip(), u"Durdur"_s);
}

TEST_F(SesSecimiTest, PlayButtonsPlayOrStopWithoutChoosing)
{
    SesSecimi secim(container);
    okuma->yayinlaDisaridan(SesHazirlaniyor(u"ses-zeynep"_s));
    EXPECT_TRUE(secim.satir(OkumaSesi::zeynep)->caliyor()) << "preparing counts as sounding";
    EXPECT_EQ(secim.satir(OkumaSesi::elif)->dugme()->toolTip(), u"Örneği dinle"_s);
    secim.satir(OkumaSesi::elif)->dugme()->tap();
    ASSERT_TRUE(waitUntil([&] { return !okuma->istekler.isEmpty(); }));
    EXPECT_EQ(okuma->istekler, QStringList{u"dinlet elif"_s});
    EXPECT_EQ(container.read(okumaSesiProvider)->state(), OkumaSesi::zeynep);
    // The recorder's new state names "ses-elif", which by itself takes the sounding mark off
    // zeynep's row.
    EXPECT_FALSE(secim.satir(OkumaSesi::zeynep)->caliyor());

    secim.satir(OkumaSesi::elif)->dugme()->tap();
    ASSERT_TRUE(waitUntil([&] { return okuma->istekler.size() == 2; }));
    // The same button now stops, because its row is the one sounding; no second dinlet is sent.
    EXPECT_EQ(okuma->istekler.last(), u"durdur"_s);

    okuma->yayinlaDisaridan(SesHatasi(u"ses-can"_s));
    EXPECT_FALSE(secim.satir(OkumaSesi::can)->caliyor()) << "a failed sample is not sounding";
}

TEST_F(SesSecimiTest, ClosingStopsOnlyASample)
{
    {
        SesSecimi secim(container);
        okuma->yayinlaDisaridan(SesOkuyor(u"ai-4"_s));
    }
    // Lets a queued stop run first; without this the empty list would pass even if closing had
    // asked for one.
    flushQueued();
    EXPECT_TRUE(okuma->istekler.isEmpty());
    {
        SesSecimi secim(container);
        okuma->yayinlaDisaridan(SesOkuyor(u"ses-defne"_s));
    }
    ASSERT_TRUE(waitUntil([&] { return !okuma->istekler.isEmpty(); }));
    EXPECT_EQ(okuma->istekler, QStringList{u"durdur"_s});
}

// The radio mark is drawn in the theme's ink: after a switch of theme it takes the new theme's
// colour, as the row's texts do (a picture made once kept the first theme's).
TEST_F(SesSecimiTest, TheRadioMarkFollowsEverySwitchOfTheme)
{
    ThemeRestore restore;
    QApplication *app = restore.app;
    ASSERT_TRUE(app);
    // With equal colours the test would pass without the mark ever being redrawn.
    ASSERT_NE(AppColors::accent.lightValue(), AppColors::accent.darkValue());
    AppTheme::applyMode(*app, false);
    SesSecimi secim(container);
    secim.resize(420, 600);
    secim.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&secim));
    VoiceRow *row = secim.satir(OkumaSesi::zeynep);
    ASSERT_TRUE(row->secili());
    // The most opaque pixel left of the row's texts: the mark's ink.
    const auto markInk = [row] {
        QImage image(row->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the row's own background out of the
        // image, so the pixels measured come from what is painted over transparency.
        row->render(&image, {}, {}, QWidget::DrawChildren);
        return inkOf(image, 0, 40);
    };
    // Going light, dark, light, dark comes back to each theme, so a mark cached on its first
    // drawing in either theme would be caught.
    for (const bool dark : {false, true, false, true}) {
        SCOPED_TRACE(dark);
        AppTheme::applyMode(*app, dark);
        EXPECT_EQ(markInk(), dark ? AppColors::accent.darkValue() : AppColors::accent.lightValue());
    }
}
