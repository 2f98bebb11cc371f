/*
 * Shows the court portal in an embedded browser, lets the user save the page and starts the portal
 * sync by itself. The first paint of the progress sign leads through ilkKurulum() to kur(), which
 * makes the browser, listens to its addresses and opens the start page. From then on a timer runs
 * yokla(), which probes the page and starts the sync; the sync reports back through
 * senkronDegisti(). The browser is a helper process under X11 where one is found, otherwise a
 * library loaded on demand. m_hata and m_yuklendi decide what ciz() shows. Coroutines hold the
 * screen by QPointer and check it again after a wait.
 */
#include "app/features/courtsync/uyap_giris_ekrani.h"

#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/core/build_settings.h"
#include "app/core/on_demand_library.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/files.h"
#include "app/data/court_sync_providers.h"
#include "app/data/session_providers.h"
#include "app/features/courtsync/portal/uyap_tempo_provider.h"
#include "app/features/courtsync/process_browser.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/offline_banner.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kKilitIcon{0xe897, "lock"};
constexpr AppIcon kAcikKilitIcon{0xe898, "lock_open"};
constexpr AppIcon kKaydetIcon{0xe161, "save"};
constexpr AppIcon kSenkronIcon{0xe627, "sync"};
constexpr AppIcon kTamamIcon{0xe86c, "check_circle"};
constexpr AppIcon kDuraklatIcon{0xe1a2, "pause_circle"};
constexpr AppIcon kBilgiIcon{0xe88e, "info"};

const QString kKaynak = u"Kovnel / Linux"_s;

// An AppError carries its text as a QString; for the rest what() is read as UTF-8, the form in
// which BrowserError stores its reason.
QString hataMetniOf(const std::exception &e)
{
    if (const auto *a = dynamic_cast<const AppError *>(&e))
        return a->message();
    return QString::fromUtf8(e.what());
}

// The browser the screen hands to its channel from the start; the real one (and with it the
// web engine) is made only when the page is set up, and again after a failed attempt.
class DeferredBrowser final : public GomuluTarayici {
public:
    // Keeps the factory without calling it, so building the screen does not start a browser.
    explicit DeferredBrowser(std::function<std::shared_ptr<GomuluTarayici>()> yap) : m_yap(std::move(yap)) {}
    ~DeferredBrowser() override
    {
        // The inner browser can outlive this wrapper, because metin() holds it through its wait.
        // The address listener captures `this`, so it has to be taken back here.
        if (m_ic && m_abonelik)
            m_ic->birak(m_abonelik);
    }

    void kur() override
    {
        // The inner browser is kept when its own kur() throws, so a retry runs kur() on the same
        // object. When the factory throws or gives null, m_ic stays empty and the next call asks
        // the factory again.
        if (!m_ic) {
            m_ic = m_yap();
            if (!m_ic)
                throw BrowserError(u"Tarayıcı oluşturulamadı."_s);
            // Addresses and failures are passed on through this object's own listeners. Those who
            // subscribed to the wrapper therefore stay subscribed when degistir() puts another
            // browser behind it.
            m_abonelik = m_ic->dinle([this](const QString &adres) { adresYayinla(adres); });
            m_ic->setFailureListener([this](const QString &neden) { reportFailure(neden); });
        }
        m_ic->kur();
    }
    void ac(const QUrl &adres) override { ic().ac(adres); }
    QCoro::Task<QString> metin(QString betik) override
    {
        // Being a coroutine, this hands its exceptions to whoever awaits the task. A closed
        // browser is named before a missing one, so after kapat() the reason is the closing even
        // if no page was ever made.
        if (kapali() || !m_ic)
            throw BrowserError(kapali() ? u"Tarayıcı kapandı."_s : u"Sayfa hazır değil."_s);
        const std::shared_ptr<GomuluTarayici> ic = m_ic; // lives through the wait
        auto t = ic->metin(std::move(betik));
        co_return co_await std::move(t);
    }
    void yenile() override
    {
        if (m_ic)
            m_ic->yenile();
    }
    void kapat() override
    {
        // The base closes first: it drops the listeners and sets the closed flag, so whatever the
        // inner browser reports while it closes goes no further.
        GomuluTarayici::kapat();
        if (m_ic)
            m_ic->kapat();
    }
    // Null before the first kur() and again after degistir(), until the next kur() has made a
    // view. Callers have to ask anew instead of keeping the pointer.
    QWidget *gorunum() override { return m_ic ? m_ic->gorunum() : nullptr; }

    GomuluTarayici *icTarayici() const { return m_ic.get(); }
    // Ends the browser in use; the next kur() makes one with `yap`.
    void degistir(std::function<std::shared_ptr<GomuluTarayici>()> yap)
    {
        // The subscription goes before the close, so the old browser's last addresses do not reach
        // the screen. The wrapper itself is not closed: its listeners and the channel built on it
        // go on working with the next browser.
        if (m_ic) {
            if (m_abonelik)
                m_ic->birak(m_abonelik);
            m_abonelik = 0;
            m_ic->kapat();
            m_ic.reset();
        }
        m_yap = std::move(yap);
    }

private:
    // The inner browser for calls that make no sense without one; throws BrowserError until kur()
    // has made it.
    GomuluTarayici &ic()
    {
        if (!m_ic)
            throw BrowserError(u"Sayfa hazır değil."_s);
        return *m_ic;
    }

    std::function<std::shared_ptr<GomuluTarayici>()> m_yap;
    std::shared_ptr<GomuluTarayici> m_ic;
    // The id of the address subscription at m_ic. Ids start at 1, and dinle() gives 0 on a closed
    // browser, so 0 means there is nothing to take back.
    int m_abonelik = 0;
};

