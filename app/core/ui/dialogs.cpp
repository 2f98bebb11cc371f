/*
 * Puts questions and short messages to the user over the window of a given widget. The public
 * coroutines near the end fill in a DialogRequest and await ask(), which bounds its texts and then
 * hands it to the installed seam or builds a real dialog for its kind. Both routes give an
 * optional QVariant, where an empty one means the user gave no answer, and the helper turns that
 * into its own result type. Messages fork the same way in showMessage, towards the seam or the one
 * bar of the window. The seam is a single global pointer read afresh at each fork, so it has to be
 * installed before the question or message it should catch.
 */
#include "app/core/ui/dialogs.h"
#include "app/core/ui/day_picker.h"

#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/core/app_icon.h"
#include "app/core/fmt.h"
#include "app/core/text_limits.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_text.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/form_manners.h"
#include "app/core/ui/sheet.h"
#include "app/core/ui/themed_style.h"

#include <algorithm>
#include <utility>
#include <QCalendarWidget>
#include <QCoroFuture>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kovnel {

// ---- seam ----------------------------------------------------------------------------------

namespace {
// Not owned, and null means real dialogs and bars. It is read and written without a lock, so it
// belongs to one thread, in practice the one that runs the widgets.
DialogSeam *g_seam = nullptr;
}

// Passing null goes back to the real dialogs. The seam must stay alive for as long as it is
// installed.
void setDialogSeam(DialogSeam *seam) { g_seam = seam; }
DialogSeam *dialogSeam() { return g_seam; }

// Installs itself for its lifetime and remembers what was there, so scripts can nest. They have to
// be destroyed in reverse order of creation, because the destructor puts back whatever pointer was
// saved here.
ScriptedDialogs::ScriptedDialogs() : m_previous(g_seam) { g_seam = this; }
ScriptedDialogs::~ScriptedDialogs() { g_seam = m_previous; }

// Queues one answer for a later question; the reference returned lets calls be chained in the
// order the questions will come. An empty value scripts a cancelled dialog.
ScriptedDialogs &ScriptedDialogs::answer(std::optional<QVariant> value, std::function<void()> before)
{
    pending.append(Answer{std::move(value), std::move(before)});
    return *this;
}

std::optional<QVariant> ScriptedDialogs::answer(const DialogRequest &request)
{
    // Recorded before the queue is looked at, so a question nobody scripted an answer for can
    // still be found in the list.
    requests.append(request);
    // A script that has run out answers like a user who closes the dialog.
    if (pending.isEmpty())
        return std::nullopt;
    // The answer leaves the queue before its callback runs, so a question asked from inside the
    // callback gets the next answer and not this one again.
    Answer a = pending.takeFirst();
    if (a.before)
        a.before();
    return a.value;
}

void ScriptedDialogs::message(const QString &text, bool isError)
{
    messages.append({text, isError});
    // An empty entry keeps the two lists in step: entry i of messageActions belongs to entry i of
    // messages.
    messageActions.append(MessageAction{});
}

void ScriptedDialogs::messageWithAction(const QString &text, bool isError, const QString &actionLabel,
                                        std::function<void()> action)
{
    messages.append({text, isError});
    // The action is stored and not run, so pressing the button is left to whoever reads the list.
    messageActions.append(MessageAction{actionLabel, std::move(action)});
}

// ---- message bar ---------------------------------------------------------------------------

namespace {

// A message stays its style's time, and a long one as long as it takes to read (about twenty
// characters a second): two seconds would take a two-line message away half read.
int shownFor(const QString &text, bool isError, bool withAction)
{
    // An action outranks an error: an error message with a button gets the 8000 ms, not the 5000.
    const int styleTime = withAction ? 8000 : isError ? 5000 : 2000;
    // At 50 ms a character, a plain message of 30 characters needs 1500 ms and stays the minimum
    // 2000, while one of 120 characters stays 6000.
    return int(std::max<qsizetype>(styleTime, text.size() * 50));
}

// The window's one floating message; a new message replaces the text and restarts the time.
class MessageBar final : public QFrame {
public:
    explicit MessageBar(QWidget *window) : QFrame(window)
    {
        // showMessage finds an existing bar by this name and the style sheet below selects on it,
        // so the three must change together.
        setObjectName(u"kovnel-message-bar"_s);
        setAttribute(Qt::WA_StyledBackground, true);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 14, 16, 14);
        m_label = new QLabel(this);
        m_label->setObjectName(u"kovnel-message-text"_s);
        // Messages can hold words from the server. Plain text keeps the label from reading them as
        // rich text.
        m_label->setTextFormat(Qt::PlainText);
        m_label->setWordWrap(true);
        layout->addWidget(m_label, 1);
        m_action = new QPushButton(this);
        m_action->setObjectName(u"kovnel-message-action"_s);
        m_action->setFlat(true);
        m_action->setCursor(Qt::PointingHandCursor);
        m_action->hide();
        QObject::connect(m_action, &QPushButton::clicked, this, [this] {
            // Hidden before the action runs; the other way round, a message shown by the action on
            // this same bar would vanish at once.
            hide();
            // the action may show another message on this bar: take it out first
            const auto run = std::exchange(m_run, {});
            if (run)
                run();
        });
        layout->addWidget(m_action);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
        // The bar sits in no layout of the window, so it has to watch the window's size itself to
        // keep its place.
        window->installEventFilter(this);
        hide();
    }

