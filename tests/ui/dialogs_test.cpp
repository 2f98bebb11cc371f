#include "app/core/app_error.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/app_theme.h"
#include "tests/support/dark_mode_guard.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"
#include "tests/support/sheet_backdrop.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCoroTimer>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;
using Msg = ScriptedDialogs::Message;

namespace {

QCoro::Task<> succeed() { co_return; }
QCoro::Task<> failWithAppError()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    throw AppError(u"Sunucuya şu anda ulaşılamıyor. Bağlantı gelince yeniden denenecek."_s);
}
QCoro::Task<> failWithPlainError() { throw std::runtime_error("disk dolu"); co_return; }

TEST(RunGuarded, ShowsTheRightMessageAndReturnsTheOutcome)
{
    QWidget screen;
    ScriptedDialogs dialogs;
    EXPECT_TRUE(test::runTask(runGuarded(&screen, succeed, u"Kaydedildi."_s)));
    EXPECT_TRUE(test::runTask(runGuarded(&screen, succeed)));
    EXPECT_FALSE(test::runTask(runGuarded(&screen, failWithAppError, u"Kaydedildi."_s)));
    EXPECT_FALSE(test::runTask(runGuarded(&screen, failWithPlainError)));
    EXPECT_EQ(dialogs.messages,
              (QList<Msg>{{u"Kaydedildi."_s, false},
                          {u"Sunucuya şu anda ulaşılamıyor. Bağlantı gelince yeniden denenecek."_s, true},
                          {u"Beklenmeyen bir hata oluştu: disk dolu"_s, true}}));
}

// The screen goes away while the action waits, whatever the machine's load: a timer of its own
// could fire together with the action's and leave the screen's deletion still queued.
QCoro::Task<> closeWhileWaiting(QWidget *screen, bool fail)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    delete screen;
    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    if (fail)
        throw AppError(u"Kayıt bulunamadı."_s);
}

TEST(RunGuarded, ScreenClosedWhileRunningShowsNothing)
{
    ScriptedDialogs dialogs;
    for (const bool fail : {true, false}) {
        SCOPED_TRACE(fail);
        auto *screen = new QWidget;
        EXPECT_EQ(test::runTask(runGuarded(screen, [screen, fail] { return closeWhileWaiting(screen, fail); },
                                           u"Kaydedildi."_s)),
                  !fail);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(ShowMessage, ANewMessageReplacesTheShownOne)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    showMessage(&window, u"Birinci"_s);
    showMessage(&window, u"İkinci hata"_s, true);
    const auto bars = window.findChildren<QWidget *>(u"kovnel-message-bar"_s);
    ASSERT_EQ(bars.size(), 1);
    auto *text = bars.first()->findChild<QLabel *>(u"kovnel-message-text"_s);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), u"İkinci hata"_s);
    EXPECT_TRUE(bars.first()->isVisible());
    EXPECT_TRUE(bars.first()->property("messageError").toBool());
    // Kept inside the window, at the bottom.
    EXPECT_LE(bars.first()->geometry().bottom(), window.height());
    EXPECT_GT(bars.first()->geometry().top(), window.height() / 2);

    QElapsedTimer t;
    t.start();
    showMessage(&window, u"Kısa"_s);
    EXPECT_TRUE(test::waitUntil([&] { return !bars.first()->isVisible(); }));
    // a normal message stays two seconds, less the 5 % a coarse timer may fire early
    EXPECT_GE(t.elapsed(), 1850);
}

// A message of two lines stays long enough to be read to its end (an error stays its five
// seconds, which is as long).
TEST(ShowMessage, ALongMessageStaysLongEnoughToBeRead)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    const QString text = u"Bu bilgisayarda PDF dosyasını açacak bir program yok. Dosya İndirilenler klasörüne kaydedildi."_s;
    QElapsedTimer t;
    t.start();
    showMessage(&window, text);
    auto *bar = window.findChild<QWidget *>(u"kovnel-message-bar"_s);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return !bar->isVisible(); }, std::chrono::seconds(20)));
    // 50 ms a character, less the 5 % a coarse timer may fire early
    EXPECT_GE(t.elapsed(), text.size() * 50 * 95 / 100);
}

