/*
 * Builds the voice choice: rows grouped by gender, each with a selection mark and a sample button,
 * shown in a sheet. Tapping a row stores the voice and plays its sample, while the button only
 * plays or stops the sample. The rows keep no truth of their own: the widget watches the chosen
 * voice and the read-aloud state, and a change in either repaints every row through yenile.
 * okumaSesiSec opens the sheet and waits until it closes.
 */
#include "app/features/ses/okuma/ses_secimi.h"

#include "app/core/async.h"
#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_text.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/sheet.h"

#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kSecili{0xe837, "radio_button_checked"};
constexpr AppIcon kSeciliDegil{0xe836, "radio_button_unchecked"};
constexpr AppIcon kCal{0xe037, "play_arrow"};
constexpr AppIcon kDur{0xe047, "stop"};

// A round icon button whose icon and tooltip change with the row's state.
class IconButton final : public Tappable {
public:
    explicit IconButton(QWidget *parent) : Tappable(parent) { setFixedSize(36, 36); }
    // The tooltip doubles as the accessible name, so a screen reader hears the same change from
    // play to stop.
    void ayarla(AppIcon simge, const QString &ipucu)
    {
        m_simge = simge;
        setToolTip(ipucu);
        setAccessibleName(ipucu);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::accentSoft.resolved());
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        kit::paintIcon(p, m_simge, rect(), 20, AppColors::accent.resolved());
        paintInteraction(p, rect(), 18, AppColors::accent.resolved());
    }

private:
    AppIcon m_simge = kCal;
};

QLabel *etiket(const QString &metin, const TextStyle &stil, QWidget *parent)
{
    auto *l = new QLabel(metin, parent);
    // Keeps Qt from guessing that a text is rich text and interpreting it as markup.
    l->setTextFormat(Qt::PlainText);
    stil.applyTo(l);
    return l;
}

// The id alone is not enough, as an error state carries the id of the reading that failed; such a
// row must offer play again, not stop.
bool sesCaliyor(const SesliOkumaDurumu &d, OkumaSesi ses)
{
    return d.kimligi(u"ses-"_s + uyeAdi(ses)) && d.tur != SesliOkumaDurumu::Kind::hata &&
           d.tur != SesliOkumaDurumu::Kind::bosta;
}

} // namespace

VoiceRow::VoiceRow(OkumaSesi ses, QWidget *parent) : Tappable(parent), m_ses(ses)
{
    setObjectName(u"ses-"_s + uyeAdi(ses));
    setAccessibleName(gorunenAd(ses));
    auto *satir = new QHBoxLayout(this);
    satir->setContentsMargins(14, 10, 10, 10);
    satir->setSpacing(12);
    m_isaret = new QWidget(this);
    // An empty widget that only reserves the place of the mark, which paintEvent draws at its
    // geometry. Letting the mouse through leaves a tap there to the row.
    m_isaret->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_isaret->setFixedSize(22, 22);
    satir->addWidget(m_isaret);
    auto *metinler = new QVBoxLayout;
    metinler->setSpacing(2);
    metinler->addWidget(etiket(gorunenAd(ses), AppText::title, this));
    metinler->addWidget(etiket(aciklama(ses), AppText::small, this));
    satir->addLayout(metinler, 1);
    auto *dugme = new IconButton(this);
    dugme->setObjectName(u"ornek"_s);
    m_dugme = dugme;
    satir->addWidget(dugme);
    goster(false, false);
}

void VoiceRow::goster(bool secili, bool caliyor)
{
    m_secili = secili;
    m_caliyor = caliyor;
    // The cast holds because the constructor puts nothing but an IconButton into m_dugme.
    static_cast<IconButton *>(m_dugme)->ayarla(caliyor ? kDur : kCal, caliyor ? u"Durdur"_s : u"Örneği dinle"_s);
    update();
}

void VoiceRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintInteraction(p, rect(), 14, AppColors::ink.resolved());
    kit::paintIcon(p, m_secili ? kSecili : kSeciliDegil, QRectF(m_isaret->geometry()), 22,
                   (m_secili ? AppColors::accent : AppColors::faint).resolved());
}