// Writes the page for the user only (it holds clients' names and identity numbers): created
// new with mode 0600, never through a link, never over another file.
QString sayfaDosyasiYaz(const QString &klasor, const QString &html, const QDateTime &simdi)
{
    // mkpath() also succeeds when the folder is already there, so only a real failure ends the
    // save here.
    if (!QDir().mkpath(klasor))
        throw AppError(u"Klasör oluşturulamadı: "_s + klasor);
    // The name carries the time in milliseconds: a save at 1700000000000 becomes
    // uyap-sayfa-1700000000000.html. A second save in the same millisecond would get the same name
    // and fails at the exclusive open below.
    const QString yol = QDir(klasor).filePath(u"uyap-sayfa-"_s + QString::number(simdi.toMSecsSinceEpoch()) + u".html"_s);
    const QByteArray ad = QFile::encodeName(yol);
    // The umask can only take bits away from the mode given here; the fchmod() that follows sets
    // exactly 0600 whatever the umask is. O_CLOEXEC keeps the descriptor out of programs started
    // while the file is being written.
    const int fd = ::open(ad.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw AppError(QString::fromLocal8Bit(std::strerror(errno)));
    ::fchmod(fd, 0600);
    const QByteArray bytes = html.toUtf8();
    qsizetype yazilan = 0;
    // write() may take fewer bytes than it was given, so each round goes on from yazilan. A call
    // interrupted by a signal (EINTR) is repeated. An empty page skips the loop and leaves an
    // empty file.
    while (yazilan < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + yazilan, size_t(bytes.size() - yazilan));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The reason is read before close() and unlink(), since either may overwrite errno.
            // The half-written file is removed so that it cannot pass for a saved page.
            const QString neden = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            ::unlink(ad.constData());
            throw AppError(neden);
        }
        yazilan += n;
    }
    // Some file systems report a failed write only at close(), so the path is given back only once
    // this has succeeded.
    if (::close(fd) != 0)
        throw AppError(QString::fromLocal8Bit(std::strerror(errno)));
    return yol;
}

// The icon for a strip state; simgeRengi() below picks the matching colour by the same cases. A
// new StripIcon value falls to the info icon and slate until both are extended.
AppIcon simgeOf(StripView::StripIcon s)
{
    switch (s) {
    case StripView::StripIcon::senkron:
        return kSenkronIcon;
    case StripView::StripIcon::tamam:
        return kTamamIcon;
    case StripView::StripIcon::duraklat:
        return kDuraklatIcon;
    default:
        return kBilgiIcon;
    }
}

const AdaptiveColor &simgeRengi(StripView::StripIcon s)
{
    switch (s) {
    case StripView::StripIcon::senkron:
        return AppColors::accent;
    case StripView::StripIcon::tamam:
        return AppColors::success;
    case StripView::StripIcon::duraklat:
        return AppColors::danger;
    default:
        return AppColors::slate;
    }
}

// Shows a control dimmed while it cannot be used.
void etkinlik(QWidget *w, bool etkin)
{
    w->setEnabled(etkin);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
    // The effect is made on the first call and reused later; the widget owns it. Setting a new one
    // each time would delete the old and build another at every redraw of the screen.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(etkin ? 1.0 : 0.4);
}

} // namespace

namespace {

// Where the web engine's library may lie. Only a build that defines both macros passes the two
// build paths; otherwise they are empty.
QStringList tarayiciAdaylari()
{
#if defined(KOVNEL_TARAYICI_YOLU) && defined(KOVNEL_BUILD_TREE)
    return onDemandLibraryPlaces(u"libkovnel_courtsync_tarayici.so"_s, QString::fromUtf8(KOVNEL_TARAYICI_YOLU),
                                 QString::fromUtf8(KOVNEL_BUILD_TREE));
#else
    return onDemandLibraryPlaces(u"libkovnel_courtsync_tarayici.so"_s, {}, {});
#endif
}

// The browser helper program where this display can embed its window (X11). Empty elsewhere: the
// page then runs inside the program.
QString browserHelperProgram()
{
    // "xcb" is the name of Qt's X11 platform plugin. The result is also empty under X11 when no
    // runnable helper is found, and the callers then turn to the library in the same way.
    if (QGuiApplication::platformName() != u"xcb"_s)
        return {};
    return browserHelperIn(QCoreApplication::applicationDirPath());
}

// The outcome of one load: a null fabrika means it failed, and hata then holds the loader's
// reason, which may be empty.
struct TarayiciKutuphanesi {
    WebBrowserFactory fabrika = nullptr;
    QString hata;
};

// Maps the library (and with it the web engine's, the largest part of the program). It touches
// no widget, so it may run off the UI thread.
TarayiciKutuphanesi tarayiciKutuphanesiniYukle(const QStringList &adaylar)
{
    // A symbol that was not found has a null address and so becomes a null factory. Nothing is
    // thrown here: the caller decides whether a failed load matters.
    const OnDemandSymbol sembol = loadOnDemandSymbol(adaylar, kWebTarayiciFabrikasi);
    return {reinterpret_cast<WebBrowserFactory>(sembol.address), sembol.error};
}

// Loaded once and never unloaded: the web engine cannot be started twice in a process. UI
// thread only.
WebBrowserFactory &webTarayiciFabrikasi()
{
    // Given out by reference so that both the waiting and the immediate loader can fill it. Null
    // means not loaded yet, or that the loads so far have failed, and another attempt is allowed.
    static WebBrowserFactory fabrika = nullptr;
    return fabrika;
}

} // namespace

