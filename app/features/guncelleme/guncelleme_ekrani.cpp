/*
 * Draws the app update in three places: a full page, a row with the version, and a layer that
 * wraps the program's pages and shows a snackbar. The free functions near the top are pure
 * decisions over the update state, the sign-in and the start gate, and the widgets apply what they
 * return. State flows one way: the widgets watch the providers and redraw, while taps call the
 * update controller or the gate and the outcome comes back as a new state. The layer passes each
 * update state to its page and decides from it whether to announce a ready version.
 */
#include "app/features/guncelleme/guncelleme_ekrani.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_text.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/dialogs.h"
#include "app/data/session_providers.h"
#include "app/widgets/illustrations.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/ogretici_hedefi.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kGuncellemeIkonu{0xe62a, "system_update"};

// Rounds down, so 100 appears only for a finished download: 0.999 gives 99, and 1.0 gives 100. The
// clamp keeps a fraction outside 0 to 1 from showing as a negative number or as more than 100.
int tamYuzde(double oran) { return int(std::floor(std::clamp(oran, 0.0, 1.0) * 100.0)); }

// A small ring that fills with a fraction.
class ProgressRing final : public QWidget {
public:
    // The fraction is fixed for the ring's lifetime; the row makes a new ring for each download
    // state instead of updating this one.
    ProgressRing(double oran, QWidget *parent) : QWidget(parent), m_oran(oran) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 2-pixel inset leaves a 16 by 16 box in the 20 by 20 widget, so the 2.5-wide stroke,
        // half of which falls outside the box, is not cut off at the edges.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(QPen(AppColors::line.resolved(), 2.5));
        p.drawEllipse(box);
        p.setPen(QPen(AppColors::accent.resolved(), 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 90 * 16 puts the start at the top, and the minus sign makes the arc grow
        // clockwise: a fraction of 0.25 spans -1440, a quarter turn.
        p.drawArc(box, 90 * 16, -int(std::lround(360.0 * 16 * std::clamp(m_oran, 0.0, 1.0))));
    }

private:
    double m_oran;
};

// The buttons of the dark page: light on the ink panel in both appearances.
QString sayfaDugmesiStili()
{
    return u"QPushButton { background: %1; color: %2; border: none; border-radius: 13px; min-height: 50px;"
           " padding: 0px 20px; }"
           " QPushButton[kind=\"text\"] { background: transparent; color: %3; min-height: 40px; }"_s.arg(
               cssColor(AppColors::onInkPanel.resolved()), cssColor(AppColors::inkPanel.resolved()),
               cssColor(AppColors::onInkPanelMuted.resolved()));
}

} // namespace

// ---- decisions -------------------------------------------------------------------------------

LayerView katmanKarari(bool girisli, const GuncellemeDurumu &durum, AcilisKapisi kapi)
{
    // The order of these tests is the rule. Signed out always yields the wrapped page, even when
    // an update is required, so signing in is never covered by the update page.
    if (!girisli)
        return LayerView::sayfa;
    // A required update comes before the gate, so it also covers the program after the gate has
    // opened. It holds through checking, downloading, ready, installing and failure. Guncel is
    // left out because the page would have only a spinner to show for it.
    if (durum.zorunlu && !durum.is<Guncel>())
        return LayerView::guncelleme;
    if (kapi == AcilisKapisi::denetleniyor)
        return LayerView::acilis;
    // Here the gate asks for the page although the update is optional. If the state has meanwhile
    // become Guncel, the wrapped page is shown instead.
    if (kapi == AcilisKapisi::guncelleme && !durum.is<Guncel>())
        return LayerView::guncelleme;
    return LayerView::sayfa;
}

bool hazirDuyurulmali(const GuncellemeDurumu &durum, const std::optional<QString> &sonDuyurulan, bool girisli,
                      AcilisKapisi kapi)
{
    // An empty sonDuyurulan differs from every version, so the first ready update qualifies; after
    // that only a different version does. A required update is not announced, because it has the
    // whole page to itself.
    const auto *hazir = durum.as<GuncellemeHazir>();
    return hazir && !durum.zorunlu && sonDuyurulan != hazir->surum && girisli && kapi == AcilisKapisi::acik;
}