    void showText(const QString &text, bool isError, const QString &actionLabel = {},
                  std::function<void()> action = {})
    {
        // Replaces the earlier action even when the new message has none, so a button can never
        // run the action of a message that is gone. The old action is dropped without being run.
        m_run = std::move(action);
        m_action->setText(actionLabel);
        // The button needs both a label and something to run; with one of them missing the bar
        // shows text alone.
        m_action->setVisible(!actionLabel.isEmpty() && m_run);
        // Texts and fonts are set before place(), which measures them to find the bar's size.
        m_action->setFont(AppText::title.font());
        m_label->setText(text);
        m_label->setFont(AppText::body.font());
        const QColor bg = isError ? AppColors::dangerSoft.resolved() : AppColors::inkPanel.resolved();
        // The error container pairs with its deep red; the theme's light snack text would not read on it.
        const QColor fg = isError ? AppColors::dangerDeep.resolved() : AppColors::onInkPanel.resolved();
        setStyleSheet(u"QFrame#kovnel-message-bar { background: %1; border-radius: 12px; }"
                      " QLabel { color: %2; background: transparent; }"
                      " QPushButton { color: %2; background: transparent; border: none; font-weight: 600;"
                      " padding: 4px 8px; }"_s.arg(cssColor(bg), cssColor(fg)));
        // Kept as a dynamic property, so the kind of message can also be read through a plain
        // QWidget pointer.
        setProperty("messageError", isError);
        place();
        show();
        raise();
        // Starting a running timer begins its time anew, so a message that replaces another gets
        // its full time.
        m_timer.start(shownFor(text, isError, !m_action->isHidden()));
    }

    bool isError() const { return property("messageError").toBool(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A hidden bar needs no moving, since showText places it before showing it. By the time a
        // resize event arrives the window already has its new size, so place() reads the right
        // numbers.
        if (watched == parent() && event->type() == QEvent::Resize && isVisible())
            place();
        // The event is passed on rather than consumed; returning true here would keep the window
        // from handling its own resize.
        return QFrame::eventFilter(watched, event);
    }

private:
    void place()
    {
        const QWidget *w = parentWidget();
        // Leaves 16 pixels on either side and stops growing at 560: a window 400 wide gets a bar
        // of 368, one 1000 wide gets 560.
        const int width = std::min(w->width() - 32, 560);
        // Asks isHidden and not isVisible, because showText calls this while the bar itself may
        // still be hidden, and a child of a hidden widget never counts as visible.
        const int button = !m_action->isHidden() ? m_action->sizeHint().width() + 12 : 0;
        // The 32 are the layout's left and right margins. A wrapped label's height follows from
        // its width, so the width is fixed before the height is asked for; the floor of 40 keeps
        // it positive in a very narrow window.
        m_label->setFixedWidth(std::max(width - 32 - button, 40));
        adjustSize();
        resize(width, sizeHint().height());
        // Centred, with its lower edge 24 pixels above the window's: a bar of 560 in a window of
        // 1000 starts at x = 220.
        move((w->width() - width) / 2, w->height() - height() - 24);
    }

    QLabel *m_label = nullptr;
    QPushButton *m_action = nullptr;
    // Held until the button is pressed or another message comes. The timer only hides the bar and
    // leaves this in place.
    std::function<void()> m_run;
    QTimer m_timer;
};

} // namespace

