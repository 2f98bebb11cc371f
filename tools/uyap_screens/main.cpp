// Shows the court portal screen against the demo office and the fake portal and saves what it
// looks like: before sign-in, during a run (strip with counts and countdown) and after it, at
// 1280 and 700 px, in the light and the dark appearance, and the failed set-up.
// Usage: kovnel-uyap-screens OUTDIR   (under Xvfb; as root with QTWEBENGINE_DISABLE_SANDBOX=1)
// The portal's pace runs forty times faster than real time so that a run fits in seconds.
#include "app/core/async.h"
#include "app/core/ui/app_theme.h"
#include "app/data/api/session_store.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "app/features/courtsync/portal/uyap_tempo_provider.h"
#include "app/features/courtsync/uyap_giris_ekrani.h"
#include "app/features/home/page_frames.h"
#include "testserver/fake_office_server.h"
#include "testserver/fake_uyap_portal.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// The clock multiplies by this factor and the sleep divides by it, and the two must agree. A pause
// of 2000 ms then takes 50 ms in reality, while the clock still moves on by 2000 ms.
constexpr int kSpeed = 40;

class FastClock final : public Clock {
public:
    FastClock() : m_start(QDateTime::currentDateTime()) { m_timer.start(); }
    // Counts on from the real start time with a running timer, so 1.5 seconds of real time appear
    // as one minute.
    QDateTime now() const override { return m_start.addMSecs(m_timer.elapsed() * kSpeed); }

private:
    QDateTime m_start;
    QElapsedTimer m_timer;
};

// The division is in whole milliseconds and rounds down, so a pause shorter than 40 ms becomes
// zero.
QCoro::Task<> fastSleep(std::chrono::milliseconds d) { co_await QCoro::sleepFor(d / kSpeed); }

QCoro::Task<> restore(std::shared_ptr<AuthController> auth, bool *done)
{
    co_await auth->restore();
    *done = true;
}

bool waitFor(const std::function<bool()> &pred, int ms = 20000) { return QTest::qWaitFor(pred, ms); }