TEST(Confirm, OnlyTheConfirmButtonSaysYes)
{
    QWidget screen;
    ScriptedDialogs dialogs;
    dialogs.answer(true).answer(false).dismiss();
    EXPECT_TRUE(test::runTask(confirm(&screen, u"Silinsin mi?"_s, u"Geri alınamaz."_s, u"Sil"_s, u"Vazgeç"_s, true)));
    EXPECT_FALSE(test::runTask(confirm(&screen, u"Silinsin mi?"_s, u"Geri alınamaz."_s, u"Sil"_s)));
    EXPECT_FALSE(test::runTask(confirm(&screen, u"Silinsin mi?"_s, u"Geri alınamaz."_s, u"Sil"_s)));
    ASSERT_EQ(dialogs.requests.size(), 3);
    EXPECT_TRUE(dialogs.requests[0].destructive);
    EXPECT_FALSE(dialogs.requests[1].destructive);
    EXPECT_EQ(dialogs.requests[1].cancelLabel, u"Vazgeç"_s);
    EXPECT_EQ(dialogs.requests[1].title, u"Silinsin mi?"_s);
}

TEST(PromptText, TrimsAndTurnsBlankIntoNone)
{
    QWidget screen;
    ScriptedDialogs dialogs;
    dialogs.answer(u"  Duruşma ertelendi.\n"_s).answer(u"   "_s).dismiss();
    EXPECT_EQ(test::runTask(promptText(&screen, u"Not"_s, u"Notunuz"_s, u"Ekle"_s)), u"Duruşma ertelendi."_s);
    EXPECT_EQ(test::runTask(promptText(&screen, u"Not"_s, u"Notunuz"_s, u"Ekle"_s, false)), std::nullopt);
    EXPECT_EQ(test::runTask(promptText(&screen, u"Not"_s, u"Notunuz"_s, u"Ekle"_s)), std::nullopt);
    EXPECT_TRUE(dialogs.requests[0].multiline);
    EXPECT_FALSE(dialogs.requests[1].multiline);
    EXPECT_EQ(dialogs.requests[0].message, u"Notunuz"_s);
}

TEST(PickDateTime, DefaultsRangeAndCancelledTime)
{
    QWidget screen;
    test::ManualClock clock(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::LocalTime));
    const QDate chosen(2025, 3, 14);
    {
        ScriptedDialogs dialogs;
        dialogs.answer(chosen).dismiss(); // time picker cancelled
        const auto r = test::runTask(pickDateTime(&screen, std::nullopt, true, &clock));
        EXPECT_EQ(r, QDateTime(chosen, QTime(17, 0), Qt::LocalTime));
        ASSERT_EQ(dialogs.requests.size(), 2);
        const DialogRequest &day = dialogs.requests[0];
        EXPECT_EQ(day.initialDate, QDate(2025, 3, 1));
        EXPECT_EQ(day.firstDate, QDate(2020, 1, 1));
        EXPECT_EQ(day.lastDate, QDate(2030, 1, 1));
        EXPECT_EQ(day.message, u"Tarih seçin"_s);
        EXPECT_EQ(day.confirmLabel, u"Tamam"_s);
        EXPECT_EQ(dialogs.requests[1].initialTime, QTime(17, 0));
    }
    {
        ScriptedDialogs dialogs;
        dialogs.answer(chosen).answer(QTime(8, 45));
        const QDateTime initial(QDate(2025, 2, 2), QTime(10, 15), Qt::LocalTime);
        EXPECT_EQ(test::runTask(pickDateTime(&screen, initial, true, &clock)),
                  QDateTime(chosen, QTime(8, 45), Qt::LocalTime));
        EXPECT_EQ(dialogs.requests[0].initialDate, QDate(2025, 2, 2));
        EXPECT_EQ(dialogs.requests[1].initialTime, QTime(10, 15));
    }
    {
        ScriptedDialogs dialogs;
        dialogs.answer(chosen).answer(QTime(8, 45));
        EXPECT_EQ(test::runTask(pickDateTime(&screen, std::nullopt, false, &clock)),
                  QDateTime(chosen, QTime(0, 0), Qt::LocalTime));
        EXPECT_EQ(dialogs.requests.size(), 1); // never asks for a time
    }
    {
        ScriptedDialogs dialogs;
        dialogs.dismiss();
        EXPECT_EQ(test::runTask(pickDateTime(&screen, std::nullopt, true, &clock)), std::nullopt);
    }
    {
        ScriptedDialogs dialogs;
        auto *closing = new QWidget;
        dialogs.answer(chosen, [closing] { delete closing; }).answer(QTime(8, 45));
        EXPECT_EQ(test::runTask(pickDateTime(closing, std::nullopt, true, &clock)), std::nullopt);
        EXPECT_EQ(dialogs.requests.size(), 1);
    }
}

