#pragma once

// Pieces the hearing and calendar entry forms share: a labelled control with its message, a
// field that opens a date picker, and the page column under a top bar.

#include "app/widgets/kit_base.h"

#include <QList>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace kovnel {

class KitIconButton;

// The trimmed text, or none when nothing but white space is left.
std::optional<QString> blankToNull(const QString &text);

// A caption (Turkish capitals, with an optional icon) above a control and the message of a failed
// check below it. The control is named `name`, its message "<name>.error".
class CalendarLabelled : public QWidget {
    Q_OBJECT
public:
    CalendarLabelled(const QString &name, const QString &label, std::optional<AppIcon> icon, QWidget *control,
                     QWidget *parent = nullptr);
    void setError(const std::optional<QString> &message);
    QWidget *control() const { return m_control; }

private:
    QWidget *m_control;
    KitText *m_error;
};

// A read-only field in the look of an input that opens a picker on a tap: a leading icon, the
// value (semi-bold, or muted when it says nothing is set) and, when a clear action is given, a
// cross that clears it. Named `name`; its cross "<name>.clear".
class CalendarPickerField : public Tappable {
    Q_OBJECT
public:
    CalendarPickerField(const QString &name, const AppIcon &icon, std::function<void()> onTap, QWidget *parent = nullptr);
    void setValue(const QString &text, bool placeholder, std::function<void()> onClear = {});
    QString valueText() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    AppIcon m_icon;
    QString m_text;
    bool m_placeholder = false;
    KitIconButton *m_clear = nullptr;
};

// A row with a title, a subtitle and an on/off switch at its end; a tap anywhere switches it.
class CalendarSwitchRow : public Tappable {
    Q_OBJECT
public:
    CalendarSwitchRow(const QString &name, const QString &title, const QString &subtitle, bool on,
                      std::function<void(bool)> onChanged, QWidget *parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_on;
    std::function<void(bool)> m_onChanged;
};

// Chips laid out in lines that wrap at the width.
class CalendarChipWrap : public QWidget {
    Q_OBJECT
public:
    explicit CalendarChipWrap(int spacing = 8, QWidget *parent = nullptr);
    void setChips(const QList<QWidget *> &chips);
    QList<QWidget *> chips() const { return m_chips; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    int place(int width, bool move) const;
    QList<QWidget *> m_chips;
    int m_spacing;
};

// A form page: the top bar with its title, the way back and the actions, and a scrolling
// column for the fields (its widget is the fields' parent).
QVBoxLayout *calendarFormColumn(QWidget *page, const QString &title, const QList<QWidget *> &actions = {});

} // namespace kovnel