// Takes the first place, in the order given, that holds an executable file. The isFile() test is
// needed because a folder usually counts as executable too. Empty when none fits.
QString browserHelperIn(const QString &programFolder)
{
    // Found where the library is: installed, it lies beside the program.
#if defined(KOVNEL_BROWSER_HELPER) && defined(KOVNEL_BUILD_TREE)
    const QStringList adaylar = onDemandLibraryPlacesFrom(programFolder, u"kovnel-browser"_s,
                                                          QString::fromUtf8(KOVNEL_BROWSER_HELPER),
                                                          QString::fromUtf8(KOVNEL_BUILD_TREE));
#else
    const QStringList adaylar = onDemandLibraryPlacesFrom(programFolder, u"kovnel-browser"_s, {}, {});
#endif
    for (const QString &aday : adaylar) {
        const QFileInfo program(aday);
        if (program.isFile() && program.isExecutable())
            return aday;
    }
    return {};
}

// Loads the library on a worker thread and stores the factory after the wait, back on the waiting
// thread. A failure is not reported here: the factory stays null, and
// webTarayiciKutuphanedenYukle() tries again and throws with the reason.
QCoro::Task<> webTarayiciKutuphanesiHazirla()
{
    if (webTarayiciFabrikasi())
        co_return;
    QFuture<TarayiciKutuphanesi> yukleme = QtConcurrent::run(tarayiciKutuphanesiniYukle, tarayiciAdaylari());
    const TarayiciKutuphanesi kutuphane = co_await yukleme;
    if (kutuphane.fabrika)
        webTarayiciFabrikasi() = kutuphane.fabrika;
}

// Prepares what webTarayiciYukle() will need. With a helper program the page runs in another
// process, so the large library is not mapped into this one.
QCoro::Task<> webTarayiciHazirla()
{
    if (webTarayiciFabrikasi() || !browserHelperProgram().isEmpty())
        co_return;
    auto hazirlik = webTarayiciKutuphanesiHazirla();
    co_await std::move(hazirlik);
}

// Makes a browser from the library. When the factory is already there this is a plain
// construction; otherwise the library is loaded on the calling thread, which holds it up for that
// time. The raw pointer from the factory goes straight into the shared_ptr, which deletes it
// through the virtual destructor.
std::shared_ptr<GomuluTarayici> webTarayiciKutuphanedenYukle()
{
    WebBrowserFactory &fabrika = webTarayiciFabrikasi();
    if (!fabrika) {
        const TarayiciKutuphanesi kutuphane = tarayiciKutuphanesiniYukle(tarayiciAdaylari());
        if (!kutuphane.fabrika)
            throw BrowserError(u"Web tarayıcı bileşeni yüklenemedi"_s +
                                 (kutuphane.hata.isEmpty() ? u"."_s : u": "_s + kutuphane.hata));
        fabrika = kutuphane.fabrika;
    }
    return std::shared_ptr<GomuluTarayici>(fabrika());
}

// A helper that was found is preferred. Making the ProcessBrowser here does not load the library;
// should it fail to show the page, programIcindeAc() can still change to the library's browser.
std::shared_ptr<GomuluTarayici> webTarayiciYukle()
{
    if (QString helper = browserHelperProgram(); !helper.isEmpty()) {
        ProcessBrowser::Options options;
        options.program = std::move(helper);
        return std::make_shared<ProcessBrowser>(std::move(options));
    }
    return webTarayiciKutuphanedenYukle();
}

// With 3 of 12 files done and the next request 9.4 s away this gives "UYAP'tan alınıyor · 3/12
// dosya · sıradaki istek 9 sn". While acikDosya is 0 the file list stands in place of the count. A
// request time that is missing or past adds nothing.
QString senkronSurerkenMetni(int islenen, int acikDosya, const std::optional<QDateTime> &sonrakiIstek,
                             const QDateTime &simdi)
{
    QString text = u"UYAP'tan alınıyor · "_s;
    if (acikDosya > 0)
        text += QString::number(islenen) + u'/' + QString::number(acikDosya) + u" dosya"_s;
    else
        text += u"dosya listesi"_s;
    // Whole seconds, cut toward zero: 12.7 s shows 12, half a second none.
    const qint64 saniye = sonrakiIstek ? simdi.msecsTo(*sonrakiIstek) / 1000 : 0;
    if (saniye >= 1)
        text += u" · sıradaki istek "_s + QString::number(saniye) + u" sn"_s;
    return text;
}

// Turns the sync's state into what the strip shows, without touching a widget. An empty text means
// no strip at all: that is so while idle or waiting for the login, and for a closed sync without a
// message. A stopped sync always has a text, its own or the default, so its retry button cannot
// vanish with an empty message.
StripView seritGorunumu(UyapSenkronDurumu durum, const std::optional<QString> &mesaj, int islenen, int acikDosya,
                            const std::optional<QDateTime> &sonrakiIstek, const QDateTime &simdi)
{
    StripView g;
    switch (durum) {
    case UyapSenkronDurumu::calisiyor:
        g.simge = StripView::StripIcon::senkron;
        g.metin = senkronSurerkenMetni(islenen, acikDosya, sonrakiIstek, simdi);
        g.durdur = true;
        break;
    case UyapSenkronDurumu::bitti:
        g.simge = StripView::StripIcon::tamam;
        g.metin = u"UYAP dosyalarınız alındı · "_s + mesaj.value_or(QString());
        break;
    case UyapSenkronDurumu::durdu:
        g.simge = StripView::StripIcon::duraklat;
        g.metin = mesaj && !mesaj->isEmpty() ? *mesaj : u"UYAP senkronu durdu."_s;
        g.yenidenDene = true;
        break;
    case UyapSenkronDurumu::kapali:
        g.simge = StripView::StripIcon::bilgi;
        g.metin = mesaj.value_or(QString());
        break;
    case UyapSenkronDurumu::bosta:
    case UyapSenkronDurumu::girisBekleniyor:
        break;
    }
    if (g.metin.isEmpty())
        return {};
    return g;
}