struct Court {
    int id;
    QString name;
    friend bool operator==(const Court &, const Court &) = default;
};

TEST(PickFromSheet, MarksTheCurrentItemAndReturnsTheTappedOne)
{
    QWidget screen;
    ScriptedDialogs dialogs;
    const QList<Court> courts{{1, u"Asliye Hukuk"_s}, {2, u"İş Mahkemesi"_s}, {3, u"İcra"_s}};
    auto label = [](const Court &c) { return c.name; };
    dialogs.answer(2).dismiss().answer(0);
    auto picked = test::runTask(pickFromSheet(&screen, u"Mahkeme"_s, courts, std::optional<Court>(courts[1]), label));
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->id, 3);
    EXPECT_EQ(dialogs.requests[0].items, (QStringList{u"Asliye Hukuk"_s, u"İş Mahkemesi"_s, u"İcra"_s}));
    EXPECT_EQ(dialogs.requests[0].checked, (QList<bool>{false, true, false}));
    EXPECT_FALSE(test::runTask(pickFromSheet(&screen, u"Mahkeme"_s, courts, std::optional<Court>(), label)));
    EXPECT_EQ(dialogs.requests[1].checked, (QList<bool>{false, false, false}));
    const QList<Court> none;
    EXPECT_FALSE(test::runTask(pickFromSheet(&screen, u"Mahkeme"_s, none, std::optional<Court>(), label)));
}

// ---- the real dialogs, driven like a user would ------------------------------------------

// Runs `act` on the dialog as soon as it is open on the window.
template<typename Act>
void whenDialogOpens(QWidget *window, const QString &name, Act act)
{
    auto *poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, name, act, poll] {
        for (QDialog *d : window->findChildren<QDialog *>(name)) {
            if (d->isVisible()) {
                poll->stop();
                poll->deleteLater();
                act(d);
                return;
            }
        }
    });
    poll->start(10);
}

TEST(RealDialogs, ConfirmButtonsAndEscape)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    whenDialogOpens(&window, u"kovnel-dialog"_s, [](QDialog *d) {
        auto *ok = d->findChild<QPushButton *>(u"dialog-confirm"_s);
        EXPECT_EQ(ok->text(), u"Sil"_s);
        EXPECT_EQ(ok->property("kind").toString(), u"destructive"_s);
        EXPECT_EQ(d->findChild<QPushButton *>(u"dialog-cancel"_s)->text(), u"Vazgeç"_s);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_TRUE(test::runTask(confirm(&window, u"Silinsin mi?"_s, u"Geri alınamaz."_s, u"Sil"_s, u"Vazgeç"_s, true)));

    whenDialogOpens(&window, u"kovnel-dialog"_s, [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_FALSE(test::runTask(confirm(&window, u"Silinsin mi?"_s, u"Geri alınamaz."_s, u"Sil"_s)));

    // Enter confirms an ordinary question; on a destructive one it is the cancel button's.
    for (const bool destructive : {false, true}) {
        SCOPED_TRACE(destructive ? "destructive" : "ordinary");
        whenDialogOpens(&window, u"kovnel-dialog"_s, [](QDialog *d) { QTest::keyClick(d, Qt::Key_Return); });
        EXPECT_EQ(test::runTask(confirm(&window, u"Başlık"_s, u"Metin"_s, u"Tamam"_s, u"Vazgeç"_s, destructive)),
                  !destructive);
    }

    // The window closing under an open dialog ends the wait with "no".
    auto *doomed = new QWidget;
    doomed->show();
    whenDialogOpens(doomed, u"kovnel-dialog"_s, [doomed](QDialog *) { doomed->deleteLater(); });
    EXPECT_FALSE(test::runTask(confirm(doomed, u"Başlık"_s, u"Metin"_s, u"Tamam"_s)));
}

// The question, the text and the day dialogs lie over their window, which they dim: a click on
// it around the panel cancels each, a click on the panel off its controls does not.
TEST(RealDialogs, AClickAroundThePanelCancels)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    // Clicks the panel's own padding first, then the dimmed window beside the panel.
    const auto clickInsideThenAround = [&window](QDialog *d) {
        auto *panel = d->findChild<QFrame *>(u"sheet-panel"_s);
        if (!panel) {
            ADD_FAILURE() << "a dialog window of its own";
            d->reject();
            return;
        }
        EXPECT_EQ(d->geometry().size(), window.size());
        EXPECT_GT(panel->geometry().left(), 20);
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(panel->width() / 2, 6));
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d, Qt::LeftButton, Qt::NoModifier, QPoint(panel->geometry().left() / 2, d->height() / 2));
    };
    const struct {
        const char *name;
        std::function<bool()> cancelled;
    } dialogs[] = {
        {"question", [&] { return !test::runTask(confirm(&window, u"Çıkılsın mı?"_s, u"Değişiklikler kaybolur."_s, u"Çık"_s)); }},
        {"text", [&] { return !test::runTask(promptTextOrCancel(&window, u"Not"_s, u"Notunuz"_s, u"Ekle"_s)).has_value(); }},
        {"day", [&] { return !test::runTask(pickDateTime(&window, std::nullopt, false)).has_value(); }},
    };
    for (const auto &dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        whenDialogOpens(&window, u"kovnel-dialog"_s, clickInsideThenAround);
        EXPECT_TRUE(dialog.cancelled());
    }
}

