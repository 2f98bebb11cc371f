/*
 * Keeps a form's values from being changed by a stray wheel turn and from being dropped unnoticed.
 * One event filter on the application redirects the wheel from unfocused inputs to the scroll area
 * around them. Change tracking compares two snapshots: markClean() stores one once the form is
 * loaded or saved, and hasChanges() takes another each time it is asked. pageHasChanges() puts
 * that question to the trackers under a page, and confirmReplace() shows the discard dialog only
 * when one of them says yes.
 */
#include "app/core/ui/form_manners.h"

#include "app/core/ui/dialogs.h"

#include <algorithm>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QDateTimeEdit>
#include <QSpinBox>
#include <QWheelEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QRadioButton>
#include <QApplication>
#include <QEvent>
#include <QMetaProperty>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

// Date and time fields are covered as well, since QDateTimeEdit derives from QAbstractSpinBox.
bool takesWheelOnlyWithFocus(const QObject *o)
{
    return qobject_cast<const QComboBox *>(o) || qobject_cast<const QAbstractSpinBox *>(o);
}

// Hands the wheel to the nearest scroll area holding the widget, as if it had been turned over
// the area itself.
void passToScrollArea(QWidget *widget, QWheelEvent *event)
{
    for (QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(p);
        if (!area)
            continue;
        QWidget *viewport = area->viewport();
        // A wheel event's local position belongs to the widget that receives it, so it is worked
        // out again for the viewport; the global position and the deltas stay as they were.
        QWheelEvent moved(viewport->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                          event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                          event->phase(), event->inverted(), event->source());
        QCoreApplication::sendEvent(viewport, &moved);
        break;
    }
    // Accepted even when no scroll area was found: an ignored wheel event would be offered by Qt
    // to the parent widgets next, and the area could scroll a second time.
    event->accept();
}

class WheelGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // Qt's own policy for these (WheelFocus) hands them the focus on the first wheel
            // turn, which would defeat the guard below.
            if (takesWheelOnlyWithFocus(watched)) {
                auto *w = static_cast<QWidget *>(watched);
                // Only WheelFocus is replaced, so an input given another policy, such as NoFocus,
                // keeps it. StrongFocus still takes the focus by Tab and by click.
                if (w->focusPolicy() == Qt::WheelFocus)
                    w->setFocusPolicy(Qt::StrongFocus);
            }
            break;
        case QEvent::Wheel:
            if (takesWheelOnlyWithFocus(watched) && !static_cast<QWidget *>(watched)->hasFocus()) {
                passToScrollArea(static_cast<QWidget *>(watched), static_cast<QWheelEvent *>(event));
                // True ends the delivery here, so the input never sees the turn and its value
                // stays.
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installWheelGuard(QApplication &app)
{
    // WheelGuard has no Q_OBJECT, so its type alone does not tell it from other QObject children;
    // the object name does. A second call finds the first guard and adds no other filter.
    if (app.findChild<WheelGuard *>(u"kovnel-wheel-guard"_s, Qt::FindDirectChildrenOnly))
        return;
    auto *guard = new WheelGuard(&app);
    guard->setObjectName(u"kovnel-wheel-guard"_s);
    app.installEventFilter(guard);
}

// `changed` must hold a function, as it is called without a test. Each connection keeps its own
// copy and ends with either `input` or `context`. Changes made by code are reported like the
// user's.
void onValueChanged(QWidget *input, QObject *context, std::function<void()> changed)
{
    if (auto *line = qobject_cast<QLineEdit *>(input))
        QObject::connect(line, &QLineEdit::textChanged, context, [changed] { changed(); });
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(input))
        QObject::connect(plain, &QPlainTextEdit::textChanged, context, [changed] { changed(); });
    else if (auto *rich = qobject_cast<QTextEdit *>(input))
        QObject::connect(rich, &QTextEdit::textChanged, context, [changed] { changed(); });
    else if (auto *combo = qobject_cast<QComboBox *>(input))
        QObject::connect(combo, &QComboBox::currentIndexChanged, context, [changed] { changed(); });
    else if (auto *button = qobject_cast<QAbstractButton *>(input); button && button->isCheckable())
        QObject::connect(button, &QAbstractButton::toggled, context, [changed] { changed(); });
    else if (auto *spin = qobject_cast<QSpinBox *>(input))
        QObject::connect(spin, &QSpinBox::valueChanged, context, [changed] { changed(); });
    else if (auto *real = qobject_cast<QDoubleSpinBox *>(input))
        QObject::connect(real, &QDoubleSpinBox::valueChanged, context, [changed] { changed(); });
    else if (auto *date = qobject_cast<QDateTimeEdit *>(input))
        QObject::connect(date, &QDateTimeEdit::dateTimeChanged, context, [changed] { changed(); });
}