// ---- strip ----------------------------------------------------------------------------------

SenkronSeridi::SenkronSeridi(std::shared_ptr<UyapPortalSenkronu> senkron, std::shared_ptr<const Clock> clock,
                             std::chrono::milliseconds yenileme, QWidget *parent)
    : QWidget(parent), m_senkron(std::move(senkron)), m_clock(std::move(clock))
{
    setObjectName(u"uyap.serit"_s);
    // Redraws the strip while a sync runs, so that the countdown to the next request moves without
    // a notice from the sync. ciz() starts and stops it.
    m_yenileme = new QTimer(this);
    m_yenileme->setInterval(yenileme);
    connect(m_yenileme, &QTimer::timeout, this, &SenkronSeridi::ciz);

    auto *kolon = new QVBoxLayout(this);
    kolon->setContentsMargins(0, 0, 0, 0);
    kolon->setSpacing(0);
    m_ilerleme = new QProgressBar(this);
    m_ilerleme->setObjectName(u"uyap.serit.ilerleme"_s);
    m_ilerleme->setTextVisible(false);
    m_ilerleme->setFixedHeight(3);
    kolon->addWidget(m_ilerleme);

    auto *satirKutusu = new QWidget(this);
    m_satir = new QHBoxLayout(satirKutusu);
    m_satir->setContentsMargins(16, 6, 10, 6);
    m_satir->setSpacing(10);
    m_metin = new KitText(QString(), AppText::body.withWeight(600), satirKutusu);
    m_metin->setObjectName(u"uyap.serit.metin"_s);
    m_metin->setMaxLines(2);
    m_satir->addWidget(m_metin, 1, Qt::AlignVCenter);
    m_durdur = new QPushButton(u"Durdur"_s, satirKutusu);
    m_durdur->setObjectName(u"uyap.durdur"_s);
    m_durdur->setProperty("kind", u"text"_s);
    connect(m_durdur, &QPushButton::clicked, this, [this] { m_senkron->durdur(); });
    m_yenidenDene = new QPushButton(u"Yeniden dene"_s, satirKutusu);
    m_yenidenDene->setObjectName(u"uyap.yenidenDene"_s);
    m_yenidenDene->setProperty("kind", u"text"_s);
    connect(m_yenidenDene, &QPushButton::clicked, this,
            [this] { startDetached(m_senkron->baslat(), u"UYAP senkronu başlatılamadı: "_s); });
    m_satir->addWidget(m_durdur, 0, Qt::AlignVCenter);
    m_satir->addWidget(m_yenidenDene, 0, Qt::AlignVCenter);
    kolon->addWidget(satirKutusu);
    // Comes last because ciz() uses the widgets made above; it hides the strip at once when the
    // sync has nothing to show.
    ciz();
}

// isHidden() tells whether the strip itself was hidden. isVisible() would also be false whenever
// the window around it is not on the screen.
QString SenkronSeridi::metin() const { return isHidden() ? QString() : m_metin->text(); }
bool SenkronSeridi::sayacCalisiyor() const { return m_yenileme->isActive(); }

void SenkronSeridi::ciz()
{
    const UyapPortalSenkronu &s = *m_senkron;
    const StripView g =
        seritGorunumu(s.durum(), s.mesaj(), s.islenen(), s.acikDosya(), s.sonrakiIstek(), m_clock->now());
    // start() on a running timer begins its interval anew. As ciz() is also called on each change
    // of the sync, restarting here could keep putting off the next tick.
    if (s.durum() == UyapSenkronDurumu::calisiyor) {
        if (!m_yenileme->isActive())
            m_yenileme->start();
    } else {
        m_yenileme->stop();
    }
    if (g.metin.isEmpty()) {
        hide();
        return;
    }
    // The icon is rebuilt only when its kind changes, or when there is none yet. Deleting the old
    // one also takes it out of the layout, and the new one goes in at index 0, left of the text.
    if (!m_simge || g.simge != m_sonSimge) {
        delete m_simge;
        m_simge = new KitIcon(simgeOf(g.simge), 20, simgeRengi(g.simge));
        m_simge->setObjectName(u"uyap.serit.simge"_s);
        m_satir->insertWidget(0, m_simge, 0, Qt::AlignVCenter);
        m_sonSimge = g.simge;
    }
    m_metin->setText(g.metin);
    m_durdur->setVisible(g.durdur);
    m_yenidenDene->setVisible(g.yenidenDene);
    m_ilerleme->setVisible(s.durum() == UyapSenkronDurumu::calisiyor);
    // The bar's colour follows the appearance of the moment it is drawn.
    const QString chunk = AppColors::accent.resolved().name();
    // The "renk" property remembers the colour of the style sheet in use. Setting a style sheet
    // makes Qt work out the widget's style again, which would be wasted on each tick of the timer.
    if (m_ilerleme->property("renk").toString() != chunk) {
        m_ilerleme->setProperty("renk", chunk);
        m_ilerleme->setStyleSheet(u"QProgressBar { border: none; background: transparent; }"
                                  "QProgressBar::chunk { background: "_s + chunk + u"; }"_s);
    }
    // With 12 open files and 13 handled the value is held at 12: QProgressBar ignores a value
    // outside its range, and the bar would stay where it was.
    if (s.acikDosya() > 0) {
        m_ilerleme->setRange(0, s.acikDosya());
        m_ilerleme->setValue(std::min(s.islenen(), s.acikDosya()));
    } else {
        m_ilerleme->setRange(0, 0); // moving without a value
    }
    show();
    // The background depends on m_sonSimge, and show() does not repaint a strip that is already
    // visible.
    update();
}