// What the window was given in the turn that opened a dialog (a page built anew: a note field
// with its text, shown by Qt on a later turn) lies under the dimming as it is drawn once shown,
// in both appearances, and not as the blank the window had when the dialog opened.
TEST(RealDialogs, TheDimmedWindowShowsWhatWasPutInItAsTheDialogOpened)
{
    test::DarkModeGuard guard;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    const QString savedSheet = app->styleSheet();
    const QPalette savedPalette = app->palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::applyMode(*app, dark);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        window.resize(900, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The dimming the sheet lays over the window's picture.
        const auto dimmed = [](QRgb c) {
            constexpr int alpha = 110;
            return qRgb(qRed(c) * (255 - alpha) / 255, qGreen(c) * (255 - alpha) / 255, qBlue(c) * (255 - alpha) / 255);
        };
        QPlainTextEdit *note = nullptr;
        // Pixels of the note under the sheet that differ from the note as the window draws it now.
        const auto staleNotePixels = [&](QDialog *d) {
            const QImage sheet = d->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage now = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect area(note->mapTo(&window, QPoint(0, 0)), note->size());
            int stale = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb want = dimmed(now.pixel(x, y));
                    const QRgb got = sheet.pixel(x, y);
                    stale += std::abs(qRed(want) - qRed(got)) > 2 || std::abs(qGreen(want) - qGreen(got)) > 2
                             || std::abs(qBlue(want) - qBlue(got)) > 2;
                }
            return stale;
        };
        whenDialogOpens(&window, u"kovnel-dialog"_s, [&](QDialog *d) {
            auto *panel = d->findChild<QFrame *>(u"sheet-panel"_s);
            ASSERT_NE(panel, nullptr);
            // The note lies beside the centred panel, so none of it is covered.
            ASSERT_FALSE(panel->geometry().intersects(QRect(note->mapTo(&window, QPoint(0, 0)), note->size())));
            EXPECT_TRUE(test::waitUntil([&] { return note->isVisible() && staleNotePixels(d) == 0; }))
                << staleNotePixels(d) << " pixels of the note are not as drawn";
            d->reject();
        });
        // The page built anew and the dialog opened in one turn, as an action on a page does.
        note = new QPlainTextEdit(u"Müvekkil evrakı pazartesi getirecek.\nDuruşma ertelendi."_s);
        note->setFixedSize(200, 120);
        column->addWidget(note, 0, Qt::AlignLeft | Qt::AlignTop);
        EXPECT_FALSE(test::runTask(promptTextOrCancel(&window, u"Not"_s, u"Notunuz"_s, u"Ekle"_s)).has_value());
    }
    app->setStyleSheet(savedSheet);
    app->setPalette(savedPalette);
}

