/*
 * Lays out and paints a table of rows, and the pager for stepping through its pages. AppDataTable
 * stacks a header and its rows as TableLine widgets, and each line places its cells with
 * tableColumnSpans(), so lines of equal width and padding have aligned columns. appendRows() and
 * truncateRows() keep one rule between them: the last row has no bottom rule and a rounded lower
 * end. Rows taken off are hidden at once and deleted after a later paint. For paging,
 * PagerModel::of() computes the numbers and TablePager turns them into buttons that report the
 * wanted page.
 */
#include "app/widgets/data_table.h"

#include "app/core/fmt.h"
#include "app/widgets/kit_base.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

using namespace Qt::StringLiterals;

namespace kovnel {

// Fixed columns are served first, and flexible ones share the rest by flex. With an inner width of
// 400 and columns of fixed 100, flex 2 and flex 1, 300 is free: the shares are 200 and 100, the
// contents 184 and 84, the starts 0, 100 and 300. The 16 held back leaves a gap after flexible
// cells; fixed ones use their full width. When the fixed widths exceed the inner width, flexible
// columns get 0.
std::vector<ColumnSpan> tableColumnSpans(const QList<TableColumn> &columns, qreal innerWidth)
{
    qreal fixed = 0;
    int flexTotal = 0;
    for (const TableColumn &c : columns) {
        if (c.width)
            fixed += *c.width;
        else
            flexTotal += qMax(0, c.flex);
    }
    const qreal free = qMax<qreal>(0, innerWidth - fixed);
    std::vector<ColumnSpan> spans;
    qreal x = 0;
    for (const TableColumn &c : columns) {
        qreal share = 0;
        qreal content = 0;
        if (c.width) {
            share = *c.width;
            content = share;
        } else {
            share = flexTotal > 0 ? free * qMax(0, c.flex) / flexTotal : 0;
            content = qMax<qreal>(0, share - 16);
        }
        spans.push_back({x, content});
        x += share;
    }
    return spans;
}

// ---- TableLine ----------------------------------------------------------------------------

TableLine::TableLine(const QList<TableColumn> &columns, const QList<QWidget *> &cells, bool header, bool selected,
                     bool bottomRule, QWidget *parent)
    : Tappable(parent), m_columns(columns), m_cells(cells), m_header(header), m_bottomRule(bottomRule)
{
    setSelected(selected);
    // The line becomes the parent of its cells, so deleting a line deletes them too.
    for (QWidget *cell : m_cells)
        cell->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TableLine::setBottomRule(bool rule)
{
    if (m_bottomRule == rule)
        return;
    m_bottomRule = rule;
    // The rule adds a pixel to sizeHint(), so the layout has to ask for it again.
    updateGeometry();
    update();
}

void TableLine::setRoundedEnds(bool top, bool bottom)
{
    if (m_roundTop == top && m_roundBottom == bottom)
        return;
    m_roundTop = top;
    m_roundBottom = bottom;
    update();
}

// The header ignores selection. Transparent makes paintEvent() skip the fill, which lets the
// table's own surface show through.
QColor TableLine::fillColor() const
{
    if (m_header)
        return AppColors::surfaceLow.resolved();
    if (isSelected())
        return QColor::fromRgba(AdaptiveColor::darkMode ? 0xFF1D2440 : 0xFFF4F6FE);
    return Qt::transparent;
}

int TableLine::contentHeight() const
{
    int h = 0;
    for (QWidget *cell : m_cells)
        h = qMax(h, cell->sizeHint().height());
    return h;
}

QSize TableLine::sizeHint() const
{
    const QMargins pad = padding();
    qreal w = pad.left() + pad.right();
    for (const TableColumn &c : m_columns)
        w += c.width.value_or(80);
    return {int(w), contentHeight() + pad.top() + pad.bottom() + (m_bottomRule ? 1 : 0)};
}

// Width 0 lets a line be squeezed below its hinted width, while the height stays that of the hint.
QSize TableLine::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void TableLine::resizeEvent(QResizeEvent *)
{
    const QMargins pad = padding();
    const qreal inner = width() - pad.left() - pad.right();
    const std::vector<ColumnSpan> spans = tableColumnSpans(m_columns, inner);
    const int lineHeight = height() - (m_bottomRule ? 1 : 0);
    // The table reads cell i for column i; a row short of cells leaves the rest empty.
    for (int i = 0; i < m_cells.size(); ++i) {
        QWidget *cell = m_cells.at(i);
        if (i >= int(spans.size())) {
            cell->hide();
            continue;
        }
        const int w = int(spans[i].width);
        const int h = qMin(cell->sizeHint().height(), lineHeight);
        const int cw = cell->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed ? qMin(w, cell->sizeHint().width()) : w;
        cell->setGeometry(pad.left() + int(spans[i].x), (lineHeight - h) / 2, cw, h);
    }
}

void TableLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_roundTop || m_roundBottom) {
        const qreal r = 13;
        QPainterPath clip;
        // A square end is made by pushing the rounded rectangle 13 past that edge, so its curves
        // fall outside the line. The radius is the frame's 14 less the 1 pixel margin of the
        // table's layout.
        clip.addRoundedRect(QRectF(rect()).adjusted(0, m_roundTop ? 0 : -r, 0, m_roundBottom ? 0 : r), r, r);
        p.setClipPath(clip);
    }
    const QColor fill = fillColor();
    if (fill.alpha() > 0)
        p.fillRect(rect(), fill);
    if (m_bottomRule)
        p.fillRect(QRect(0, height() - 1, width(), 1), AppColors::divider.resolved());
    paintInteraction(p, rect(), 0, AppColors::ink.resolved());
}

