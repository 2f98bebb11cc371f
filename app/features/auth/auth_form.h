#pragma once

#include "app/core/app_icon.h"
#include "app/widgets/kit_base.h"

#include <QPushButton>
#include <QWidget>
#include <optional>

class QLineEdit;
class QAction;

namespace kovnel {

class KitSpinner;

// Glyphs of the signed-out screens.
struct AuthIcons {
    AuthIcons() = delete;
    static constexpr AppIcon lock{0xe899, "lock_outline"};
    static constexpr AppIcon mail{0xe0e1, "mail_outline"};
    static constexpr AppIcon pin{0xf045, "pin"};
    static constexpr AppIcon person{0xe7ff, "person_outline"};
    static constexpr AppIcon arrowForward{0xe5c8, "arrow_forward"};
    static constexpr AppIcon dns{0xe875, "dns"};
    static constexpr AppIcon signal{0xe202, "signal_cellular_alt"};
    static constexpr AppIcon save{0xe161, "save"};
    static constexpr AppIcon checkCircle{0xe86c, "check_circle"};
    static constexpr AppIcon error{0xe000, "error"};
    static constexpr AppIcon globe{0xe80b, "public"};
    static constexpr AppIcon wifi{0xe63e, "wifi"};
    static constexpr AppIcon phone{0xe324, "phone_android"};
    static constexpr AppIcon help{0xe8fd, "help_outline"};
    static constexpr AppIcon info{0xe88f, "info_outline"};
    static constexpr AppIcon check{0xe5ca, "check"};
    static constexpr AppIcon visibility{0xe8f4, "visibility"};
    static constexpr AppIcon visibilityOff{0xe8f5, "visibility_off"};
};

// A text field of the signed-out forms: the label above it (Turkish capitals), an optional
// leading icon, an optional show/hide button for passwords, guidance text and the message of a
// failed check below it. Checks run only when the form is submitted.
class FormField : public QWidget {
    Q_OBJECT
public:
    // `name` names the field for tests: the input is "<name>", its message "<name>.error".
    FormField(const QString &name, const QString &label, std::optional<AppIcon> icon = std::nullopt,
              QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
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

} // namespace kovnel