void SenkronSeridi::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The background of the info icon, and of a kind without a case below. The colour goes by the
    // icon last drawn in ciz(), not by the sync's present state, so the two always match.
    const AdaptiveColor *renk = &AppColors::surfaceLow;
    switch (m_sonSimge) {
    case StripView::StripIcon::senkron:
        renk = &AppColors::accentSoft;
        break;
    case StripView::StripIcon::tamam:
        renk = &AppColors::successSoft;
        break;
    case StripView::StripIcon::duraklat:
        renk = &AppColors::dangerSoft;
        break;
    default:
        break;
    }
    p.fillRect(rect(), renk->resolved());
}

// ---- screen ---------------------------------------------------------------------------------

namespace {

// The page bar: lock, address, save and reload, on the page's surface.
class PageBar final : public QWidget {
public:
    explicit PageBar(QWidget *parent = nullptr) : QWidget(parent) { setObjectName(u"uyap.cubuk"_s); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppColors::surface.resolved());
    }
};

class DividerLine final : public QWidget {
public:
    explicit DividerLine(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppColors::divider.resolved());
    }
};

} // namespace

UyapGirisEkrani::UyapGirisEkrani(ProviderContainer &container, QWidget *parent)
    : UyapGirisEkrani(container, Seams(), parent)
{
}

UyapGirisEkrani::UyapGirisEkrani(ProviderContainer &container, Seams seams, QWidget *parent)
    : QWidget(parent), m_container(container), m_seams(std::move(seams))
{
    setObjectName(u"uyap.girisEkrani"_s);
    if (!m_seams.clock)
        m_seams.clock = std::make_shared<SystemClock>();
    // The real browser is chosen only when the caller gave no factory; m_webMotoru then tells
    // ilkKurulum() to load ahead. The in-program alternative gets its default only together with
    // it, so a caller with its own browser is offered the change only if it supplies that factory
    // too.
    if (!m_seams.tarayiciYap) {
        m_seams.tarayiciYap = [] { return webTarayiciYukle(); };
        m_webMotoru = true;
        if (!m_seams.icTarayiciYap) {
            m_seams.icTarayiciYap = [] { return webTarayiciKutuphanedenYukle(); };
            m_icWebMotoru = true;
        }
    }
    if (m_seams.kayitKlasoru.isEmpty())
        m_seams.kayitKlasoru = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    m_baslangic = m_seams.baslangic.value_or(QUrl(builtInPortalUrl() + u"/"_s));

    // ayriSurecte() and programIcindeAc() cast m_tarayici to DeferredBrowser without a check, so
    // it has to be made as that type here.
    m_tarayici = std::make_shared<DeferredBrowser>(m_seams.tarayiciYap);
    // A browser that stops on its own (its process ended) leaves the failure text and its retry.
    m_tarayici->setFailureListener([this](const QString &neden) {
        // Clearing m_yuklendi stops the probes and switches off saving and reloading until kur()
        // has succeeded again. ayriSurecte() is asked now, while the browser that failed is still
        // in place.
        m_hata = neden;
        m_yuklendi = false;
        m_programIcindeSun = ayriSurecte();
        ciz();
    });
    // The channel holds the wrapper, not the browser inside it, so the channel and the sync built
    // on it need not be remade when the browser is exchanged.
    m_kanal = std::make_shared<SayfaKanali>(m_tarayici, m_seams.kanal);
    auto prefs = container.read(sessionStoreProvider)->preferences();
    m_senkron = UyapPortalSenkronu::create(m_kanal, kKaynak, std::make_shared<OkunanDosyalar>(prefs),
                                           std::make_shared<DepoSunucuKanali>(container.read(courtSyncRepositoryProvider)),
                                           container.read(uyapTempoProvider), m_seams.clock);
    m_dinleyici = m_senkron->addListener([this] { senkronDegisti(); });

    // ---- the page bar
    auto *cubuk = new PageBar(this);
    auto *satir = new QHBoxLayout(cubuk);
    satir->setContentsMargins(16, 6, 8, 6);
    satir->setSpacing(8);
    // A closed lock only for an encrypted page.
    m_kilit = new KitIcon(kKilitIcon, 16, AppColors::faint, cubuk);
    m_kilit->setObjectName(u"uyap.kilit"_s);
    m_acikKilit = new KitIcon(kAcikKilitIcon, 16, AppColors::faint, cubuk);
    m_acikKilit->setObjectName(u"uyap.acikKilit"_s);
    satir->addWidget(m_kilit, 0, Qt::AlignVCenter);
    satir->addWidget(m_acikKilit, 0, Qt::AlignVCenter);
    m_adresMetni = new KitText(u"Yükleniyor…"_s, AppText::small, cubuk);
    m_adresMetni->setObjectName(u"uyap.adres"_s);
    m_adresMetni->setSingleLine(true);
    m_adresMetni->setMinimumWidth(40);
    // With the Ignored policy a long address does not ask for its full width, which would force
    // the whole window wider; it takes what the buttons leave, and at least 40 pixels.
    m_adresMetni->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    satir->addWidget(m_adresMetni, 1, Qt::AlignVCenter);
    QPointer<UyapGirisEkrani> guard(this);
    // Shared by the wide and the narrow save button. The flags are tested again at the click, so a
    // page that is not up or a save already under way starts nothing.
    const auto kaydet = [guard] {
        if (guard && guard->m_yuklendi && !guard->m_kaydediliyor)
            startDetached(sayfayiKaydet(guard), u"Sayfa kaydedilemedi: "_s);
    };
    m_kaydet = new BarButton(u"Bu sayfayı kaydet"_s, kKaydetIcon, kaydet, false, cubuk);
    m_kaydet->setObjectName(u"uyap.kaydet"_s);
    m_kaydetSimge = new KitIconButton(kKaydetIcon, 20, u"Bu sayfayı kaydet"_s, kaydet, cubuk);
    m_kaydetSimge->setObjectName(u"uyap.kaydetSimge"_s);
    m_kaydetCark = new KitSpinner(18, 2.2, cubuk);
    m_kaydetCark->setObjectName(u"uyap.kaydediliyor"_s);
    m_kaydetCark->setFixedSize(40, 36);
    m_yenile = new KitIconButton(AppIcons::refresh, 20, u"Yenile"_s,
                                 [guard] {
                                     if (guard && guard->m_yuklendi)
                                         guard->m_tarayici->yenile();
                                 },
                                 cubuk);
    m_yenile->setObjectName(u"uyap.yenile"_s);
    satir->addWidget(m_kaydet, 0, Qt::AlignVCenter);
    satir->addWidget(m_kaydetSimge, 0, Qt::AlignVCenter);
    satir->addWidget(m_kaydetCark, 0, Qt::AlignVCenter);
    satir->addWidget(m_yenile, 0, Qt::AlignVCenter);

    m_serit = new SenkronSeridi(m_senkron, m_seams.clock, m_seams.seritYenileme, this);

    m_bekleme = new QWidget(this);
    auto *beklemeSira = new QVBoxLayout(m_bekleme);
    auto *cark = new KitSpinner(28, 3, m_bekleme);
    cark->setObjectName(u"uyap.yukleniyor"_s);
    m_cark = cark;
    cark->setFixedSize(40, 40);
    beklemeSira->addStretch(1);
    beklemeSira->addWidget(cark, 0, Qt::AlignHCenter);
    beklemeSira->addStretch(1);

    m_icerik = new QWidget(this);
    auto *kolon = new QVBoxLayout(m_icerik);
    kolon->setContentsMargins(0, 0, 0, 0);
    kolon->setSpacing(0);
    kolon->addWidget(cubuk);
    kolon->addWidget(m_serit);
    kolon->addWidget(new DividerLine(m_icerik));
    // Two stacks lie inside each other: m_govde changes between the progress sign and the
    // browser's view below the bar and strip, while m_yuzler changes between this whole column and
    // the error text. The view is added later, by ciz().
    m_govde = new QStackedLayout;
    m_govde->addWidget(m_bekleme);
    kolon->addLayout(m_govde, 1);

    m_hataYuzu = new QWidget(this);
    m_hataYeri = new QVBoxLayout(m_hataYuzu);
    m_hataYeri->setContentsMargins(0, 0, 0, 0);

    m_yuzler = new QStackedLayout(this);
    m_yuzler->addWidget(m_icerik);
    m_yuzler->addWidget(m_hataYuzu);

    ciz();
    // The browser's first start holds the program for a moment: the page is set up only once
    // the bar and the progress sign are on the screen.
    m_cark->installEventFilter(this);
}

