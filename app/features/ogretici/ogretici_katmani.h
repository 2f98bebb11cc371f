#pragma once

#include "app/core/provider.h"
#include "app/features/ogretici/ogretici_adimlari.h"

#include <QCoroTask>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QAbstractScrollArea;
class QPainter;
class QPushButton;

namespace kovnel {

class KitText;
class SesliOkuDugmesi;

// The card of one step: counter, read-aloud button, title, text and the buttons.
class TourCard : public QWidget {
    Q_OBJECT
public:
    TourCard(ProviderContainer &container, const OgreticiAdimi &adim, int sira, int toplam,
                  std::function<void()> ileri, std::function<void()> geri, std::function<void()> kapat,
                  QWidget *parent = nullptr);

    QString sayac() const;
    QPushButton *ileriDugmesi() const { return m_ileri; }
    // "Atla" and "Geri" when shown, else nullptr.
    QPushButton *atlaDugmesi() const { return m_atla; }
    QPushButton *geriDugmesi() const { return m_geri; }
    SesliOkuDugmesi *okuDugmesi() const { return m_oku; }
    int yukseklik(int genislik) const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    KitText *m_sayac = nullptr;
    SesliOkuDugmesi *m_oku = nullptr;
    QPushButton *m_atla = nullptr;
    QPushButton *m_geri = nullptr;
    QPushButton *m_ileri = nullptr;
};

// The guided tour over a window: dims it, cuts a rounded hole around the current step's control,
// draws a curved arrow to it from the step's card, switches home tabs and scrolls the control
// into view. It lies over the whole window as the topmost child, so nothing below it can be
// clicked or scrolled while it runs; it removes itself when the tour closes.
class OgreticiKatmani : public QWidget {
    Q_OBJECT
public:
    using ms = std::chrono::milliseconds;
    struct Timings {
        ms sekmeBekleme{300};  // after a tab switch, for the tab to lay out its controls
        ms denemeAraligi{60};  // between looks for a target that is not there yet
        int denemeSayisi = 8;
        ms kaydirma{280};      // scrolling a target into view
        ms geriAlma{300};      // putting the scroll positions back
        ms belirme{200};       // fading in
        ms kaybolma{150};      // fading out after the close
        ms gecis{180};         // cross-fade from one card to the next
    };

    // `pencere` is the window to cover (the overlay becomes its child). `kapaninca` runs once
    // when the tour closes; `sekmeAc` makes a home tab the current one.
    OgreticiKatmani(ProviderContainer &container, std::vector<OgreticiAdimi> adimlar, std::function<void()> kapaninca,
                    std::function<void(const QString &)> sekmeAc, QWidget *pencere, Timings zamanlar);
    OgreticiKatmani(ProviderContainer &container, std::vector<OgreticiAdimi> adimlar, std::function<void()> kapaninca,
                    std::function<void(const QString &)> sekmeAc, QWidget *pencere);
    ~OgreticiKatmani() override;

    const std::vector<OgreticiAdimi> &adimlar() const { return m_adimlar; }
    int adim() const { return m_adim; }
    bool sonAdim() const { return m_adim == int(m_adimlar.size()) - 1; }
    bool gosteriliyor() const { return m_gosteriliyor; }
    bool kapandi() const { return m_kapandi; }
    // The measured target of the shown step, in window coordinates.
    std::optional<QRect> hedef() const { return m_hedef; }
    // The hole: the target grown by 6, while a step is shown.
    std::optional<QRectF> delik() const;
    TourCard *kart() const { return m_kart; }
    std::optional<QRectF> kartKonumu() const { return m_kartKonumu; }

    void ileri();
    void geri();
    void kapat();

Q_SIGNALS:
    void adimGosterildi(int adim);
    void kapatildi();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    QCoro::Task<> git(int index, bool ileriYonde);
    // Drops the step at `index`, which this user is not shown; gives the index to look at next.
    int birak(int index, bool ileriYonde);
    void goster(int index, std::optional<QRect> hedef);
    QCoro::Task<> gorunurYap(QString anahtar);
    QCoro::Task<> sekmeyiAc(QString sekme);
    void kaydirmalariGeriAl();
    void yenidenOlc();
    bool tus(QKeyEvent *e);
    void kartiYerlestir();
    void golgeCiz(QPainter &p, const QRectF &kart) const;
    void yolaCik(int index, bool ileriYonde);

    ProviderContainer &m_container;
    std::vector<OgreticiAdimi> m_adimlar;
    std::function<void()> m_kapaninca;
    std::function<void(const QString &)> m_sekmeAc;
    Timings m_zamanlar;
    QPointer<QWidget> m_pencere;
    QPointer<TourCard> m_kart;
    std::optional<QRectF> m_kartKonumu;
    int m_adim = 0;
    std::optional<QRect> m_hedef;
    bool m_gosteriliyor = false;
    bool m_kapandi = false;
    std::optional<QString> m_acikSekme;
    int m_surum = 0;
    // A forward walk over steps whose targets are missing is under way; İleri pressed meanwhile
    // lets it go on instead of starting it over from the shown step.
    bool m_ileriAraniyor = false;
    std::vector<std::pair<QPointer<QAbstractScrollArea>, int>> m_ilkKaydirmalar;
};

} // namespace kovnel
