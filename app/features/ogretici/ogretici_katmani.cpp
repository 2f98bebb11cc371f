/*
 * Runs a guided tour as a curtain over a window: for each step it opens the tab, scrolls the
 * target into view, leaves a hole around it and sets a card with an arrow beside it. Buttons and
 * keys lead to ileri, geri and kapat; the first two start git, a coroutine that looks for a step
 * it can show and hands it to goster. Steps whose tab or target is not found leave m_adimlar on
 * the way. m_surum numbers the walks, and a walk that wakes to a newer number stops. kapat
 * restores the tab and the scroll positions, then fades the overlay out.
 */
#include "app/features/ogretici/ogretici_katmani.h"

#include "app/core/async.h"
#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/app_layout.h"
#include "app/core/ui/app_text.h"
#include "app/core/ui/app_theme.h"
#include "app/features/ogretici/ogretici_geometri.h"
#include "app/features/ses/okuma/sesli_oku_dugmesi.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/ogretici_hedefi.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QCoroTimer>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace kovnel {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Compared with a step's `sekme` and passed to m_sekmeAc on closing, so it must match the tab's
// name letter for letter.
const QString kAnaSayfa = u"Ana Sayfa"_s;
constexpr QRgb kVurgu = 0xFF8FA9FF;

// The scroll areas that hold `w`, nearest first.
std::vector<QAbstractScrollArea *> kaydirmaAlanlari(QWidget *w)
{
    std::vector<QAbstractScrollArea *> out;
    // Only an area whose viewport holds `w` counts: its scroll bars are children too, but do not
    // move with the content. A null `w` gives an empty list.
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *alan = qobject_cast<QAbstractScrollArea *>(p); alan && alan->viewport()->isAncestorOf(w))
            out.push_back(alan);
    return out;
}

// The animation belongs to the bar and deletes itself once stopped, hence the QPointer: a caller
// that looks later finds null, not a dangling pointer.
QPointer<QPropertyAnimation> kaydir(QScrollBar *bar, int deger, std::chrono::milliseconds sure)
{
    auto *anim = new QPropertyAnimation(bar, "value", bar);
    anim->setDuration(int(sure.count()));
    anim->setEasingCurve(QEasingCurve::OutCubic);
    anim->setStartValue(bar->value());
    anim->setEndValue(deger);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    return anim;
}

