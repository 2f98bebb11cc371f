#pragma once

#include "app/widgets/kit_base.h"

#include <QMargins>
#include <optional>

namespace kovnel {

// A compact label on a coloured fill ("Acil", "Onayda", "ŞİRKET").
class AppTag : public QWidget {
    Q_OBJECT
public:
    AppTag(const QString &text, KitColor color, KitColor background, bool uppercase = false, QWidget *parent = nullptr);
    // The text as shown (upper-cased the Turkish way when asked).
    QString shownText() const { return m_shown; }
    QFont textFont() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    QString m_shown;
    KitColor m_color;
    KitColor m_background;
    bool m_uppercase;
};

// A status label with an optional icon on a fill of its colour at 11 %.
class StatusChip : public QWidget {
    Q_OBJECT
public:
    StatusChip(const QString &label, KitColor color, std::optional<AppIcon> icon = std::nullopt, bool dense = true,
               QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QColor fillColor() const { return m_color.withAlphaF(0.11); }
    QColor textColor() const { return m_color.resolved(); }
    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    QFont font() const;
    QMarginsF padding() const;
    qreal iconSize() const { return m_dense ? 11 : 13; }

    QString m_label;
    KitColor m_color;
    std::optional<AppIcon> m_icon;
    bool m_dense;
    mutable QSize m_size;
};

// A small filled circle and a bold caption.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    StatusDot(const QString &label, KitColor color, KitColor textColor, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
    KitColor m_color;
    KitColor m_textColor;
};

// An icon centred on a rounded square of a soft colour.
class TintIcon : public QWidget {
    Q_OBJECT
public:
    TintIcon(const AppIcon &icon, KitColor color, KitColor background, qreal size, QWidget *parent = nullptr);
    qreal cornerRadius() const { return 0.27 * m_size; }
    qreal glyphSize() const { return 0.46 * m_size; }
    AppIcon icon() const { return m_icon; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    AppIcon m_icon;
    KitColor m_color;
    KitColor m_background;
    qreal m_size;
};

// The upper-case caption above a group of rows; 9 below it unless a padding is given.
class SectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit SectionLabel(const QString &text, std::optional<QMargins> padding = std::nullopt, QWidget *parent = nullptr);
    KitText *label() const { return m_text; }

private:
    KitText *m_text;
};

// A heading line with an optional link at its end ("Tümü").
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    SectionTitle(const QString &title, std::optional<QString> actionLabel = std::nullopt,
                 std::function<void()> onAction = {}, QMargins padding = {0, 0, 0, 11}, QWidget *parent = nullptr);
    // The link, or nullptr without an action label.
    Tappable *action() const { return m_action; }

private:
    Tappable *m_action = nullptr;
};

// A text link: a label in a style, padded, a tap target with rounded corners.
class KitLink : public Tappable {
    Q_OBJECT
public:
    KitLink(const QString &text, const TextStyle &style, QMargins padding, qreal radius, std::function<void()> onTap,
            QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    TextStyle m_style;
    QMargins m_padding;
    qreal m_radius;
};

} // namespace kovnel
