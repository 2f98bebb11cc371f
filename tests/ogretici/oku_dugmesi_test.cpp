/*
 * Checks a read-aloud button against a scripted controller, then the silent controller on its own.
 * The fixture puts the fake behind the provider, so a button built on the container sends its
 * requests to the fake and takes its looks from the states the fake publishes. Each button test
 * acts on one side, by a tap, a published state or a destruction, and reads the result on the
 * other. States about a reading carry its id, which lets one shared state serve several buttons.
 */
#include "app/core/ui/dialogs.h"
#include "app/features/ses/okuma/sesli_oku_dugmesi.h"
#include "tests/support/printers.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// A read-aloud controller that publishes what the test tells it and notes what it was asked.
class ManualSesliOkuma final : public SesliOkuma {
public:
    // Runs to its end without suspending and stops at the preparing state; speaking and failed
    // states come only when a test publishes them.
    QCoro::Task<> oku(QString kimlik, QString metin) override
    {
        istekler << u"oku "_s + kimlik + u": "_s + metin;
        yayinla(SesHazirlaniyor(kimlik));
        co_return;
    }
    QCoro::Task<> durdur() override
    {
        istekler << u"durdur"_s;
        yayinla(SesBosta());
        co_return;
    }
    // Logs the request and leaves the state as it is.
    void kimligiDurdur(const QString &kimlik) override { istekler << u"kimligiDurdur "_s + kimlik; }
    void prepare() override { ++prepares; }
    // Moves the shared state without logging a request, as if something other than the button had
    // caused it.
    void yayinlaDisaridan(SesliOkumaDurumu d) { yayinla(std::move(d)); }
    QStringList istekler;
    int prepares = 0;
};

class ReadButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        okuma = std::make_shared<ManualSesliOkuma>();
        // Set before a test body builds its button; the fixture keeps the derived pointer to reach
        // the log.
        container.overrideWith(sesliOkumaProvider, std::static_pointer_cast<SesliOkuma>(okuma));
    }
    ProviderContainer container;
    std::shared_ptr<ManualSesliOkuma> okuma;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(ReadButtonTest, LooksFollowTheSharedStateOfItsOwnReading)
{
    SesliOkuDugmesi dugme(container, u"ogretici-ana-sayfa"_s, u"Ana Sayfa. Metin"_s, true);
    EXPECT_EQ(okuma->prepares, 0) << "a button that merely appears connects to no speech service";
    EXPECT_TRUE(okuma->istekler.isEmpty());
    struct Case {
        const char *name;
        SesliOkumaDurumu durum;
        const char16_t *etiket;
        const char *simge;
    };
    // The cases run in order on one button, so each also checks the change from the one before:
    // after its own "Durdur", another id's reading must bring back "Dinle".
    const Case cases[] = {
        {"idle", SesBosta(), u"Dinle", "volume_up"},
        {"own reading prepared", SesHazirlaniyor(u"ogretici-ana-sayfa"_s), u"Hazırlanıyor", "hourglass_empty"},
        {"own reading heard", SesOkuyor(u"ogretici-ana-sayfa"_s), u"Durdur", "stop_circle"},
        {"another reading heard", SesOkuyor(u"ai-12"_s), u"Dinle", "volume_up"},
        {"own reading failed", SesHatasi(u"ogretici-ana-sayfa"_s), u"Dinle", "volume_up"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        okuma->yayinlaDisaridan(c.durum);
        EXPECT_EQ(dugme.etiket(), QString::fromUtf16(c.etiket));
        EXPECT_STREQ(dugme.simge().name, c.simge);
        EXPECT_EQ(dugme.accessibleName(), QString::fromUtf16(c.etiket));
    }
}

TEST_F(ReadButtonTest, PressingStartsOrStopsAndErrorsAreShownOnce)
{
    SesliOkuDugmesi dugme(container, u"ogretici-b"_s, u"B. Metin"_s, false);
    dugme.tap();
    // Comparing the whole list shows that one tap made exactly one request.
    EXPECT_EQ(okuma->istekler, QStringList{u"oku ogretici-b: B. Metin"_s});
    EXPECT_EQ(dugme.etiket(), u"Hazırlanıyor");
    // pressing while its own reading is prepared stops it
    dugme.tap();
    EXPECT_EQ(okuma->istekler.back(), u"durdur");
    EXPECT_EQ(dugme.etiket(), u"Dinle");
    // another button's reading does not make this one a stop button
    okuma->yayinlaDisaridan(SesOkuyor(u"ai-3"_s));
    dugme.tap();
    EXPECT_EQ(okuma->istekler.back(), u"oku ogretici-b: B. Metin");

    // an error of another reading says nothing here; its own error is shown once
    okuma->yayinlaDisaridan(SesHatasi(u"ai-3"_s));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    okuma->yayinlaDisaridan(SesHatasi(u"ogretici-b"_s));
    // Messages accumulate, so a list of one also confirms that the error of ai-3 added none.
    EXPECT_EQ(dialogs.messages, (QList<ScriptedDialogs::Message>{{u"Sesli okuma başlatılamadı."_s, true}}));
}

TEST_F(ReadButtonTest, LeavingTheScreenStopsOnlyWhenAsked)
{
    // The last argument decides: with false, destruction asks for nothing; with true, it asks to
    // stop its own id, even though no reading was started here.
    delete new SesliOkuDugmesi(container, u"ai-7"_s, u"Cevap"_s, false);
    EXPECT_TRUE(okuma->istekler.isEmpty());
    delete new SesliOkuDugmesi(container, u"ogretici-c"_s, u"C. Metin"_s, true);
    EXPECT_EQ(okuma->istekler, QStringList{u"kimligiDurdur ogretici-c"_s});
}

TEST(SilentSesliOkuma, EveryReadingEndsInAnErrorForItsId)
{
    SilentSesliOkuma okuma;
    runTask(okuma.oku(u"ogretici-karsilama"_s, u"Metin"_s));
    EXPECT_EQ(okuma.state(), SesHatasi(u"ogretici-karsilama"_s));
    EXPECT_EQ(okuma.state().mesaj, u"Sesli okuma başlatılamadı.");
    // A stop for a different id must leave the error in place; only the matching id returns the
    // state to idle.
    okuma.kimligiDurdur(u"baska"_s);
    EXPECT_EQ(okuma.state(), SesHatasi(u"ogretici-karsilama"_s));
    okuma.kimligiDurdur(u"ogretici-karsilama"_s);
    EXPECT_EQ(okuma.state(), SesBosta());
}
