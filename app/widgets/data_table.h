#pragma once

#include "app/widgets/kit_base.h"

#include <QList>
#include <QPointer>
#include <optional>
#include <vector>

namespace kovnel {

struct TableColumn {
    QString label;
    std::optional<qreal> width; // fixed width; none: a flexible column
    int flex = 1;               // share of the free width of a flexible column
};

struct TableRowData {
    QList<QWidget *> cells; // exactly one per column, in column order
    std::function<void()> onTap;
    bool selected = false;
};

// Where each column's content goes inside a line of `innerWidth`: x and width. A flexible
// column gets its share of what the fixed columns leave and keeps 16 free at its end.
struct ColumnSpan {
    qreal x = 0;
    qreal width = 0;
};
std::vector<ColumnSpan> tableColumnSpans(const QList<TableColumn> &columns, qreal innerWidth);

// One line of the table (the header or a row): cells placed in the column spans.
class TableLine : public Tappable {
    Q_OBJECT
public:
    TableLine(const QList<TableColumn> &columns, const QList<QWidget *> &cells, bool header, bool selected,
              bool bottomRule, QWidget *parent = nullptr);
    bool hasBottomRule() const { return m_bottomRule; }
    void setBottomRule(bool rule);
    QColor fillColor() const;
    void setRoundedEnds(bool top, bool bottom);
    bool hasRoundedBottom() const { return m_roundBottom; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    QMargins padding() const { return m_header ? QMargins(20, 11, 20, 11) : QMargins(20, 14, 20, 14); }
    int contentHeight() const;

    QList<TableColumn> m_columns;
    QList<QWidget *> m_cells;
    bool m_header;
    bool m_bottomRule;
    bool m_roundTop = false;
    bool m_roundBottom = false;
};

// A rounded table with a header line and one line per row; it neither scrolls nor sorts.
class AppDataTable : public QWidget {
    Q_OBJECT
public:
    AppDataTable(const QList<TableColumn> &columns, const QList<TableRowData> &rows, QWidget *parent = nullptr);
    TableLine *header() const { return m_header; }
    QList<TableLine *> rows() const { return m_rows; }
    // Adds rows under the last one: a long table can show what fits on screen first and build
    // the rest later.
    void appendRows(const QList<TableRowData> &rows);
    // Keeps the first `count` rows. The rows dropped are hidden at once and deleted after the
    // table's next paint: deleting hundreds of widgets would otherwise delay that paint.
    void truncateRows(int count);
    // The header texts as shown.
    QStringList headerLabels() const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<TableColumn> m_columns;
    TableLine *m_header;
    QList<TableLine *> m_rows;
    QList<QPointer<TableLine>> m_dropped;
};

// The ordinary text cell: one line with an ellipsis, faint when muted, else slate.
class TableText : public KitText {
    Q_OBJECT
public:
    explicit TableText(const QString &text, bool muted = false, QWidget *parent = nullptr);
    // A reused cell showing another record.
    void setMuted(bool muted);
};

// What a pager shows for a page of a result; computed apart from the widget.
struct PagerModel {
    bool visible = false;
    int pages = 0;
    bool previousEnabled = false;
    bool nextEnabled = false;
    int first = 0;       // first record number shown
    int last = 0;        // last record number shown
    int windowStart = 0; // first numbered button
    int windowEnd = -1;  // last numbered button
    QString rangeText;   // full form: "120 dosyadan 26–50 arası gösteriliyor"
    QString compactText; // compact form: "2 / 7"

    static PagerModel of(int page, int total, const QString &noun, bool compact, int pageSize = 25);
};

// A 32 by 32 pager button holding an icon or a page number; inert without a callback.
class PagerButton : public Tappable {
    Q_OBJECT
public:
    PagerButton(std::optional<AppIcon> icon, std::optional<int> number, bool selected, std::function<void()> onTap,
                QWidget *parent = nullptr);
    std::optional<int> number() const { return m_number; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<AppIcon> m_icon;
    std::optional<int> m_number;
};

// Shows which part of a paged result is on screen and moves between pages.
class TablePager : public QWidget {
    Q_OBJECT
public:
    TablePager(int page, int total, std::function<void(int)> onPage, const QString &noun, bool compact = false,
               int pageSize = 25, QWidget *parent = nullptr);
    const PagerModel &model() const { return m_model; }
    PagerButton *previousButton() const { return m_previous; }
    PagerButton *nextButton() const { return m_next; }
    QList<PagerButton *> numberButtons() const { return m_numbers; }
    // The range text (full form) or the "page / pages" text (compact form) as shown.
    QString text() const;

private:
    PagerModel m_model;
    PagerButton *m_previous = nullptr;
    PagerButton *m_next = nullptr;
    QList<PagerButton *> m_numbers;
    KitText *m_text = nullptr;
};

} // namespace kovnel
