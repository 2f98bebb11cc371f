/*
 * Obtains, records and withdraws the user's consent to the assistant. The gate reads the auth
 * controller's state first: no user gives false at once, an existing consent gives true at once,
 * and the dialog opens just for the case in between. A yes counts as consent once the controller's
 * call has returned without an error. The account row uses the same gate to give consent, has its
 * own path to withdraw it, and redraws its text from the watched auth state rather than from the
 * result of either call.
 */
#include "app/features/ai/ai_consent.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/files.h"
#include "app/core/ui/themed_style.h"
#include "app/data/api/api_client.h"
#include "app/data/session_providers.h"
#include "app/features/ai/ai_overlay.h"
#include "app/features/ai/ai_widgets.h"
#include "app/widgets/kit_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

constexpr AppIcon kConsentVerifiedUser{0xe8e8, "verified_user"};

} // namespace

ConsentBox::ConsentBox(QWidget *parent) : Tappable(parent)
{
    setObjectName(u"ai.riza.kutu"_s);
    setAccessibleName(u"KVKK Aydınlatma Metni'ni okudum, kabul ediyorum."_s);
    setSelectable(true);
    setCursor(Qt::PointingHandCursor);
    // A tap goes through setChecked, the same path the sentence beside the box uses, so both ways
    // update the look and emit the signal alike.
    setOnTap([this] { setChecked(!m_checked); });
}

// Returns early when nothing changes, so toggled is emitted once per real change and listeners may
// treat each signal as a flip of the state.
void ConsentBox::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    setSelected(checked);
    update();
    Q_EMIT toggled(checked);
}

void ConsentBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 3 leaves room for the focus ring around the circle. At the hinted 26 by 26 the
    // circle is 20 across, centred on (13, 13).
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    if (m_checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(AppColors::accent));
        p.drawEllipse(box);
        QPen tick(QColor(AppColors::alwaysWhite), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        const QPointF c = box.center();
        const qreal s = box.width() / 2;
        // The tick is scaled from the radius. With s = 10 and the centre at (13, 13) it runs from
        // (8.5, 13) down to (12, 16.5) and up to (17.5, 10).
        p.drawPolyline(QList<QPointF>{c + QPointF(-s * 0.45, 0), c + QPointF(-s * 0.1, s * 0.35), c + QPointF(s * 0.45, -s * 0.3)});
    } else {
        p.setPen(QPen(QColor(AppColors::muted), 1.6));
        p.setBrush(Qt::NoBrush);
        // A pen is drawn centred on its path, so insetting by half of its 1.6 width keeps the
        // outline's outer edge level with the filled circle's.
        p.drawEllipse(box.adjusted(0.8, 0.8, -0.8, -0.8));
    }
    if (showsFocusRing()) {
        p.setPen(QPen(QColor(AppColors::accent), 1.5));
        p.setBrush(Qt::NoBrush);
        // Half of the 1.5 pen width again, so that the ring touches the widget's edge without
        // being cut off.
        p.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

// Builds the overlay, suspends until it is finished or closed, and turns its result into the three
// outcomes. It records nothing itself; that is left to the caller.
QCoro::Task<std::optional<bool>> yapayZekaRizaPenceresi(QWidget *context)
{
    auto *dialog = new AiOverlay(context, AiOverlay::Placement::centre, 460, u"ai.rizaPenceresi"_s);
    QVBoxLayout *column = dialog->content();
    auto *title = new KitText(u"Yapay zekâ asistanı"_s, AppText::heading, dialog);
    column->addWidget(title);
    column->addSpacing(12);
    auto *lead = new KitText(u"Asistanı kullanmaya başlamadan önce bir kez onayınız gerekir."_s, AppText::body, dialog);
    lead->setMaxLines(4);
    column->addWidget(lead);
    column->addSpacing(14);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    auto *box = new ConsentBox(dialog);
    row->addWidget(box, 0, Qt::AlignTop);
    // The notice's name is a link; the rest of the sentence toggles the box.
    auto *sentence = new QLabel(dialog);
    sentence->setObjectName(u"ai.riza.metin"_s);
    sentence->setTextFormat(Qt::RichText);
    sentence->setWordWrap(true);
    sentence->setCursor(Qt::PointingHandCursor);
    const QString link = u"<a href=\"kvkk\" style=\"color:%1; font-weight:700; text-decoration:underline;\">KVKK Aydınlatma Metni</a>"_s.arg(
        cssColor(AppColors::accent));
    sentence->setText(link + u"'ni okudum, kabul ediyorum."_s);
    setThemedStyleSheet(sentence, [] {
        return u"QLabel { color: %1; background: transparent; }"_s.arg(cssColor(AppColors::ink));
    });
    sentence->setFont(kit::styleFont(AppText::body));
    // The href is ignored, as the sentence holds a single link; its text serves just to tell
    // hovering over the link from hovering elsewhere.
    QObject::connect(sentence, &QLabel::linkActivated, sentence, [sentence](const QString &) { AppLinks::ac(sentence); });
    row->addWidget(sentence, 1);
    column->addLayout(row);
    column->addSpacing(8);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch();
    auto *cancel = new QPushButton(u"Vazgeç"_s, dialog);
    cancel->setObjectName(u"ai.riza.vazgec"_s);
    cancel->setProperty("kind", u"text"_s);
    cancel->setMinimumHeight(44);
    auto *go = new QPushButton(u"Devam et"_s, dialog);
    go->setObjectName(u"ai.riza.devam"_s);
    go->setMinimumHeight(44);
    // Starts disabled to match the unchecked box; from then on the box's toggled signal sets it.
    go->setEnabled(false);
    actions->addWidget(cancel);
    actions->addWidget(go);
    dialog->footer()->addLayout(actions);

    // A press on the sentence outside the link toggles the box, as a label of the box would.
    class SentenceToggle : public QObject {
    public:
        // Being a child of the label, the filter is destroyed along with it.
        SentenceToggle(QLabel *label, ConsentBox *box) : QObject(label), m_label(label), m_box(box) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            // A release toggles the box unless it leaves text selected or falls on the link, so
            // opening the notice does not also tick the box.
            if (event->type() == QEvent::MouseButtonRelease && m_label->selectedText().isEmpty() && !m_overLink)
                m_box->setChecked(!m_box->isChecked());
            // The event is passed on, since the label needs the release itself to activate its
            // link.
            return false;
        }
        QLabel *m_label;
        ConsentBox *m_box;
        bool m_overLink = false;
    };
    auto *toggle = new SentenceToggle(sentence, box);
    sentence->installEventFilter(toggle);
    // QLabel reports an empty href when the pointer leaves a link, which clears the flag again.
    QObject::connect(sentence, &QLabel::linkHovered, toggle, [toggle](const QString &href) { toggle->m_overLink = !href.isEmpty(); });
    QObject::connect(box, &ConsentBox::toggled, go, &QPushButton::setEnabled);
    QPointer<AiOverlay> guard(dialog);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [guard] {
        if (guard)
            guard->finish(false);
    });
    QObject::connect(go, &QPushButton::clicked, dialog, [guard, box] {
        // The box is checked here too, so the overlay finishes with true only while it is ticked,
        // whatever the button's state.
        if (guard && box->isChecked())
            guard->finish(true);
    });
    const std::optional<QVariant> answer = co_await AiOverlay::run(dialog);
    // No value means that neither button finished the overlay; it is kept apart from an explicit
    // false.
    if (!answer)
        co_return std::nullopt;
    co_return answer->toBool();
}