// ---- AppDataTable -------------------------------------------------------------------------

AppDataTable::AppDataTable(const QList<TableColumn> &columns, const QList<TableRowData> &rows, QWidget *parent)
    : QWidget(parent), m_columns(columns)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    const TextStyle headerStyle = AppText::overline.withSize(10.5);
    QList<QWidget *> labels;
    for (const TableColumn &c : columns) {
        auto *label = new KitText(Fmt::upperTr(c.label), headerStyle);
        label->setSingleLine(true);
        labels << label;
    }
    m_header = new TableLine(columns, labels, true, false, true, this);
    // The state of a table without rows; appendRows() squares the lower end when the first row
    // comes.
    m_header->setRoundedEnds(true, true);
    column->addWidget(m_header);
    appendRows(rows);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// An empty batch returns before the old last line is touched, as it would lose its rounded end
// with nothing below it. With 3 rows present and 2 added, the third gets its rule back, the first
// new row has a rule and the second closes the table.
void AppDataTable::appendRows(const QList<TableRowData> &rows)
{
    if (rows.isEmpty())
        return;
    // The line that was last gets its rule back and loses its rounded end.
    TableLine *before = m_rows.isEmpty() ? m_header : m_rows.last();
    before->setBottomRule(true);
    before->setRoundedEnds(before == m_header, false);
    auto *column = static_cast<QVBoxLayout *>(layout());
    for (int i = 0; i < rows.size(); ++i) {
        const TableRowData &rowData = rows.at(i);
        const bool last = i == rows.size() - 1;
        auto *line = new TableLine(m_columns, rowData.cells, false, rowData.selected, !last, this);
        line->setOnTap(rowData.onTap);
        line->setRoundedEnds(false, last);
        column->addWidget(line);
        // A row added to a shown table counts from the next layout pass on (see showPlacedNow).
        showPlacedNow(line);
        m_rows << line;
    }
}

// A count below 0 becomes 0, and one not smaller than the present number changes nothing. The
// lines leave the layout but stay children of the table, so they are freed with it if no paint
// follows.
void AppDataTable::truncateRows(int count)
{
    count = qMax(0, count);
    if (count >= m_rows.size())
        return;
    auto *column = static_cast<QVBoxLayout *>(layout());
    while (m_rows.size() > count) {
        TableLine *line = m_rows.takeLast();
        column->removeWidget(line);
        // hiding the focused row would hand the focus on to whatever follows it
        dropFocusWithin(line);
        line->hide();
        m_dropped << line;
    }
    // The line now last loses its rule and gets the rounded end, as if built last.
    if (m_rows.isEmpty()) {
        m_header->setBottomRule(true);
        m_header->setRoundedEnds(true, true);
    } else {
        m_rows.last()->setBottomRule(false);
        m_rows.last()->setRoundedEnds(false, true);
    }
    update();
}

QStringList AppDataTable::headerLabels() const
{
    QStringList out;
    for (auto *t : m_header->findChildren<KitText *>(Qt::FindDirectChildrenOnly))
        out << t->text();
    return out;
}