// The container is kept by reference and its address goes into the tap handlers, so it must
// outlive this widget.
SesSecimi::SesSecimi(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container), m_okuma(container.read(sesliOkumaProvider))
{
    setObjectName(u"sesSecimi"_s);
    if (m_okuma)
        m_okuma->prepare();
    auto *sutun = new QVBoxLayout(this);
    sutun->setContentsMargins(0, 0, 0, 0);
    sutun->setSpacing(0);
    auto *baslik = etiket(u"Okuma sesi"_s, AppText::heading, this);
    sutun->addWidget(baslik);
    sutun->addSpacing(10);
    // Two passes over the same list, women first, so each group keeps the order of kOkumaSesleri.
    for (bool kadin : {true, false}) {
        sutun->addSpacing(8);
        auto *grup = etiket(kadin ? u"KADIN"_s : u"ERKEK"_s, AppText::overline, this);
        grup->setContentsMargins(14, 0, 0, 4);
        sutun->addWidget(grup);
        for (OkumaSesi s : kOkumaSesleri) {
            if (kadinMi(s) != kadin)
                continue;
            auto *satir = new VoiceRow(s, this);
            // Held weakly in the handlers, so the rows do not keep the read-aloud controller
            // alive.
            std::weak_ptr<SesliOkuma> okuma = m_okuma;
            ProviderContainer *c = &m_container;
            // The choice is published before the sample starts, and the write to the store runs
            // detached, so a slow or failed write does not hold up the sound.
            satir->setOnTap([okuma, c, s] {
                startDetached(c->read(okumaSesiProvider)->sec(s), u"Okuma sesi kaydedilemedi: "_s);
                if (auto o = okuma.lock())
                    startDetached(o->dinlet(s), u"Sesli okuma başlatılamadı: "_s);
            });
            QPointer<VoiceRow> guard(satir);
            satir->dugme()->setOnTap([okuma, guard, s] {
                auto o = okuma.lock();
                if (!o || !guard)
                    return;
                // Goes by what the row last showed, so the tap does what the icon promises.
                // Playing a sample here leaves the chosen voice as it is.
                if (guard->caliyor())
                    startDetached(o->durdur(), u"Sesli okuma durdurulamadı: "_s);
                else
                    startDetached(o->dinlet(s), u"Sesli okuma başlatılamadı: "_s);
            });
            m_satirlar.append(satir);
            sutun->addWidget(satir);
        }
    }
    sutun->addStretch(1);
    container.watch(okumaSesiProvider, this, [this](const OkumaSesi &) { yenile(); });
    container.watch(sesliOkumaProvider, this, [this](const SesliOkumaDurumu &) { yenile(); });
    // Fills in the marks and buttons for the state at opening, such as a sample already sounding.
    yenile();
}

SesSecimi::~SesSecimi()
{
    // A sample still sounding stops with the sheet; another reading goes on.
    for (OkumaSesi s : kOkumaSesleri)
        if (m_okuma && m_okuma->state().kimligi(u"ses-"_s + uyeAdi(s)))
            startDetached(m_okuma->durdur(), u"Sesli okuma durdurulamadı: "_s);
}

VoiceRow *SesSecimi::satir(OkumaSesi ses) const
{
    for (VoiceRow *s : m_satirlar)
        if (s->ses() == ses)
            return s;
    return nullptr;
}

// Reads both states afresh instead of taking the changed one as an argument, so the two watchers
// can share it and no row mixes old with new.
void SesSecimi::yenile()
{
    const OkumaSesi secilen = m_container.read(okumaSesiProvider)->state();
    const SesliOkumaDurumu durum = m_okuma->state();
    for (VoiceRow *s : m_satirlar)
        s->goster(s->ses() == secilen, sesCaliyor(durum, s->ses()));
}

QCoro::Task<> okumaSesiSec(QWidget *context, ContainerLink link)
{
    // With the container gone there is nothing to choose from, and no sheet opens.
    ProviderContainer *container = link.get();
    if (!container)
        co_return;
    Sheet::Options secenekler;
    secenekler.closeButton = true; // a voice is chosen by its row; nothing to cancel
    // The sheet may be destroyed during the wait, for instance along with its parent; the QPointer
    // then turns null and deleteLater is skipped.
    QPointer<Sheet> dialog = new Sheet(context, u"okumaSesiSayfasi"_s, secenekler);
    dialog->column()->setContentsMargins(20, 14, 20, 16);
    auto *secim = new SesSecimi(*container, dialog->panel());
    dialog->column()->addWidget(dialog->scrollFor(secim));
    co_await openAndWait(dialog);
    if (dialog)
        dialog->deleteLater();
}

} // namespace kovnel