// A page that lays itself out anew when its window crosses a width, as the shell does: a bar
// beside the content on wide windows, under it on narrow ones. The new widgets are made in the
// resize and shown by Qt on a later turn.
class WidthPage final : public QWidget {
public:
    explicit WidthPage(QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        if (!m_body || (width() >= 1000) != m_wide)
            build();
    }

private:
    void build()
    {
        m_wide = width() >= 1000;
        delete m_body;
        m_body = new QWidget(this);
        QBoxLayout *box = m_wide ? static_cast<QBoxLayout *>(new QHBoxLayout(m_body)) : new QVBoxLayout(m_body);
        box->setContentsMargins(12, 12, 12, 12);
        auto *bar = new QFrame(m_body);
        bar->setObjectName(m_wide ? u"side-bar"_s : u"bottom-bar"_s);
        bar->setStyleSheet(u"background: #1b5e9a;"_s);
        m_wide ? bar->setFixedWidth(220) : bar->setFixedHeight(64);
        auto *content = new QPlainTextEdit(u"Duruşma 14 Mart 10:30, Ankara 3. İş Mahkemesi"_s, m_body);
        box->addWidget(m_wide ? bar : content, 1);
        box->addWidget(m_wide ? content : bar, m_wide ? 3 : 0);
        layout()->addWidget(m_body);
    }

    QWidget *m_body = nullptr;
    bool m_wide = false;
};

// While a dialog is open the window under it changes width, across the wide/narrow line and
// within one layout: the dimmed window around the panel shows the page laid out for each width
// (as the window itself draws it then), the panel keeps its place and what was typed into it
// stays. The question in the middle and the rows sheet at the bottom each.
TEST(RealDialogs, TheDimmedWindowFollowsTheWindowsWidth)
{
    const struct {
        const char *name;
        bool rows; // the rows sheet at the bottom; otherwise a text question in the middle
        QList<int> widths;
    } cases[] = {
        {"question, narrowed and widened again", false, {700, 1280}},
        {"question, narrowed within the wide layout", false, {1100}},
        {"rows sheet, narrowed and widened again", true, {700, 1280}},
    };
    const QString typed = u"Rapor pazartesi geldi"_s;
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new WidthPage(&window));
        window.resize(1280, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The checks stop at the first failed step; the dialog is answered after them either way.
        const auto underEachWidth = [&](QDialog *d) {
            auto *field = d->findChild<QLineEdit *>(u"dialog-field"_s);
            ASSERT_EQ(field != nullptr, !k.rows);
            if (field)
                QTest::keyClicks(field, typed);
            auto *panel = d->findChild<QFrame *>(u"sheet-panel"_s);
            for (const int width : k.widths) {
                SCOPED_TRACE(width);
                window.resize(width, 800);
                // The page has its layout for the width once its bar of that layout is shown.
                const QString bar = width >= 1000 ? u"side-bar"_s : u"bottom-bar"_s;
                ASSERT_TRUE(test::waitUntil([&] {
                    auto *shown = window.findChild<QFrame *>(bar);
                    return window.size() == QSize(width, 800) && d->size() == window.size() && shown && shown->isVisible();
                }));
                EXPECT_TRUE(test::waitUntil([&] { return test::pixelsUnlikeTheWindow(d, &window) == 0; }))
                    << test::pixelsUnlikeTheWindow(d, &window) << " pixels around the panel are not as the window draws itself";
                const QRect p = panel->geometry();
                EXPECT_LE(std::abs(p.left() - (d->width() - p.right() - 1)), 1) << "left and right of the panel";
                if (k.rows) {
                    EXPECT_EQ(p.bottom(), d->height() - 1);
                } else {
                    EXPECT_LE(std::abs(p.top() - (d->height() - p.bottom() - 1)), 1) << "above and below the panel";
                    EXPECT_EQ(field->text(), typed);
                }
            }
        };
        whenDialogOpens(&window, k.rows ? u"kovnel-sheet"_s : u"kovnel-dialog"_s, [&](QDialog *d) {
            underEachWidth(d);
            QTest::mouseClick(d->findChild<QPushButton *>(k.rows ? u"sheet-row-1"_s : u"dialog-confirm"_s), Qt::LeftButton);
        });
        if (k.rows)
            EXPECT_EQ(test::runTask(pickIndexFromSheet(&window, u"Durum"_s, {u"Açık"_s, u"Kapalı"_s}, {false, false})), 1);
        else
            EXPECT_EQ(test::runTask(promptText(&window, u"Not"_s, u"Notunuz"_s, u"Ekle"_s, false)), typed);
    }
}