QCoro::Task<bool> yapayZekaRizasiAl(QWidget *context, ContainerLink link)
{
    // Guards the later message alone. The flow goes on without the widget, which may be destroyed
    // during either wait.
    QPointer<QWidget> guard(context);
    // The controller is kept: the container may end while the dialog is open.
    auto auth = link.get()->read(authControllerProvider);
    const AuthState state = auth->state();
    if (!state.user)
        co_return false;
    if (state.user->yapayZekaRizasi)
        co_return true;
    const std::optional<bool> answer = co_await yapayZekaRizaPenceresi(context);
    // The answer is the user's even when what asked has gone meanwhile (a change of layout).
    if (answer != true)
        co_return false;
    try {
        // Must complete before true is returned, since callers take true to mean that the consent
        // is recorded.
        co_await auth->yapayZekaRizasi(true);
    } catch (const ApiException &e) {
        if (guard)
            showMessage(guard, e.message(), true);
        co_return false;
    }
    co_return true;
}

// An invalid date reads the same as no date, so a malformed moment is not shown as a consent.
QString yapayZekaIzniMetni(const std::optional<QDateTime> &verildi)
{
    if (!verildi || !verildi->isValid())
        return u"Verilmedi"_s;
    // Converted to local time before the day is taken: 22:30 UTC falls on the next day for a user
    // at UTC+3.
    return u"Verildi · "_s + Fmt::date(verildi->toLocalTime());
}

YapayZekaIzniSatiri::YapayZekaIzniSatiri(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), m_container(container)
{
    setObjectName(u"hesap.yapayZekaIzni"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AppRowOptions options;
    options.leading = new KitIcon(kConsentVerifiedUser, 20, AppColors::muted);
    // Stands until the watch below sets the text from the auth state.
    options.subtitle = u"Verilmedi"_s;
    options.showChevron = true;
    // The tap callback cannot await, so the coroutine is started detached.
    options.onTap = [this] { startDetached(dokun(), u"Yapay zekâ izni değiştirilemedi: "_s); };
    m_row = new AppRow(u"Yapay zekâ izni"_s, options, this);
    m_row->setObjectName(u"hesap.yapayZekaIzni.satir"_s);
    layout->addWidget(m_row);
    // Follows the auth state with this row as the owner. A missing user is shown like a missing
    // consent.
    container.watch(authControllerProvider, this, [this](const AuthState &s) {
        const std::optional<QDateTime> date = s.user ? s.user->yapayZekaRizasi : std::nullopt;
        if (m_row->subtitleText())
            m_row->subtitleText()->setText(yapayZekaIzniMetni(date));
    });
}

// Decides from the state at the moment of the tap, not from the text shown. The gate's result is
// dropped, because the watch updates the row.
QCoro::Task<> YapayZekaIzniSatiri::dokun()
{
    const AuthState state = m_container.read(authControllerProvider)->state();
    if (state.user && state.user->yapayZekaRizasi)
        co_await geriAl();
    else
        co_await yapayZekaRizasiAl(this, m_container);
}

// Asks for confirmation, then records the withdrawal. The subtitle is not touched here; it follows
// from the auth state.
QCoro::Task<> YapayZekaIzniSatiri::geriAl()
{
    QPointer<YapayZekaIzniSatiri> guard(this);
    const bool yes = co_await confirm(this, u"İzin geri alınsın mı?"_s,
                                      u"Yapay zekâ asistanına mesaj gönderilemez; diğer bütün özellikler çalışmaya devam "
                                      u"eder. Asistanı yeniden kullanmak istediğinizde izin tekrar sorulur."_s,
                                      u"Geri al"_s);
    // The row may have gone while the question was open, and m_container is reached through it, so
    // the guard comes before the next use of any member.
    if (!yes || !guard)
        co_return;
    try {
        co_await m_container.read(authControllerProvider)->yapayZekaRizasi(false);
    } catch (const ApiException &e) {
        // The call may outlast the row, so the message is shown only if the row is still there to
        // carry it.
        if (guard)
            showMessage(guard, e.message(), true);
    }
}

} // namespace kovnel