// Puts the loading state before the title, so one prefix check covers both: the page has finished
// loading and it is the expected one. A script that fails gives an empty string, which matches
// nothing, and the caller's waitFor() simply asks again.
QString pageTitle(GomuluTarayici &b)
{
    try {
        return test::runTask(b.metin(u"document.readyState + '|' + document.title"_s));
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute takes effect only if it is set
    // before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    fake::FakeOfficeServer server;
    fake::FakeUyapPortal portal;
    if (server.start() <= 0)
        return 1;
    // The portal takes its data from the office before it starts, so the run compares two sides
    // that know the same files.
    server.withOffice([&portal](fake::DemoOffice &o) { portal.seedFrom(o); });
    if (portal.start() <= 0)
        return 1;
    qputenv("KOVNEL_SERVER_URL", server.baseUrl().c_str());
    auto secrets = std::make_shared<test::MemorySecretStore>();
    const auto [access, refresh] = server.issueTokens(1);
    secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
    secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
    auto prefs = std::make_shared<test::MemoryPreferenceStore>();
    ProviderContainer c;
    c.overrideWith(sessionStoreProvider, std::make_shared<SessionStore>(secrets, prefs));
    c.overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(std::make_shared<MemoryOfflineStore>()));
    auto clock = std::make_shared<FastClock>();
    // The pace gets the fast clock and the fast sleep together. Its record is kept in the same
    // in-memory preferences as the session, so nothing of it stays on the machine.
    c.overrideWith(uyapTempoProvider, UyapTempo::create(std::make_shared<TercihTempoKaydi>(prefs), {clock, fastSleep, {}}));
    bool restored = false;
    startDetached(restore(c.read(authControllerProvider), &restored), u"Oturum açılamadı: "_s);
    if (!waitFor([&] { return restored; }))
        return 1;

    QWidget window;
    auto *l = new QVBoxLayout(&window);
    l->setContentsMargins(0, 0, 0, 0);
    window.show();

    int failures = 0;
    auto shot = [&](const QString &name, int width) {
        window.resize(width, 720);
        QTest::qWait(700);
        const QString file = QDir(out).filePath(name + u".png"_s);
        // Reads the pixels from the screen, because the web page is drawn by the browser engine
        // and may be missing from a grab of the widget. The window must therefore really be shown.
        const QPixmap pixels = window.screen()->grabWindow(window.winId());
        if (!pixels.save(file))
            ++failures;
        std::fprintf(stderr, "%s\n", qPrintable(file));
    };
    const QString portalUrl = QString::fromStdString(portal.baseUrl()) + u"/"_s;
    QWidget *page = nullptr;
    // Replaces the current page with a new screen. Clock, start address and recording folder are
    // set here for every caller, so callers fill in only what differs. The first call deletes a
    // null pointer, which does nothing.
    auto open = [&](UyapGirisEkrani::Seams seams) {
        delete page;
        seams.clock = clock;
        seams.baslangic = QUrl(portalUrl);
        seams.kayitKlasoru = QDir(out).filePath(u"kayit"_s);
        auto *screen = new UyapGirisEkrani(c, seams);
        page = homePageFrames(c).secondary(QString(), u"UYAP"_s, screen);
        l->addWidget(page);
        return screen;
    };

    for (const bool dark : {false, true}) {
        AppTheme::applyMode(app, dark);
        const QString mode = dark ? u"-dark"_s : u"-light"_s;
        // The first appearance leaves a signed-in session at the portal. Ending it makes the
        // second one begin at the sign-in page again.
        portal.expireSessions();
        UyapGirisEkrani::Seams seams;
        // 1000 / 40 * 4 = 100 ms of real time, which is 4 seconds on the fast clock.
        seams.seritYenileme = std::chrono::milliseconds(1000 / kSpeed * 4);
        UyapGirisEkrani *screen = open(seams);
        window.resize(1280, 720);
        waitFor([&] { return pageTitle(*screen->tarayici()).startsWith(u"complete|UYAP Avukat Portal - Giriş"_s); });
        shot(u"uyap-giris-1280"_s + mode, 1280);
        shot(u"uyap-giris-700"_s + mode, 700);
        window.resize(1280, 720);
        // Fills in and submits the sign-in form from inside the page. The closing 'ok' gives the
        // script a text result, which is what metin() returns.
        test::runTask(screen->tarayici()->metin(u"document.getElementById('tckn').value = '12345678901';"
                                                 "document.getElementById('sifre').value = 'gizli';"
                                                 "document.getElementById('giris').submit(); 'ok'"_s));
        // Waits for a moment in mid-run, with a file open and at least two already handled, so
        // that the strip has something to show.
        waitFor([&] { return screen->senkron()->acikDosya() > 0 && screen->senkron()->islenen() >= 2; }, 60000);
        shot(u"uyap-calisiyor-1280"_s + mode, 1280);
        shot(u"uyap-calisiyor-700"_s + mode, 700);
        waitFor([&] { return screen->senkron()->durum() != UyapSenkronDurumu::calisiyor; }, 120000);
        shot(u"uyap-bitti-1280"_s + mode, 1280);
        shot(u"uyap-bitti-700"_s + mode, 700);
        // Stopped before open() below deletes the page that this screen belongs to.
        screen->senkron()->durdur();

        UyapGirisEkrani::Seams broken;
        // Makes the browser's creation fail, so that the screen shows its error state without a
        // broken installation.
        broken.tarayiciYap = []() -> std::shared_ptr<GomuluTarayici> {
            throw BrowserError(u"Web tarayıcı bileşeni yüklenemedi: libkovnel_courtsync_tarayici.so bulunamadı"_s);
        };
        open(broken);
        shot(u"uyap-hata-1280"_s + mode, 1280);
        shot(u"uyap-hata-700"_s + mode, 700);
    }
    // The last page goes while the servers and the container it was built with still exist.
    delete page;
    portal.stop();
    server.stop();
    return failures;
}