TEST(RealDialogs, PromptSendsTheTrimmedText)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    whenDialogOpens(&window, u"kovnel-dialog"_s, [](QDialog *d) {
        auto *field = d->findChild<QLineEdit *>(u"dialog-field"_s);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->placeholderText(), u"Dosya adı"_s);
        QTest::keyClicks(field, QStringLiteral("  Dilek"));
        field->insert(u"çe İş  "_s); // QTest types ASCII only
        QTest::mouseClick(d->findChild<QPushButton *>(u"dialog-confirm"_s), Qt::LeftButton);
    });
    EXPECT_EQ(test::runTask(promptText(&window, u"Yeniden adlandır"_s, u"Dosya adı"_s, u"Kaydet"_s, false)),
              u"Dilekçe İş"_s);

    whenDialogOpens(&window, u"kovnel-dialog"_s, [](QDialog *d) {
        auto *field = d->findChild<QPlainTextEdit *>(u"dialog-field"_s);
        ASSERT_NE(field, nullptr);
        field->setPlainText(u"   \n  "_s);
        QTest::mouseClick(d->findChild<QPushButton *>(u"dialog-confirm"_s), Qt::LeftButton);
    });
    EXPECT_EQ(test::runTask(promptText(&window, u"Not"_s, u"Notunuz"_s, u"Ekle"_s)), std::nullopt);
}

// A text the check turns down leaves the dialog open with the text and the reason under it;
// editing clears the reason, and a text that passes is the answer.
TEST(RealDialogs, PromptCheckedKeepsTheTextUntilItPasses)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    const auto minutes = [](const QString &t) {
        return t.toInt() > 0 ? std::nullopt : std::optional<QString>(u"Geçerli bir dakika değeri girin."_s);
    };
    whenDialogOpens(&window, u"kovnel-dialog"_s, [](QDialog *d) {
        auto *field = d->findChild<QLineEdit *>(u"dialog-field"_s);
        auto *error = d->findChild<QLabel *>(u"dialog-error"_s);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(error, nullptr);
        QTest::keyClicks(field, u"abc"_s);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(field->text(), u"abc"_s);
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), u"Geçerli bir dakika değeri girin."_s);
        field->setText(u"45"_s);
        EXPECT_FALSE(error->isVisible());
        QTest::mouseClick(d->findChild<QPushButton *>(u"dialog-confirm"_s), Qt::LeftButton);
    });
    EXPECT_EQ(test::runTask(promptChecked(&window, u"Çalışma süresi ekle"_s, u"Kaç dakika?"_s, u"Ekle"_s, minutes)),
              u"45"_s);

    // Through the seam: the reason is a message and the next answer is asked for.
    ScriptedDialogs dialogs;
    dialogs.answer(QVariant(u"0"_s)).answer(QVariant(u" 30 "_s));
    EXPECT_EQ(test::runTask(promptChecked(&window, u"Çalışma süresi ekle"_s, u"Kaç dakika?"_s, u"Ekle"_s, minutes)),
              u"30"_s);
    EXPECT_EQ(dialogs.requests.size(), 2);
    EXPECT_EQ(dialogs.messages, (QList<Msg>{{u"Geçerli bir dakika değeri girin."_s, true}}));
    dialogs.answer(QVariant(u"x"_s));
    EXPECT_EQ(test::runTask(promptChecked(&window, u"Çalışma süresi ekle"_s, u"Kaç dakika?"_s, u"Ekle"_s, minutes)),
              std::nullopt); // turned down, then dismissed
}

