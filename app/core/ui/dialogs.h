#pragma once

#include "app/core/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

namespace kovnel {

// What a dialog helper asks the user. The real dialogs are built from it; a test seam answers it.
struct DialogRequest {
    enum class Kind { confirm, prompt, date, time, sheet };
    Kind kind = Kind::confirm;
    QString title;
    QString message;      // confirm: the body; prompt: the field's hint; date: the help text
    QString confirmLabel;
    QString cancelLabel;
    bool destructive = false;
    bool multiline = false;
    QDate initialDate, firstDate, lastDate; // date picker
    QTime initialTime;                      // time picker
    QStringList items;                      // sheet rows
    QList<bool> checked;                    // sheet: rows equal to the current item
    // prompt: the message for a text that cannot be taken, or none; the dialog stays open with
    // the text and the message under it until a text passes or the user cancels.
    std::function<std::optional<QString>(const QString &)> check;
};

// Stands in for the user. The answer is what the user did:
//   confirm: true (confirm button), false (cancel button), none (closed another way);
//   prompt:  the field's raw text when the confirm button was pressed, none otherwise;
//   date:    a QDate, or none; time: a QTime, or none; sheet: the row index (int), or none.
class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    virtual std::optional<QVariant> answer(const DialogRequest &request) = 0;
    virtual void message(const QString &text, bool isError) = 0;
    // A message with one action button; by default recorded as a plain message.
    virtual void messageWithAction(const QString &text, bool isError, const QString &actionLabel,
                                   std::function<void()> action)
    {
        Q_UNUSED(actionLabel);
        Q_UNUSED(action);
        message(text, isError);
    }
};

// While a seam is installed every helper goes through it instead of showing widgets.
// For tests; UI thread only.
void setDialogSeam(DialogSeam *seam);
DialogSeam *dialogSeam();

// A seam that answers from a queue and records every request and message. Installs itself for
// its lifetime. An answer may carry a step run just before it is given (to close the calling
// screen while the "dialog" is open, for example). Running out of answers counts as dismissing.
class ScriptedDialogs final : public DialogSeam {
public:
    struct Message {
        QString text;
        bool isError = false;
        friend bool operator==(const Message &, const Message &) = default;
    };
    struct Answer {
        std::optional<QVariant> value;
        std::function<void()> before;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    ScriptedDialogs &answer(std::optional<QVariant> value, std::function<void()> before = {});
    ScriptedDialogs &dismiss() { return answer(std::nullopt); }

    std::optional<QVariant> answer(const DialogRequest &request) override;
    void message(const QString &text, bool isError) override;
    void messageWithAction(const QString &text, bool isError, const QString &actionLabel,
                           std::function<void()> action) override;

    QList<DialogRequest> requests;
    QList<Message> messages;
    // The action offered with each message, in step with messages (empty for none).
    struct MessageAction {
        QString label;
        std::function<void()> run;
    };
    QList<MessageAction> messageActions;
    QList<Answer> pending;

private:
    DialogSeam *m_previous = nullptr;
};

// Runs a record action with feedback. On success shows `successMessage` (when given and the
// screen is still there) and gives true. On failure gives false and, while the screen is still
// there, shows the AppError's message (server errors included) or, for anything else,
// "Beklenmeyen bir hata oluştu: " and the error's text. Nothing escapes. The std::function
// is kept alive until its task has finished, but the lambda it is made from must be named
// before the co_await (app/core/async.h): written inside the call, g++ 12 destroys it twice.
QCoro::Task<bool> runGuarded(QWidget *context, std::function<QCoro::Task<>()> action,
                             std::optional<QString> successMessage = std::nullopt);

// One message at the bottom of the context's window; it replaces whatever is shown there at
// once. Errors stay 5 seconds on the error-container colour, others 2 seconds; a text longer
// than can be read in that time stays 50 ms a character.
void showMessage(QWidget *context, const QString &text, bool isError = false);
// The same with one button beside the text (for example "Klasörde göster"); the message stays
// 8 seconds and a press on the button runs `action` and closes it.
void showMessage(QWidget *context, const QString &text, bool isError, const QString &actionLabel,
                 std::function<void()> action);

// Asks a yes/no question. True only when the confirm button was pressed.
QCoro::Task<bool> confirm(QWidget *context, QString title, QString message, QString confirmLabel,
                          QString cancelLabel = QStringLiteral("Vazgeç"), bool destructive = false);

// Asks for a line (multiline false) or a paragraph of text; the trimmed text, or none when
// cancelled or blank.
QCoro::Task<std::optional<QString>> promptText(QWidget *context, QString title, QString hint, QString confirmLabel,
                                               bool multiline = true);

// As promptText, but tells the two ways of giving nothing apart: none when the user cancelled
// or closed the dialog, an empty text when the confirm button was pressed on a blank field.
QCoro::Task<std::optional<QString>> promptTextOrCancel(QWidget *context, QString title, QString hint,
                                                       QString confirmLabel, bool multiline = true);

// As promptText, but a text `check` rejects is not an answer: its message is shown under the
// field and the dialog stays open with what was typed. With a seam the message goes to the seam
// and the next answer is asked for. Gives the trimmed text that passed, or none when cancelled
// or blank.
QCoro::Task<std::optional<QString>> promptChecked(QWidget *context, QString title, QString hint, QString confirmLabel,
                                                  std::function<std::optional<QString>(const QString &)> check,
                                                  bool multiline = false);

// A day (at 00:00 when withTime is false) or a day and time. Without an initial value the
// pickers start at today 17:00; the selectable days run from 1 January five years back to
// 1 January five years ahead. A cancelled time picker keeps the initial hour and minute.
QCoro::Task<std::optional<QDateTime>> pickDateTime(QWidget *context, std::optional<QDateTime> initial = std::nullopt,
                                                   bool withTime = true, const Clock *clock = nullptr);

// The sheet of rows behind pickFromSheet: the tapped row, or none when dismissed.
QCoro::Task<std::optional<int>> pickIndexFromSheet(QWidget *context, QString title, QStringList labels,
                                                   QList<bool> checked);

// Lets the user pick one item from a sheet; the item equal to `current` is marked.
template<typename T, typename LabelOf>
QCoro::Task<std::optional<T>> pickFromSheet(QWidget *context, QString title, QList<T> items, std::optional<T> current,
                                            LabelOf labelOf)
{
    QStringList labels;
    QList<bool> checked;
    for (const T &item : items) {
        labels << labelOf(item);
        checked << (current.has_value() && item == *current);
    }
    const std::optional<int> index = co_await pickIndexFromSheet(context, std::move(title), labels, checked);
    if (!index || *index < 0 || *index >= items.size())
        co_return std::nullopt;
    co_return items.at(*index);
}

} // namespace kovnel
