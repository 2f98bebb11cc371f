/*
 * Writes recognised speech into the text field a microphone button was built for. A tap starts a
 * coroutine that initialises the recogniser, remembers the field's text and caret, picks a locale
 * and listens; a tap while listening stops it. Results are merged into the remembered text, so a
 * longer partial result replaces the shorter one before it. Field and button are held through
 * QPointer in the callbacks, because either can be destroyed while the coroutine is suspended. A
 * recogniser that reports itself unusable sets a shared provider flag, which turns off the other
 * buttons watching it.
 */
#include "app/widgets/dikte_dugmesi.h"

#include "app/core/async.h"
#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/dialogs.h"

#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextEdit>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kMikrofon{0xe029, "mic"};

// Serves both document editors, which share these calls without a common base for them. Once the
// editor is gone, reads give an empty text and -1, -1, and writes do nothing.
template<typename E>
DikteDugmesi::TextFieldAccess belgeAlani(E *e)
{
    QPointer<E> g(e);
    return {[g] { return g ? g->toPlainText() : QString(); },
            [g]() -> std::pair<int, int> {
                if (!g)
                    return {-1, -1};
                const QTextCursor c = g->textCursor();
                return {c.selectionStart(), c.selectionEnd()};
            },
            [g](const QString &t, int imlec) {
                if (!g)
                    return;
                g->setPlainText(t);
                // Replacing the text resets the caret, so it is placed afterwards. textCursor()
                // returns a copy: moving it has no effect on the editor until setTextCursor.
                QTextCursor c = g->textCursor();
                c.setPosition(imlec);
                g->setTextCursor(c);
            }};
}

DikteDugmesi::TextFieldAccess satirAlani(QLineEdit *e)
{
    QPointer<QLineEdit> g(e);
    return {[g] { return g ? g->text() : QString(); },
            [g]() -> std::pair<int, int> {
                if (!g)
                    return {-1, -1};
                if (g->hasSelectedText())
                    return {g->selectionStart(), g->selectionEnd()};
                // Without a selection QLineEdit gives -1 as its start, which would read as "no
                // caret"; the caret is reported as an empty range instead.
                return {g->cursorPosition(), g->cursorPosition()};
            },
            [g](const QString &t, int imlec) {
                if (!g)
                    return;
                g->setText(t);
                g->setCursorPosition(imlec);
            }};
}

} // namespace

QCoro::Task<bool> UnavailableSpeechRecognizer::initialize(std::function<void(QString)>, std::function<void(QString)>)
{
    co_return false;
}

QCoro::Task<QStringList> UnavailableSpeechRecognizer::locales() { co_return QStringList{}; }

QCoro::Task<> UnavailableSpeechRecognizer::stop() { co_return; }

const Provider<std::shared_ptr<SpeechRecognizer>> speechRecognizerProvider{
    "speechRecognizer", [](Ref) -> std::shared_ptr<SpeechRecognizer> {
        return std::make_shared<UnavailableSpeechRecognizer>();
    }};

const StateProvider<bool> dictationUnavailableProvider{"dictationUnavailable", [](Ref) { return false; }};

DikteDugmesi::DikteDugmesi(ProviderContainer &container, QLineEdit *alan, QWidget *parent)
    : DikteDugmesi(container, satirAlani(alan), parent)
{
}

DikteDugmesi::DikteDugmesi(ProviderContainer &container, QPlainTextEdit *alan, QWidget *parent)
    : DikteDugmesi(container, belgeAlani(alan), parent)
{
}

DikteDugmesi::DikteDugmesi(ProviderContainer &container, QTextEdit *alan, QWidget *parent)
    : DikteDugmesi(container, belgeAlani(alan), parent)
{
}

DikteDugmesi::DikteDugmesi(ProviderContainer &container, TextFieldAccess alan, QWidget *parent)
    : Tappable(parent), m_container(container), m_tanima(container.read(speechRecognizerProvider)),
      m_alan(std::move(alan))
{
    // The read covers a flag set before this button existed, the watch one set later. The state
    // only goes from usable to unusable, and a repeated notice is ignored.
    m_kullanilamaz = container.read(dictationUnavailableProvider);
    container.watch(dictationUnavailableProvider, this, [this](bool off) {
        if (!off || m_kullanilamaz)
            return;
        m_kullanilamaz = true;
        guncelle();
    });
    setObjectName(u"dikte"_s);
    setFixedSize(40, 40);
    setOnTap([this] {
        if (!m_kullanilamaz)
            startDetached(basildi(), u"Sesli dikte başlatılamadı: "_s);
    });
    guncelle();
}

// Cancels only when this button is the one listening, since the recogniser comes from a provider
// that other buttons read too.
DikteDugmesi::~DikteDugmesi()
{
    // The words heard so far stay in the field.
    if (m_dinliyor && m_tanima)
        m_tanima->cancel();
}