// Maps the state to what the page offers. istendi, set once the user has tapped the button,
// matters in two states only: a download that runs unasked still shows the update button, and
// after the tap it shows progress. Likewise a ready update shows the button before the tap and a
// spinner after it.
ScreenAction ekranEylemi(const GuncellemeDurumu &durum, bool istendi)
{
    if (durum.is<GuncellemeKuruluyor>())
        return ScreenAction::kuruluyor;
    if (durum.is<GuncellemeIndiriliyor>())
        return istendi ? ScreenAction::ilerleme : ScreenAction::guncelleDugmesi;
    if (durum.is<GuncellemeHazir>())
        return istendi ? ScreenAction::bekleme : ScreenAction::guncelleDugmesi;
    if (durum.is<GuncellemeHatasi>())
        return ScreenAction::hata;
    // Reached for Guncel and for a running check, where there is nothing to tap yet.
    return ScreenAction::bekleme;
}

// ---- GuncellemeEkrani ------------------------------------------------------------------------

GuncellemeEkrani::GuncellemeEkrani(ProviderContainer &container, GuncellemeDurumu durum, QWidget *parent)
    : QWidget(parent), m_container(container), m_durum(std::move(durum))
{
    // Builds every part of the page once, whatever the state; goster() then only changes texts and
    // visibility. The controls that exclude each other sit in the same column, and hidden ones
    // take no room there.
    setObjectName(u"guncellemeEkrani"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new KitScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The area, its viewport and the body inside must all be transparent, or they would cover the
    // dark panel that paintEvent fills behind them.
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    outer->addWidget(scroll);

    auto *body = new QWidget;
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(24, 32, 24, 32);
    auto *column = new QWidget(body);
    column->setMaximumWidth(340);
    column->setStyleSheet(sayfaDugmesiStili());
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    centre->addStretch(1);
    // With stretch 100 against 1 on each side, the column takes nearly all the width until it
    // reaches its maximum of 340. The side stretches then share the rest and keep it centred.
    centre->addWidget(column, 100);
    centre->addStretch(1);
    scroll->setWidget(body);

    col->addStretch(1);
    col->addWidget(new BrandMark(56, true, column), 0, Qt::AlignHCenter);
    col->addSpacing(22);
    m_baslik = new KitText(QString(), AppText::display.withSize(24).withColor(AppColors::onInkPanel), column);
    m_baslik->setObjectName(u"guncelleme.baslik"_s);
    m_baslik->setAlignment(Qt::AlignHCenter);
    m_baslik->setMaxLines(2);
    col->addWidget(m_baslik);
    col->addSpacing(8);
    m_surum = new KitText(QString(), AppText::body.withColor(AppColors::onInkPanelMuted), column);
    m_surum->setObjectName(u"guncelleme.surum"_s);
    m_surum->setAlignment(Qt::AlignHCenter);
    m_surum->setMaxLines(3);
    col->addWidget(m_surum);
    col->addSpacing(28);

    m_spinner = new KitSpinner(24, 2.5, column);
    m_spinner->setObjectName(u"guncelleme.bekle"_s);
    m_spinner->setColor(AppColors::onInkPanel);
    col->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_kuruluyorBaslik = new KitText(u"Güncelleniyor"_s, AppText::title.withColor(AppColors::onInkPanel), column);
    m_kuruluyorBaslik->setAlignment(Qt::AlignHCenter);
    col->addSpacing(12);
    col->addWidget(m_kuruluyorBaslik);
    m_kuruluyorMetin = new KitText(u"Kovnel kapanıp yeni sürümle yeniden açılacak."_s,
                                   AppText::small.withColor(AppColors::onInkPanelMuted), column);
    m_kuruluyorMetin->setAlignment(Qt::AlignHCenter);
    m_kuruluyorMetin->setMaxLines(3);
    col->addWidget(m_kuruluyorMetin);

    m_ilerleme = new QProgressBar(column);
    m_ilerleme->setObjectName(u"guncelleme.ilerleme"_s);
    // A thousand steps let the bar move by tenths of a percent, finer than the whole percents in
    // the text below it.
    m_ilerleme->setRange(0, 1000);
    m_ilerleme->setTextVisible(false);
    m_ilerleme->setStyleSheet(u"QProgressBar { background: %1; border: none; border-radius: 3px; max-height: 6px; }"
                              " QProgressBar::chunk { background: %2; border-radius: 3px; }"_s.arg(
                                  cssColor(AppColors::onInkPanel.resolved().darker(400)),
                                  cssColor(AppColors::onInkPanel.resolved())));
    col->addWidget(m_ilerleme);
    col->addSpacing(10);
    m_yuzde = new KitText(QString(), AppText::small.withColor(AppColors::onInkPanelMuted), column);
    m_yuzde->setObjectName(u"guncelleme.yuzde"_s);
    m_yuzde->setAlignment(Qt::AlignHCenter);
    col->addWidget(m_yuzde);

    m_hataMetni = new KitText(QString(), AppText::body.withColor(AppColors::onInkPanel), column);
    m_hataMetni->setObjectName(u"guncelleme.hata"_s);
    m_hataMetni->setAlignment(Qt::AlignHCenter);
    m_hataMetni->setMaxLines(5);
    col->addWidget(m_hataMetni);
    col->addSpacing(18);
    m_guncelle = new QPushButton(column);
    m_guncelle->setObjectName(u"guncelleme.guncelle"_s);
    col->addWidget(m_guncelle);
    col->addSpacing(6);
    m_devam = new QPushButton(u"Şimdilik devam et"_s, column);
    m_devam->setObjectName(u"guncelleme.devam"_s);
    // The style sheet's [kind="text"] rule matches this property and gives the button its flat
    // look.
    m_devam->setProperty("kind", u"text"_s);
    col->addWidget(m_devam);
    col->addStretch(1);

    connect(m_guncelle, &QPushButton::clicked, this, &GuncellemeEkrani::guncelle);
    // Only the gate is told. The layer watches the gate's state and decides from it whether this
    // page stays.
    connect(m_devam, &QPushButton::clicked, this, [this] { m_container.read(acilisKapisiProvider)->devamEt(); });
    // Needed before the first show: until goster() runs, the texts are empty and no part has been
    // hidden.
    goster();
}

QString GuncellemeEkrani::baslik() const { return m_baslik->text(); }
QString GuncellemeEkrani::surumSatiri() const { return m_surum->text(); }

// Called by the layer for each update state. Example: a tap during a download sets m_istendi and
// clears m_kurulumIstendi; the progress states only redraw; the first ready state starts kur(),
// and later ready states do not start it again. Without a tap, a ready update just shows its
// button.
void GuncellemeEkrani::setDurum(const GuncellemeDurumu &durum)
{
    m_durum = durum;
    if (m_istendi && !m_kurulumIstendi && durum.is<GuncellemeHazir>()) {
        // A download started from this page installs as soon as it is complete, once.
        m_kurulumIstendi = true;
        startDetached(m_container.read(guncellemeProvider)->kur(), u"Güncelleme kurulamadı: "_s);
    }
    goster();
}

void GuncellemeEkrani::guncelle()
{
    // The flags are set and the page redrawn before the controller is called, so the button gives
    // way to progress or a spinner at once. During a download neither branch below runs: the tap
    // is only remembered, and setDurum() installs when the package is ready.
    m_istendi = true;
    m_kurulumIstendi = false;
    goster();
    auto guncelleme = m_container.read(guncellemeProvider);
    if (m_durum.is<GuncellemeHazir>()) {
        // Set before the call, so that a ready state published while kur() is under way does not
        // make setDurum() start a second one.
        m_kurulumIstendi = true;
        startDetached(guncelleme->kur(), u"Güncelleme kurulamadı: "_s);
    } else if (m_durum.is<GuncellemeHatasi>()) {
        // The retry is handed to the controller as a whole; the flag keeps setDurum() from also
        // calling kur() if the retry passes through the ready state.
        m_kurulumIstendi = true;
        startDetached(guncelleme->yenidenDene(), u"Güncelleme kurulamadı: "_s);
    }
}

void GuncellemeEkrani::goster()
{
    m_baslik->setText(m_durum.zorunlu ? u"Güncelleme gerekli"_s : u"Yeni sürüm var"_s);
    // The line is put together from what is known. With a version and a required update it has
    // both parts, joined by a dot; with neither it is hidden so that it leaves no empty line.
    QStringList parcalar;
    if (const auto surum = m_durum.surum())
        parcalar << u"Kovnel "_s + *surum;
    if (m_durum.zorunlu)
        parcalar << u"Bu sürüm artık kullanılamıyor."_s;
    m_surum->setText(parcalar.join(u" · "_s));
    m_surum->setVisible(!parcalar.isEmpty());

    const ScreenAction e = eylem();
    m_spinner->setVisible(e == ScreenAction::kuruluyor || e == ScreenAction::bekleme);
    m_kuruluyorBaslik->setVisible(e == ScreenAction::kuruluyor);
    m_kuruluyorMetin->setVisible(e == ScreenAction::kuruluyor);
    m_ilerleme->setVisible(e == ScreenAction::ilerleme);
    m_yuzde->setVisible(e == ScreenAction::ilerleme);
    // Filled in even while the bar is hidden, so a tap in mid-download shows the true progress at
    // once. A fraction of 0.4567 sets the bar to 457 and the text to 45.
    if (const auto *i = m_durum.as<GuncellemeIndiriliyor>()) {
        m_ilerleme->setValue(int(std::lround(std::clamp(i->oran, 0.0, 1.0) * 1000)));
        m_yuzde->setText(u"İndiriliyor %"_s + QString::number(tamYuzde(i->oran)));
    }
    const auto *hata = m_durum.as<GuncellemeHatasi>();
    m_hataMetni->setVisible(e == ScreenAction::hata);
    m_hataMetni->setText(hata ? hata->mesaj : QString());
    m_guncelle->setVisible(e == ScreenAction::guncelleDugmesi || e == ScreenAction::hata);
    m_guncelle->setText(e == ScreenAction::hata ? u"Tekrar dene"_s : u"Uygulamayı güncelle"_s);
    // Going on without the update is offered only after a failure, and not when the running build
    // may no longer be used.
    m_devam->setVisible(e == ScreenAction::hata && !m_durum.zorunlu);
}

void GuncellemeEkrani::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppColors::inkPanel.resolved());
}