void showMessage(QWidget *context, const QString &given, bool isError)
{
    // Messages carry the server's own words (an error's title).
    const QString text = capped(given, maxTextChars);
    // Asked before the context is looked at, so a seam hears the message even when there is no
    // widget to show it on.
    if (g_seam) {
        g_seam->message(text, isError);
        return;
    }
    if (!context)
        return;
    QWidget *window = context->window();
    // Direct children only, so the bar of another window nested below this one, such as a dialog,
    // is not taken for this window's own.
    auto *bar = window->findChild<MessageBar *>(u"kovnel-message-bar"_s, Qt::FindDirectChildrenOnly);
    // Made on the first message, then owned by the window and reused for later ones.
    if (!bar)
        bar = new MessageBar(window);
    bar->showText(text, isError);
}

void showMessage(QWidget *context, const QString &given, bool isError, const QString &actionLabel,
                 std::function<void()> action)
{
    const QString text = capped(given, maxTextChars);
    // The seam gets the label and the action untouched, and it decides whether the action ever
    // runs.
    if (g_seam) {
        g_seam->messageWithAction(text, isError, actionLabel, std::move(action));
        return;
    }
    if (!context)
        return;
    QWidget *window = context->window();
    auto *bar = window->findChild<MessageBar *>(u"kovnel-message-bar"_s, Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = new MessageBar(window);
    bar->showText(text, isError, actionLabel, std::move(action));
}

// ---- runGuarded ----------------------------------------------------------------------------

QCoro::Task<bool> runGuarded(QWidget *context, std::function<QCoro::Task<>()> action,
                             std::optional<QString> successMessage)
{
    // The widget can be destroyed while the action is awaited. The outcome is still returned then,
    // but no message is shown.
    QPointer<QWidget> guard(context);
    std::optional<QString> failure;
    try {
        // The action is a by-value parameter and so lives in this coroutine's frame. A coroutine
        // lambda reads its captures from the lambda object, which therefore has to outlast the
        // await.
        co_await action();
    } catch (const AppError &e) {
        // Server errors (and every other error of ours) carry a message meant for the user.
        failure = e.message();
    } catch (...) {
        // Anything that is not an AppError is also turned into a message and a false result, so an
        // exception from the action does not reach the caller.
        failure = u"Beklenmeyen bir hata oluştu: "_s + describeException(std::current_exception());
    }
    if (failure) {
        if (guard)
            showMessage(guard, *failure, true);
        co_return false;
    }
    if (successMessage && guard)
        showMessage(guard, *successMessage);
    co_return true;
}

// ---- dialog plumbing -----------------------------------------------------------------------

namespace {

// A rounded panel in the middle of a sheet over the window: a click on the dimmed window
// around it cancels, as Escape does (a separate dialog window never hears of that click; the
// window under it is blocked).
QDialog *makeDialog(QWidget *context, const QString &title, QVBoxLayout **bodyOut)
{
    // The caller gets the column to fill through bodyOut, already holding the heading if there is
    // one. The date and time pickers pass an empty title and so start with an empty column.
    Sheet::Options options;
    options.placement = Sheet::Placement::centre;
    options.maxWidth = 420;
    auto *dialog = new Sheet(context, u"kovnel-dialog"_s, options);
    dialog->setWindowTitle(title);
    QVBoxLayout *layout = dialog->column();
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(14);
    if (!title.isEmpty()) {
        auto *heading = new QLabel(title, dialog->panel());
        heading->setObjectName(u"dialog-title"_s);
        // A title may quote a record's name, and markup in that name should appear as written.
        heading->setTextFormat(Qt::PlainText);
        heading->setWordWrap(true);
        AppText::heading.applyTo(heading);
        layout->addWidget(heading);
    }
    *bodyOut = layout;
    return dialog;
}

QPushButton *addButton(QDialog *dialog, QHBoxLayout *row, const QString &text, const char *kind, const char *name)
{
    auto *b = new QPushButton(text, dialog);
    b->setObjectName(QString::fromLatin1(name));
    // Without a kind the property stays unset and the button keeps the ordinary look.
    if (kind)
        b->setProperty("kind", QString::fromLatin1(kind));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then press
    // one nobody chose. With this off, only a button made default on purpose takes Enter from
    // elsewhere in the dialog.
    b->setAutoDefault(false);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(b);
    return b;
}

QHBoxLayout *buttonRow(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // The stretch comes first and takes the spare width, which pushes the buttons to the right
    // edge.
    row->addStretch(1);
    layout->addSpacing(6);
    layout->addLayout(row);
    return row;
}

// The real dialogs; each answers like the seam does.
QCoro::Task<std::optional<QVariant>> showConfirm(QWidget *context, DialogRequest req)
{
    QVBoxLayout *layout = nullptr;
    // Held in a QPointer because the dialog may be deleted, for example along with its window,
    // before the await returns.
    QPointer<QDialog> dialog = makeDialog(context, req.title, &layout);
    auto *body = new QLabel(req.message, dialog);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    AppText::body.withColor(AppColors::muted).applyTo(body);
    layout->addWidget(body);
    QHBoxLayout *row = buttonRow(layout);
    QPushButton *cancel = addButton(dialog, row, req.cancelLabel, "text", "dialog-cancel");
    QPushButton *ok = addButton(dialog, row, req.confirmLabel, req.destructive ? "destructive" : nullptr, "dialog-confirm");
    ok->setMinimumHeight(44);
    // Enter answers with the button that loses nothing: a question about deleting or dropping
    // something is confirmed only by pressing its red button.
    (req.destructive ? cancel : ok)->setDefault(true);
    // 2 = cancel button, Accepted = confirm, Rejected = closed another way (Escape).
    QObject::connect(cancel, &QPushButton::clicked, dialog, [d = dialog.data()] { d->done(2); });
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    const int result = co_await openAndWait(dialog);
    if (dialog)
        dialog->deleteLater();
    // Three outcomes leave here: true, false for the cancel button, and no answer for a dialog
    // closed another way. A seam can tell the last two apart in the same manner.
    if (result == QDialog::Accepted)
        co_return QVariant(true);
    if (result == 2)
        co_return QVariant(false);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QVariant>> showPrompt(QWidget *context, DialogRequest req)
{
    QVBoxLayout *layout = nullptr;
    QPointer<QDialog> dialog = makeDialog(context, req.title, &layout);
    QWidget *field = nullptr;
    // Hides which of the two editors is in use, so the code below reads the text the same way for
    // both. It points into the editor and must not be called once the dialog is gone.
    std::function<QString()> textOf;
    if (req.multiline) {
        auto *edit = new QPlainTextEdit(dialog);
        edit->setPlaceholderText(req.message);
        // Tab moves on to the buttons instead of being typed into the text.
        edit->setTabChangesFocus(true);
        const qreal line = QFontMetricsF(AppText::body.font()).lineSpacing();
        // Room for two to four lines plus 30 pixels: with a line spacing of 20 the field is
        // between 70 and 110 high, and longer text scrolls.
        edit->setMinimumHeight(int(line * 2 + 30));
        edit->setMaximumHeight(int(line * 4 + 30));
        textOf = [edit] { return edit->toPlainText(); };
        field = edit;
    } else {
        auto *edit = new QLineEdit(dialog);
        edit->setPlaceholderText(req.message);
        textOf = [edit] { return edit->text(); };
        field = edit;
    }
    field->setObjectName(u"dialog-field"_s);
    layout->addWidget(field);
    auto *error = new QLabel(dialog);
    error->setObjectName(u"dialog-error"_s);
    error->setTextFormat(Qt::PlainText);
    error->setWordWrap(true);
    AppText::caption.withColor(AppColors::danger).applyTo(error);
    error->hide();
    layout->addWidget(error);
    // The first edit after a refusal takes the complaint away. The style has to be unpolished and
    // polished because Qt does not re-evaluate property selectors in a style sheet when a dynamic
    // property changes.
    onValueChanged(field, error, [error, field] {
        error->hide();
        field->setProperty("error", false);
        field->style()->unpolish(field);
        field->style()->polish(field);
    });
    QHBoxLayout *row = buttonRow(layout);
    QPushButton *cancel = addButton(dialog, row, req.cancelLabel, "text", "dialog-cancel");
    QPushButton *ok = addButton(dialog, row, req.confirmLabel, nullptr, "dialog-confirm");
    ok->setMinimumHeight(44);
    const auto check = req.check;
    // Accepts unless the check turns the text down; then the reason stays under the field.
    const auto submit = [d = dialog.data(), check, textOf, error, field] {
        if (check) {
            // Blank text is let through even when the check objects to it: the dialog closes and
            // the calling helper decides what an empty answer means.
            if (const std::optional<QString> problem = check(textOf().trimmed()); problem && !textOf().trimmed().isEmpty()) {
                error->setText(*problem);
                error->show();
                field->setProperty("error", true);
                field->style()->unpolish(field);
                field->style()->polish(field);
                // Puts the cursor back in the field, since the click on the button may have moved
                // the focus away.
                field->setFocus();
                return;
            }
        }
        d->accept();
    };
    // Unlike the confirm dialog, the cancel button and Escape give the same result here: no
    // answer.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, submit);
    // Only the single-line field submits on Enter; in the multi-line one Enter starts a new line
    // and the button is the way to submit.
    if (auto *line = qobject_cast<QLineEdit *>(field))
        QObject::connect(line, &QLineEdit::returnPressed, dialog, submit);
    field->setFocus();
    const int result = co_await openAndWait(dialog);
    std::optional<QVariant> out;
    // The dialog is checked first because the editor dies with it, and textOf would then read a
    // deleted widget. The text goes out untrimmed; the helpers trim it, as they do a seam's
    // answer.
    if (dialog && result == QDialog::Accepted)
        out = QVariant(textOf());
    if (dialog)
        dialog->deleteLater();
    co_return out;
}

QCoro::Task<std::optional<QVariant>> showDatePicker(QWidget *context, DialogRequest req)
{
    QVBoxLayout *layout = nullptr;
    QPointer<QDialog> dialog = makeDialog(context, QString(), &layout);
    auto *help = new QLabel(req.message, dialog);
    AppText::small.applyTo(help);
    layout->addWidget(help);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(u"dialog-calendar"_s);
    // Month and day names are Turkish whatever the system's language, to match the texts around
    // them.
    calendar->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Set before the selected day, which is held to the range in force when it is set.
    calendar->setDateRange(req.firstDate, req.lastDate);
    // An initial day outside the range is clamped by the calendar to the nearest end.
    calendar->setSelectedDate(req.initialDate);
    // Token colours instead of the widget's stock look (red weekends, green arrows).
    QTextCharFormat dayFormat;
    // Foreground alone is set, which is enough to replace the red the calendar gives weekends.
    dayFormat.setForeground(AppColors::ink.resolved());
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), dayFormat); // the header takes it too
    QTextCharFormat headerFormat;
    headerFormat.setForeground(AppColors::faint.resolved());
    headerFormat.setFont(AppText::caption.withWeight(700).font());
    calendar->setHeaderTextFormat(headerFormat);
    calendar->setStyleSheet(u"QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
                            " QCalendarWidget QToolButton { color: %2; background: transparent; border: none;"
                            " padding: 6px; %3 }"
                            " QCalendarWidget QAbstractItemView { background: %1; color: %2;"
                            " selection-background-color: %4; selection-color: %5; }"_s
                                .arg(cssColor(AppColors::surface), cssColor(AppColors::ink), cssFont(AppText::title),
                                     cssColor(AppColors::primary), cssColor(AppColors::onPrimary)));
    // These are the object names Qt gives the calendar's own arrow buttons. If a button is not
    // found, its icon is simply left as it was.
    if (auto *prev = calendar->findChild<QToolButton *>(u"qt_calendar_prevmonth"_s))
        setThemedIcon(prev, [] { return QIcon(AppFonts::iconPixmap(AppIcons::chevronLeft, AppColors::ink.resolved(), 20, 2.0)); });
    if (auto *next = calendar->findChild<QToolButton *>(u"qt_calendar_nextmonth"_s))
        setThemedIcon(next, [] { return QIcon(AppFonts::iconPixmap(AppIcons::chevronRight, AppColors::ink.resolved(), 20, 2.0)); });
    layout->addWidget(calendar);
    QHBoxLayout *row = buttonRow(layout);
    QPushButton *cancel = addButton(dialog, row, u"İptal"_s, "text", "dialog-cancel");
    QPushButton *ok = addButton(dialog, row, req.confirmLabel, "text", "dialog-confirm");
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    // A double click on a day, or Enter on it, answers at once without the confirm button.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    const int result = co_await openAndWait(dialog);
    std::optional<QVariant> out;
    // As in the prompt, the widget is read only while the dialog that owns it still exists.
    if (dialog && result == QDialog::Accepted)
        out = QVariant(calendar->selectedDate());
    if (dialog)
        dialog->deleteLater();
    co_return out;
}

QCoro::Task<std::optional<QVariant>> showTimePicker(QWidget *context, DialogRequest req)
{
    QVBoxLayout *layout = nullptr;
    QPointer<QDialog> dialog = makeDialog(context, QString(), &layout);
    auto *help = new QLabel(req.message, dialog);
    AppText::small.applyTo(help);
    layout->addWidget(help);
    auto *edit = new QTimeEdit(req.initialTime, dialog);
    edit->setObjectName(u"dialog-time"_s);
    // The format also decides what can be edited: hours on the 24-hour clock and minutes, no
    // seconds.
    edit->setDisplayFormat(u"HH:mm"_s);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->setAlignment(Qt::AlignCenter);
    edit->setStyleSheet(u"QTimeEdit { padding: 8px; %1 }"_s.arg(cssFont(AppText::display)));
    layout->addWidget(edit);
    QHBoxLayout *row = buttonRow(layout);
    QPushButton *cancel = addButton(dialog, row, u"İptal"_s, "text", "dialog-cancel");
    QPushButton *ok = addButton(dialog, row, req.confirmLabel, "text", "dialog-confirm");
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    edit->setFocus();
    const int result = co_await openAndWait(dialog);
    std::optional<QVariant> out;
    if (dialog && result == QDialog::Accepted)
        out = QVariant(edit->time());
    if (dialog)
        dialog->deleteLater();
    co_return out;
}

// The sheet: pinned to the bottom of the window, rows in a rounded group. It has no cancel
// button, so it has a close button.
QCoro::Task<std::optional<QVariant>> showSheet(QWidget *context, DialogRequest req)
{
    // A choice of one row from a list. Pressing a row answers straight away, so there is nothing
    // to confirm, and closing the sheet gives no answer.
    Sheet::Options options;
    options.closeButton = true;
    options.maxHeightShare = 0.7;
    QPointer<Sheet> dialog = new Sheet(context, u"kovnel-sheet"_s, options);
    QFrame *panel = dialog->panel();
    QVBoxLayout *layout = dialog->column();
    layout->setContentsMargins(20, 14, 20, 16);
    auto *heading = new QLabel(req.title, panel);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    heading->setContentsMargins(0, 0, 36, 0); // clear of the close button
    AppText::heading.applyTo(heading);
    layout->addWidget(heading);
    layout->addSpacing(12);

    auto *group = new QFrame(panel);
    group->setObjectName(u"sheet-group"_s);
    // Set on the group, so the button rules reach the rows inside it but not the sheet's close
    // button.
    group->setStyleSheet(u"QFrame#sheet-group { background: %1; border: 1px solid %2; border-radius: 20px; }"
                         " QPushButton { background: transparent; border: none; border-radius: 0px; min-height: 0px;"
                         " padding: 13px 15px; text-align: left; color: %3; %4 }"
                         " QPushButton:hover { background: %5; }"
                         " QFrame[kind=\"divider\"] { background: %6; }"_s
                             .arg(cssColor(AppColors::surface), cssColor(AppColors::cardEdge), cssColor(AppColors::ink),
                                  cssFont(AppText::title), cssColor(AppColors::surfaceHigh),
                                  cssColor(AppColors::divider)));
    auto *rows = new QVBoxLayout(group);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    for (int i = 0; i < req.items.size(); ++i) {
        // Lines go between rows and not around them: three items get two dividers, and one item
        // gets none.
        if (i > 0) {
            auto *line = new QFrame(group);
            line->setProperty("kind", u"divider"_s);
            line->setFixedHeight(1);
            rows->addWidget(line);
        }
        auto *row = new QPushButton(req.items.at(i), group);
        row->setObjectName(u"sheet-row-%1"_s.arg(i));
        // The list of marks may be shorter than the items, or empty; rows beyond its end are left
        // unmarked.
        if (i < req.checked.size() && req.checked.at(i)) {
            setThemedIcon(row, AppIcons::check, AppColors::accent, 20);
            row->setLayoutDirection(Qt::RightToLeft); // the check mark at the end of the row
        }
        // The offset of 100 keeps rows apart from QDialog's own codes, 0 for rejected and 1 for
        // accepted. Row 0 ends with 100 and row 3 with 103; without the offset, choosing the first
        // row would look like closing the sheet.
        QObject::connect(row, &QPushButton::clicked, dialog, [d = dialog.data(), i] { d->done(100 + i); });
        rows->addWidget(row);
    }
    layout->addWidget(dialog->scrollFor(group));

    const int result = co_await openAndWait(dialog);
    if (dialog)
        dialog->deleteLater();
    // Takes the offset off again, so 103 becomes row 3. Anything below 100 means the sheet was
    // closed without a choice.
    if (result >= 100)
        co_return QVariant(result - 100);
    co_return std::nullopt;
}

// The one gate for questions: helpers come through here, so a seam sees the same bounded texts a
// real dialog would show. The request is taken by value, which allows it to be changed here and
// keeps it alive across the awaits.
QCoro::Task<std::optional<QVariant>> ask(QWidget *context, DialogRequest request)
{
    // Questions name records of the server ("… silinsin mi?"): whatever a name holds, the
    // dialog lays out a bounded text.
    request.title = capped(request.title, maxLineChars);
    request.message = capped(request.message, maxTextChars);
    for (QString &item : request.items)
        item = capped(item, maxLineChars);
    // A seam answers at once, without suspending and without using the context, which may then be
    // null.
    if (g_seam)
        co_return g_seam->answer(request);
    // There is no default case, so a compiler that checks enum switches can point out a new kind
    // that has no dialog yet.
    switch (request.kind) {
    case DialogRequest::Kind::confirm:
        co_return co_await showConfirm(context, request);
    case DialogRequest::Kind::prompt:
        co_return co_await showPrompt(context, request);
    case DialogRequest::Kind::date:
        co_return co_await showDatePicker(context, request);
    case DialogRequest::Kind::time:
        co_return co_await showTimePicker(context, request);
    case DialogRequest::Kind::sheet:
        co_return co_await showSheet(context, request);
    }
    co_return std::nullopt;
}

} // namespace