// Fades `w` from one opacity to another, then drops the effect and runs `sonra`.
void solar(QWidget *w, qreal baslangic, qreal bitis, std::chrono::milliseconds sure, std::function<void()> sonra)
{
    auto *etki = new QGraphicsOpacityEffect(w);
    etki->setOpacity(baslangic);
    w->setGraphicsEffect(etki);
    // The animation is a child of the effect, and the widget owns the effect. Giving the widget
    // another effect, or none, in mid-fade therefore deletes both, and `sonra` does not run.
    auto *anim = new QPropertyAnimation(etki, "opacity", etki);
    anim->setDuration(int(sure.count()));
    anim->setStartValue(baslangic);
    anim->setEndValue(bitis);
    QObject::connect(anim, &QPropertyAnimation::finished, w, [w, sonra = std::move(sonra)] {
        if (sonra)
            sonra();
        w->setGraphicsEffect(nullptr);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

// ---- TourCard -------------------------------------------------------------------------

TourCard::TourCard(ProviderContainer &container, const OgreticiAdimi &adim, int sira, int toplam,
                             std::function<void()> ileri, std::function<void()> geri, std::function<void()> kapat,
                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"ogretici.kart"_s);
    setStyleSheet(u"QPushButton { min-height: 44px; max-height: 44px; min-width: 72px; outline: none; }"
                  " QPushButton[rol=\"atla\"] { color: %1; padding: 0px 10px; }"_s.arg(cssColor(AppColors::faint.resolved())));

    auto *sutun = new QVBoxLayout(this);
    sutun->setContentsMargins(20, 16, 14, 12);
    sutun->setSpacing(0);

    auto *ust = new QHBoxLayout;
    ust->setSpacing(0);
    // `sira` counts from 0: 0 of 7 reads "1 / 7".
    m_sayac = new KitText(QString::number(sira + 1) + u" / "_s + QString::number(toplam), AppText::overline, this);
    m_sayac->setObjectName(u"ogretici.sayac"_s);
    m_sayac->setSingleLine(true);
    ust->addWidget(m_sayac, 1, Qt::AlignVCenter);
    m_oku = new SesliOkuDugmesi(container, u"ogretici-"_s + adim.id, adim.baslik + u". "_s + adim.metin, true, this);
    ust->addWidget(m_oku, 0, Qt::AlignVCenter);
    sutun->addLayout(ust);
    sutun->addSpacing(2);

    auto *baslik = new KitText(adim.baslik, AppText::heading, this);
    baslik->setObjectName(u"ogretici.baslik"_s);
    baslik->setMaxLines(3);
    sutun->addWidget(baslik);
    sutun->addSpacing(8);

    auto *metin = new KitText(adim.metin, AppText::body, this);
    metin->setObjectName(u"ogretici.metin"_s);
    metin->setMaxLines(40);
    auto *metinSarici = new QHBoxLayout;
    metinSarici->setContentsMargins(0, 0, 6, 0);
    metinSarici->addWidget(metin);
    sutun->addLayout(metinSarici);
    sutun->addSpacing(14);

    auto *dugmeler = new QHBoxLayout;
    dugmeler->setSpacing(0);
    // The last card has no Atla, and its forward button reads Bitir. That button still calls
    // `ileri`; it is the overlay that turns the call into a close.
    const bool son = sira == toplam - 1;
    if (!son) {
        m_atla = new QPushButton(u"Atla"_s, this);
        m_atla->setObjectName(u"ogretici.atla"_s);
        m_atla->setProperty("kind", u"text"_s);
        m_atla->setProperty("rol", u"atla"_s);
        connect(m_atla, &QPushButton::clicked, this, [kapat] { kapat(); });
        dugmeler->addWidget(m_atla);
    }
    dugmeler->addStretch(1);
    // An empty `geri` means there is nothing to go back to, and the button is not made at all.
    if (geri) {
        m_geri = new QPushButton(u"Geri"_s, this);
        m_geri->setObjectName(u"ogretici.geri"_s);
        m_geri->setProperty("kind", u"outlined"_s);
        connect(m_geri, &QPushButton::clicked, this, [geri] { geri(); });
        dugmeler->addWidget(m_geri);
        dugmeler->addSpacing(8);
    }
    m_ileri = new QPushButton(son ? u"Bitir"_s : u"İleri"_s, this);
    m_ileri->setObjectName(u"ogretici.ileri"_s);
    connect(m_ileri, &QPushButton::clicked, this, [ileri] { ileri(); });
    dugmeler->addWidget(m_ileri);
    sutun->addLayout(dugmeler);

    // Announced as a whole whenever a new card appears.
    setAccessibleName(adim.baslik);
    setAccessibleDescription(adim.metin);
}

QString TourCard::sayac() const { return m_sayac->text(); }

// The texts wrap, so the height depends on the width and must be asked for the width the card will
// really get. The size hint serves only when the layout has no such dependence.
int TourCard::yukseklik(int genislik) const
{
    if (layout() && layout()->hasHeightForWidth())
        return layout()->totalHeightForWidth(genislik);
    return sizeHint().height();
}

void TourCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppColors::line.resolved(), 1));
    p.setBrush(AppColors::surface.resolved());
    // The half-pixel inset centres the 1 wide outline on whole pixels and keeps it inside the
    // widget, where it would otherwise be cut off at the edges.
    kit::drawRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20);
}

// ---- OgreticiKatmani -----------------------------------------------------------------------

OgreticiKatmani::OgreticiKatmani(ProviderContainer &container, std::vector<OgreticiAdimi> adimlar,
                                 std::function<void()> kapaninca, std::function<void(const QString &)> sekmeAc,
                                 QWidget *pencere)
    : OgreticiKatmani(container, std::move(adimlar), std::move(kapaninca), std::move(sekmeAc), pencere, Timings{})
{
}