// With "Sayın hakim", caret 5 and the word "bay", the parts are "Sayın" and " hakim". A space is
// added before the word, giving "Sayın bay hakim" with the caret at 5 + 1 + 3 = 9. At the start of
// the text, or after a space or line break, none is added.
std::pair<QString, int> DikteDugmesi::birlestir(const QString &once, int imlec, const QString &kelimeler)
{
    imlec = std::clamp(imlec, 0, int(once.size()));
    const QString bas = once.left(imlec);
    const QString son = once.mid(imlec);
    const QString ayrac =
        (!bas.isEmpty() && bas.back() != u' ' && bas.back() != u'\n') ? u" "_s : QString();
    return {bas + ayrac + kelimeler + son, int(bas.size() + ayrac.size() + kelimeler.size())};
}

QCoro::Task<> DikteDugmesi::basildi()
{
    QPointer<DikteDugmesi> guard(this);
    // The local shared pointer keeps the recogniser alive across the awaits even if the button and
    // its member are destroyed meanwhile.
    auto tanima = m_tanima;
    if (m_dinliyor) {
        co_await tanima->stop();
        if (guard)
            guard->dinlemeyiBitir();
        co_return;
    }
    auto hataIcin = [guard](QString mesaj) {
        if (!guard)
            return;
        guard->dinlemeyiBitir();
        showMessage(guard, u"Sesli dikte hatası: "_s + mesaj);
    };
    // Other statuses, such as "listening", leave the state alone.
    auto durumIcin = [guard](QString durum) {
        if (guard && (durum == u"done"_s || durum == u"notListening"_s))
            guard->dinlemeyiBitir();
    };
    const bool var = co_await tanima->initialize(hataIcin, durumIcin);
    if (!guard)
        co_return;
    if (!var) {
        // Set before the provider, so that this button's own watcher finds nothing left to do.
        m_kullanilamaz = true;
        guncelle();
        m_container.set(dictationUnavailableProvider, true);
        showMessage(this, u"Sesli dikte kullanılamıyor."_s);
        co_return;
    }
    m_hatirlananMetin = m_alan.metin();
    const auto [bas, son] = m_alan.secim();
    // Only the start of a selection counts: with 3 to 7 selected the words go in at 3 and the
    // selected text stays behind them. Without a usable position they go to the end.
    m_hatirlananImlec = (bas < 0 || son < 0) ? int(m_hatirlananMetin.size()) : bas;
    // Set before the locales are awaited, so a tap during that wait takes the stop branch above.
    m_dinliyor = true;
    guncelle();

    // Stands when the list has no Turkish entry or cannot be fetched; otherwise the first id
    // beginning with "tr", in either case, wins.
    QString yerel = u"tr-TR"_s;
    try {
        const QStringList yereller = co_await tanima->locales();
        for (const QString &y : yereller)
            if (y.toLower().startsWith(u"tr"_s)) {
                yerel = y;
                break;
            }
    } catch (...) {
    }
    // During the wait the button may have been destroyed, or a tap, an error or a status may have
    // ended dictation; listening must not start then.
    if (!guard || !m_dinliyor)
        co_return;
    SpeechRecognizer::ListenOptions secenekler;
    secenekler.localeId = yerel;
    tanima->listen(secenekler, [guard](SpeechRecognizer::Result r) {
        if (guard)
            guard->sonuc(r);
    });
}

void DikteDugmesi::sonuc(const SpeechRecognizer::Result &r)
{
    const auto [metin, imlec] = birlestir(m_hatirlananMetin, m_hatirlananImlec, r.words);
    m_alan.yaz(metin, imlec);
    if (r.final)
        dinlemeyiBitir();
}

// Can be reached more than once for one session, by a final result, a status and the stop tap;
// calls after the first do nothing.
void DikteDugmesi::dinlemeyiBitir()
{
    if (!m_dinliyor)
        return;
    m_dinliyor = false;
    guncelle();
}

void DikteDugmesi::guncelle()
{
    setEnabled(!m_kullanilamaz);
    const QString ipucu = m_dinliyor ? u"Dinlemeyi durdur"_s : u"Sesle yaz"_s;
    setToolTip(ipucu);
    setAccessibleName(ipucu);
    update();
}

void DikteDugmesi::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor renk = m_dinliyor ? AppColors::danger.resolved() : AppColors::muted.resolved();
    // Being unavailable overrides both other colours.
    if (m_kullanilamaz)
        renk = AppColors::faint.resolved();
    kit::paintIcon(p, m_dinliyor ? kMikrofon : AppIcons::micNoneOutlined, rect(), 22, renk);
    if (!m_kullanilamaz)
        paintInteraction(p, rect(), 20, AppColors::ink.resolved());
}

} // namespace kovnel
