#pragma once

#include "app/data/models/app_user.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"

#include <QMargins>
#include <QVariantAnimation>
#include <optional>

class QBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace kovnel {

// The colour and icon of an employee role, shared by avatars and role chips.
const AdaptiveColor &roleColor(UserRole role);
AppIcon roleIcon(UserRole role);

// Initials centred on a rounded square.
class InitialsBox : public QWidget {
    Q_OBJECT
public:
    InitialsBox(const QString &text, qreal size, KitColor textColor, KitColor background, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    // A reused box showing someone else.
    void setText(const QString &text);
    void setColors(KitColor textColor, KitColor background);
    qreal cornerRadius() const { return 0.27 * m_size; }
    qreal fontSize() const { return 0.36 * m_size; }
    QColor textColor() const { return m_textColor.resolved(); }
    QColor backgroundColor() const { return m_background.resolved(); }
    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    qreal m_size;
    KitColor m_textColor;
    KitColor m_background;
};

// A user's initials in the colours of their role; a square of side 2 × radius.
class UserAvatar : public InitialsBox {
    Q_OBJECT
public:
    UserAvatar(const UserSummary &user, qreal radius, QWidget *parent = nullptr);
};

// The role's Turkish label with its colour and icon.
class RoleChip : public StatusChip {
    Q_OBJECT
public:
    explicit RoleChip(UserRole role, bool dense = true, QWidget *parent = nullptr);
};

// The stand-in of an empty list: icon, message and an optional action button.
class EmptyView : public QWidget {
    Q_OBJECT
public:
    EmptyView(const QString &message, const AppIcon &icon, std::optional<QString> actionLabel = std::nullopt,
              std::function<void()> action = {}, QWidget *parent = nullptr);
    // The action button, or nullptr when label and action are not both given.
    QPushButton *actionButton() const { return m_button; }

private:
    QPushButton *m_button = nullptr;
};

// The stand-in of a list that failed to load, with "Tekrar dene".
class ErrorView : public QWidget {
    Q_OBJECT
public:
    ErrorView(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);
    QPushButton *retryButton() const { return m_button; }
    // Another way on, under "Tekrar dene": a line that says what it does, and its button.
    QPushButton *addAlternative(const QString &note, const QString &label, std::function<void()> action);

private:
    QPushButton *m_button = nullptr;
    QVBoxLayout *m_outer = nullptr;
};

// The states of a form that edits a stored record, in the page's layout: a spinner while the
// record loads, an error page when it cannot, then the form.
class RecordFormStates {
public:
    // name: "caseForm" names the states "caseFormLoading" and "caseFormError".
    RecordFormStates(QBoxLayout *root, QWidget *form, QString name);
    void showForm();
    void showLoading();
    // page: the error page with its own title bar; it replaces an older one.
    void showError(QWidget *page);

private:
    QBoxLayout *m_root;
    QWidget *m_form;
    QString m_name;
    QWidget *m_loading = nullptr;
    QWidget *m_error = nullptr;
};

// A heading row with an optional trailing element.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit SectionHeader(const QString &title, QWidget *trailing = nullptr, QWidget *parent = nullptr);
};

// A pulsing placeholder box; the pulse runs only while the box is shown.
class Skeleton : public QWidget {
    Q_OBJECT
public:
    static constexpr int pulseMs = 1100;
    Skeleton(std::optional<qreal> width, qreal height, qreal radius, QWidget *parent = nullptr);
    bool isPulsing() const { return m_pulse && m_pulse->state() == QAbstractAnimation::Running; }
    // Animation value 0..1 of this frame.
    qreal pulseValue() const;
    QColor fillColor() const;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<qreal> m_width;
    qreal m_height;
    qreal m_radius;
    QVariantAnimation *m_pulse = nullptr;
};

// A card of placeholders: a title bar, `lines` text lines and two pills.
class SkeletonCard : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonCard(int lines, QWidget *parent = nullptr);
    // The width of text line i.
    static qreal lineWidth(int i) { return 140 + ((60 * i) % 120); }
    QList<Skeleton *> skeletons() const { return findChildren<Skeleton *>(); }
};

// A column of skeleton cards of two lines each, 8 apart.
class SkeletonList : public QWidget {
    Q_OBJECT
public:
    explicit SkeletonList(int count, std::optional<QMargins> padding = std::nullopt, QWidget *parent = nullptr);
    QList<SkeletonCard *> cards() const { return findChildren<SkeletonCard *>(); }
};

} // namespace kovnel
