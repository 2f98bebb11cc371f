#pragma once

#include <QWidget>
#include <optional>
#include <vector>

class QPainter;

namespace kovnel {

// Decorative drawings and the product mark. The drawings are vector paths in a 390-wide design
// space; `top` is the inset above the painted area. They take no focus and no mouse.
namespace art {
// The wavy contour lines across the whole width, one path stroked 1 wide.
void paintContours(QPainter &p, const QSizeF &size, const QColor &color, const std::vector<qreal> &offsets, qreal s,
                   qreal top);
} // namespace art

class CourthouseArt : public QWidget {
    Q_OBJECT
public:
    explicit CourthouseArt(qreal top = 0, QWidget *parent = nullptr);
    qreal top() const { return m_top; }
    void setTop(qreal top);
    // Draws into any painter; nothing at all when the area is no taller than `top`.
    static void paint(QPainter &p, const QSizeF &size, qreal top);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_top;
};

class ScalesArt : public QWidget {
    Q_OBJECT
public:
    explicit ScalesArt(qreal top = 0, QWidget *parent = nullptr);
    qreal top() const { return m_top; }
    void setTop(qreal top);
    static qreal scaleFor(qreal width) { return qMin(width / 390.0, 1.25); }
    // Where the design space's origin goes: x = width − 390·s.
    static qreal originXFor(qreal width) { return width - 390.0 * scaleFor(width); }
    static void paint(QPainter &p, const QSizeF &size, qreal top);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_top;
};

// Diagonal hatching in the top-right corner of a blue card.
class CornerHatch : public QWidget {
    Q_OBJECT
public:
    explicit CornerHatch(QWidget *parent = nullptr);
    static void paint(QPainter &p, const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A dot grid behind a child.
class DotTexture : public QWidget {
    Q_OBJECT
public:
    explicit DotTexture(QWidget *child = nullptr, QWidget *parent = nullptr);
    // The dot centres for a size as consecutive x and y values, row by row. One size and its
    // list are kept for the whole process; asking again for an equal size reuses them.
    static const std::vector<qreal> &pointsFor(const QSizeF &size);
    // How often the list was built (for checks of the cache).
    static int pointBuilds();
    // Paints the dots of `size` that fall in `exposed`.
    static void paint(QPainter &p, const QSizeF &size, const QRect &exposed);

protected:
    void paintEvent(QPaintEvent *) override;
};

// The product logo, drawn in code: a rounded tile with a small courthouse. `dark` picks the
// variant for dark backgrounds; none follows the app-wide appearance.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(qreal size, std::optional<bool> dark = std::nullopt, QWidget *parent = nullptr);
    bool usesDarkVariant() const;
    static void paint(QPainter &p, const QRectF &box, bool dark);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_size;
    std::optional<bool> m_dark;
};

} // namespace kovnel
