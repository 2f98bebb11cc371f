#pragma once

#include "app/features/courtsync/tarayici/gomulu_tarayici.h"

#include <QPointer>
#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace kovnel {

// The embedded browser over QtWebEngine. Its profile is off the record: the portal's cookies
// live in memory for as long as the browser does and are never written to disk.
class WebEngineBrowser final : public GomuluTarayici {
public:
    WebEngineBrowser();
    ~WebEngineBrowser() override;
    WebEngineBrowser(const WebEngineBrowser &) = delete;
    WebEngineBrowser &operator=(const WebEngineBrowser &) = delete;

    void kur() override;
    void ac(const QUrl &adres) override;
    QCoro::Task<QString> metin(QString betik) override;
    void yenile() override;
    void kapat() override;
    QWidget *gorunum() override;

    // A script result in the text form metin() gives; throws BrowserError for null/undefined.
    static QString sonucMetni(const QVariant &sonuc);

private:
    struct PendingCall;
    void bekleyenleriBitir(const QString &neden);

    QWebEngineProfile *m_profil = nullptr;
    QPointer<QWebEngineView> m_gorunum;
    QPointer<QWebEnginePage> m_sayfa;
    std::vector<std::shared_ptr<PendingCall>> m_bekleyenler;
};

} // namespace kovnel

extern "C" Q_DECL_EXPORT kovnel::GomuluTarayici *kovnelWebTarayiciYap();