bool UyapGirisEkrani::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cark && event->type() == QEvent::Paint && !m_kurulumBasladi) {
        // Flag and filter removal together make the set-up start once, however often the spinner
        // is painted. The event itself goes on to the base class, so the spinner is still drawn.
        // The screen is the timer's context object, so the call is dropped if the screen goes
        // first.
        m_kurulumBasladi = true;
        m_cark->removeEventFilter(this);
        // On the next turn, after this frame has gone to the screen.
        QTimer::singleShot(0, this, [this] {
            startDetached(ilkKurulum(QPointer<UyapGirisEkrani>(this)), u"UYAP sayfası kurulamadı: "_s);
        });
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> UyapGirisEkrani::ilkKurulum(QPointer<UyapGirisEkrani> self)
{
    // The web engine's libraries are mapped off the UI thread, so the progress sign keeps
    // turning while they load.
    if (self && self->m_webMotoru) {
        // The screen may be closed while the library loads, which is why `self` is tested again
        // before kur(). A failed load is not seen here; it comes up as an exception inside kur()
        // and ends as the error text.
        auto hazirlik = webTarayiciHazirla();
        co_await std::move(hazirlik);
    }
    if (self)
        self->kur();
}

UyapGirisEkrani::~UyapGirisEkrani()
{
    // The order matters: no new probe may start, and the listener is taken back before durdur(),
    // so that the stop cannot call senkronDegisti() on a screen that is going away. The browser is
    // closed last, after the sync that works through it; closing it also ends the wait of a
    // WebEngineBrowser script still running for a save.
    if (m_yoklama)
        m_yoklama->stop();
    m_senkron->removeListener(m_dinleyici);
    m_senkron->durdur();
    m_senkron->dispose();
    if (m_adresAboneligi)
        m_tarayici->birak(m_adresAboneligi);
    m_tarayici->kapat();
}

// Sets the page up, at first and at every retry. A failure in any step becomes the error text;
// m_yuklendi turns true only after ac() has returned. The closing ciz() shows whichever outcome it
// was.
void UyapGirisEkrani::kur()
{
    try {
        m_tarayici->kur();
        // A repeated set-up drops the earlier subscription first, or each address would be handled
        // twice. The new one is made before ac(), so that the start page's first address is heard.
        if (m_adresAboneligi)
            m_tarayici->birak(m_adresAboneligi);
        QPointer<UyapGirisEkrani> guard(this);
        m_adresAboneligi = m_tarayici->dinle([guard](const QString &adres) {
            if (!guard)
                return;
            guard->m_adres = adres;
            guard->ciz();
        });
        m_tarayici->ac(m_baslangic);
        m_yuklendi = true;
        // Made once and left running through later failures: yokla() returns at once while
        // m_yuklendi is false.
        if (!m_yoklama) {
            m_yoklama = new QTimer(this);
            m_yoklama->setInterval(m_seams.yoklamaAraligi);
            connect(m_yoklama, &QTimer::timeout, this,
                    [this] { startDetached(yoklaCalistir(QPointer<UyapGirisEkrani>(this)), u"UYAP denetimi: "_s); });
            m_yoklama->start();
        }
    } catch (const std::exception &e) {
        m_hata = hataMetniOf(e);
        m_programIcindeSun = ayriSurecte();
    }
    ciz();
}

// Whether the page is shown by the helper process and there is another way to show it. Before an
// inner browser exists icTarayici() is null, the cast gives null, and the answer is no.
bool UyapGirisEkrani::ayriSurecte() const
{
    return m_seams.icTarayiciYap &&
           dynamic_cast<ProcessBrowser *>(static_cast<DeferredBrowser &>(*m_tarayici).icTarayici()) != nullptr;
}

// Changes from the helper's page to the browser inside the program, at the user's choice in the
// error text. The old view is asked for before degistir(), because gorunum() gives null
// afterwards.
QCoro::Task<> UyapGirisEkrani::programIcindeAc(QPointer<UyapGirisEkrani> self)
{
    if (!self)
        co_return;
    // The helper's page and its host go; the progress sign shows until the new page is set up.
    QWidget *eski = self->m_tarayici->gorunum();
    static_cast<DeferredBrowser &>(*self->m_tarayici).degistir(self->m_seams.icTarayiciYap);
    if (eski) {
        self->m_govde->removeWidget(eski);
        eski->hide();
        eski->deleteLater();
    }
    // ciz() shows the error text as long as m_hata is set. Once it is cleared and m_yuklendi is
    // false, the progress sign appears for the time the library takes to load.
    self->m_hata.reset();
    self->m_programIcindeSun = false;
    self->m_yuklendi = false;
    self->ciz();
    // Loading ahead makes sense only for the default factory; one supplied by the caller does not
    // come from the library.
    if (self->m_icWebMotoru) {
        auto hazirlik = webTarayiciKutuphanesiHazirla();
        co_await std::move(hazirlik);
    }
    if (self)
        self->kur();
}

QCoro::Task<> UyapGirisEkrani::yoklaCalistir(QPointer<UyapGirisEkrani> self)
{
    if (!self)
        co_return;
    // yokla() is a member and runs on the screen itself, so the QPointer is tested before it is
    // called. It guards itself after its own wait.
    auto t = self->yokla();
    co_await std::move(t);
}

QCoro::Task<> UyapGirisEkrani::yokla()
{
    QPointer<UyapGirisEkrani> self(this);
    // The timer may tick again while an earlier probe is still waiting for the page; m_yokluyor
    // keeps to one probe at a time.
    if (!m_yuklendi || m_yokluyor)
        co_return;
    const std::shared_ptr<UyapPortalSenkronu> senkron = m_senkron;
    if (senkron->durum() == UyapSenkronDurumu::calisiyor)
        co_return;
    // Only the portal's own pages: same host (and port) as the start address.
    const QUrl adres(m_adres, QUrl::StrictMode);
    // port(-1) gives -1 for an address without a port. If the start address names none, the same
    // host with :8443 gives 8443 and is left alone. The host is compared without regard to case.
    if (!adres.isValid() || adres.host().isEmpty() || adres.host().compare(m_baslangic.host(), Qt::CaseInsensitive) != 0 ||
        adres.port(-1) != m_baslangic.port(-1))
        co_return;
    // A sync that has finished, stopped or been closed is not started from here; after a stop the
    // strip's retry button does that.
    if (senkron->durum() != UyapSenkronDurumu::bosta && senkron->durum() != UyapSenkronDurumu::girisBekleniyor)
        co_return;

    m_yokluyor = true;
    // Keeps the channel alive through the wait even if the screen goes meanwhile. A probe that
    // throws leaves `ag` empty and still reaches the line that clears m_yokluyor, so one failure
    // does not end the probing.
    const std::shared_ptr<SayfaKanali> kanal = m_kanal;
    std::optional<NetworkState> ag;
    try {
        auto probe = kanal->agDurumu();
        ag = co_await std::move(probe);
    } catch (const std::exception &) {
        // A page that cannot be probed now is probed again at the next check.
    }
    if (!self)
        co_return;
    m_yokluyor = false;
    if (!ag || !ag->uyapCagrisiVar)
        co_return;
    if (const std::optional<QDateTime> bitis = senkron->bitis()) {
        // After a run, only once the lawyer has used the page since, and not within a minute.
        if (bitis->msecsTo(m_seams.clock->now()) < 60 * 1000)
            co_return;
        // For a run that ended at 10:00:00, a last use at 10:00:02 is still too early to count;
        // one at 10:00:03 starts a new run, from 10:01:00 on.
        if (!ag->son || *ag->son <= bitis->addSecs(2))
            co_return;
    }
    startDetached(senkron->baslat(), u"UYAP senkronu başlatılamadı: "_s);
}

void UyapGirisEkrani::senkronDegisti()
{
    // The sync also reports changes that bring no new data, such as progress. Cached court data is
    // thrown away only when yeniHareket() differs from the last value seen or the run is finished,
    // which spares the other screens needless reloads.
    if (m_senkron->yeniHareket() != m_sonYeniHareket || m_senkron->durum() == UyapSenkronDurumu::bitti) {
        m_sonYeniHareket = m_senkron->yeniHareket();
        invalidateCourtSyncData(m_container);
    }
    m_serit->ciz();
}

// Brings the whole screen in line with the present state and may be called at any time. While
// m_hata is set it builds the error text and returns, leaving the page's widgets as they are
// behind it.
void UyapGirisEkrani::ciz()
{
    if (m_hata) {
        // The error view is built anew at each call, so the previous one has to go first or the
        // two would stand one below the other.
        clearLayout(m_hataYeri);
        auto *hata = new ErrorView(u"UYAP sayfası açılamadı.\n\nTeknik ayrıntı: "_s + *m_hata, [this] {
            // kur() does not clear m_hata itself. It is reset before ciz(), so that the error text
            // gives way to the page column before the new attempt.
            m_hata.reset();
            ciz();
            kur();
        });
        hata->setObjectName(u"uyap.hata"_s);
        if (m_programIcindeSun) {
            QPushButton *ic = hata->addAlternative(
                u"Sayfa ayrı tarayıcı penceresinde gösterilemedi. Sayfayı programın içindeki tarayıcıyla açabilirsiniz."_s,
                u"Program içinde aç"_s,
                [this] { startDetached(programIcindeAc(QPointer<UyapGirisEkrani>(this)), u"UYAP sayfası açılamadı: "_s); });
            ic->setObjectName(u"uyap.programIcinde"_s);
        }
        m_hataYeri->addWidget(hata);
        m_yuzler->setCurrentWidget(m_hataYuzu);
        return;
    }
    m_yuzler->setCurrentWidget(m_icerik);
    m_adresMetni->setText(m_adres.isEmpty() ? u"Yükleniyor…"_s : m_adres);
    // No padlock of either kind before there is an address to vouch for.
    const bool sifreli = QUrl(m_adres).scheme() == u"https"_s;
    m_kilit->setVisible(!m_adres.isEmpty() && sifreli);
    m_acikKilit->setVisible(!m_adres.isEmpty() && !sifreli);
    etkinlik(m_yenile, m_yuklendi);
    kaydetKontrolu();
    QWidget *gorunum = m_tarayici->gorunum();
    if (m_yuklendi && gorunum) {
        // After a change of browser the view is a new widget, so it is looked up each time and
        // added only if the stack does not hold it yet.
        if (m_govde->indexOf(gorunum) < 0)
            m_govde->addWidget(gorunum);
        m_govde->setCurrentWidget(gorunum);
    } else {
        m_govde->setCurrentWidget(m_bekleme);
    }
    m_serit->ciz();
}

// In a wide window the labelled button gives way to the spinner during a save. In a narrow one the
// icon button stays in place and is only dimmed. The width of the whole window decides, not that
// of this screen.
void UyapGirisEkrani::kaydetKontrolu()
{
    const bool genis = window()->width() >= kGenisKayitEn;
    const bool kullanilir = m_yuklendi && !m_kaydediliyor;
    m_kaydet->setVisible(genis && !m_kaydediliyor);
    m_kaydetCark->setVisible(genis && m_kaydediliyor);
    m_kaydetSimge->setVisible(!genis);
    etkinlik(m_kaydet, kullanilir);
    etkinlik(m_kaydetSimge, kullanilir);
}

void UyapGirisEkrani::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The choice between the labelled and the icon button depends on the width, so it is made
    // again at each resize.
    kaydetKontrolu();
}

