#pragma once

#include "app/core/container_link.h"
#include "app/core/provider.h"
#include "app/features/guncelleme/acilis_kapisi.h"
#include "app/features/guncelleme/guncelleme.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QTimer;
class QVBoxLayout;

namespace kovnel {

class KitSpinner;
class KitText;

// What the layer shows in the window.
enum class LayerView { sayfa, acilis, guncelleme };
LayerView katmanKarari(bool girisYapilmis, const GuncellemeDurumu &durum, AcilisKapisi kapi);

// Whether a new state earns the ready snackbar, given the version last announced.
bool hazirDuyurulmali(const GuncellemeDurumu &durum, const std::optional<QString> &sonDuyurulan, bool girisYapilmis,
                      AcilisKapisi kapi);

// The update page's action area.
enum class ScreenAction { kuruluyor, ilerleme, guncelleDugmesi, bekleme, hata };
ScreenAction ekranEylemi(const GuncellemeDurumu &durum, bool istendi);

// The full-window update page: title, version line and the action area of the state it is given.
class GuncellemeEkrani : public QWidget {
    Q_OBJECT
public:
    GuncellemeEkrani(ProviderContainer &container, GuncellemeDurumu durum, QWidget *parent = nullptr);
    // The layer passes every new state on.
    void setDurum(const GuncellemeDurumu &durum);

    bool istendi() const { return m_istendi; }
    bool kurulumIstendi() const { return m_kurulumIstendi; }
    QString baslik() const;
    QString surumSatiri() const;
    ScreenAction eylem() const { return ekranEylemi(m_durum, m_istendi); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void guncelle();
    void goster();

    ProviderContainer &m_container;
    GuncellemeDurumu m_durum;
    bool m_istendi = false;
    bool m_kurulumIstendi = false;
    KitText *m_baslik;
    KitText *m_surum;
    KitSpinner *m_spinner;
    KitText *m_kuruluyorBaslik;
    KitText *m_kuruluyorMetin;
    QProgressBar *m_ilerleme;
    KitText *m_yuzde;
    KitText *m_hataMetni;
    QPushButton *m_guncelle;
    QPushButton *m_devam;
};

// The version row of the account screen's settings list.
class GuncellemeSatiri : public QWidget {
    Q_OBJECT
public:
    explicit GuncellemeSatiri(ProviderContainer &container, QWidget *parent = nullptr);
    QString baslik() const { return m_baslik; }
    QString altBaslik() const { return m_altBaslik; }
    QString sonTakip() const { return m_sonTakip; }

private:
    void kur(const GuncellemeDurumu &durum);
    static QCoro::Task<> elleDenetle(QPointer<GuncellemeSatiri> self);

    ProviderContainer &m_container;
    QVBoxLayout *m_yer;
    QWidget *m_satir = nullptr;
    QString m_baslik, m_altBaslik, m_sonTakip;
    std::optional<QString> m_surumMetni;
};

// Asks before installing; installs only on "Güncelle".
QCoro::Task<> guncellemeyiKur(QWidget *context, ContainerLink container, QString surum);

// Wraps the router's whole output: the page, the start screen while the gate checks, or the
// update page; and the ready snackbar once per version.
class GuncellemeKatmani : public QWidget {
    Q_OBJECT
public:
    // `splash` builds the start screen shown while the start gate checks (the sign-in feature's);
    // without it that screen is empty.
    GuncellemeKatmani(ProviderContainer &container, QWidget *sarilan, std::function<QWidget *()> splash = {},
                      QWidget *parent = nullptr);

    LayerView gorunum() const { return m_gorunum; }
    GuncellemeEkrani *ekran() const { return m_ekran; }
    QWidget *duyuru() const;
    QString duyuruMetni() const;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void karar();
    void duyur(const GuncellemeDurumu &durum);
    void duyuruyuYerlestir();

    ProviderContainer &m_container;
    QStackedLayout *m_yigin;
    QWidget *m_sarilan;
    std::function<QWidget *()> m_splash;
    QPointer<QWidget> m_acilis;
    QPointer<GuncellemeEkrani> m_ekran;
    LayerView m_gorunum = LayerView::sayfa;
    std::optional<QString> m_sonDuyurulan;
    QFrame *m_duyuru = nullptr;
    KitText *m_duyuruMetni = nullptr;
    QTimer *m_duyuruSuresi = nullptr;
};

} // namespace kovnel
