/*
 * Builds one court event as a card and words the grey line that names its case or court file. The
 * constructor lays out the whole card once: the badge at the left, then a column with title, body,
 * chips, dates, context line and age, leaving out optional parts the event has no value for.
 * Nothing here updates those widgets later, so a changed event needs a new tile, and
 * heightForWidth relies on that to keep its last measurement. paintEvent draws the shadow, surface
 * and focus ring behind the child widgets, and its geometry must stay in step with the layout
 * margins.
 */
#include "app/features/courtsync/screens/court_event_tile.h"

#include "app/core/fmt.h"
#include "app/features/courtsync/screens/court_widgets.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// The square at the left: the type's icon on its colour at 12 %.
class TypeBadge final : public QWidget {
public:
    TypeBadge(CourtEventType type, QWidget *parent) : QWidget(parent), m_type(type)
    {
        setFixedSize(38, 38);
        kit::markDecorative(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved on each paint rather than kept from the constructor. The square
        // is filled with a copy whose alpha is lowered, so the icon painted over it still has the
        // full colour.
        const QColor colour = courtTypeColor(m_type).resolved();
        QColor fill = colour;
        fill.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        kit::drawRoundedRect(p, QRectF(rect()), 10);
        kit::paintIcon(p, courtTypeIcon(m_type), QRectF(rect()), 20, colour);
    }

private:
    CourtEventType m_type;
};

// The unseen mark after the title.
class UnseenDot final : public QWidget {
public:
    explicit UnseenDot(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(8, 8);
        kit::markDecorative(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::danger.resolved());
        p.drawEllipse(QRectF(rect()));
    }
};

KitText *line(const QString &text, const TextStyle &style, const QString &name, QWidget *parent, int maxLines = 1)
{
    auto *t = new KitText(text, style, parent);
    t->setObjectName(name);
    // One line is cut to the width when painted and needs no measuring per width.
    if (maxLines == 1)
        t->setSingleLine(true);
    else
        t->setMaxLines(maxLines);
    // With Ignored the text's own width does not count as a wish, so a long title or court name
    // cannot widen the card: the layout gives the width and the text has to fit it.
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return t;
}

// An absent value and an empty string are treated alike, so neither leaves a stray separator in
// the joined line.
bool present(const std::optional<QString> &s) { return s && !s->isEmpty(); }

} // namespace

// A linked event shows its file number and title, for example "2024/15 · Title", or just the one
// that is present; with neither the result is an empty string. An unlinked event without court
// name and file number gets the fixed sentence, and one with only a court name gets "Bağlanmadı: "
// followed by that name.
QString courtEventContextLine(const CourtEvent &event)
{
    if (event.caseId) {
        QStringList parts;
        if (present(event.caseFileNumber))
            parts << *event.caseFileNumber;
        if (present(event.caseTitle))
            parts << *event.caseTitle;
        return parts.join(u" · "_s);
    }
    if (!event.courtName && !event.courtFileNumber)
        return u"Ofis dosyasına bağlanmadı"_s;
    QStringList parts;
    if (event.courtName)
        parts << *event.courtName;
    if (event.courtFileNumber)
        parts << *event.courtFileNumber;
    return u"Bağlanmadı: "_s + parts.join(u" · "_s);
}

