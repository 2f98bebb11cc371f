#pragma once

// The screen on which the lawyer signs in to the court portal inside the program; once the page
// shows portal traffic, the portal's court files are read and sent to the office by themselves.

#include "app/core/clock.h"
#include "app/core/provider.h"
#include "app/features/courtsync/portal/uyap_portal_senkronu.h"
#include "app/features/courtsync/sayfa_kanali.h"
#include "app/features/courtsync/tarayici/gomulu_tarayici.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QTimer;
class QVBoxLayout;

namespace kovnel {

class BarButton;
class KitIcon;
class KitIconButton;
class KitSpinner;
class KitText;

// Makes the browser: the helper program where the display can embed its window (X11), else
// one from the web engine's browser library (loaded once per process); throws BrowserError
// when the library cannot be loaded.
std::shared_ptr<GomuluTarayici> webTarayiciYukle();
// The browser from the web engine's library inside the program, whatever the display.
std::shared_ptr<GomuluTarayici> webTarayiciKutuphanedenYukle();
// Loads the web engine's browser library on a worker thread, once per process, so that the
// first webTarayiciYukle finds it ready; a failure is left for webTarayiciYukle to report.
// Nothing to do where the helper program is used.
QCoro::Task<> webTarayiciHazirla();
// The same for the library whatever the display (the way in when the helper cannot show).
QCoro::Task<> webTarayiciKutuphanesiHazirla();
// The browser helper program (the portal's page in a process of its own, used where the display
// can embed its window) beside a program in `programFolder`, or empty when there is none.
QString browserHelperIn(const QString &programFolder);

// The running text of the status strip: progress over the open files (or the file list while
// their number is unknown) and the whole seconds until the next portal request, when 1 or more.
QString senkronSurerkenMetni(int islenen, int acikDosya, const std::optional<QDateTime> &sonrakiIstek,
                             const QDateTime &simdi);

// What the status strip shows for a synchroniser state; an empty text shows nothing.
struct StripView {
    enum class StripIcon { yok, senkron, tamam, duraklat, bilgi };
    StripIcon simge = StripIcon::yok;
    QString metin;
    bool durdur = false;      // "Durdur"
    bool yenidenDene = false; // "Yeniden dene"
};
StripView seritGorunumu(UyapSenkronDurumu durum, const std::optional<QString> &mesaj, int islenen, int acikDosya,
                            const std::optional<QDateTime> &sonrakiIstek, const QDateTime &simdi);

// The synchronisation status strip under the page bar.
class SenkronSeridi : public QWidget {
    Q_OBJECT
public:
    SenkronSeridi(std::shared_ptr<UyapPortalSenkronu> senkron, std::shared_ptr<const Clock> clock,
                  std::chrono::milliseconds yenileme, QWidget *parent = nullptr);
    void ciz();
    QString metin() const;
    bool sayacCalisiyor() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::shared_ptr<UyapPortalSenkronu> m_senkron;
    std::shared_ptr<const Clock> m_clock;
    QTimer *m_yenileme;
    QProgressBar *m_ilerleme;
    KitIcon *m_simge = nullptr;
    QHBoxLayout *m_satir;
    KitText *m_metin;
    QPushButton *m_durdur;
    QPushButton *m_yenidenDene;
    StripView::StripIcon m_sonSimge = StripView::StripIcon::yok;
};

class UyapGirisEkrani : public QWidget {
    Q_OBJECT
public:
    struct Seams {
        // Makes the browser; default: webTarayiciYukle.
        std::function<std::shared_ptr<GomuluTarayici>()> tarayiciYap;
        // Makes the browser inside the program, offered when the browser's own process cannot
        // show the page; default: the web engine's library, with the default tarayiciYap only.
        std::function<std::shared_ptr<GomuluTarayici>()> icTarayiciYap;
        std::chrono::milliseconds yoklamaAraligi{std::chrono::seconds(3)};
        std::chrono::milliseconds seritYenileme{std::chrono::seconds(1)};
        std::shared_ptr<const Clock> clock;
        SayfaKanali::Seams kanal;
        // Where saved pages go; default: the application's data folder.
        QString kayitKlasoru;
        // The portal's start page; default: the build setting (KOVNEL_PORTAL_URL).
        std::optional<QUrl> baslangic;
    };

    static constexpr int kGenisKayitEn = 600; // from this window width the save control has a label

    explicit UyapGirisEkrani(ProviderContainer &container, QWidget *parent = nullptr);
    UyapGirisEkrani(ProviderContainer &container, Seams seams, QWidget *parent = nullptr);
    ~UyapGirisEkrani() override;

    // The start check the timer runs every 3 seconds.
    QCoro::Task<> yokla();

    const std::shared_ptr<UyapPortalSenkronu> &senkron() const { return m_senkron; }
    const std::shared_ptr<SayfaKanali> &kanal() const { return m_kanal; }
    const std::shared_ptr<GomuluTarayici> &tarayici() const { return m_tarayici; }
    QString sayfaAdresi() const { return m_adres; }
    bool yuklendi() const { return m_yuklendi; }
    bool kaydediliyor() const { return m_kaydediliyor; }
    const std::optional<QString> &baslangicHatasi() const { return m_hata; }
    QUrl baslangicAdresi() const { return m_baslangic; }
    SenkronSeridi *serit() const { return m_serit; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QCoro::Task<> ilkKurulum(QPointer<UyapGirisEkrani> self);
    void kur();
    void senkronDegisti();
    void ciz();
    void kaydetKontrolu();
    static QCoro::Task<> sayfayiKaydet(QPointer<UyapGirisEkrani> self);
    static QCoro::Task<> yoklaCalistir(QPointer<UyapGirisEkrani> self);
    static QCoro::Task<> programIcindeAc(QPointer<UyapGirisEkrani> self);
    bool ayriSurecte() const;

    ProviderContainer &m_container;
    Seams m_seams;
    QUrl m_baslangic;
    std::shared_ptr<GomuluTarayici> m_tarayici;
    std::shared_ptr<SayfaKanali> m_kanal;
    std::shared_ptr<UyapPortalSenkronu> m_senkron;
    int m_dinleyici = 0;
    int m_adresAboneligi = 0;
    QTimer *m_yoklama = nullptr;
    bool m_yokluyor = false;
    qint64 m_sonYeniHareket = 0;
    bool m_yuklendi = false;
    bool m_kaydediliyor = false;
    QString m_adres;
    std::optional<QString> m_hata;

    QStackedLayout *m_yuzler;
    QWidget *m_icerik;
    QWidget *m_hataYuzu;
    QVBoxLayout *m_hataYeri;
    KitIcon *m_kilit;
    KitIcon *m_acikKilit;
    KitText *m_adresMetni;
    BarButton *m_kaydet;
    KitIconButton *m_kaydetSimge;
    KitSpinner *m_kaydetCark;
    KitIconButton *m_yenile;
    SenkronSeridi *m_serit;
    QStackedLayout *m_govde;
    QWidget *m_bekleme;
    QWidget *m_cark = nullptr;
    bool m_webMotoru = false;   // the browser is the web engine's (not a stand-in)
    bool m_icWebMotoru = false; // so is the one inside the program
    bool m_kurulumBasladi = false;
    bool m_programIcindeSun = false; // the error came from the browser's own process
};

} // namespace kovnel