TEST(RealDialogs, DateAndTimePickers)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    test::ManualClock clock(QDateTime(QDate(2025, 3, 1), QTime(9, 30), Qt::LocalTime));
    int step = 0;
    std::function<void(QDialog *)> act = [&](QDialog *d) {
        if (step++ == 0) {
            auto *cal = d->findChild<QCalendarWidget *>(u"dialog-calendar"_s);
            ASSERT_NE(cal, nullptr);
            EXPECT_EQ(cal->minimumDate(), QDate(2020, 1, 1));
            EXPECT_EQ(cal->maximumDate(), QDate(2030, 1, 1));
            EXPECT_EQ(cal->selectedDate(), QDate(2025, 3, 1));
            cal->setSelectedDate(QDate(2025, 4, 23));
            QTest::mouseClick(d->findChild<QPushButton *>(u"dialog-confirm"_s), Qt::LeftButton);
            whenDialogOpens(d->parentWidget(), u"kovnel-dialog"_s, act);
        } else {
            auto *time = d->findChild<QTimeEdit *>(u"dialog-time"_s);
            ASSERT_NE(time, nullptr);
            EXPECT_EQ(time->time(), QTime(17, 0));
            time->setTime(QTime(10, 5));
            QTest::mouseClick(d->findChild<QPushButton *>(u"dialog-confirm"_s), Qt::LeftButton);
        }
    };
    whenDialogOpens(&window, u"kovnel-dialog"_s, act);
    EXPECT_EQ(test::runTask(pickDateTime(&window, std::nullopt, true, &clock)),
              QDateTime(QDate(2025, 4, 23), QTime(10, 5), Qt::LocalTime));

    // A record older than the range opens clamped to its first day rather than failing.
    whenDialogOpens(&window, u"kovnel-dialog"_s, [](QDialog *d) {
        EXPECT_EQ(d->findChild<QCalendarWidget *>(u"dialog-calendar"_s)->selectedDate(), QDate(2020, 1, 1));
        QTest::mouseClick(d->findChild<QPushButton *>(u"dialog-confirm"_s), Qt::LeftButton);
    });
    EXPECT_EQ(test::runTask(pickDateTime(&window, QDateTime(QDate(2011, 5, 5), QTime(9, 0)), false, &clock)),
              QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::LocalTime));
}

TEST(RealDialogs, SheetRowsAndDismiss)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    const QStringList items{u"Açık"_s, u"Kapalı"_s, u"Derdest"_s};
    auto label = [](const QString &s) { return s; };
    whenDialogOpens(&window, u"kovnel-sheet"_s, [](QDialog *d) {
        auto *row = d->findChild<QPushButton *>(u"sheet-row-2"_s);
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(d->findChild<QPushButton *>(u"sheet-row-0"_s)->icon().isNull()); // the current one
        EXPECT_TRUE(row->icon().isNull());
        // every row as tall as its text and padding ask: none squeezed until its label is cut away
        for (int i = 0; i < 3; ++i) {
            auto *r = d->findChild<QPushButton *>(u"sheet-row-%1"_s.arg(i));
            EXPECT_GE(r->height(), r->sizeHint().height()) << i;
            EXPECT_TRUE(r->isVisible() && !r->visibleRegion().isEmpty()) << i;
        }
        QTest::mouseClick(row, Qt::LeftButton);
    });
    EXPECT_EQ(test::runTask(pickFromSheet(&window, u"Durum"_s, items, std::optional<QString>(u"Açık"_s), label)),
              u"Derdest"_s);

    // Escape, a click on the dimmed window above the panel, and the close button each cancel.
    const struct {
        const char *name;
        std::function<void(QDialog *)> dismiss;
    } ways[] = {
        {"escape", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"dimmed area", [](QDialog *d) {
             auto *panel = d->findChild<QFrame *>(u"sheet-panel"_s);
             ASSERT_GT(panel->geometry().top(), 20);
             QTest::mouseClick(d, Qt::LeftButton, Qt::NoModifier, QPoint(d->width() / 2, panel->geometry().top() / 2));
         }},
        {"close button", [](QDialog *d) {
             auto *close = d->findChild<QPushButton *>(u"sheet-close"_s);
             ASSERT_NE(close, nullptr);
             EXPECT_TRUE(close->isVisible());
             QTest::mouseClick(close, Qt::LeftButton);
         }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.name);
        bool opaque = false;
        whenDialogOpens(&window, u"kovnel-sheet"_s, [&](QDialog *d) {
            // Drawn whole by the sheet: rounded corners need no compositor.
            opaque = !d->testAttribute(Qt::WA_TranslucentBackground) && d->geometry().size() == window.size();
            w.dismiss(d);
        });
        EXPECT_EQ(test::runTask(pickFromSheet(&window, u"Durum"_s, items, std::optional<QString>(), label)), std::nullopt);
        EXPECT_TRUE(opaque);
    }
    // A click inside the panel but off the rows changes nothing.
    whenDialogOpens(&window, u"kovnel-sheet"_s, [](QDialog *d) {
        auto *panel = d->findChild<QFrame *>(u"sheet-panel"_s);
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(panel->width() / 2, 4));
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->findChild<QPushButton *>(u"sheet-row-1"_s), Qt::LeftButton);
    });
    EXPECT_EQ(test::runTask(pickFromSheet(&window, u"Durum"_s, items, std::optional<QString>(), label)), u"Kapalı"_s);
}

} // namespace
