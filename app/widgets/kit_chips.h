#pragma once

#include "app/widgets/kit_base.h"

#include <QLayout>
#include <QList>
#include <optional>

class QScrollArea;

namespace kovnel {

// A small rounded chip of filter sheets and filter rows. It has three looks:
//  - a choice (selectable): outlined while off; filled with its tone at 18 % while on;
//  - removable: its text and a close mark in its tone, on the tone at 12 % with a border at 35 %;
//  - plain: the tone's text on its 11 % tint.
// Tapping runs the callback; the chip keeps no state beyond what it was built with.
class ToneChip : public Tappable {
    Q_OBJECT
public:
    enum class Look { choice, removable };
    ToneChip(const QString &text, KitColor tone, Look look, bool selected = false,
             std::optional<AppIcon> icon = std::nullopt, std::function<void()> onTap = {}, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    Look look() const { return m_look; }
    QColor toneColor() const { return m_tone.resolved(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont textFont() const;
    QString m_text;
    KitColor m_tone;
    Look m_look;
    std::optional<AppIcon> m_icon;
};

// Lays its items out left to right and starts a new line when the width runs out.
class WrapLayout : public QLayout {
public:
    explicit WrapLayout(QWidget *parent = nullptr, int hSpacing = 8, int vSpacing = 8);
    ~WrapLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> m_items;
    int m_h;
    int m_v;
};

// One line of chips that scrolls sideways when it does not fit (no scroll bar is shown; the
// wheel and the keyboard move it).
class ChipStrip : public QWidget {
    Q_OBJECT
public:
    explicit ChipStrip(const QList<QWidget *> &chips, QWidget *parent = nullptr);
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    QScrollArea *m_scroll;
};

} // namespace kovnel