CourtEventTile::CourtEventTile(const CourtEvent &event, std::function<void()> onTap, QWidget *parent)
    : Tappable(parent), m_event(event)
{
    setObjectName(u"courtEvent:"_s + QString::number(event.id));
    // The type is part of the accessible name because the badge that shows it is marked
    // decorative.
    setAccessibleName(label(event.type) + u", "_s + event.title);
    setOnTap(std::move(onTap));
    setCursor(Qt::PointingHandCursor);

    const AdaptiveColor &typeColour = courtTypeColor(event.type);
    auto *row = new QHBoxLayout(this);
    const QMargins room = kit::shadowRoom;
    // paintEvent draws the card inside kit::shadowRoom, so the padding of 12 comes on top of that
    // room. With 12 alone the content would sit too close to the card's edge or over it.
    row->setContentsMargins(room.left() + 12, room.top() + 12, room.right() + 12, room.bottom() + 12);
    row->setSpacing(12);
    auto *badge = new TypeBadge(event.type, this);
    badge->setObjectName(u"courtEventBadge"_s);
    row->addWidget(badge, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    row->addLayout(column, 1);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(6);
    auto *title = line(event.title, AppText::title.withSize(14).withWeight(titleWeight()), u"courtEventTitle"_s, this, 2);
    titleRow->addWidget(title, 1);
    if (!event.isSeen) {
        auto *dot = new UnseenDot(this);
        dot->setObjectName(u"courtEventUnseen"_s);
        titleRow->addWidget(dot, 0, Qt::AlignTop);
        titleRow->setAlignment(dot, Qt::AlignTop);
        dot->setContentsMargins(0, 0, 0, 0);
    }
    column->addLayout(titleRow);

    if (event.body)
        column->addWidget(line(*event.body, AppText::small.withSize(12).withColor(AppColors::muted), u"courtEventBody"_s,
                               this, 2));

    auto *chips = new QWidget(this);
    chips->setObjectName(u"courtEventChips"_s);
    auto *wrap = new ChipWrapLayout(chips, 6);
    const auto chip = [chips, wrap](const QString &text, KitColor colour, std::optional<AppIcon> icon, const QString &name) {
        auto *c = new StatusChip(text, colour, icon, true, chips);
        c->setObjectName(name);
        wrap->addWidget(c);
    };
    // The type chip is always there, the others depend on the event. One with a tebligat status,
    // no case and a hearing gets all four: type, status, "Eşleşmedi" and "Takvimde".
    chip(label(event.type), typeColour, std::nullopt, u"chip:type"_s);
    if (event.tebligatStatus)
        chip(label(*event.tebligatStatus),
             *event.tebligatStatus == TebligatStatus::teblig ? AppColors::success : AppColors::violet, std::nullopt,
             u"chip:tebligat"_s);
    if (!event.caseId)
        chip(u"Eşleşmedi"_s, AppColors::danger, CourtIcons::brokenLink, u"chip:unmatched"_s);
    if (event.hearingId)
        chip(u"Takvimde"_s, AppColors::emphasis, CourtIcons::calendarCheck, u"chip:calendar"_s);
    column->addSpacing(2);
    column->addWidget(chips);

    if (event.scheduledAt) {
        auto *when = new QHBoxLayout;
        when->setSpacing(5);
        when->addWidget(new KitIcon(CourtIcons::calendar, 13, typeColour, this));
        auto *date = new KitText(Fmt::dateTime(*event.scheduledAt),
                                 AppText::small.withSize(12.5).withWeight(700).withColor(typeColour), this);
        date->setObjectName(u"courtEventScheduled"_s);
        date->setSingleLine(true);
        when->addWidget(date);
        if (event.location) {
            when->addSpacing(3);
            when->addWidget(line(*event.location, AppText::caption.withSize(11.5).withColor(AppColors::faint),
                                 u"courtEventLocation"_s, this),
                            1);
        } else {
            // Without a location nothing else takes the spare width, so the stretch keeps the icon
            // and the date together at the left.
            when->addStretch(1);
        }
        column->addLayout(when);
    }

    if (event.deliveredAt) {
        auto *delivered = new QHBoxLayout;
        delivered->setSpacing(5);
        delivered->addWidget(new KitIcon(CourtIcons::readMail, 13, typeColour, this));
        auto *text = new KitText(u"Tebliğ: "_s + Fmt::date(*event.deliveredAt),
                                 AppText::small.withSize(12.5).withWeight(600).withColor(typeColour), this);
        text->setObjectName(u"courtEventDelivered"_s);
        text->setSingleLine(true);
        delivered->addWidget(text);
        delivered->addStretch(1);
        column->addLayout(delivered);
    }

    auto *context = new QHBoxLayout;
    context->setSpacing(5);
    auto *contextIcon = new KitIcon(event.caseId ? CourtIcons::folder : CourtIcons::brokenLink, 12, AppColors::faint, this);
    contextIcon->setObjectName(u"courtEventContextIcon"_s);
    context->addWidget(contextIcon);
    context->addWidget(line(courtEventContextLine(event), AppText::caption.withSize(11.5).withColor(AppColors::faint),
                            u"courtEventContext"_s, this),
                       1);
    column->addLayout(context);

    column->addWidget(line(Fmt::ago(event.occurredAt), AppText::caption.withSize(11).withColor(AppColors::faint),
                           u"courtEventAgo"_s, this));
}

int CourtEventTile::heightForWidth(int width) const
{
    // The card never changes after it is built, so its height at a width is measured once:
    // long lists ask for it on every layout pass.
    if (width != m_measuredWidth) {
        // One width is remembered. Asked for 360 twice, the layout is measured once; asked for 400
        // next, it is measured again and 360 is forgotten. The initial -1 makes the first real
        // width miss. Code that changes the content after construction would have to reset
        // m_measuredWidth, or the old height would be returned.
        m_measuredWidth = width;
        m_measuredHeight = layout()->totalHeightForWidth(width);
    }
    return m_measuredHeight;
}

void CourtEventTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The same room that the constructor added to the layout margins is taken off here, which
    // leaves space inside the widget for the shadow.
    const QRectF surface = QRectF(rect()).marginsRemoved(QMarginsF(kit::shadowRoom));
    kit::paintSoftShadow(p, surface, cornerRadius, AppColors::surface.resolved().alpha() == 255);
    p.setPen(AppColors::cardEdge.alpha() ? QPen(AppColors::cardEdge.resolved(), 1) : Qt::NoPen);
    p.setBrush(AppColors::surface.resolved());
    // A pen of width 1 is centred on its path, so moving the path in by half a pixel puts the edge
    // line on whole pixels and inside the surface.
    kit::drawRoundedRect(p, surface.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius);
    // Drawn after the fill, which would otherwise cover it; the focus ring comes last so that it
    // stays on top.
    paintInteraction(p, surface, cornerRadius, AppColors::ink.resolved());
    if (showsFocusRing())
        kit::paintFocusRing(p, surface, cornerRadius);
}

} // namespace kovnel