// ---- the helpers ---------------------------------------------------------------------------

QCoro::Task<bool> confirm(QWidget *context, QString title, QString message, QString confirmLabel, QString cancelLabel,
                          bool destructive)
{
    DialogRequest req;
    req.kind = DialogRequest::Kind::confirm;
    req.title = title;
    req.message = message;
    req.confirmLabel = confirmLabel;
    req.cancelLabel = cancelLabel;
    req.destructive = destructive;
    const std::optional<QVariant> answer = co_await ask(context, req);
    // Only an outright yes counts: the cancel button (false) and Escape (no value) both come back
    // as false.
    co_return answer.has_value() && answer->toBool();
}

QCoro::Task<std::optional<QString>> promptText(QWidget *context, QString title, QString hint, QString confirmLabel,
                                               bool multiline)
{
    DialogRequest req;
    req.kind = DialogRequest::Kind::prompt;
    req.title = title;
    // The hint travels in the message field, which the prompt shows as the field's placeholder.
    req.message = hint;
    req.confirmLabel = confirmLabel;
    req.cancelLabel = u"Vazgeç"_s;
    req.multiline = multiline;
    const std::optional<QVariant> answer = co_await ask(context, req);
    if (!answer)
        co_return std::nullopt;
    const QString text = answer->toString().trimmed();
    // Blank text counts as cancelled, so the caller cannot tell the two apart. promptTextOrCancel
    // is the variant that can.
    if (text.isEmpty())
        co_return std::nullopt;
    co_return text;
}