void AppDataTable::paintEvent(QPaintEvent *)
{
    // Dropped rows are deleted through a zero timer, so no child is destroyed during the paint
    // itself. exchange() empties the list, which keeps the next paint from scheduling the same
    // rows again. A QPointer turns null if its line is already gone, and with the table as context
    // the timer does nothing once the table is destroyed.
    if (!m_dropped.isEmpty()) {
        const QList<QPointer<TableLine>> dropped = std::exchange(m_dropped, {});
        QTimer::singleShot(0, this, [dropped] { qDeleteAll(dropped); });
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(AppColors::surface.resolved());
    p.setPen(QPen(AppColors::line.resolved(), 1));
    kit::drawRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
}

// ---- TableText ----------------------------------------------------------------------------

TableText::TableText(const QString &text, bool muted, QWidget *parent)
    : KitText(text, AppText::small.withWeight(500).withColor(muted ? AppColors::faint : AppColors::slate), parent)
{
    setSingleLine(true);
}

void TableText::setMuted(bool muted)
{
    setColor(muted ? AppColors::faint : AppColors::slate);
}

// ---- PagerModel ---------------------------------------------------------------------------

PagerModel PagerModel::of(int page, int total, const QString &noun, bool compact, int pageSize)
{
    PagerModel m;
    const int size = qMax(1, pageSize);
    // Both early returns leave visible and the numbers at their defaults. A compact pager is given
    // up when one page holds everything; the full one still shows its count.
    if (total <= 0)
        return m;
    // Rounded up: 95 items at 10 a page make 104 / 10 = 10 pages. Page 7 then runs from 61 to 70,
    // and page 10 from 91 to 95, since last is cut at the total.
    m.pages = (total + size - 1) / size;
    if (compact && m.pages <= 1)
        return m;
    m.visible = true;
    m.previousEnabled = page >= 2;
    m.nextEnabled = page < m.pages;
    m.first = page * size - (size - 1);
    m.last = std::clamp(page * size, 0, total);
    // A window of up to 5 numbers, with the page in the middle where there is room. Of 10 pages,
    // page 7 shows 5 to 9 and page 10 shows 6 to 10. With 3 pages the inner clamp lifts 3 - 4 to
    // 1, which keeps the outer upper bound from falling below 1, as std::clamp requires; the
    // window is then 1 to 3.
    m.windowStart = std::clamp(page - 2, 1, std::clamp(m.pages - 4, 1, m.pages));
    m.windowEnd = std::clamp(m.windowStart + 4, 1, m.pages);
    m.rangeText = QString::number(total) + u' ' + noun + u' ' + QString::number(m.first) + u'–'
                  + QString::number(m.last) + u" arası gösteriliyor"_s;
    m.compactText = QString::number(page) + u" / "_s + QString::number(m.pages);
    return m;
}

// ---- PagerButton --------------------------------------------------------------------------

PagerButton::PagerButton(std::optional<AppIcon> icon, std::optional<int> number, bool selected,
                         std::function<void()> onTap, QWidget *parent)
    : Tappable(parent), m_icon(icon), m_number(number)
{
    setSelected(selected);
    setOnTap(std::move(onTap));
    setFixedSize(32, 32);
    if (number)
        setAccessibleName(u"Sayfa "_s + QString::number(*number));
    else if (icon && *icon == AppIcons::chevronLeft)
        setAccessibleName(u"Önceki sayfa"_s);
    else
        setAccessibleName(u"Sonraki sayfa"_s);
}

void PagerButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isSelected()) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::primary.resolved());
    } else {
        p.setPen(QPen(AppColors::line.resolved(), 1));
        p.setBrush(AppColors::surface.resolved());
    }
    kit::drawRoundedRect(p, r, 8);
    if (m_icon) {
        // TablePager passes an arrow no callback when there is no page in its direction; faint is
        // the colour for that case.
        const QColor c = (isTappable() ? AppColors::slate : AppColors::faint).resolved();
        kit::paintIcon(p, *m_icon, rect(), 18, c);
    } else if (m_number) {
        p.setFont(AppText::small.withWeight(isSelected() ? 700 : 600).font());
        p.setPen((isSelected() ? AppColors::onPrimary : AppColors::slate).resolved());
        p.drawText(rect(), Qt::AlignCenter, QString::number(*m_number));
    }
    paintInteraction(p, r, 8, AppColors::ink.resolved());
}

// ---- TablePager ---------------------------------------------------------------------------

TablePager::TablePager(int page, int total, std::function<void(int)> onPage, const QString &noun, bool compact,
                       int pageSize, QWidget *parent)
    : QWidget(parent), m_model(PagerModel::of(page, total, noun, compact, pageSize))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (!m_model.visible) {
        setVisible(false);
        setFixedHeight(0);
        return;
    }
    // Makes the handler for one target page. It holds its own copy of onPage and only reports the
    // page; the model of this pager stays as built.
    auto go = [onPage](int target) {
        return [onPage, target] {
            if (onPage)
                onPage(target);
        };
    };
    m_previous = new PagerButton(AppIcons::chevronLeft, std::nullopt, false,
                                 m_model.previousEnabled ? go(page - 1) : std::function<void()>(), this);
    m_next = new PagerButton(AppIcons::chevronRight, std::nullopt, false,
                             m_model.nextEnabled ? go(page + 1) : std::function<void()>(), this);
    if (compact) {
        m_text = new KitText(m_model.compactText, AppText::small.withWeight(700), this);
        m_text->setSingleLine(true);
        m_text->setAlignment(Qt::AlignCenter);
        row->addStretch(1);
        row->addWidget(m_previous);
        row->addSpacing(14);
        row->addWidget(m_text);
        row->addSpacing(14);
        row->addWidget(m_next);
        row->addStretch(1);
        return;
    }
    m_text = new KitText(m_model.rangeText, AppText::small, this);
    m_text->setSingleLine(true);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_text, 1);
    row->addWidget(m_previous);
    for (int n = m_model.windowStart; n <= m_model.windowEnd; ++n) {
        row->addSpacing(6);
        // The current page is shown selected and gets no callback, so a tap on it asks for
        // nothing.
        const bool current = n == page;
        auto *button = new PagerButton(std::nullopt, n, current, current ? std::function<void()>() : go(n), this);
        row->addWidget(button);
        m_numbers << button;
    }
    row->addSpacing(6);
    row->addWidget(m_next);
}

// Empty for a pager that is not visible, as the constructor returned before making the text.
QString TablePager::text() const
{
    return m_text ? m_text->text() : QString();
}

} // namespace kovnel