UnsavedChanges::UnsavedChanges(QWidget *form, std::function<QVariantList()> extra)
    : QObject(form), m_form(form), m_extra(std::move(extra))
{
    // pageHasChanges() finds the trackers by this name, so the two must stay the same.
    setObjectName(u"kovnel-unsaved-changes"_s);
}

// Values are stored by position, without names. A field added or removed after markClean()
// therefore counts as a change even when nothing was typed: ("Ali", true) against ("Ali", "",
// true) differs.
QVariantList UnsavedChanges::snapshot() const
{
    QVariantList out;
    const QList<QWidget *> inputs = m_form->findChildren<QWidget *>();
    for (const QWidget *w : inputs) {
        // Check boxes hold a value; other buttons (tabs, chips, pickers) are often rebuilt on a
        // change, and the form gives what they stand for through `extra`.
        if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
            out << QVariant(static_cast<const QAbstractButton *>(w)->isChecked());
            continue;
        }
        if (qobject_cast<const QAbstractButton *>(w))
            continue;
        // Drop-downs are left out: their lists fill after the form does (which is no change of
        // the user's), and every form keeps the chosen item itself and gives it through `extra`.
        const bool input = w->inherits("QLineEdit") || w->inherits("QPlainTextEdit") || w->inherits("QTextEdit")
                           || w->inherits("QAbstractSpinBox");
        if (!input)
            continue;
        // A read-only field keeps its place in the list, so turning one read-only is no change.
        if (w->property("readOnly").toBool())
            out << QVariant();
        else if (const QMetaProperty user = w->metaObject()->userProperty(); user.isValid())
            out << user.read(w);
    }
    // The form's own values follow the fields, so `extra` must give them in the same order and
    // number on each call.
    if (m_extra)
        out << m_extra();
    return out;
}

void UnsavedChanges::markClean()
{
    // Runs `extra` at once, so whatever it reads must already be set. A call after release()
    // starts the tracking again.
    m_clean = snapshot();
    m_armed = true;
}

void UnsavedChanges::release() { m_armed = false; }

// While unarmed no snapshot is taken. Values are compared, not edits: "Ali" changed to "Alim" and
// back to "Ali" is no change.
bool UnsavedChanges::hasChanges() const { return m_armed && snapshot() != m_clean; }

bool UnsavedChanges::pageHasChanges(const QWidget *page)
{
    if (!page)
        return false;
    const QList<UnsavedChanges *> all = page->findChildren<UnsavedChanges *>(u"kovnel-unsaved-changes"_s);
    return std::any_of(all.begin(), all.end(), [](const UnsavedChanges *u) { return u->hasChanges(); });
}

QCoro::Task<bool> confirmDiscard(QWidget *context)
{
    co_return co_await confirm(context, u"Değişiklikler kaydedilmedi"_s,
                               u"Çıkarsanız bu formda yaptığınız değişiklikler kaybolur."_s, u"Çık"_s, u"Vazgeç"_s,
                               true);
}

// A null `part` holds no changes and gives true without a dialog.
QCoro::Task<bool> confirmReplace(QWidget *part)
{
    if (!UnsavedChanges::pageHasChanges(part))
        co_return true;
    co_return co_await confirmDiscard(part);
}

} // namespace kovnel