// The overlay is a child of `pencere` and covers it. It listens at two places: on the window for
// resizes and on the application for keys. With an empty step list no walk starts and only the
// curtain appears.
OgreticiKatmani::OgreticiKatmani(ProviderContainer &container, std::vector<OgreticiAdimi> adimlar,
                                 std::function<void()> kapaninca, std::function<void(const QString &)> sekmeAc,
                                 QWidget *pencere, Timings zamanlar)
    : QWidget(pencere),
      m_container(container),
      m_adimlar(std::move(adimlar)),
      m_kapaninca(std::move(kapaninca)),
      m_sekmeAc(std::move(sekmeAc)),
      m_zamanlar(zamanlar),
      m_pencere(pencere)
{
    setObjectName(u"ogreticiKatmani"_s);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    if (pencere) {
        setGeometry(pencere->rect());
        pencere->installEventFilter(this);
    }
    // Keys go to whichever of our widgets has the focus; we see them first.
    qApp->installEventFilter(this);
    raise();
    show();
    setFocus(Qt::OtherFocusReason);

    auto *belirme = new QGraphicsOpacityEffect(this);
    belirme->setOpacity(0);
    setGraphicsEffect(belirme);
    auto *anim = new QPropertyAnimation(belirme, "opacity", this);
    anim->setDuration(int(m_zamanlar.belirme.count()));
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    connect(anim, &QPropertyAnimation::finished, this, [this] {
        // After kapat the effect on the overlay is the one fading it out, which this handler must
        // not remove.
        if (!m_kapandi)
            setGraphicsEffect(nullptr);
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);

    // The first step once the window has shown the overlay.
    if (!m_adimlar.empty())
        QTimer::singleShot(0, this, [this] { yolaCik(0, true); });
}

// Covers an overlay that is deleted without kapat; after kapat the filter is already off and this
// does nothing.
OgreticiKatmani::~OgreticiKatmani() { qApp->removeEventFilter(this); }

// The target's rectangle grown by kDelikPayi on each side: a target at (100, 50) of 80 x 40 gives
// a hole at (94, 44) of 92 x 52. There is none before the first card or on a step without a
// target.
std::optional<QRectF> OgreticiKatmani::delik() const
{
    if (!m_gosteriliyor || !m_hedef)
        return std::nullopt;
    return QRectF(*m_hedef).adjusted(-kDelikPayi, -kDelikPayi, kDelikPayi, kDelikPayi);
}

// The caller does not wait for the walk. Starting one while another is suspended is allowed: the
// newer number in m_surum makes the older one stop.
void OgreticiKatmani::yolaCik(int index, bool ileriYonde)
{
    startDetached(git(index, ileriYonde), u"Rehber ilerleyemedi: "_s);
}

// While a forward search runs, m_adim is still the card on screen, so another press would only
// start the same search again; it is dropped. geri has no such guard, so going back can interrupt
// a long search.
void OgreticiKatmani::ileri()
{
    if (m_kapandi || m_ileriAraniyor)
        return;
    if (sonAdim())
        kapat();
    else
        yolaCik(m_adim + 1, true);
}

void OgreticiKatmani::geri()
{
    if (!m_kapandi && m_adim > 0)
        yolaCik(m_adim - 1, false);
}

// Tries the steps from `index` on in one direction until one can be shown. Running out of steps
// going forward closes the tour; running out going back shows the current step again.
QCoro::Task<> OgreticiKatmani::git(int index, bool ileriYonde)
{
    // A closed tour stays closed: no tab switches, no cards.
    if (m_kapandi)
        co_return;
    // The overlay can be deleted while the walk is suspended. After a wait `self` is tested before
    // any member, m_surum included, is read.
    QPointer<OgreticiKatmani> self(this);
    const int surum = ++m_surum;
    m_ileriAraniyor = ileriYonde;
    // Whatever ends this walk (a card, the close, a newer walk) ends the search it marked.
    struct SearchDone {
        QPointer<OgreticiKatmani> katman;
        int surum;
        // Runs on every way out, an exception included. The number is compared because an older
        // walk may end after a newer one has begun, and must not clear the flag the newer one set.
        ~SearchDone()
        {
            if (katman && katman->m_surum == surum)
                katman->m_ileriAraniyor = false;
        }
    } aramaBitti{self, surum};
    while (index >= 0 && index < int(m_adimlar.size())) {
        // A copy, not a reference: the walk suspends while using it, and another walk may erase
        // from the list meanwhile.
        const OgreticiAdimi adim = m_adimlar[size_t(index)];
        // A tab this user or this layout does not offer.
        if (adim.sekme != kAnaSayfa && !OgreticiHedefleri::baglam(u"nav."_s + adim.sekme)) {
            index = birak(index, ileriYonde);
            continue;
        }
        co_await sekmeyiAc(adim.sekme);
        if (!self || m_surum != surum)
            co_return;
        if (!adim.hedef) {
            // A centred card points at nothing, so the scrolling done for earlier targets is
            // undone.
            kaydirmalariGeriAl();
            goster(index, std::nullopt);
            co_return;
        }
        co_await gorunurYap(*adim.hedef);
        // The tab's content may still be on its way, so the target is looked up several times,
        // with a pause after each miss.
        for (int deneme = 0; deneme < m_zamanlar.denemeSayisi; ++deneme) {
            if (!self || m_surum != surum)
                co_return;
            if (auto r = OgreticiHedefleri::konum(*adim.hedef, size())) {
                goster(index, r);
                co_return;
            }
            co_await QCoro::sleepFor(m_zamanlar.denemeAraligi);
        }
        // The last pause ends outside the loop's own check, and birak changes the list, so the
        // walk must make sure once more that it is current.
        if (!self || m_surum != surum)
            co_return;
        index = birak(index, ileriYonde);
    }
    if (ileriYonde)
        kapat();
    else
        co_await git(m_adim, true); // nothing before: the shown step again
}

int OgreticiKatmani::birak(int index, bool ileriYonde)
{
    // The step leaves the list for the rest of the tour, so the counter numbers only the cards
    // this user is shown: no gaps, and the last card's number is the total.
    m_adimlar.erase(m_adimlar.begin() + index);
    // Erasing a step before the shown one moves that one down a place, and m_adim must follow.
    // With 3 shown, dropping 2 on the way back makes it 2, and the search goes on at 1.
    if (index < m_adim)
        --m_adim;
    // Forward, the next step has moved into this place.
    return ileriYonde ? index : index - 1;
}

void OgreticiKatmani::goster(int index, std::optional<QRect> hedef)
{
    // These three are set before the card is placed, because delik() reads them and the card's
    // position depends on the hole.
    m_adim = index;
    m_hedef = hedef;
    m_gosteriliyor = true;
    // Cards cross-fade, except while the whole overlay fades in: Qt cannot paint an opacity
    // effect inside another one.
    const bool gecis = !graphicsEffect() && m_zamanlar.gecis.count() > 0;
    if (m_kart) {
        // Its read-aloud button stops its reading as it goes.
        QPointer<TourCard> eski = m_kart;
        // While it fades, the old card still has live buttons; without this a click on them would
        // move the tour again. It also gives up its object name, so that a lookup of
        // "ogretici.kart" finds the new card.
        eski->setAttribute(Qt::WA_TransparentForMouseEvents);
        eski->setObjectName(u"ogretici.eskiKart"_s);
        if (gecis) {
            solar(eski, 1, 0, m_zamanlar.gecis, [eski] {
                if (eski)
                    eski->deleteLater();
            });
        } else {
            eski->hide();
            eski->deleteLater();
        }
    }
    const int toplam = int(m_adimlar.size());
    std::function<void()> geriGit;
    // On the first card `geriGit` stays empty, which leaves out the Geri button.
    if (index > 0)
        geriGit = [this] { geri(); };
    m_kart = new TourCard(m_container, m_adimlar[size_t(index)], index, toplam, [this] { ileri(); },
                               geriGit, [this] { kapat(); }, this);
    // Placed before it is shown, so the card does not appear first at a default position.
    kartiYerlestir();
    if (gecis)
        solar(m_kart, 0, 1, m_zamanlar.gecis, {});
    m_kart->show();
    // Takes the focus off the card that is leaving. Keys pressed on this button still reach
    // eventFilter, since it lies inside the overlay.
    m_kart->ileriDugmesi()->setFocus(Qt::OtherFocusReason);
    update();
    // Tells screen readers to speak the card now, using the accessible name and description its
    // constructor set.
    QAccessibleEvent duyuru(m_kart.data(), QAccessible::Alert);
    QAccessible::updateAccessibility(&duyuru);
    Q_EMIT adimGosterildi(index);
}

QCoro::Task<> OgreticiKatmani::sekmeyiAc(QString sekme)
{
    // Consecutive steps on the same tab neither select it again nor wait.
    if (m_acikSekme == sekme)
        co_return;
    // The first selection of the tour is passed on without the waits below; a target that is not
    // there yet is left to the retries in git.
    const bool ilkSecim = !m_acikSekme.has_value();
    m_acikSekme = sekme;
    if (m_sekmeAc)
        m_sekmeAc(sekme);
    if (ilkSecim)
        co_return;
    update();
    // The next turn of the loop lays the tab out; then some time for its own content.
    co_await QCoro::sleepFor(0ms);
    co_await QCoro::sleepFor(m_zamanlar.sekmeBekleme);
}

// Scrolls the areas around the target so that it can be seen, and returns when they are at rest.
// Without a registered widget, a surrounding scroll area or a visible one, it does nothing.
QCoro::Task<> OgreticiKatmani::gorunurYap(QString anahtar)
{
    QWidget *hedef = OgreticiHedefleri::baglam(anahtar);
    const std::vector<QAbstractScrollArea *> alanlar = kaydirmaAlanlari(hedef);
    if (!hedef || alanlar.empty() || !alanlar.front()->isVisible())
        co_return;
    QWidget *pencere = hedef->window();
    QAbstractScrollArea *enYakin = alanlar.front();
    // The part of the nearest viewport that the window shows, in window coordinates, which are
    // also the overlay's as it sits at the window's origin.
    const QRect gorunen = QRect(enYakin->viewport()->mapTo(pencere, QPoint(0, 0)), enYakin->viewport()->size())
                              .intersected(QRect(QPoint(0, 0), size()));
    if (auto r = OgreticiHedefleri::konum(anahtar)) {
        // Only the vertical position counts, with one pixel of tolerance. For a viewport from 100
        // to 500, a target from 99 to 501 is left where it is.
        if (r->y() >= gorunen.y() - 1 && r->y() + r->height() <= gorunen.y() + gorunen.height() + 1)
            co_return;
    }
    for (QAbstractScrollArea *alan : alanlar) {
        // Only the value from before the tour's first scroll is kept. A later step in the same
        // area must not replace it, or closing would restore a position the tour itself had set.
        const bool hatirlaniyor = std::any_of(m_ilkKaydirmalar.begin(), m_ilkKaydirmalar.end(),
                                              [alan](const auto &k) { return k.first == alan; });
        if (!hatirlaniyor)
            m_ilkKaydirmalar.emplace_back(alan, alan->verticalScrollBar()->value());
    }
    // Each area brings the next inner one (at last the target) to a fifth of its height.
    QWidget *getirilecek = hedef;
    std::vector<std::pair<QPointer<QPropertyAnimation>, QPointer<QScrollBar>>> kayanlar;
    std::vector<int> sonlar;
    for (QAbstractScrollArea *alan : alanlar) {
        QScrollBar *bar = alan->verticalScrollBar();
        const int ust = getirilecek->mapTo(alan->viewport(), QPoint(0, 0)).y();
        // With the bar at 100, the target 500 below the viewport's top and a viewport 600 high,
        // the bar goes to 100 + 500 - 120 = 480, which leaves the target 120 from the top. The
        // clamp matters near the ends of the content.
        const int istenen = std::clamp(bar->value() + ust - int(std::lround(0.2 * alan->viewport()->height())),
                                       bar->minimum(), bar->maximum());
        if (istenen != bar->value()) {
            kayanlar.emplace_back(kaydir(bar, istenen, m_zamanlar.kaydirma), bar);
            sonlar.push_back(istenen);
        }
        // The outer area aims at the inner area, not at the target. The inner area's own place
        // does not change while its content scrolls, so the sums hold although the animations have
        // only just begun.
        getirilecek = alan;
    }
    co_await QCoro::sleepFor(m_zamanlar.kaydirma);
    // The timer may beat the animation's last frame: the target must be at rest when measured.
    for (size_t i = 0; i < kayanlar.size(); ++i) {
        // The animation may have deleted itself and the bar may have gone with its tab, so both
        // are tested. Stopping comes first, or a late frame could overwrite the final value.
        if (kayanlar[i].first)
            kayanlar[i].first->stop();
        if (kayanlar[i].second)
            kayanlar[i].second->setValue(sonlar[i]);
    }
}

void OgreticiKatmani::kaydirmalariGeriAl()
{
    // The animations belong to the scroll bars, not to the overlay, so they run to their end even
    // when the overlay is deleted first.
    for (const auto &[alan, deger] : m_ilkKaydirmalar)
        if (alan && alan->verticalScrollBar()->value() != deger)
            kaydir(alan->verticalScrollBar(), deger, m_zamanlar.geriAlma);
    // Forgetting the values lets the next scrolled step record the positions afresh.
    m_ilkKaydirmalar.clear();
}

void OgreticiKatmani::kapat()
{
    if (m_kapandi)
        return;
    // Set before the callbacks, so that a second call from within them returns at once. The new
    // number in m_surum stops a walk that is still suspended.
    m_kapandi = true;
    ++m_surum;
    if (m_kapaninca)
        m_kapaninca();
    // Home is opened again only if the tour left another tab open.
    if (m_acikSekme && *m_acikSekme != kAnaSayfa && m_sekmeAc)
        m_sekmeAc(kAnaSayfa);
    kaydirmalariGeriAl();
    Q_EMIT kapatildi();

    // Out of the way at once, gone after a short fade, which must be the only opacity effect.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    qApp->removeEventFilter(this);
    // Cards in mid-fade carry effects of their own, which may not nest in the overlay's. Older
    // cards are deleted at once; the current one only loses its effect, as it must stay visible
    // and its button's click may be what is running now.
    for (auto *kart : findChildren<TourCard *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (kart == m_kart)
            kart->setGraphicsEffect(nullptr);
        else
            delete kart;
    }
    auto *soluk = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(soluk);
    auto *anim = new QPropertyAnimation(soluk, "opacity", this);
    anim->setDuration(int(m_zamanlar.kaybolma.count()));
    anim->setStartValue(1.0);
    anim->setEndValue(0.0);
    // The overlay deletes itself when the fade ends, so pointers to it must not be kept beyond
    // that.
    connect(anim, &QPropertyAnimation::finished, this, &QObject::deleteLater);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// Follows a target that has moved, for instance after a resize. Centred cards need no measuring;
// resizeEvent places them again.
void OgreticiKatmani::yenidenOlc()
{
    if (!m_gosteriliyor || m_kapandi)
        return;
    const auto &adim = m_adimlar[size_t(m_adim)];
    if (!adim.hedef)
        return;
    // When the target cannot be found the old place stays.
    if (auto r = OgreticiHedefleri::konum(*adim.hedef, size()); r && r != m_hedef) {
        m_hedef = r;
        kartiYerlestir();
        update();
    }
}

void OgreticiKatmani::kartiYerlestir()
{
    if (!m_kart)
        return;
    const QSizeF sinir = kartSiniri(QSizeF(size()), kartEnFazlaGenisligi(width()));
    const int w = int(std::floor(sinir.width()));
    // A text too long for the overlay gets a card cut to the limit: on an overlay 700 high the
    // card is at most 668.
    const int h = std::min(m_kart->yukseklik(w), int(sinir.height()));
    const qreal solBosluk = AppLayout::hasSidebar(this) ? kKenarCubugu : 0;
    const QRectF yer = kartYerlesimi(QSizeF(size()), QSizeF(w, h), delik(), solBosluk);
    m_kart->setGeometry(yer.toRect());
    // Read back from the widget after rounding to whole pixels, so that the shadow and the arrow
    // meet the card where it really is.
    m_kartKonumu = QRectF(m_kart->geometry());
    update();
}

void OgreticiKatmani::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Uses the hole as last measured; yenidenOlc corrects it once the window's layout has settled.
    kartiYerlestir();
}

bool OgreticiKatmani::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pencere && event->type() == QEvent::Resize) {
        // A child does not grow with its parent by itself, so the overlay copies the window's new
        // size and goes back on top.
        setGeometry(m_pencere->rect());
        raise();
        // Measured again once the window has laid itself out at the new size.
        QTimer::singleShot(0, this, [this] { yenidenOlc(); });
    } else if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // The application filter sees the keys of the whole program, and also those sent to window
        // objects that are not widgets, hence the type test before the cast. Only keys for the
        // overlay or something inside it are used.
        auto *w = static_cast<QWidget *>(watched);
        if ((w == this || isAncestorOf(w)) && tus(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true when the key is used up. As the filter runs before the focused button, Enter moves
// forward even with Geri focused, while Space still presses the button.
bool OgreticiKatmani::tus(QKeyEvent *e)
{
    if (m_kapandi)
        return false;
    const int k = e->key();
    const bool bizim = k == Qt::Key_Right || k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Left
                       || k == Qt::Key_Escape;
    if (!bizim)
        return false;
    // A held key does not step through the tour.
    if (e->isAutoRepeat())
        return true;
    if (k == Qt::Key_Left)
        geri();
    else if (k == Qt::Key_Escape)
        kapat();
    else
        ileri();
    return true;
}

void OgreticiKatmani::keyPressEvent(QKeyEvent *e)
{
    if (!tus(e))
        QWidget::keyPressEvent(e);
}

// Tab moves among the card's buttons only: the keyboard must not reach the controls under the
// curtain any more than the mouse does.
bool OgreticiKatmani::focusNextPrevChild(bool next)
{
    // Returning true tells Qt the focus move is dealt with, so the focus does not wander to the
    // window's other widgets.
    if (!m_kart)
        return true;
    QList<QWidget *> sira;
    for (QWidget *w : m_kart->findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(m_kart) && w->isEnabled())
            sira << w;
    if (sira.isEmpty())
        return true;
    // -1 when the focus is outside the card, in which case Tab goes to the first button.
    const qsizetype simdiki = sira.indexOf(m_pencere ? m_pencere->focusWidget() : nullptr);
    const qsizetype n = sira.size();
    // Going back adds n - 1 rather than subtracting 1, so the remainder never turns negative: with
    // 4 buttons, back from 0 gives 3.
    const qsizetype sonraki = simdiki < 0 ? 0 : (simdiki + (next ? 1 : n - 1)) % n;
    sira[sonraki]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Nothing below the curtain takes a click or a scroll while the tour runs.
void OgreticiKatmani::mousePressEvent(QMouseEvent *e) { e->accept(); }
void OgreticiKatmani::mouseReleaseEvent(QMouseEvent *e) { e->accept(); }
void OgreticiKatmani::mouseDoubleClickEvent(QMouseEvent *e) { e->accept(); }
void OgreticiKatmani::mouseMoveEvent(QMouseEvent *e) { e->accept(); }
void OgreticiKatmani::wheelEvent(QWheelEvent *e) { e->accept(); }

// The card's drop shadow, 14 below and blurred over 30: painted here, under the card, because a
// shadow effect on the card would nest inside the overlay's fade and Qt cannot paint that.
void OgreticiKatmani::golgeCiz(QPainter &p, const QRectF &kart) const
{
    const QColor renk = AdaptiveColor::darkMode ? QColor(0, 0, 0) : QColor(0x14, 0x16, 0x1C);
    const qreal opaklik = AdaptiveColor::darkMode ? 0.45 : 0.28;
    constexpr int katmanlar = 15;
    const QRectF govde = kart.translated(0, 14);
    p.save();
    p.setPen(Qt::NoPen);
    // Rings that grow to the blur's reach, each adding a little darkness towards the card.
    for (int i = katmanlar; i >= 1; --i) {
        // The rings reach 15, 14, ... 1 beyond the body. Near the body all of them overlap and at
        // the outer edge only one is left, which makes the soft border.
        const qreal yayilma = 15.0 * i / katmanlar;
        QColor c = renk;
        // In dark mode each ring has an opacity of 0.45 / 15 = 0.03; fifteen on top of each other
        // cover about 0.37.
        c.setAlphaF(opaklik / katmanlar);
        p.setBrush(c);
        // The radius grows with the spread, starting from the card's own 20, so the rings keep the
        // same distance around the corners.
        kit::drawRoundedRect(p, govde.adjusted(-yayilma, -yayilma, yayilma, yayilma), 20 + yayilma);
    }
    p.restore();
}

// Paints from the back forward: curtain, glow and outline of the hole, card shadow, arrow. The
// card is a child widget and therefore lands on top of them all.
void OgreticiKatmani::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor perde(0, 0, 0, int(std::lround((AdaptiveColor::darkMode ? 0.72 : 0.58) * 255)));
    const auto d = delik();
    if (!d) {
        p.fillRect(rect(), perde);
        // Until the first card is shown there is only the curtain.
        if (m_gosteriliyor && m_kartKonumu)
            golgeCiz(p, *m_kartKonumu);
        return;
    }
    QPainterPath tum;
    tum.addRect(QRectF(rect()));
    QPainterPath bosluk;
    bosluk.addRoundedRect(*d, kDelikYaricapi, kDelikYaricapi);
    // The hole is left out of the fill, not painted over, so the real control shows through
    // undimmed.
    p.fillPath(tum.subtracted(bosluk), perde);

    QColor parilti = QColor::fromRgba(kVurgu);
    parilti.setAlphaF(0.28);
    QPainterPath halka;
    halka.addRoundedRect(d->adjusted(-3, -3, 3, 3), kDelikYaricapi + 3, kDelikYaricapi + 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(parilti, 6));
    p.drawPath(halka);
    p.setPen(QPen(QColor::fromRgba(kVurgu), 2));
    p.drawPath(bosluk);

    if (!m_kartKonumu)
        return;
    golgeCiz(p, *m_kartKonumu);
    const auto ok = ogreticiOku(*m_kartKonumu, *d);
    if (!ok)
        return;
    QPen kalem(QColor::fromRgba(kVurgu), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(kalem);
    QPainterPath egri(ok->bas);
    egri.quadTo(ok->kontrol, ok->son);
    p.drawPath(egri);
    // A quadratic curve ends in the direction from its control point to its end point, so the
    // arrowhead turns with the bend.
    const QPointF yonu = ok->son - ok->kontrol;
    const qreal a = std::atan2(yonu.y(), yonu.x());
    QPainterPath bas;
    // Both strokes of the head run back 13 from the tip, turned 0.5 radians, about 29 degrees, to
    // either side.
    bas.moveTo(ok->son - 13 * QPointF(std::cos(a - 0.5), std::sin(a - 0.5)));
    bas.lineTo(ok->son);
    bas.lineTo(ok->son - 13 * QPointF(std::cos(a + 0.5), std::sin(a + 0.5)));
    p.drawPath(bas);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kVurgu));
    // A dot marks where the arrow leaves the card.
    p.drawEllipse(ok->bas, 3.5, 3.5);
}

} // namespace kovnel