QCoro::Task<std::optional<QString>> promptChecked(QWidget *context, QString title, QString hint, QString confirmLabel,
                                                  std::function<std::optional<QString>(const QString &)> check,
                                                  bool multiline)
{
    DialogRequest req;
    req.kind = DialogRequest::Kind::prompt;
    req.title = title;
    req.message = hint;
    req.confirmLabel = confirmLabel;
    req.cancelLabel = u"Vazgeç"_s;
    req.multiline = multiline;
    // Sent along so that the real dialog can refuse a text while still open, without losing what
    // was typed.
    req.check = check;
    // The loop may ask more than once with an await in between, so the context is followed by a
    // QPointer and not kept as a raw pointer.
    QPointer<QWidget> guard(context);
    for (;;) {
        const std::optional<QVariant> answer = co_await ask(guard, req);
        if (!answer)
            co_return std::nullopt;
        const QString text = answer->toString().trimmed();
        if (text.isEmpty())
            co_return std::nullopt;
        // Checks again because a seam's answer has not been through the dialog. A user's answer is
        // thus checked twice, so the check should give the same verdict for the same text and have
        // no side effects.
        const std::optional<QString> problem = check ? check(text) : std::nullopt;
        if (!problem)
            co_return text;
        // Only a seam gets here (the real dialog keeps itself open): it hears the reason and
        // is asked again, as the user would be.
        if (!g_seam)
            co_return std::nullopt;
        // With a script of a refused text followed by a good one, the seam records one error
        // message and the second text is returned. The loop ends on an accepted text, a blank one
        // or no answer, and a ScriptedDialogs that has run out gives the last of these.
        g_seam->message(*problem, true);
    }
}

