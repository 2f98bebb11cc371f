/*
 * Draws a button that starts the reading of one text and, while that reading is being prepared or
 * heard, stops it. The shared controller publishes its state, the constructor's watch copies it
 * into m_durum, and etkin() checks whether it concerns this button's id. Label, icon, width and
 * the effect of a tap all follow from that check, so a reading under another id leaves the button
 * at "Dinle".
 */
#include "app/features/ses/okuma/sesli_oku_dugmesi.h"

#include "app/core/async.h"
#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/app_text.h"
#include "app/core/ui/dialogs.h"

#include <QPainter>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kHoparlor{0xe050, "volume_up"};
constexpr AppIcon kKumSaati{0xe88b, "hourglass_empty"};
constexpr AppIcon kDurdur{0xef71, "stop_circle"};

QFont etiketYazisi() { return kit::styleFont(AppText::small, 12.5, 700); }

} // namespace

SesliOkuDugmesi::SesliOkuDugmesi(ProviderContainer &container, QString kimlik, QString metin, bool kaldirilincaDurdur,
                                 QWidget *parent)
    : Tappable(parent),
      m_okuma(container.read(sesliOkumaProvider)),
      m_kimlik(std::move(kimlik)),
      m_metin(std::move(metin)),
      m_kaldirilincaDurdur(kaldirilincaDurdur)
{
    setObjectName(u"sesliOku"_s);
    setOnTap([this] { basildi(); });
    // Not prepared here: the button shows on the home screen's tour and the AI's answers right
    // after sign-in, and connecting to the speech service lists all of its voices, most of a
    // second of processor time that the first screens need. The first reading connects.
    container.watch(sesliOkumaProvider, this, [this](const SesliOkumaDurumu &d) {
        m_durum = d;
        setAccessibleName(etiket());
        // sizeHint() measures the current label, so the layout has to ask again when the label
        // changes.
        updateGeometry();
        update();
    });
    container.listen(sesliOkumaProvider, this, [this](const SesliOkumaDurumu &once, const SesliOkumaDurumu &simdi) {
        // The error is shown by the button whose id it carries; comparing with the previous state
        // keeps an identical error from being reported twice.
        const bool yeniHata = simdi.tur == SesliOkumaDurumu::Kind::hata && simdi.kimligi(m_kimlik) && !(once == simdi);
        if (yeniHata)
            showMessage(this, simdi.mesaj.isEmpty() ? kSesliOkumaHatasi : simdi.mesaj, true);
    });
}

SesliOkuDugmesi::~SesliOkuDugmesi()
{
    // kimligiDurdur() does not wait, which a destructor could not do, and it spares a reading
    // under another id.
    if (m_kaldirilincaDurdur && m_okuma)
        m_okuma->kimligiDurdur(m_kimlik);
}

bool SesliOkuDugmesi::etkin() const
{
    return m_durum.kimligi(m_kimlik)
           && (m_durum.tur == SesliOkumaDurumu::Kind::hazirlaniyor || m_durum.tur == SesliOkumaDurumu::Kind::okuyor);
}

QString SesliOkuDugmesi::etiket() const
{
    if (etkin())
        return m_durum.tur == SesliOkumaDurumu::Kind::hazirlaniyor ? u"Hazırlanıyor"_s : u"Durdur"_s;
    return u"Dinle"_s;
}

AppIcon SesliOkuDugmesi::simge() const
{
    if (etkin())
        return m_durum.tur == SesliOkumaDurumu::Kind::hazirlaniyor ? kKumSaati : kDurdur;
    return kHoparlor;
}

void SesliOkuDugmesi::basildi()
{
    // durdur() stops whatever is being read, so it is called only when etkin() shows that reading
    // to be this button's own.
    if (etkin())
        startDetached(m_okuma->durdur(), u"Sesli okuma durdurulamadı: "_s);
    else
        startDetached(m_okuma->oku(m_kimlik, m_metin), u"Sesli okuma başlatılamadı: "_s);
}

QSize SesliOkuDugmesi::sizeHint() const
{
    const QFontMetricsF fm(etiketYazisi());
    // The first 28 must match the text offset in paintEvent(): a text 40.6 wide gives 78.6, cut to
    // 78, which leaves 50 for drawing it.
    return {int(8 + 14 + 6 + fm.horizontalAdvance(etiket()) + 10), 30};
}

void SesliOkuDugmesi::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    paintInteraction(p, r, 8, AppColors::accent);
    const QColor renk = AppColors::accent.resolved();
    kit::paintIcon(p, simge(), QRectF(8, (r.height() - 14) / 2, 14, 14), 14, renk);
    p.setFont(etiketYazisi());
    p.setPen(renk);
    p.drawText(QRectF(8 + 14 + 6, 0, r.width() - 28, r.height()), Qt::AlignVCenter | Qt::AlignLeft, etiket());
}

} // namespace kovnel
