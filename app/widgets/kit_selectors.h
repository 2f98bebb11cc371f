/*
 * Declares the selector strips and the typed layer over the segmented one. The widgets work purely
 * with positions: items are kept in the order of the labels, and callbacks receive that position.
 * The template turns values into segments on the way in and a tapped position back into its value
 * on the way out. Its widget code sits in a base that is not a template, since Q_OBJECT cannot be
 * used in a class template.
 */
#pragma once

#include "app/widgets/kit_base.h"

#include <QList>
#include <QMargins>
#include <QStringList>
#include <map>
#include <optional>

class QScrollArea;

namespace kovnel {

// One pill or tab of the selectors: a label on a fully rounded or segment shape.
class SelectorItem : public Tappable {
    Q_OBJECT
public:
    enum class Shape { pill, lineTab, segment };
    SelectorItem(Shape shape, const QString &label, bool selected, std::optional<AppIcon> icon, int count,
                 QWidget *parent = nullptr);
    QString label() const { return m_label; }
    int count() const { return m_count; }
    // Zero and negative counts both mean no badge.
    bool hasBadge() const { return m_count > 0; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont labelFont() const;
    QString badgeText() const { return QString::number(m_count); }
    qreal contentWidth() const;

    Shape m_shape;
    QString m_label;
    std::optional<AppIcon> m_icon;
    int m_count = 0;
};

// A row of pill-shaped choices; scrolls horizontally when asked to.
class FilterPills : public QWidget {
    Q_OBJECT
public:
    FilterPills(const QStringList &labels, int selected, std::function<void(int)> onSelected, bool scrollable = false,
                QWidget *parent = nullptr);
    QList<SelectorItem *> items() const { return m_items; }
    // Null unless the pills were built as scrollable.
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    QList<SelectorItem *> m_items;
    QScrollArea *m_scroll = nullptr;
};

// The pill tab strip of detail pages, always in a horizontal scroll view.
class LineTabs : public QWidget {
    Q_OBJECT
public:
    LineTabs(const QStringList &labels, int selected, std::function<void(int)> onSelected,
             QMargins padding = {16, 14, 16, 2}, QWidget *parent = nullptr);
    QList<SelectorItem *> items() const { return m_items; }

private:
    QList<SelectorItem *> m_items;
};

// The index-based body of SegmentTabs.
class SegmentTabsBase : public QWidget {
    Q_OBJECT
public:
    // The selected flag is held per segment, so the base never needs to compare values.
    struct Segment {
        std::optional<AppIcon> icon;
        QString label;
        bool selected = false;
        int count = 0;
    };
    SegmentTabsBase(const QList<Segment> &segments, std::function<void(int)> onIndex, QWidget *parent = nullptr);
    QList<SelectorItem *> items() const { return m_items; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<SelectorItem *> m_items;
};

// A segmented control over values of any type compared with ==; counts above 0 show a badge.
template<typename T>
struct SegmentItem {
    std::optional<AppIcon> icon;
    QString label;
    T value;
};

// Besides ==, the type needs an ordering with <, because it is the key of the counts map.
template<typename T>
class SegmentTabs : public SegmentTabsBase {
public:
    SegmentTabs(const QList<SegmentItem<T>> &items, const T &selected, std::function<void(const T &)> onChanged,
                const std::map<T, int> &counts = {}, QWidget *parent = nullptr)
        : SegmentTabsBase(segmentsOf(items, selected, counts),
                          [items, onChanged](int i) {
                              // The handler owns a copy of the items, so the value lookup does not
                              // depend on the caller's list living on. The range check guards that
                              // lookup.
                              if (onChanged && i >= 0 && i < items.size())
                                  onChanged(items.at(i).value);
                          },
                          parent)
    {
    }

private:
    // Static because it runs while the base is being constructed, before this object's own part
    // exists.
    static QList<Segment> segmentsOf(const QList<SegmentItem<T>> &items, const T &selected,
                                     const std::map<T, int> &counts)
    {
        QList<Segment> out;
        for (const auto &item : items) {
            const auto it = counts.find(item.value);
            // A value without an entry in the counts gets 0 and so no badge. With the values 1 and
            // 2 and the counts {2: 5}, only the second segment shows a badge. If two items hold
            // equal values, both are marked when that value is selected.
            out.append(Segment{item.icon, item.label, item.value == selected, it == counts.end() ? 0 : it->second});
        }
        return out;
    }
};

} // namespace kovnel
