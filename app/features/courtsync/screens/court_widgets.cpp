/*
 * Supplies the court screens with a colour and an icon per event type, a centred column for a
 * scroll area and a wrapping chip row. The two lookups are plain switches with a fallback. The
 * column is watched by an event filter that passes its layout requests on to the scroll area. The
 * chip row measures and places its items through one routine, so the height it reports for a width
 * matches what it later lays out.
 */
#include "app/features/courtsync/screens/court_widgets.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>

namespace kovnel {

const AdaptiveColor &courtTypeColor(CourtEventType type)
{
    // Interim decisions and file status share violet, so only their icons tell them apart. islem,
    // like a value without a case, leaves the switch and gets the faint colour.
    switch (type) {
    case CourtEventType::durusma:
        return AppColors::accent;
    case CourtEventType::karar:
        return AppColors::accentDeep;
    case CourtEventType::araKarar:
    case CourtEventType::dosyaDurumu:
        return AppColors::violet;
    case CourtEventType::tebligat:
        return AppColors::danger;
    case CourtEventType::evrak:
        return AppColors::success;
    case CourtEventType::kesif:
        return AppColors::teal;
    case CourtEventType::islem:
        break;
    }
    return AppColors::faint;
}

AppIcon courtTypeIcon(CourtEventType type)
{
    switch (type) {
    case CourtEventType::durusma:
        return CourtIcons::gavel;
    case CourtEventType::karar:
        return CourtIcons::checkSeal;
    case CourtEventType::araKarar:
        return CourtIcons::ruledList;
    case CourtEventType::tebligat:
        return CourtIcons::unreadMail;
    case CourtEventType::evrak:
        return CourtIcons::document;
    case CourtEventType::kesif:
        return CourtIcons::siteVisit;
    case CourtEventType::dosyaDurumu:
        return CourtIcons::flag;
    case CourtEventType::islem:
        break;
    }
    return CourtIcons::sync;
}

namespace {

class ColumnHeightFollower final : public QObject {
public:
    ColumnHeightFollower(QScrollArea *area, QObject *parent) : QObject(parent), m_area(area) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Posted, not sent, so the area measures after the column has dealt with its own request.
        // The QPointer turns null if the area is deleted first.
        if (event->type() == QEvent::LayoutRequest && m_area)
            QCoreApplication::postEvent(m_area, new QEvent(QEvent::LayoutRequest));
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QScrollArea> m_area;
};

} // namespace

QWidget *centredColumn(QWidget *column, int maxWidth, QScrollArea *area)
{
    // The column is the filter's parent, so the two are destroyed together.
    column->installEventFilter(new ColumnHeightFollower(area, column));
    auto *host = new QWidget;
    auto *row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->setMaximumWidth(maxWidth);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    column->setSizePolicy(policy);
    // The side stretches have factor 0, so the column takes all the width up to its maximum and
    // they share only what is left.
    row->addStretch(0);
    row->addWidget(column, 1, Qt::AlignTop);
    row->addStretch(0);
    return host;
}

ChipWrapLayout::ChipWrapLayout(QWidget *parent, int gap) : QLayout(parent), m_gap(gap) { setContentsMargins(0, 0, 0, 0); }

ChipWrapLayout::~ChipWrapLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ChipWrapLayout::addItem(QLayoutItem *item) { m_items.push_back(item); }

QLayoutItem *ChipWrapLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

QLayoutItem *ChipWrapLayout::takeAt(int index)
{
    // Qt walks a layout until it gets null, so a bad index must not fail. The caller owns the item
    // returned, which is why the destructor deletes each one.
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

void ChipWrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize ChipWrapLayout::sizeHint() const
{
    // The preferred size is all visible chips on one row: widths 90 and 60 with gap 6 give 156.
    int w = 0;
    int h = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        w += item->sizeHint().width() + (w ? m_gap : 0);
        h = std::max(h, item->sizeHint().height());
    }
    return {w, h};
}

QSize ChipWrapLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

int ChipWrapLayout::arrange(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        const int w = std::min(hint.width(), std::max(1, rect.width()));
        // right() is the last pixel inside, hence the + 1. In width 200 with gap 6, chips of 90,
        // 90 and 60 start at 0, 96 and, as 192 + 60 passes 200, at 0 on the next row. The first
        // chip of a row never wraps.
        if (x > rect.x() && x + w > rect.right() + 1) {
            x = rect.x();
            y += rowHeight + m_gap;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), QSize(w, hint.height())));
        x += w + m_gap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y();
}

} // namespace kovnel
