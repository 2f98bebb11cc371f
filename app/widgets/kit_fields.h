#pragma once

#include "app/widgets/kit_base.h"

#include <QLineEdit>
#include <optional>

class QPlainTextEdit;

namespace kovnel {

namespace kit {

// A text from the server put into an editable field: cut first, as labels cut theirs, to what
// the field lays out at once (one line: maxLineChars; a box of lines: maxTextChars). A megabyte
// of name in a text box would hold the window for minutes at every keystroke.
void setFieldText(QLineEdit *field, const QString &text);
void setFieldText(QPlainTextEdit *field, const QString &text);
// The field's text to send back: the whole text it was given while it still holds the cut copy
// (a record's long note is not cut on the server because the user changed another field), else
// what the user made of it.
QString fieldText(const QLineEdit *field);
QString fieldText(const QPlainTextEdit *field);

} // namespace kit

// The search field: an input of the theme with a leading search icon. Every change goes out at
// once; delaying and filtering are the screen's business. The field is its own text controller.
class AppSearchField : public QLineEdit {
    Q_OBJECT
public:
    AppSearchField(const QString &hint, std::function<void(const QString &)> onChanged = {},
                   std::function<void(const QString &)> onSubmitted = {}, bool compact = false,
                   QWidget *parent = nullptr);
    bool isCompact() const { return m_compact; }
    qreal verticalPadding() const { return m_compact ? 9.5 : 13; }
    qreal iconSize() const { return m_compact ? 17 : 19; }
    int iconBoxWidth() const { return m_compact ? 42 : 44; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_compact;
};

// A read-only field in the look of an input: a floating label, the value's text and a drop-down
// arrow. It opens nothing itself: screens open pickFromSheet in onTap and rebuild it with the
// chosen value.
class SheetSelectFieldBase : public Tappable {
    Q_OBJECT
public:
    SheetSelectFieldBase(const QString &label, const QString &valueText, std::function<void()> onTap,
                         QWidget *parent = nullptr);
    QString label() const { return m_label; }
    QString valueText() const { return m_valueText; }
    void setValueText(const QString &text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_label;
    QString m_valueText;
};

template<typename T>
class SheetSelectField : public SheetSelectFieldBase {
public:
    template<typename LabelOf>
    SheetSelectField(const QString &label, const T &value, LabelOf labelOf, std::function<void()> onTap,
                     QWidget *parent = nullptr)
        : SheetSelectFieldBase(label, labelOf(value), std::move(onTap), parent), m_value(value)
    {
    }
    const T &value() const { return m_value; }

private:
    T m_value;
};

} // namespace kovnel