// ---- GuncellemeSatiri ------------------------------------------------------------------------

GuncellemeSatiri::GuncellemeSatiri(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_container(container)
{
    setObjectName(u"guncellemeSatiri"_s);
    m_yer = new QVBoxLayout(this);
    m_yer->setContentsMargins(0, 0, 0, 0);
    // Two sources feed the row. A change of the version text does not carry the update state, so
    // that state is read again here; the text is stored first because kur() uses it. While the
    // version is loading or has failed, the text is empty.
    container.watch(uygulamaSurumuProvider, this, [this](const AsyncValue<AppVersion> &v) {
        m_surumMetni = v.hasData() ? std::optional<QString>(v.value().surum) : std::nullopt;
        kur(m_container.read(guncellemeProvider)->state());
    });
    container.watch(guncellemeProvider, this, [this](const GuncellemeDurumu &d) { kur(d); });
}

// Replaces the whole row for each state, so each download step also makes a new one. A row can be
// tapped only when it is up to date, ready or failed; the checking, downloading and installing
// branches set no onTap.
void GuncellemeSatiri::kur(const GuncellemeDurumu &durum)
{
    AppRowOptions o;
    o.leading = new KitIcon(kGuncellemeIkonu, 20, AppColors::muted);
    // The tap handlers hold this instead of a plain pointer, because the work they start waits for
    // a check or a dialog, during which the widget may be deleted.
    QPointer<GuncellemeSatiri> self(this);
    // Not every branch sets these two, so values from the previous state would otherwise remain.
    // m_sonTakip records in words what the trailing slot shows.
    m_altBaslik.clear();
    m_sonTakip.clear();
    if (durum.is<GuncellemeDenetleniyor>()) {
        m_baslik = u"Sürüm"_s;
        o.trailing = new KitSpinner(16, 2, nullptr);
        m_sonTakip = u"spinner"_s;
    } else if (durum.is<Guncel>()) {
        m_baslik = u"Sürüm"_s;
        m_sonTakip = m_surumMetni.value_or(QString());
        auto *t = new KitText(m_sonTakip, AppText::small, nullptr);
        t->setSingleLine(true);
        t->setObjectName(u"guncellemeSatiri.surum"_s);
        o.trailing = t;
        o.onTap = [self] { startDetached(elleDenetle(self), u"Güncelleme denetlenemedi: "_s); };
    } else if (const auto *i = durum.as<GuncellemeIndiriliyor>()) {
        m_baslik = u"Güncelleme indiriliyor"_s;
        m_altBaslik = i->surum + u" · %"_s + QString::number(tamYuzde(i->oran));
        o.trailing = new ProgressRing(i->oran, nullptr);
        m_sonTakip = u"progress"_s;
    } else if (const auto *h = durum.as<GuncellemeHazir>()) {
        m_baslik = u"Güncelle"_s;
        m_altBaslik = h->surum + u" hazır"_s;
        // Copied because h points into durum, which the handler outlives.
        const QString surum = h->surum;
        ProviderContainer *c = &m_container;
        o.onTap = [self, c, surum] {
            if (self)
                startDetached(guncellemeyiKur(self, *c, surum), u"Güncelleme kurulamadı: "_s);
        };
        o.showChevron = true;
    } else if (const auto *k = durum.as<GuncellemeKuruluyor>()) {
        m_baslik = u"Güncelleniyor"_s;
        m_altBaslik = k->surum;
        o.trailing = new KitSpinner(16, 2, nullptr);
        m_sonTakip = u"spinner"_s;
    } else if (const auto *e = durum.as<GuncellemeHatasi>()) {
        m_baslik = u"Güncelleme"_s;
        m_altBaslik = e->mesaj;
        ProviderContainer *c = &m_container;
        o.onTap = [c] { startDetached(c->read(guncellemeProvider)->yenidenDene(), u"Güncelleme kurulamadı: "_s); };
        o.showChevron = true;
    }
    if (!m_altBaslik.isEmpty())
        o.subtitle = m_altBaslik;
    auto *satir = new AppRow(m_baslik, o, this);
    satir->setObjectName(u"guncellemeSatiri.satir"_s);
    if (m_satir) {
        // The layout hands back the old row's item, which it no longer owns.
        delete m_yer->replaceWidget(m_satir, satir);
        // The old row may be the one whose tap led here, so it must survive until its handler has
        // returned; deleteLater() waits for the event loop. Until then it is hidden and nameless,
        // so a lookup by object name finds only the new row.
        m_satir->hide();
        m_satir->setObjectName(QString());
        m_satir->deleteLater();
    } else {
        m_yer->addWidget(satir);
    }
    m_satir = satir;
}

// The pointer is passed by value so that it lives in the coroutine's frame, and it is tested again
// after the wait.
QCoro::Task<> GuncellemeSatiri::elleDenetle(QPointer<GuncellemeSatiri> self)
{
    if (!self)
        co_return;
    auto guncelleme = self->m_container.read(guncellemeProvider);
    co_await guncelleme->denetle(true);
    // Only "up to date" needs a message, since the row looks the same as before the tap; other
    // results change the row itself.
    if (self && guncelleme->state().is<Guncel>())
        showMessage(self, u"Uygulama güncel."_s);
}

// Asks first, then installs. The version serves only the dialog's text; kur() is not given one. It
// is taken by value, as is the link, because both are used in a coroutine that outlasts the
// caller's statement.
QCoro::Task<> guncellemeyiKur(QWidget *context, ContainerLink link, QString surum)
{
    QPointer<QWidget> guard(context);
    const bool evet = co_await confirm(context, u"Güncellensin mi?"_s,
                                       u"Kovnel kapanıp "_s + surum + u" sürümüyle yeniden açılacak."_s,
                                       u"Güncelle"_s, u"Vazgeç"_s);
    // The dialog can stay open for long, so the answer counts only if the widget and the container
    // both still exist when it closes.
    ProviderContainer *container = link.get();
    if (!evet || !guard || !container)
        co_return;
    co_await container->read(guncellemeProvider)->kur();
}

// ---- GuncellemeKatmani -----------------------------------------------------------------------

GuncellemeKatmani::GuncellemeKatmani(ProviderContainer &container, QWidget *sarilan, std::function<QWidget *()> splash,
                                     QWidget *parent)
    : QWidget(parent), m_container(container), m_sarilan(sarilan ? sarilan : new QWidget), m_splash(std::move(splash))
{
    setObjectName(u"guncellemeKatmani"_s);
    m_yigin = new QStackedLayout(this);
    m_yigin->setContentsMargins(0, 0, 0, 0);
    // The first widget added to a stacked layout becomes its current one, so the wrapped page
    // shows until karar() chooses otherwise.
    m_yigin->addWidget(m_sarilan);

    container.watch(authControllerProvider, this, [this](const AuthState &) { karar(); });
    container.watch(acilisKapisiProvider, this, [this](AcilisKapisi) { karar(); });
    container.watch(guncellemeProvider, this, [this](const GuncellemeDurumu &d) {
        // The layer is settled before the page gets the state and before the snackbar is
        // considered, so a page made by this very change receives the state too.
        karar();
        if (m_ekran)
            m_ekran->setDurum(d);
        duyur(d);
    });
}

// Any of the three watched sources can lead here, so all three are read afresh instead of trusting
// the one that changed. Example: signed in with an optional update downloading, the splash shows
// while the gate is checking, and the wrapped page once the gate is open.
void GuncellemeKatmani::karar()
{
    const bool girisli = girisYapilmis(m_container.read(authControllerProvider)->state());
    const GuncellemeDurumu durum = m_container.read(guncellemeProvider)->state();
    const AcilisKapisi kapi = m_container.read(acilisKapisiProvider)->state();
    const LayerView yeni = katmanKarari(girisli, durum, kapi);
    // Most update states, such as download steps, leave the view as it is. Returning here keeps
    // the page and the flags of its button in place.
    if (yeni == m_gorunum && m_yigin->currentWidget())
        return;
    m_gorunum = yeni;
    if (yeni != LayerView::guncelleme && m_ekran) {
        // The page's flags last only while it is on screen.
        m_yigin->removeWidget(m_ekran);
        // Not deleted directly, because the change can come from the page's own "Şimdilik devam
        // et" button, whose click is then still being handled.
        m_ekran->deleteLater();
    }
    if (yeni != LayerView::acilis && m_acilis) {
        m_yigin->removeWidget(m_acilis);
        m_acilis->deleteLater();
    }
    switch (yeni) {
    case LayerView::sayfa:
        m_yigin->setCurrentWidget(m_sarilan);
        break;
    case LayerView::acilis:
        if (!m_acilis) {
            // The splash is made only when the gate's check has to be shown; without a factory an
            // empty widget stands in for it.
            m_acilis = m_splash ? m_splash() : new QWidget;
            m_yigin->addWidget(m_acilis);
        }
        m_yigin->setCurrentWidget(m_acilis);
        break;
    case LayerView::guncelleme:
        if (!m_ekran) {
            m_ekran = new GuncellemeEkrani(m_container, durum);
            m_yigin->addWidget(m_ekran);
        }
        m_yigin->setCurrentWidget(m_ekran);
        break;
    }
    // The snackbar is a child of this widget outside the stack, and switching pages can place the
    // new one above it.
    if (m_duyuru)
        m_duyuru->raise();
}

void GuncellemeKatmani::duyur(const GuncellemeDurumu &durum)
{
    // "Yeniden başlat" works only while an update is ready: once it is not (it failed, or cannot
    // be installed here), the snackbar would offer what cannot work.
    if (m_duyuru && !durum.is<GuncellemeHazir>() && !durum.is<GuncellemeKuruluyor>())
        m_duyuru->hide();
    const bool girisli = girisYapilmis(m_container.read(authControllerProvider)->state());
    const AcilisKapisi kapi = m_container.read(acilisKapisiProvider)->state();
    if (!hazirDuyurulmali(durum, m_sonDuyurulan, girisli, kapi))
        return;
    const auto *hazir = durum.as<GuncellemeHazir>();
    // Remembered as soon as it is announced, so a snackbar the user has closed does not return
    // with the next state for the same version.
    m_sonDuyurulan = hazir->surum;
    const QString metin = hazir->kapanistaKurulur
                              ? u"Yeni sürüm ("_s + hazir->surum + u") uygulamayı kapattığınızda kurulur."_s
                              : u"Yeni sürüm hazır ("_s + hazir->surum + u")"_s;
    // Built at the first announcement and reused for later versions, which change only the text,
    // the position and the timer. The timer belongs to the frame and goes with it.
    if (!m_duyuru) {
        m_duyuru = new QFrame(this);
        m_duyuru->setObjectName(u"guncellemeDuyurusu"_s);
        m_duyuru->setAttribute(Qt::WA_StyledBackground, true);
        // The selector names the frame, so the background does not spread to other frames inside
        // it.
        m_duyuru->setStyleSheet(u"QFrame#guncellemeDuyurusu { background: %1; border-radius: 12px; }"
                                " QPushButton { background: transparent; border: none; min-height: 32px;"
                                " padding: 0px 10px; color: %2; }"_s.arg(cssColor(AppColors::inkPanel.resolved()),
                                                                       cssColor(AppColors::onInkPanel.resolved())));
        auto *row = new QHBoxLayout(m_duyuru);
        row->setContentsMargins(16, 8, 8, 8);
        row->setSpacing(6);
        m_duyuruMetni = new KitText(QString(), AppText::body.withColor(AppColors::onInkPanel), m_duyuru);
        m_duyuruMetni->setObjectName(u"guncellemeDuyurusu.metin"_s);
        m_duyuruMetni->setMaxLines(3);
        row->addWidget(m_duyuruMetni, 1);
        auto *eylem = new QPushButton(u"Yeniden başlat"_s, m_duyuru);
        eylem->setObjectName(u"guncellemeDuyurusu.yenidenBaslat"_s);
        eylem->setFont(AppText::body.withWeight(700).font());
        row->addWidget(eylem);
        auto *kapat = new QPushButton(AppIcons::close.text(), m_duyuru);
        kapat->setObjectName(u"guncellemeDuyurusu.kapat"_s);
        kapat->setToolTip(u"Kapat"_s);
        kapat->setFont(QFont(AppFonts::icons(), 16));
        row->addWidget(kapat);
        m_duyuruSuresi = new QTimer(m_duyuru);
        m_duyuruSuresi->setSingleShot(true);
        connect(m_duyuruSuresi, &QTimer::timeout, m_duyuru, &QWidget::hide);
        connect(kapat, &QPushButton::clicked, m_duyuru, &QWidget::hide);
        // Installs without the question the row asks, since the button already says that the
        // program restarts. The snackbar is hidden first, so a second tap is not possible.
        connect(eylem, &QPushButton::clicked, this, [this] {
            m_duyuru->hide();
            startDetached(m_container.read(guncellemeProvider)->kur(), u"Güncelleme kurulamadı: "_s);
        });
    }
    // The text must be set before the placing, because the height, and with it the distance from
    // the top, depends on how the text wraps.
    m_duyuruMetni->setText(metin);
    duyuruyuYerlestir();
    m_duyuru->show();
    m_duyuru->raise();
    // It stays until the user acts, up to a working day.
    m_duyuruSuresi->start(std::chrono::seconds(28800));
}

QWidget *GuncellemeKatmani::duyuru() const { return m_duyuru; }
QString GuncellemeKatmani::duyuruMetni() const { return m_duyuruMetni ? m_duyuruMetni->text() : QString(); }

// No layout manages the snackbar, so it is placed by hand here, centred and 24 pixels above the
// bottom edge. Its width leaves 16 pixels on each side, within 120 to 560: a layer 400 wide gives
// 368, one 1000 wide gives 560.
void GuncellemeKatmani::duyuruyuYerlestir()
{
    if (!m_duyuru)
        return;
    const int w = std::min(width() - 32, 560);
    m_duyuru->setFixedWidth(std::max(w, 120));
    m_duyuru->adjustSize();
    m_duyuru->move((width() - m_duyuru->width()) / 2, height() - m_duyuru->height() - 24);
}

void GuncellemeKatmani::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // Keeps the snackbar centred at the bottom when the window changes size; before the first
    // announcement this does nothing.
    duyuruyuYerlestir();
}

} // namespace kovnel
