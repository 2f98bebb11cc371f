#pragma once

#include "app/widgets/kit_base.h"

#include <QList>
#include <QMargins>
#include <optional>

class QVBoxLayout;

namespace kovnel {

// A rounded surface that holds one child inside a padding: the common body of cards, panels
// and row groups.
class KitDivider;

class KitSurface : public Tappable {
    Q_OBJECT
public:
    struct Look {
        KitColor fill = AppColors::surface;
        std::optional<KitColor> border;
        qreal radius = 20;
        bool shadow = true;
    };
    KitSurface(Look look, QMargins padding, QWidget *parent = nullptr);
    const Look &look() const { return m_look; }
    // The rectangle the surface is painted in (inside the room kept for the shadow).
    QRectF surfaceRect() const;

protected:
    void paintEvent(QPaintEvent *) override;
    QVBoxLayout *body() const { return m_body; }

private:
    Look m_look;
    QVBoxLayout *m_body;
};

struct AppRowOptions {
    std::optional<QString> subtitle;
    QWidget *leading = nullptr;
    QWidget *trailing = nullptr;
    std::function<void()> onTap;
    bool showChevron = false;
    std::optional<KitColor> titleColor;
    QMargins padding{15, 13, 15, 13};
    // What assistive technology reads for the row; unset, its title and subtitle.
    std::optional<QString> accessibleName;
};

// One line of a grouped list: leading view, title and subtitle, trailing view and chevron.
class AppRow : public Tappable {
    Q_OBJECT
public:
    using Options = AppRowOptions;
    explicit AppRow(const QString &title, Options options = {}, QWidget *parent = nullptr);

    KitText *titleText() const { return m_title; }
    KitText *subtitleText() const { return m_subtitle; }
    bool hasChevron() const { return m_chevron != nullptr; }
    // Inside a row group the first and last rows keep their press veil within its corners.
    void setGroupCorners(bool top, bool bottom, qreal radius);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    KitText *m_title = nullptr;
    KitText *m_subtitle = nullptr;
    QWidget *m_chevron = nullptr;
    bool m_roundTop = false;
    bool m_roundBottom = false;
    qreal m_cornerRadius = 0;
};

// The rounded list surface: children stacked at natural height with a divider between each two.
class AppRowGroup : public KitSurface {
    Q_OBJECT
public:
    explicit AppRowGroup(const QList<QWidget *> &children, qreal radius = 20, QWidget *parent = nullptr);
    int dividerCount() const { return m_dividers; }
    // A list shown anew keeps the rows it can refill and grows or shrinks at its end, which
    // costs far less than a new group.
    int rowCount() const { return int(m_rows.size()); }
    QWidget *row(int index) const { return m_rows.at(index); }
    void addRow(QWidget *row);
    // Deletes the last row and the divider above it.
    void removeLastRow();

private:
    void setCorners(int index);

    QList<QWidget *> m_rows;
    QList<KitDivider *> m_dividerWidgets;
    int m_dividers = 0;
};

// A 1 px rule in the divider colour.
class KitDivider : public QWidget {
    Q_OBJECT
public:
    explicit KitDivider(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
};

struct AppCardOptions {
    QMargins padding{15, 15, 15, 15};
    std::function<void()> onTap;
    KitColor borderColor = AppColors::cardEdge;
    KitColor color = AppColors::surface;
    qreal radius = 20;
};

// The rounded card of lists and overviews.
class AppCard : public KitSurface {
    Q_OBJECT
public:
    using Options = AppCardOptions;
    explicit AppCard(QWidget *child, Options options, QWidget *parent = nullptr);
    explicit AppCard(QWidget *child, QWidget *parent = nullptr) : AppCard(child, Options{}, parent) {}
};

// The dark panel of highlighted content; no shadow and no outline.
class InkPanel : public KitSurface {
    Q_OBJECT
public:
    explicit InkPanel(QWidget *child, QMargins padding = {16, 16, 16, 16}, std::function<void()> onTap = {},
                      QWidget *parent = nullptr);
};

} // namespace kovnel
