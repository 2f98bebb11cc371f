/*
 * Checks how a dictation button feeds recognised speech into a text field. A press initialises the
 * recogniser, picks a locale and starts listening; the words then come back through callbacks,
 * which the tests fire by hand on a fake recogniser placed in the provider container. Buttons
 * built from one container share the knowledge that dictation is unavailable. Words are merged at
 * the caret remembered when listening started, so text, caret and locales are set before the press
 * and results are fired after it.
 */
#include "app/core/ui/dialogs.h"
#include "app/widgets/dikte_dugmesi.h"
#include "tests/ses/qstring_yazdir.h"
#include "tests/support/run_task.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Stores the callbacks instead of calling them, so a test decides when a status, an error or a
// result arrives; the counters show which calls the button made.
class FakeRecognizer final : public SpeechRecognizer {
public:
    QCoro::Task<bool> initialize(std::function<void(QString)> onError, std::function<void(QString)> onStatus) override
    {
        ++baslatma;
        hata = std::move(onError);
        durum = std::move(onStatus);
        co_return var;
    }
    QCoro::Task<QStringList> locales() override
    {
        if (yerelHatasi)
            throw std::runtime_error("yok");
        co_return yereller;
    }
    void listen(ListenOptions o, std::function<void(Result)> onResult) override
    {
        secenekler = o;
        sonuc = std::move(onResult);
    }
    QCoro::Task<> stop() override
    {
        ++durdurma;
        co_return;
    }
    void cancel() override { ++iptal; }

    bool var = true;
    bool yerelHatasi = false;
    QStringList yereller;
    int baslatma = 0, durdurma = 0, iptal = 0;
    // Empty until listen() runs, so a value here proves that a press got as far as listening.
    std::optional<ListenOptions> secenekler;
    std::function<void(QString)> hata, durum;
    std::function<void(Result)> sonuc;
};

class DictationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tanima = std::make_shared<FakeRecognizer>();
        container.overrideWith(speechRecognizerProvider, std::static_pointer_cast<SpeechRecognizer>(tanima));
    }
    // A press starts asynchronous work, so the queue is flushed before the caller looks at the
    // outcome.
    void bas(DikteDugmesi &d)
    {
        d.tap();
        flushQueued();
    }
    ProviderContainer container;
    std::shared_ptr<FakeRecognizer> tanima;
    ScriptedDialogs dialogs;
};

} // namespace

TEST(DikteBirlestirme, MergesAtTheRememberedCaret)
{
    struct Case {
        const char16_t *once;
        int imlec;
        const char16_t *kelimeler;
        const char16_t *sonra;
        int yeniImlec;
    };
    // A space goes in when there is text before the caret and it does not end in white space: 7 +
    // 1 + 5 gives 13 in the first row, 8 + 5 gives 13 in the second, and a line break counts as
    // white space. No space follows the words, and empty words still get the leading one, so abc
    // grows to four characters.
    const Case cases[] = {
        {u"Merhaba", 7, u"dünya", u"Merhaba dünya", 13},
        {u"Merhaba ", 8, u"dünya", u"Merhaba dünya", 13},
        {u"Satır\n", 6, u"yeni", u"Satır\nyeni", 10},
        {u"", 0, u"ilk", u"ilk", 3},
        {u"abcd", 2, u"x", u"ab xcd", 4},
        {u"abcd", 0, u"x", u"xabcd", 1},
        {u"abc", 3, u"", u"abc ", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.once).toStdString());
        const auto [metin, imlec] =
            DikteDugmesi::birlestir(QString::fromUtf16(c.once), c.imlec, QString::fromUtf16(c.kelimeler));
        EXPECT_EQ(metin, QString::fromUtf16(c.sonra));
        EXPECT_EQ(imlec, c.yeniImlec);
    }
}

TEST_F(DictationTest, UnavailableRecogniserDisablesTheButtonWithOneMessage)
{
    tanima->var = false;
    QLineEdit alan;
    DikteDugmesi d(container, &alan);
    EXPECT_EQ(d.toolTip(), u"Sesle yaz"_s);
    bas(d);
    EXPECT_TRUE(d.kullanilamaz());
    EXPECT_FALSE(d.isEnabled());
    EXPECT_EQ(dialogs.messages, (QList<ScriptedDialogs::Message>{{u"Sesli dikte kullanılamıyor."_s, false}}));
    bas(d); // disabled: nothing more happens
    EXPECT_EQ(tanima->baslatma, 1);
    EXPECT_EQ(dialogs.messages.size(), 1);

    // Known unavailable for the run: a button made later (a new chat) starts off, and so does
    // one that already stood elsewhere, without asking the recogniser again.
    QPlainTextEdit later;
    DikteDugmesi next(container, &later);
    EXPECT_TRUE(next.kullanilamaz());
    EXPECT_FALSE(next.isEnabled());
    bas(next);
    EXPECT_EQ(tanima->baslatma, 1);
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(DictationTest, OneUnavailableAnswerTurnsOffTheButtonsAlreadyShown)
{
    tanima->var = false;
    QLineEdit a, b;
    // Both buttons exist before the answer comes, so the second has to learn of it while shown;
    // the single start counted below shows that it did not ask for itself.
    DikteDugmesi first(container, &a), second(container, &b);
    EXPECT_TRUE(second.isEnabled());
    bas(first);
    EXPECT_TRUE(first.kullanilamaz());
    EXPECT_TRUE(second.kullanilamaz());
    EXPECT_FALSE(second.isEnabled());
    EXPECT_EQ(tanima->baslatma, 1);
}

TEST_F(DictationTest, TheLinuxRecogniserReportsUnavailable)
{
    // Without the override the container supplies its own recogniser, whose answer may come after
    // the queue is flushed, hence the wait.
    ProviderContainer bos;
    QLineEdit alan;
    DikteDugmesi d(bos, &alan);
    bas(d);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.kullanilamaz(); }, 15000));
}

