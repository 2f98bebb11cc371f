#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <functional>

class QApplication;
class QWidget;

namespace kovnel {

// From here on a drop-down, spin box or date field under the mouse takes the wheel only when it
// has the keyboard focus; otherwise the wheel scrolls what holds it, so scrolling a long form
// never changes a value on the way. Installed once per application (the theme does it).
void installWheelGuard(QApplication &app);

// What a form held when it was last loaded or saved, against what it holds now: the user
// property of every text input, spin box, date field and check box under the form, plus the values
// the form keeps itself (the chosen item of each drop-down, picked dates and enums), which `extra`
// gives. A child of the form; the router asks it before a page is dropped.
class UnsavedChanges final : public QObject {
    Q_OBJECT
public:
    explicit UnsavedChanges(QWidget *form, std::function<QVariantList()> extra = {});

    // The current values become the saved ones. Until the first call nothing counts as changed
    // (an edit form still loading has nothing to lose).
    void markClean();
    // Nothing is asked any more (the form is being left after a save).
    void release();
    bool hasChanges() const;

    // True when a page (or a form anywhere under it) holds changes.
    static bool pageHasChanges(const QWidget *page);

private:
    QVariantList snapshot() const;

    QWidget *m_form;
    std::function<QVariantList()> m_extra;
    QVariantList m_clean;
    bool m_armed = false;
};

// Calls `changed` (while `context` lives) whenever the value of an input changes: the text of a
// line or text edit, the item of a drop-down, the state of a check box, the value of a spin box
// or date field. Other widgets are left alone. Fields use it to clear their error message.
void onValueChanged(QWidget *input, QObject *context, std::function<void()> changed);

// Asks "Değişiklikler kaydedilmedi" before typed changes are thrown away: true for "Çık".
QCoro::Task<bool> confirmDiscard(QWidget *context);

// The same question before a part of a page that holds typed changes is replaced in place (a
// chat swapped for another inside its page, which the router never sees): true when the part
// may go, at once when it holds nothing typed.
QCoro::Task<bool> confirmReplace(QWidget *part);

} // namespace kovnel