QCoro::Task<> UyapGirisEkrani::sayfayiKaydet(QPointer<UyapGirisEkrani> self)
{
    if (!self)
        co_return;
    self->m_kaydediliyor = true;
    self->kaydetKontrolu();
    // What the save needs after the wait is copied first. The file can then be written without
    // touching the screen, which may have been closed by the time the page answers.
    const std::shared_ptr<GomuluTarayici> tarayici = self->m_tarayici;
    const QString klasor = self->m_seams.kayitKlasoru;
    const std::shared_ptr<const Clock> clock = self->m_seams.clock;
    QString yol;
    std::optional<QString> hata;
    try {
        auto t = tarayici->metin(sayfa_betikleri::kKaydet);
        const QString html = co_await std::move(t);
        yol = sayfaDosyasiYaz(klasor, html, clock->now());
    } catch (const std::exception &e) {
        // The text is kept and shown further down, after the test that the screen still exists.
        hata = hataMetniOf(e);
    }
    if (!self)
        co_return;
    if (hata) {
        showMessage(self, u"Kaydedilemedi: "_s + *hata, true);
    } else {
        showMessage(self, u"Kaydedildi: "_s + yol +
                              u"\nPaylaşmadan önce müvekkil adı / TC kimlik no gibi kişisel bilgileri kontrol edin."_s);
        // Started without waiting for it, so saving becomes possible again at once, whatever the
        // opening of the file takes.
        startDetached(dosyayiAc(self, yol, u"HTML"_s), u"Sayfa açılamadı: "_s);
    }
    // Reached after success and failure alike, since the catch above turns an exception into text;
    // otherwise one failed save would leave the button off for good.
    self->m_kaydediliyor = false;
    self->kaydetKontrolu();
}

} // namespace kovnel