QCoro::Task<std::optional<QString>> promptTextOrCancel(QWidget *context, QString title, QString hint,
                                                       QString confirmLabel, bool multiline)
{
    DialogRequest req;
    req.kind = DialogRequest::Kind::prompt;
    req.title = title;
    req.message = hint;
    req.confirmLabel = confirmLabel;
    req.cancelLabel = u"Vazgeç"_s;
    req.multiline = multiline;
    const std::optional<QVariant> answer = co_await ask(context, req);
    if (!answer)
        co_return std::nullopt;
    // An empty string means the user confirmed a blank field, for instance to clear a value; no
    // value means the question was cancelled.
    co_return answer->toString().trimmed();
}

QCoro::Task<std::optional<QDateTime>> pickDateTime(QWidget *context, std::optional<QDateTime> initial, bool withTime,
                                                   const Clock *clock)
{
    QPointer<QWidget> guard(context);
    // The clock is optional, and the system time stands in for it. Everything below works in local
    // time, so the day offered is the one on the user's own calendar.
    const QDateTime now = (clock ? clock->now() : QDateTime::currentDateTime()).toLocalTime();
    // Without an initial value the pickers start at today, 17:00.
    const QDateTime start = initial ? initial->toLocalTime() : QDateTime(now.date(), QTime(17, 0), Qt::LocalTime);

    DialogRequest dateReq;
    dateReq.kind = DialogRequest::Kind::date;
    dateReq.message = u"Tarih seçin"_s;
    dateReq.confirmLabel = u"Tamam"_s;
    dateReq.cancelLabel = u"İptal"_s;
    dateReq.initialDate = start.date();
    // Runs from 1 January five years back to 1 January five years ahead, both included: in 2030
    // that is from 1 January 2025 to 1 January 2035, so the last year offers a single day.
    dateReq.firstDate = QDate(now.date().year() - 5, 1, 1);
    dateReq.lastDate = QDate(now.date().year() + 5, 1, 1);
    const std::optional<QVariant> day = co_await ask(context, dateReq);
    if (!day || !day->toDate().isValid())
        co_return std::nullopt;
    const QDate chosen = day->toDate();
    // When no time is wanted, the day comes back as local midnight.
    if (!withTime)
        co_return QDateTime(chosen, QTime(0, 0), Qt::LocalTime);
    // The window may have closed while the date was being chosen, and then there is nothing to
    // open the second dialog over. This applies under a seam too, so asking for a time needs a
    // live context in either case.
    if (!guard)
        co_return std::nullopt;

    DialogRequest timeReq;
    timeReq.kind = DialogRequest::Kind::time;
    timeReq.message = u"Saat seçin"_s;
    timeReq.confirmLabel = u"Tamam"_s;
    timeReq.cancelLabel = u"İptal"_s;
    // Seconds are dropped, as the time field shows hours and minutes only.
    timeReq.initialTime = QTime(start.time().hour(), start.time().minute());
    const std::optional<QVariant> time = co_await ask(guard, timeReq);
    // Cancelling the second step does not throw away the day already chosen: it is combined with
    // the time that was offered. With an initial time of 14:35 the result is the new day at 14:35.
    if (!time || !time->toTime().isValid())
        co_return QDateTime(chosen, timeReq.initialTime, Qt::LocalTime);
    // Cuts a seam's answer to whole minutes as well, so both routes give the same precision.
    const QTime t = time->toTime();
    co_return QDateTime(chosen, QTime(t.hour(), t.minute()), Qt::LocalTime);
}

