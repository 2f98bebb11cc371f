#include "app/features/courtsync/tarayici/webengine_browser.h"

#include <QCoroFuture>
#include <QCoreApplication>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPromise>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cmath>
#include <optional>

namespace kovnel {

namespace {
constexpr std::chrono::seconds kBetikSuresi{60};
}

// One script evaluation waiting for the page: settled once, by the page's answer or by the
// browser going away, whichever comes first.
struct WebEngineBrowser::PendingCall {
    QPromise<std::optional<QVariant>> sonuc;
    QString neden; // why it ended without an answer
    bool bitti = false;

    void bitir(std::optional<QVariant> v)
    {
        if (bitti)
            return;
        bitti = true;
        sonuc.addResult(std::move(v));
        sonuc.finish();
    }
};

WebEngineBrowser::WebEngineBrowser() = default;

WebEngineBrowser::~WebEngineBrowser()
{
    bekleyenleriBitir(QStringLiteral("Tarayıcı kapandı."));
    // The page (owned by the view) must go before its profile.
    delete m_gorunum.data();
    delete m_sayfa.data();
    delete m_profil;
}

void WebEngineBrowser::kur()
{
    if (m_gorunum)
        return;
    // The program asks for shared GL contexts only where it means to run the page itself from
    // the start (not under X11, where the page has a process of its own). Come in later without
    // them, as when that process cannot show the page, the engine gets them now, before its
    // first view is made (which Qt allows, with a warning).
    static const bool drawing = [] {
        if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
            QtWebEngineQuick::initialize();
        return true;
    }();
    Q_UNUSED(drawing);
    if (!m_profil)
        m_profil = new QWebEngineProfile; // no storage name: off the record
    m_profil->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profil->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);

    auto *view = new QWebEngineView;
    view->setObjectName(QStringLiteral("uyap.sayfa"));
    auto *page = new QWebEnginePage(m_profil, view);
    QWebEngineSettings *s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    view->setPage(page);

    QObject::connect(page, &QWebEnginePage::loadingChanged, view, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus && !info.url().isEmpty())
            adresYayinla(info.url().toString());
        // A form sent to one address may end on another (a redirect); the finished page's
        // address is the one that holds.
        else if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus && m_sayfa && !m_sayfa->url().isEmpty())
            adresYayinla(m_sayfa->url().toString());
    });
    QObject::connect(page, &QWebEnginePage::urlChanged, view, [this](const QUrl &url) {
        if (!url.isEmpty())
            adresYayinla(url.toString());
    });
    // A page that goes away takes its unanswered scripts with it.
    QObject::connect(page, &QObject::destroyed, view, [this] { bekleyenleriBitir(QStringLiteral("Sayfa kapandı.")); });
    m_gorunum = view;
    m_sayfa = page;
}

void WebEngineBrowser::ac(const QUrl &adres)
{
    if (!m_sayfa)
        throw BrowserError(QStringLiteral("Sayfa hazır değil."));
    m_sayfa->load(adres);
}

void WebEngineBrowser::yenile()
{
    if (m_sayfa)
        m_sayfa->triggerAction(QWebEnginePage::Reload);
}

void WebEngineBrowser::kapat()
{
    GomuluTarayici::kapat();
    bekleyenleriBitir(QStringLiteral("Tarayıcı kapandı."));
}

QWidget *WebEngineBrowser::gorunum() { return m_gorunum; }

void WebEngineBrowser::bekleyenleriBitir(const QString &neden)
{
    const auto bekleyenler = std::exchange(m_bekleyenler, {});
    for (const auto &b : bekleyenler) {
        b->neden = neden;
        b->bitir(std::nullopt);
    }
}

QCoro::Task<QString> WebEngineBrowser::metin(QString betik)
{
    if (kapali())
        throw BrowserError(QStringLiteral("Tarayıcı kapandı."));
    if (!m_sayfa)
        throw BrowserError(QStringLiteral("Sayfa hazır değil."));
    std::erase_if(m_bekleyenler, [](const auto &b) { return b->bitti; });
    auto bekleyen = std::make_shared<PendingCall>();
    bekleyen->sonuc.start();
    m_bekleyenler.push_back(bekleyen);
    QFuture<std::optional<QVariant>> gelecek = bekleyen->sonuc.future();
    // Main world: the page's own fetch, with its cookies and origin.
    m_sayfa->runJavaScript(betik, QWebEngineScript::MainWorld, [bekleyen](const QVariant &v) { bekleyen->bitir(v); });
    // A page that never answers (a renderer that hangs or goes away mid-evaluation) must not hold
    // its caller for ever; the channel's own deadline only runs between two answers.
    QTimer::singleShot(kBetikSuresi, [bekleyen] {
        if (bekleyen->bitti)
            return;
        bekleyen->neden = QStringLiteral("Sayfa betiğe yanıt vermedi.");
        bekleyen->bitir(std::nullopt);
    });
    const std::optional<QVariant> sonuc = co_await gelecek;
    if (!sonuc)
        throw BrowserError(bekleyen->neden);
    co_return sonucMetni(*sonuc);
}

QString WebEngineBrowser::sonucMetni(const QVariant &sonuc)
{
    if (!sonuc.isValid() || sonuc.isNull())
        throw BrowserError(QStringLiteral("Betik bir sonuç vermedi (null ya da undefined)."));
    QString text;
    switch (sonuc.typeId()) {
    case QMetaType::QString:
        text = sonuc.toString();
        break;
    case QMetaType::Bool:
        text = sonuc.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case QMetaType::Double: {
        const double d = sonuc.toDouble();
        text = d == qint64(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
        break;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        text = sonuc.toString();
        break;
    default: {
        const QJsonValue value = QJsonValue::fromVariant(sonuc);
        if (value.isObject())
            text = QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        else if (value.isArray())
            text = QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        else
            text = sonuc.toString();
    }
    }
    // Some views hand a text result back JSON-quoted; such a result is unwrapped once.
    if (text.startsWith(u'"')) {
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"));
        if (doc.isArray() && doc.array().size() == 1 && doc.array().at(0).isString())
            return doc.array().at(0).toString();
    }
    return text;
}

} // namespace kovnel

kovnel::GomuluTarayici *kovnelWebTarayiciYap() { return new kovnel::WebEngineBrowser; }
