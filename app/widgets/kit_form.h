#pragma once

#include "app/core/app_icon.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/material_icons.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

class QLineEdit;
class QAction;
class QScrollArea;

namespace kovnel {

class KitSpinner;

// A text field of a form: the label above it (Turkish capitals), an optional
// leading icon, an optional show/hide button for passwords, guidance text and the message of a
// failed check below it. Checks run only when the form is submitted.
class FormField : public QWidget {
    Q_OBJECT
public:
    // `name` names the field for tests: the input is "<name>", its message "<name>.error".
    FormField(const QString &name, const QString &label, std::optional<AppIcon> icon = std::nullopt,
              QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    // The text to send (kit::fieldText); a text from the server goes in through setText, which
    // cuts it (kit::setFieldText).
    QString text() const;
    void setText(const QString &text);
    void setLabel(const QString &label);
    void setGuidance(const QString &text);
    void setError(const std::optional<QString> &message);
    std::optional<QString> error() const { return m_errorText; }
    // Hidden characters and the eye button that calls onToggle.
    void makePassword(std::function<void()> onToggle);
    void setHidden(bool hidden);

protected:
    void changeEvent(QEvent *e) override;

private:
    void refreshIcons();

    QString m_labelText;
    KitText *m_label;
    QLineEdit *m_edit;
    KitText *m_guidance;
    KitText *m_error;
    std::optional<QString> m_errorText;
    std::optional<AppIcon> m_icon;
    QAction *m_leading = nullptr;
    QAction *m_eye = nullptr;
    bool m_hidden = true;
};

// The filled main button with a label and an arrow; a small spinner replaces both while busy.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    BusyButton(const QString &label, bool arrow, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void refresh();
    QString m_label;
    bool m_arrow;
    bool m_busy = false;
    KitSpinner *m_spinner;
};

// A text link of the forms; muted ones are drawn in the quiet text colour.
QPushButton *formLink(const QString &text, const QString &name, bool muted, QWidget *parent = nullptr);

// Lays out a page opened over another: a top bar whose back arrow goes back, and under it a
// scrolling column for the page's content. Gives the column; its widget is the content's parent.
QVBoxLayout *openedPageColumn(QWidget *page, const QString &title, const QList<QWidget *> &actions = {});

// The layout of a scrolling page's content (`column`, the scroll area's widget). The padding
// below its last card is room at the end of a long page, not content: a page whose cards fit the
// view but for that padding does not scroll by it. The column of openedPageColumn is one; a page
// that builds its own scroll area gives its content one.
QVBoxLayout *scrollingPageColumn(QScrollArea *scroll, QWidget *column);

} // namespace kovnel