QCoro::Task<std::optional<QDate>> pickDay(QWidget *context, QString help, QString confirmLabel, QDate initial,
                                          QDate first, QDate last)
{
    // The range must be in order, first no later than last, because std::clamp at the end is
    // undefined for a reversed one.
    DialogRequest req;
    req.kind = DialogRequest::Kind::date;
    req.message = help;
    req.confirmLabel = confirmLabel;
    req.cancelLabel = u"İptal"_s;
    req.initialDate = initial;
    req.firstDate = first;
    req.lastDate = last;
    const std::optional<QVariant> day = co_await ask(context, req);
    if (!day || !day->toDate().isValid())
        co_return std::nullopt;
    // The seam's answer is held to the range as the calendar holds the user's.
    co_return std::clamp(day->toDate(), first, last);
}

QCoro::Task<std::optional<int>> pickIndexFromSheet(QWidget *context, QString title, QStringList labels,
                                                   QList<bool> checked)
{
    DialogRequest req;
    req.kind = DialogRequest::Kind::sheet;
    req.title = title;
    req.items = labels;
    // Matched to the labels by position, so checked.at(i) marks labels.at(i).
    req.checked = checked;
    const std::optional<QVariant> answer = co_await ask(context, req);
    if (!answer)
        co_return std::nullopt;
    // The index counts from 0 in the order of the labels. A seam's number is passed on as given,
    // so a script has to name a row that exists.
    co_return answer->toInt();
}

} // namespace kovnel