TEST_F(DictationTest, PartialResultsReplaceEachOtherAtTheCaret)
{
    QPlainTextEdit alan;
    alan.setPlainText(u"Dava özeti: sonuç"_s);
    QTextCursor c = alan.textCursor();
    c.setPosition(12);
    alan.setTextCursor(c);
    tanima->yereller = {u"en-US"_s, u"tr_TR"_s};
    DikteDugmesi d(container, &alan);
    bas(d);
    ASSERT_TRUE(d.dinliyor());
    EXPECT_EQ(d.toolTip(), u"Dinlemeyi durdur"_s);
    ASSERT_TRUE(tanima->secenekler);
    // The Turkish entry wins although it is second in the list, and its id is passed on with the
    // underscore it came with.
    EXPECT_EQ(tanima->secenekler->localeId, u"tr_TR"_s);
    EXPECT_TRUE(tanima->secenekler->partialResults);
    EXPECT_TRUE(tanima->secenekler->dictationMode);
    EXPECT_FALSE(tanima->secenekler->listenFor.has_value());
    EXPECT_FALSE(tanima->secenekler->pauseFor.has_value());

    for (const char16_t *k : {u"bu", u"bu bir", u"bu bir deneme"}) {
        tanima->sonuc({QString::fromUtf16(k), false});
        EXPECT_EQ(alan.toPlainText(), u"Dava özeti: "_s + QString::fromUtf16(k) + u"sonuç"_s);
    }
    alan.setPlainText(u"kullanıcı yazdı"_s); // overwritten by the next result
    // Each result is merged into the text remembered at the press, so what was typed since is
    // lost. The words start at 12, after the space, and are 14 long, which puts the caret at 26;
    // the final flag ends listening.
    tanima->sonuc({u"bu bir deneme."_s, true});
    EXPECT_EQ(alan.toPlainText(), u"Dava özeti: bu bir deneme.sonuç"_s);
    EXPECT_EQ(alan.textCursor().position(), 26);
    EXPECT_FALSE(d.dinliyor());
}

TEST_F(DictationTest, SelectionAndLocaleFallbacks)
{
    struct Case {
        const char *name;
        QStringList yereller;
        bool hata;
        const char16_t *beklenen;
    };
    // Without a Turkish locale, or when listing throws, tr-TR is used; the match ignores case but
    // keeps the id's own spelling.
    const Case cases[] = {{"none turkish", {u"en-US"_s, u"de-DE"_s}, false, u"tr-TR"},
                          {"listing fails", {}, true, u"tr-TR"},
                          {"upper case id", {u"TR-tr"_s}, false, u"TR-tr"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tanima->yereller = c.yereller;
        tanima->yerelHatasi = c.hata;
        QLineEdit alan(u"abcdef"_s);
        // Selects "cd": the caret stands at 4 but the selection starts at 2, and the words go in
        // at 2, giving 2 + 1 + 1 = 4 afterwards.
        alan.setSelection(2, 2);
        DikteDugmesi d(container, &alan);
        bas(d);
        ASSERT_TRUE(tanima->secenekler);
        EXPECT_EQ(tanima->secenekler->localeId, QString::fromUtf16(c.beklenen));
        tanima->sonuc({u"x"_s, true});
        // Inserted at the selection's start; the selected text stays after the words.
        EXPECT_EQ(alan.text(), u"ab xcdef"_s);
        EXPECT_EQ(alan.cursorPosition(), 4);
    }
}

TEST_F(DictationTest, StatusErrorPressAndRemovalEndListening)
{
    QLineEdit alan;
    auto d = std::make_unique<DikteDugmesi>(container, &alan);
    bas(*d);
    ASSERT_TRUE(d->dinliyor());
    tanima->durum(u"listening"_s);
    EXPECT_TRUE(d->dinliyor());
    tanima->durum(u"done"_s);
    EXPECT_FALSE(d->dinliyor());

    bas(*d);
    tanima->durum(u"notListening"_s);
    EXPECT_FALSE(d->dinliyor());

    bas(*d);
    tanima->hata(u"ağ yok"_s);
    EXPECT_FALSE(d->dinliyor());
    EXPECT_EQ(dialogs.messages.last().text, u"Sesli dikte hatası: ağ yok"_s);

    bas(*d);
    bas(*d); // pressing while listening stops
    // This is the fourth session, so a count of one shows that ending by status or by error did
    // not call stop().
    EXPECT_EQ(tanima->durdurma, 1);
    EXPECT_FALSE(d->dinliyor());

    bas(*d);
    tanima->sonuc({u"yarım"_s, false});
    d.reset(); // removed while listening: cancelled, the words stay
    EXPECT_EQ(tanima->iptal, 1);
    EXPECT_EQ(alan.text(), u"yarım"_s);
    // The fake still holds the removed button's callback; a result arriving through it must leave
    // the field as it was.
    tanima->sonuc({u"geç gelen"_s, true});
    EXPECT_EQ(alan.text(), u"yarım"_s);
}
