/*
 * Shows one work item as a scrolling page of cards and carries out the moves a user makes on it. A
 * watch on the item's provider calls render(), which draws the top bar, then the content or a
 * loading or error view, and the comment box; an unchanged bar or content is left alone. An action
 * asks what it has to ask, then gives a free coroutine to runGuarded. That coroutine calls the
 * repository and invalidates the work data, so the result comes back through the watch. m_moving
 * keeps two actions from overlapping, and m_sending does the same for comments.
 */
#include "app/features/work/work_detail_screen.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/fmt.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/form_manners.h"
#include "app/core/ui/themed_style.h"
#include "app/data/offline_controller.h"
#include "app/data/session_providers.h"
#include "app/data/team_providers.h"
#include "app/features/documents/document_section.h"
#include "app/features/work/work_actions.h"
#include "app/features/work/work_sheet.h"
#include "app/features/work/work_style.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_box.h"
#include "app/widgets/kit_chips.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/screen_refresh.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// Every change from this page ends here: the lists, the counts, this item and its case.
void refreshAllFor(ProviderContainer &c, const WorkItemDetail &d) { invalidateWorkData(c, d.caseId, d.id); }

// The page is built from the outside in: each widget is made in its place, so that putting a
// finished part in its place does not pass the style down through all of it once more per level.

// A plain card made in `parent`, and the box inside it to fill.
KitBox *cardIn(QWidget *parent, const QString &name)
{
    // The box starts without a parent because the card takes it in as its content. Callers get the
    // inner box, not the card, and must use cardOf() when they put the finished card in a layout.
    auto *box = new KitBox;
    auto *card = new AppCard(box, {}, parent);
    card->setObjectName(name);
    return box;
}

// Relies on the card being the direct parent of its content. A wrapper widget put between the two
// would make this return the wrapper instead of the card.
QWidget *cardOf(QWidget *content) { return content->parentWidget(); }

// The margins are zeroed because a Qt layout otherwise adds the style's own margins on top of the
// card's padding. The layout is installed on `w`, so `w` must not have one yet.
QVBoxLayout *columnIn(QWidget *w, int spacing = 8)
{
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    return col;
}

// The text has no parent until a layout of a parented widget takes it, so a caller must add the
// result to one. An empty `name` leaves the object name unset.
KitText *plainText(const QString &text, const TextStyle &style, int maxLines = 1, const QString &name = {})
{
    auto *t = new KitText(text, style);
    t->setMaxLines(maxLines);
    if (!name.isEmpty())
        t->setObjectName(name);
    return t;
}

// Fills the card from top to bottom: kind and code, title, chips, then a box for the case when the
// item has one. `openCase` is moved into that case box, so for an item without a case it is simply
// dropped.
QWidget *headerCard(QWidget *parent, const WorkItemDetail &d, std::function<void()> openCase)
{
    KitBox *box = cardIn(parent, u"workHeader"_s);
    QVBoxLayout *col = columnIn(box, 10);
    auto *kindRow = new QHBoxLayout;
    kindRow->setSpacing(8);
    kindRow->addWidget(new KitIcon(kindIcon(d.kind), 18, AppColors::muted));
    auto *kind = plainText(label(d.kind), AppText::small.withWeight(700), 1, u"workKind"_s);
    kind->setSingleLine(true);
    kindRow->addWidget(kind);
    kindRow->addStretch(1);
    auto *code = plainText(d.code, AppText::caption, 1, u"workCode"_s);
    code->setSingleLine(true);
    kindRow->addWidget(code);
    col->addLayout(kindRow);
    col->addWidget(plainText(d.title, AppText::heading.withSize(21), 6, u"workTitle"_s));

    // The chips sit in a wrapping layout, so on a narrow page they flow onto further lines instead
    // of widening the card.
    auto *chips = new KitBox(box);
    chips->setObjectName(u"workChips"_s);
    auto *wrap = new WrapLayout(chips, 8, 6);
    auto addChip = [wrap](StatusChip *chip, const QString &name) {
        chip->setObjectName(name);
        wrap->addWidget(chip);
    };
    addChip(new StatusChip(label(d.status), statusTone(d.status), std::nullopt, false), u"workStatusChip"_s);
    // Just the acil priority carries an icon; the others are told apart by label and tone.
    addChip(new StatusChip(label(d.priority), priorityTone(d.priority),
                           d.priority == WorkPriority::acil ? std::optional<AppIcon>(WorkIcons::priorityHigh) : std::nullopt,
                           false),
            u"workPriorityChip"_s);
    // The chip is there even for an item without a due date, since relativeDue takes the optional
    // as it is. The danger colour follows the item's own isOverdue flag and is not worked out from
    // the date here.
    addChip(new StatusChip(Fmt::relativeDue(d.dueAt), d.isOverdue ? KitColor(AppColors::danger) : KitColor(AppColors::muted),
                           WorkIcons::clock, false),
            u"workDueChip"_s);
    if (d.requiresApproval)
        addChip(new StatusChip(u"Onay gerekli"_s, WorkTones::blue, WorkIcons::verified, false), u"workApprovalChip"_s);
    col->addWidget(chips);

    if (d.caseId) {
        // The inner box stays parentless until the card below takes it, so its texts are already
        // in place when the card is constructed.
        auto *inner = new KitBox;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new KitIcon(WorkIcons::folder, 20, AppColors::accent), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        // The case fields are optional apart from the id, so value_or puts empty text in for a
        // missing one instead of reading an empty optional.
        texts->addWidget(plainText(d.caseFileNumber.value_or(QString()) + u" · "_s + d.clientName.value_or(QString()),
                                   AppText::title.withSize(13.5), 1, u"workCaseLine"_s));
        texts->addWidget(plainText(d.caseTitle.value_or(QString()), AppText::small, 1, u"workCaseTitle"_s));
        row->addLayout(texts, 1);
        row->addWidget(new KitIcon(AppIcons::chevronRight, 20, AppColors::faint));
        // Made whole before its card: a card that opens something is named after what it holds.
        auto *caseBox = new AppCard(inner,
                                    AppCardOptions{.padding = {12, 10, 12, 10}, .onTap = std::move(openCase),
                                                   .borderColor = AppColors::line, .color = AppColors::surfaceLow,
                                                   .radius = 14},
                                    box);
        caseBox->setObjectName(u"workCaseBox"_s);
        col->addWidget(caseBox);
    }
    return cardOf(box);
}

// Room kept for something drawn in its place: a box layout puts its spacing on either side, as
// it does for a widget (an empty item gets none).
class DrawnSlot : public QSpacerItem {
public:
    DrawnSlot(int w, int h, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
        : QSpacerItem(w, h, horizontal, vertical)
    {
    }
    // QSpacerItem answers true here, and a box layout leaves out the spacing beside empty items.
    // Without this override the text after an icon would move left by the row's spacing, 12 px in
    // infoRow.
    bool isEmpty() const override { return false; }
};

// A row of a card that draws its leading icon itself, in the room a spacer keeps for it where an
// icon widget would stand: a page of such rows is made, shown, laid out and deleted with one widget
// less per row, and looks the same.
class IconRow : public KitBox {
public:
    // The slot is made here but the row does not delete it. Whoever builds the row must add slot()
    // to the row's layout, once, and the layout then owns it. Painting reads the slot's geometry,
    // so it has to stay in that layout for as long as the row lives.
    IconRow(const AppIcon &icon, int size, const AdaptiveColor &color, bool top, QWidget *parent)
        : KitBox(parent), m_icon(icon), m_size(size), m_color(color), m_top(top),
          m_slot(new DrawnSlot(size, size, QSizePolicy::Fixed, QSizePolicy::Fixed))
    {
    }
    // The icon's place, for the row's layout to take (and own).
    QSpacerItem *slot() const { return m_slot; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Where the layout put a widget of the icon's size: at the top, or centred in the row.
        const QRect r = m_slot->geometry();
        // A horizontal box layout gives a spacer the full height of the row, so the centring has
        // to be done here. With a row area 40 px high and an 18 px icon, the icon starts (40 - 18)
        // / 2 = 11 px below the top.
        const int y = m_top ? r.y() : r.y() + (r.height() - m_size) / 2;
        const QRect box(r.x(), y, m_size, m_size);
        QPainter p(this);
        // Cut to its box, as the icon's own widget was.
        p.setClipRect(box);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The colour is resolved at each paint instead of being stored, so a repaint after a theme
        // change uses the new theme's value.
        kit::paintIcon(p, m_icon, box, m_size, m_color.resolved());
    }

private:
    AppIcon m_icon;
    int m_size;
    AdaptiveColor m_color;
    bool m_top;
    QSpacerItem *m_slot;
};

// A column of rows with a 1 px rule between each two, drawn by the column in the room a spacer
// keeps for it (as the kit's divider widget would draw it there).
class RuledColumn : public KitBox {
public:
    // The rules are plain layout items owned by the column passed to addRows(), and m_rules just
    // points at them. That column must be this widget's own layout, because the geometries are
    // used as this widget's coordinates, and its items must not be removed while the widget can
    // still paint.
    explicit RuledColumn(QWidget *parent) : KitBox(parent) {}
    void addRows(QVBoxLayout *column, const QList<QWidget *> &rows)
    {
        for (int i = 0; i < rows.size(); ++i) {
            if (i > 0) {
                // A rule goes in before each row except the first, so four rows get three rules
                // and a single row gets none. The column is expected to have zero spacing;
                // otherwise there would be a gap on both sides of the line.
                auto *rule = new DrawnSlot(0, 1, QSizePolicy::Minimum, QSizePolicy::Fixed);
                m_rules << rule;
                column->addItem(rule);
            }
            column->addWidget(rows[i]);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The positions are read at paint time, so the lines follow the rows after a resize
        // without any bookkeeping.
        for (const QSpacerItem *rule : m_rules)
            p.fillRect(rule->geometry(), AppColors::divider.resolved());
    }

private:
    QList<QSpacerItem *> m_rules;
};

// `name` becomes the row's object name, and the person's name label gets it with ".name" added:
// "meta.assignedTo" gives "meta.assignedTo.name".
QWidget *personRow(QWidget *parent, const QString &labelText, const UserSummary &user, const QString &name)
{
    auto *row = new KitBox(parent);
    row->setObjectName(name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(12);
    line->addWidget(new UserAvatar(user, 17));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(plainText(labelText, AppText::caption));
    texts->addWidget(plainText(user.fullName, AppText::title, 1, name + u".name"_s));
    line->addLayout(texts, 1);
    line->addWidget(new RoleChip(user.role), 0, Qt::AlignVCenter);
    return row;
}

// Builds an IconRow whose slot stands first in the line, where an icon widget would be. The
// stretch between the two texts pushes the value to the right edge, and both are kept on a single
// line.
QWidget *infoRow(QWidget *parent, const AppIcon &icon, const QString &labelText, const QString &value,
                 const QString &name)
{
    auto *row = new IconRow(icon, 18, AppColors::muted, false, parent);
    row->setObjectName(name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 9, 0, 9);
    line->setSpacing(12);
    line->addItem(row->slot());
    auto *l = plainText(labelText, AppText::body.withColor(AppColors::muted));
    l->setSingleLine(true);
    line->addWidget(l);
    line->addStretch(1);
    auto *v = plainText(value, AppText::body.withWeight(600), 1, name + u".value"_s);
    v->setSingleLine(true);
    line->addWidget(v);
    return row;
}

QWidget *metaCard(QWidget *parent, const WorkItemDetail &d)
{
    // cardIn() cannot be used here because it makes a plain KitBox, while this card needs the
    // column that draws its own rules. The content is still a direct child of its card, so
    // cardOf() works on it as well.
    auto *box = new RuledColumn(nullptr);
    (new AppCard(box, {}, parent))->setObjectName(u"workMeta"_s);
    QVBoxLayout *col = columnIn(box, 0);
    // The rows are gathered first because rules belong between the rows that are really there. An
    // item with no optional data has four rows (assignee, giver, due date, creation) and three
    // rules; one with everything filled in has nine rows and eight rules.
    QList<QWidget *> rows;
    rows << personRow(box, u"Yapan"_s, d.assignedTo, u"meta.assignedTo"_s);
    rows << personRow(box, u"İşi veren"_s, d.assignedBy, u"meta.assignedBy"_s);
    if (d.approvedBy)
        rows << personRow(box, u"Onaylayan"_s, *d.approvedBy, u"meta.approvedBy"_s);
    rows << infoRow(box, WorkIcons::event, u"Teslim"_s, d.dueAt ? Fmt::dateTime(*d.dueAt) : u"Belirtilmedi"_s,
                    u"meta.due"_s);
    if (d.estimatedMinutes)
        rows << infoRow(box, WorkIcons::hourglass, u"Tahmini süre"_s, Fmt::duration(*d.estimatedMinutes),
                        u"meta.estimate"_s);
    // Spent time is a plain number, not an optional, so zero stands for nothing logged and gets no
    // row.
    if (d.spentMinutes > 0)
        rows << infoRow(box, WorkIcons::timer, u"Harcanan"_s, Fmt::duration(d.spentMinutes), u"meta.spent"_s);
    if (d.startedAt)
        rows << infoRow(box, WorkIcons::playCircle, u"Başlama"_s, Fmt::dateTime(*d.startedAt), u"meta.started"_s);
    if (d.completedAt)
        rows << infoRow(box, WorkIcons::flag, u"Bitiş"_s, Fmt::dateTime(*d.completedAt), u"meta.completed"_s);
    rows << infoRow(box, WorkIcons::addCircle, u"Oluşturma"_s, Fmt::dateTime(d.createdAt), u"meta.created"_s);
    box->addRows(col, rows);
    return cardOf(box);
}

// The total in the heading is the item's own spentMinutes and is not added up from the entries
// listed below it. The caller leaves the card out when there are no entries.
QWidget *timeEntriesCard(QWidget *parent, const WorkItemDetail &d)
{
    KitBox *box = cardIn(parent, u"workTimeEntries"_s);
    QVBoxLayout *col = columnIn(box, 0);
    auto *head = new QHBoxLayout;
    head->addWidget(plainText(u"Çalışma kayıtları"_s, AppText::title), 1);
    auto *total = plainText(u"Toplam "_s + Fmt::duration(d.spentMinutes), AppText::small.withWeight(700), 1,
                            u"timeEntriesTotal"_s);
    total->setSingleLine(true);
    head->addWidget(total);
    col->addLayout(head);
    col->addSpacing(6);
    int i = 0;
    for (const TimeEntry &t : d.timeEntries) {
        // The icon is held at the top because the text beside it can run to three lines; centred,
        // it would drift away from the first one.
        auto *row = new IconRow(WorkIcons::timer, 17, AppColors::muted, true, box);
        row->setObjectName(u"timeEntry:"_s + QString::number(i++));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 7, 0, 7);
        line->setSpacing(10);
        line->addItem(row->slot());
        // Date, person and note are joined by dots, as in "date · name · note". A missing note and
        // an empty one are treated alike, so no dot is left hanging at the end.
        QString text = Fmt::date(t.workDate) + u" · "_s + t.user.fullName;
        if (t.note && !t.note->isEmpty())
            text += u" · "_s + *t.note;
        line->addWidget(plainText(text, AppText::body, 3, u"timeEntryText"_s), 1);
        auto *minutes = plainText(Fmt::duration(t.minutes), AppText::body.withWeight(700), 1, u"timeEntryMinutes"_s);
        minutes->setSingleLine(true);
        line->addWidget(minutes, 0, Qt::AlignTop);
        col->addWidget(row);
    }
    return cardOf(box);
}

// The avatar stands outside the card, at its top, and the card takes the rest of the width.
// `index` is the comment's position in the list and serves just as its object name.
QWidget *commentTile(QWidget *parent, const WorkComment &c, int index)
{
    auto *row = new KitBox(parent);
    row->setObjectName(u"comment:"_s + QString::number(index));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(new UserAvatar(c.author, 16, row), 0, Qt::AlignTop);
    auto *inner = new KitBox;
    auto *card = new AppCard(inner,
                             AppCardOptions{.padding = {12, 10, 12, 10}, .borderColor = AppColors::line,
                                            .color = AppColors::surface, .radius = 14},
                             row);
    QVBoxLayout *col = columnIn(inner, 4);
    auto *head = new QHBoxLayout;
    head->addWidget(plainText(c.author.fullName, AppText::title.withSize(13.5)), 1);
    auto *ago = plainText(Fmt::ago(c.createdAt), AppText::caption);
    ago->setSingleLine(true);
    head->addWidget(ago);
    col->addLayout(head);
    // Long comments are shown whole; the page scrolls.
    auto *body = plainText(QString(), AppText::body, 10000, u"commentBody"_s);
    // A comment is read whole on its item's page, as long as the composer lets it be.
    body->setText(c.body, 256 * 1024);
    col->addWidget(body);
    line->addWidget(card, 1);
    return row;
}

// The history's entries, in the order the server sends them.
void addActivityRows(QVBoxLayout *list, const std::vector<WorkActivity> &activities)
{
    // Called from two places: while the page is built with the history open, and on the first
    // opening of a closed one. The rows get their parent from the widget that `list` lays out, so
    // that layout must already be installed.
    int i = 0;
    for (const WorkActivity &a : activities) {
        auto *row = new KitBox;
        row->setObjectName(u"activity:"_s + QString::number(i++));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto *dot = new KitIcon(AppIcon{0xe061, "fiber_manual_record"}, 10, AppColors::accent);
        line->addWidget(dot, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(plainText(a.description, AppText::body, 6, u"activityText"_s));
        // An activity without an actor was not made by a person and is signed "Sistem".
        texts->addWidget(plainText((a.actor ? a.actor->fullName : u"Sistem"_s) + u" · "_s + Fmt::dateTime(a.createdAt),
                                   AppText::caption, 1, u"activityMeta"_s));
        line->addLayout(texts, 1);
        list->addWidget(row);
    }
}

} // namespace

// The bar and the body are slots that get emptied and refilled, while the composer is a fixed part
// of the page beside them. That is why a redraw can clear both slots without touching the text
// being written.
WorkDetailScreen::WorkDetailScreen(ProviderContainer &container, qint64 id, QWidget *parent)
    : QWidget(parent), m_container(container), m_id(id)
{
    setObjectName(u"workDetailScreen"_s);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    m_barSlot = new QVBoxLayout;
    m_barSlot->setContentsMargins(0, 0, 0, 0);
    m_root->addLayout(m_barSlot);
    m_bodySlot = new QVBoxLayout;
    m_bodySlot->setContentsMargins(0, 0, 0, 0);
    m_root->addLayout(m_bodySlot, 1);

    m_composer = new KitBox(this);
    m_composer->setObjectName(u"workComposer"_s);
    auto *composerRow = new QHBoxLayout(m_composer);
    composerRow->setContentsMargins(16, 10, 16, 12);
    composerRow->setSpacing(10);
    m_composerEdit = new QPlainTextEdit;
    m_composerEdit->setObjectName(u"workComposerEdit"_s);
    m_composerEdit->setPlaceholderText(u"Yorum yaz…"_s);
    m_composerEdit->setTabChangesFocus(true);
    // The line height is measured once, here, and captured by the handler below. The box starts
    // two lines high plus 22 px for its frame and padding: with 18 px lines that is 58 px.
    const int line = m_composerEdit->fontMetrics().lineSpacing();
    m_composerEdit->setFixedHeight(line * 2 + 22);
    connect(m_composerEdit, &QPlainTextEdit::textChanged, this, [this, line] {
        // One to four lines, growing with the text.
        const int lines = std::clamp(int(m_composerEdit->document()->size().height()), 1, 4);
        // A QPlainTextEdit document gives its height in lines, not pixels, so it can be multiplied
        // by the line height. Together the two limits keep the box between two and four lines:
        // with 18 px lines, one line of text gives 58 px, three give 76 and nine give 94, after
        // which the box scrolls.
        m_composerEdit->setFixedHeight(line * std::max(lines, 2) + 22);
    });
    composerRow->addWidget(m_composerEdit, 1);
    // Enter makes a new line in the comment; Ctrl+Enter sends it.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // Both keys are needed because Qt tells the main Return key from the keypad's Enter. The
        // widget context restricts the shortcut to times when the edit itself has the focus.
        auto *send = new QShortcut(keys, m_composerEdit, nullptr, nullptr, Qt::WidgetShortcut);
        connect(send, &QShortcut::activated, this, [this] { startDetached(sendComment(), u"Yorum gönderilemedi: "_s); });
    }
    m_sendButton = new QPushButton;
    m_sendButton->setObjectName(u"workCommentSend"_s);
    m_sendButton->setToolTip(u"Gönder (Ctrl+Enter)"_s);
    m_sendButton->setAccessibleName(u"Yorumu gönder"_s);
    m_sendButton->setIconSize(QSize(22, 22));
    m_sendButton->setFixedSize(48, 48);
    connect(m_sendButton, &QPushButton::clicked, this, [this] { startDetached(sendComment(), u"Yorum gönderilemedi: "_s); });
    composerRow->addWidget(m_sendButton, 0, Qt::AlignBottom);
    m_sendSpinner = new KitSpinner(20, 2.5, m_sendButton);
    m_sendSpinner->setColor(AppColors::onPrimary);
    // Centres the 20 px spinner in the 48 px button: (48 - 20) / 2 = 14. The spinner is in no
    // layout, so this must change along with either size.
    m_sendSpinner->move(14, 14);
    m_sendSpinner->hide();
    m_root->addWidget(m_composer);
    // Hidden until render() knows whether the user may comment.
    m_composer->hide();
    // A comment being written is typed text like a form's: leaving the page with it asks first.
    // (The box itself outlives the item's redraws, so fresh data never takes the text.)
    (new UnsavedChanges(m_composer))->markClean();

    // F5, coming back after a while, the window active again and the server reachable again fetch
    // the item anew, as on every data screen: a colleague's comment or move shows up.
    m_refresh = new ScreenRefresh(container, this, [this] { return refresh(); }, u"İş yenilenemedi: "_s);
    m_refresh->followAge(u"work:"_s + QString::number(id));
    // Set up last, because render() uses the two slots, the composer with its button and spinner,
    // and m_refresh, which makes the bar's refresh button.
    container.watch(workDetailProvider(id), this, [this](const auto &) { render(); });
}

// Returns a copy, so an action goes on working with the item as it was when the action began even
// if newer data arrives meanwhile. The value may be one kept from before a failed load, since the
// error state is not checked here as it is in render().
std::optional<WorkItemDetail> WorkDetailScreen::current() const
{
    const auto v = m_container.read(workDetailProvider(m_id));
    if (v.hasData())
        return v.value();
    return std::nullopt;
}

// Picks one of three views: the item, an error with a retry button, or a spinner. Data that comes
// together with an error counts as an error, so an old copy is not shown as if it were current.
void WorkDetailScreen::render()
{
    const auto v = m_container.read(workDetailProvider(m_id));
    if (v.hasData() && !v.isError()) {
        const WorkItemDetail &d = v.value();
        renderBar(d);
        // A refresh that brings back an equal item leaves the content alone, which keeps its
        // widgets and the scroll position. The bar and the composer are still gone through, as
        // they also depend on m_moving and m_sending.
        if (!m_shown || !(*m_shown == d) || !m_scroll)
            renderContent(d);
        renderComposer(d.abilities.canComment);
        return;
    }
    // Forgetting the shown item makes the next good answer rebuild the content, even when it
    // equals the one shown before the failure.
    m_shown.reset();
    renderBar(std::nullopt);
    renderComposer(false);
    clearLayout(m_bodySlot);
    // The scroll area and its column go with the cleared body. Both pointers are reset because
    // setMoving() and renderContent() test them to learn whether content is on the page.
    m_scroll = nullptr;
    m_content = nullptr;
    if (v.isError()) {
        // Retrying just invalidates the provider; the watch then brings the new state back to
        // render().
        auto *error = new ErrorView(v.errorMessage(), [this] { m_container.invalidate(workDetailProvider(m_id)); });
        error->setObjectName(u"workDetailError"_s);
        m_bodySlot->addWidget(error);
        return;
    }
    auto *loading = new KitBox;
    loading->setObjectName(u"workDetailLoading"_s);
    auto *l = new QVBoxLayout(loading);
    l->addStretch();
    l->addWidget(new KitSpinner(28, 3), 0, Qt::AlignCenter);
    l->addStretch();
    m_bodySlot->addWidget(loading);
}

// The key holds what the bar depends on, so that an unchanged bar is not rebuilt on each render.
// For a code "A-7" that may be edited but not deleted, with no move running, it is "A-7100".
// Anything new that the bar shows or enables has to be added to the key, or the bar will go stale.
// Without an item the key is "-".
void WorkDetailScreen::renderBar(const std::optional<WorkItemDetail> &detail)
{
    const QString key = detail ? detail->code + QString::number(detail->abilities.canEdit) +
                                     QString::number(detail->abilities.canDelete) + QString::number(m_moving)
                               : u"-"_s;
    if (key == m_barKey && m_barSlot->count() > 0)
        return;
    m_barKey = key;
    clearLayout(m_barSlot);
    QList<QWidget *> actions;
    if (detail) {
        actions << m_refresh->createButton(u"workRefresh"_s);
        if (detail->abilities.canEdit) {
            auto *edit = new KitIconButton(WorkIcons::edit, 20, u"Düzenle"_s, [this] {
                if (Router *router = Router::of(this))
                    router->push(u"/work/"_s + QString::number(m_id) + u"/edit"_s);
            });
            edit->setObjectName(u"workEdit"_s);
            actions << edit;
        }
        if (detail->abilities.canDelete) {
            // The handler tests m_moving again in addition to the disabled state. deleteItem()
            // makes the same test once more through its opening macro.
            auto *del = new KitIconButton(WorkIcons::deleteBin, 20, u"Sil"_s, [this] {
                if (!m_moving)
                    startDetached(deleteItem(), u"İş silinemedi: "_s);
            });
            del->setObjectName(u"workDelete"_s);
            del->setEnabled(!m_moving);
            actions << del;
        }
    }
    // Without an item the bar has a general title and no action buttons, but the way back still
    // works on a loading or failed page.
    auto *bar = new WideTopBar(detail ? detail->code : u"İş detayı"_s, std::nullopt, {},
                               [this] {
                                   if (Router *router = Router::of(this); router && router->canPop())
                                       router->pop();
                               },
                               actions, this);
    bar->setObjectName(u"workDetailBar"_s);
    bar->titleText()->setObjectName(u"workDetailTitle"_s);
    m_barSlot->addWidget(bar);
}

void WorkDetailScreen::renderComposer(bool canComment)
{
    // A comment being written stays in sight when the item cannot be shown (it failed to load,
    // a colleague deleted it): the user can still copy it, and leaving asks about text they see.
    m_composer->setVisible(canComment || !m_composerEdit->toPlainText().trimmed().isEmpty());
    // This state is more than looks: sendComment() reads it to refuse a comment for an item that
    // cannot take one, which also covers the keyboard shortcuts.
    m_sendButton->setEnabled(canComment && !m_sending);
    // The spinner sits in the middle of the button, so the icon is taken off while a comment is
    // being sent and put back afterwards.
    if (m_sending)
        clearThemedIcon(m_sendButton);
    else
        setThemedIcon(m_sendButton, WorkIcons::send, AppColors::onPrimary, 22);
    m_sendSpinner->setVisible(m_sending);
}

void WorkDetailScreen::setMoving(bool moving)
{
    // The flag is set before the early return, so a move stays marked even while the page shows no
    // content. Content built during the move reads the flag itself when it makes its buttons.
    m_moving = moving;
    if (!m_content)
        return;
    // Action buttons are recognised by their "workAction" property, which leaves the page's other
    // push buttons alone. "workActionEnabled" remembers what the action bar allowed, so the end of
    // a move does not switch on a button that was disabled for its own reasons.
    for (QPushButton *b : findChildren<QPushButton *>())
        if (b->property("workAction").isValid())
            b->setEnabled(!moving && b->property("workActionEnabled").toBool());
    // m_moving is part of the bar's key, so this rebuilds the bar and its delete button takes on
    // the new state.
    if (auto d = current())
        renderBar(d);
}

// Throws the old body away and builds a new one from `d`. What must outlast the rebuild is kept
// outside it: the scroll offset in `keep`, the history's open state in m_historyOpen and a running
// move in m_moving.
void WorkDetailScreen::renderContent(const WorkItemDetail &d)
{
    const int keep = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    m_shown = d;
    clearLayout(m_bodySlot);
    m_scroll = new KitScrollArea(this);
    m_scroll->setObjectName(u"workDetailScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new KitBox;
    m_content = new QVBoxLayout(list);
    m_content->setContentsMargins(16, 16, 16, 20);
    m_content->setSpacing(14);
    m_scroll->setWidget(list);
    m_bodySlot->addWidget(m_scroll);

    // Copied out because the click handler runs long after `d`, a reference to the caller's data,
    // has gone.
    const std::optional<qint64> caseId = d.caseId;
    m_content->addWidget(headerCard(list, d, [this, caseId] {
        if (Router *router = Router::of(this); router && caseId)
            router->push(u"/cases/"_s + QString::number(*caseId));
    }));

    // The action bar: a row of equal primary buttons, a row of small text buttons.
    const WorkActionBar bar = workActionBarFor(d);
    if (!bar.isEmpty()) {
        auto *box = new KitBox(list);
        box->setObjectName(u"workActions"_s);
        QVBoxLayout *col = columnIn(box, 6);
        // Makes a button for either row. No `kind` means the filled primary look, so the property
        // is left unset instead of being given an empty value. The two work properties set here
        // are what setMoving() looks for later.
        auto makeButton = [this](const WorkActionButton &a, const char *kind) {
            auto *b = new QPushButton(a.label);
            b->setObjectName(u"action:"_s + a.key);
            if (kind)
                b->setProperty("kind", QString::fromLatin1(kind));
            // The icon takes the colour of the button's text.
            const AdaptiveColor &iconColor = a.filled ? AppColors::onPrimary
                                             : (kind && QByteArray(kind) == "text") ? AppColors::accent
                                                                                     : AppColors::ink;
            setThemedIcon(b, a.icon, iconColor, 18);
            b->setProperty("workAction", a.key);
            b->setProperty("workActionEnabled", a.enabled);
            b->setEnabled(a.enabled && !m_moving);
            b->setCursor(Qt::PointingHandCursor);
            // The handler needs its own copy of the key, since `bar` and its buttons' data are
            // local to this function.
            const QString key = a.key;
            connect(b, &QPushButton::clicked, this, [this, key] { runAction(key); });
            return b;
        };
        if (!bar.primary.isEmpty()) {
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            for (const WorkActionButton &a : bar.primary)
                row->addWidget(makeButton(a, a.filled ? nullptr : "outlined"), 1);
            col->addLayout(row);
        }
        if (!bar.secondary.isEmpty()) {
            auto *row = new QHBoxLayout;
            row->setSpacing(4);
            for (const WorkActionButton &a : bar.secondary)
                row->addWidget(makeButton(a, "text"));
            // Keeps the text buttons at their natural width on the left, whereas the primary ones
            // share the full width through equal stretch factors.
            row->addStretch(1);
            col->addLayout(row);
        }
        m_content->addWidget(box);
    }

    // A description made of nothing but spaces counts as none and gets no card.
    if (d.description && !d.description->trimmed().isEmpty()) {
        KitBox *box = cardIn(list, u"workDescriptionCard"_s);
        QVBoxLayout *col = columnIn(box, 6);
        col->addWidget(plainText(u"Açıklama"_s, AppText::title));
        col->addWidget(plainText(*d.description, AppText::body, 10000, u"workDescription"_s));
        m_content->addWidget(cardOf(box));
    }
    m_content->addWidget(metaCard(list, d));
    if (!d.timeEntries.empty())
        m_content->addWidget(timeEntriesCard(list, d));
    // Made in its place: made alone it would show itself as a window of its own, and everything
    // it adds would then be shown one by one.
    m_content->addWidget(new DocumentSection(m_container, DocumentTarget{.workItemId = d.id}, u"İşin belgeleri"_s,
                                             u"Bu işe belge eklenmedi."_s, list));

    m_content->addSpacing(4);
    // The header is given no count at all when there are no comments, instead of a zero.
    auto *count = d.comments.empty() ? nullptr : plainText(QString::number(d.comments.size()), AppText::small, 1, u"commentCount"_s);
    m_content->addWidget(new SectionHeader(u"Yorumlar"_s, count, list));
    if (d.comments.empty()) {
        m_content->addWidget(plainText(u"Henüz yorum yok."_s, AppText::body.withColor(AppColors::muted), 1, u"noComments"_s));
    } else {
        int i = 0;
        for (const WorkComment &c : d.comments)
            m_content->addWidget(commentTile(list, c, i++));
    }

    if (!d.activities.empty()) {
        KitBox *box = cardIn(list, u"workHistory"_s);
        QVBoxLayout *col = columnIn(box, 0);
        // In its place before its own style is set: moved later, that style would be worked out again.
        auto *toggle = new QPushButton(u"İş geçmişi ("_s + QString::number(d.activities.size()) + u")"_s, box);
        toggle->setObjectName(u"historyToggle"_s);
        toggle->setProperty("kind", u"text"_s);
        setThemedIcon(toggle, m_historyOpen ? WorkIcons::expandLess : WorkIcons::expandMore, AppColors::ink, 20);
        // Right-to-left layout puts the arrow after the text, where a button would normally have
        // its icon in front.
        toggle->setLayoutDirection(Qt::RightToLeft);
        // A heading of the card that opens and closes it, not a link.
        setThemedStyleSheet(toggle, [] {
            return u"QPushButton { text-align: left; padding-left: 0px; color: %1; font-weight: 700; }"_s.arg(
                AppColors::ink.resolved().name());
        });
        col->addWidget(toggle);
        auto *entries = new KitBox(box);
        entries->setObjectName(u"historyEntries"_s);
        QVBoxLayout *list2 = columnIn(entries, 10);
        list2->setContentsMargins(4, 8, 0, 4);
        // The entries are made when the history is first opened: most visits leave it closed.
        if (m_historyOpen)
            addActivityRows(list2, d.activities);
        entries->setVisible(m_historyOpen);
        col->addWidget(entries);
        // The activities are captured by value because the rows may be made much later, when `d`
        // no longer exists. The raw pointers are fine for as long as the button can be clicked,
        // since the entries and their layout live in the same card as the button.
        connect(toggle, &QPushButton::clicked, this, [this, entries, toggle, list2, activities = d.activities] {
            // The state is kept in the page and not in the widgets, so a rebuild with fresh data
            // comes back open or closed as the user left it. Closing merely hides the rows; the
            // count test then stops a second opening from adding them again.
            m_historyOpen = !m_historyOpen;
            if (m_historyOpen && list2->count() == 0)
                addActivityRows(list2, activities);
            entries->setVisible(m_historyOpen);
            setThemedIcon(toggle, m_historyOpen ? WorkIcons::expandLess : WorkIcons::expandMore, AppColors::ink, 20);
        });
        m_content->addWidget(cardOf(box));
    }
    m_content->addStretch(1);
    // Restored through the event queue because the new content has not been laid out yet. Its
    // scroll range would still be empty, and setting 420 now would be cut to 0. The pointer is
    // guarded, as another rebuild may replace the scroll area before the call runs.
    if (keep > 0)
        QMetaObject::invokeMethod(
            m_scroll, [scroll = QPointer<QScrollArea>(m_scroll), keep] {
                if (scroll)
                    scroll->verticalScrollBar()->setValue(keep);
            },
            Qt::QueuedConnection);
}

// The container and the id are taken into locals before the wait, so nothing is read from the page
// after it; the page may be closed by then.
QCoro::Task<> WorkDetailScreen::refresh()
{
    QPointer<WorkDetailScreen> guard(this);
    ProviderContainer *c = &m_container;
    const qint64 id = m_id;
    // Comes before the future is asked for, so that the wait is for a new fetch and not for the
    // value already held.
    c->invalidate(workDetailProvider(id));
    try {
        co_await c->future(workDetailProvider(id));
    } catch (...) {
        // the page shows the failure itself
    }
}

// ---- actions --------------------------------------------------------------------------------

void WorkDetailScreen::runAction(const QString &key)
{
    // A click that arrives while another move runs is dropped here, before a task is made.
    if (m_moving)
        return;
    // The keys are the ones workActionBarFor() gives its buttons. A new action needs a branch here
    // as well, since an unknown key ends in an empty task that belongs to no action.
    QCoro::Task<> task = key == u"start"      ? start()
                         : key == u"hold"     ? hold()
                         : key == u"finish"   ? finish()
                         : key == u"approve"  ? approve()
                         : key == u"sendBack" ? sendBack()
                         : key == u"reassign" ? reassign()
                         : key == u"logTime"  ? logTime()
                         : key == u"cancel"   ? cancelItem()
                         : key == u"reopen"   ? reopen()
                                              : QCoro::Task<>();
    startDetached(std::move(task), u"İşlem yapılamadı: "_s);
}

namespace {

// The coroutines from here on are free functions that take their arguments by value. They finish
// their work and refresh the lists even when the page that started them has been closed.
QCoro::Task<> statusMove(ContainerLink link, std::shared_ptr<WorkRepository> repo, WorkItemDetail d,
                         WorkStatus target, std::optional<QString> note, std::shared_ptr<bool> sent)
{
    // An answer without an item means the change was not sent but left waiting. `sent` carries
    // that back to the page, which words its message accordingly.
    const std::optional<WorkItemDetail> answer = co_await repo->changeStatus(d.id, target, note);
    *sent = answer.has_value();
    // The link is asked after the wait because the container may have gone in the meantime; the
    // change itself has been handed over by then.
    if (ProviderContainer *c = link.get()) {
        refreshAllFor(*c, d);
        co_await c->read(offlineProvider)->refreshPendingCount();
    }
}

// Has no `sent` flag: an approval is either done or fails with an exception, and its caller can
// therefore use a fixed success message.
QCoro::Task<> approval(ContainerLink link, std::shared_ptr<WorkRepository> repo, WorkItemDetail d, bool approved,
                       std::optional<QString> note)
{
    co_await repo->approve(d.id, approved, note);
    if (ProviderContainer *c = link.get())
        refreshAllFor(*c, d);
}

// The repository returns a plain bool here, where the status change returns an optional item; both
// end up in `sent` with the same meaning.
QCoro::Task<> timeEntry(ContainerLink link, std::shared_ptr<WorkRepository> repo, WorkItemDetail d, qint64 minutes,
                        std::shared_ptr<bool> sent)
{
    *sent = co_await repo->addTimeEntry(d.id, minutes);
    if (ProviderContainer *c = link.get()) {
        refreshAllFor(*c, d);
        co_await c->read(offlineProvider)->refreshPendingCount();
    }
}

QCoro::Task<> handOver(ContainerLink link, std::shared_ptr<WorkRepository> repo, WorkItemDetail d, qint64 userId)
{
    co_await repo->reassign(d.id, userId);
    if (ProviderContainer *c = link.get())
        refreshAllFor(*c, d);
}

QCoro::Task<> removal(ContainerLink link, std::shared_ptr<WorkRepository> repo, WorkItemDetail d)
{
    co_await repo->delete_(d.id);
    // Passes no item id, unlike refreshAllFor(), because the item has just been deleted and its
    // own data is not worth asking for again.
    if (ProviderContainer *c = link.get())
        invalidateWorkData(*c, d.caseId);
}

// Differs from statusMove in that the pending count is refreshed just for a comment that was left
// waiting; one that was sent has added nothing to it.
QCoro::Task<> comment(ContainerLink link, std::shared_ptr<WorkRepository> repo, WorkItemDetail d, QString text,
                      std::shared_ptr<bool> sent)
{
    *sent = co_await repo->addComment(d.id, text);
    if (ProviderContainer *c = link.get()) {
        refreshAllFor(*c, d);
        if (!*sent)
            co_await c->read(offlineProvider)->refreshPendingCount();
    }
}

// Clears the in-flight mark of a page when a move ends, however it ends.
struct MoveMark {
    // Tested before `set` is called, because `set` captures the page's bare `this`. As a local of
    // the coroutine the mark runs its destructor on an early co_return and on an exception too. It
    // must not be copied, or the first copy to go would end the move early.
    QPointer<WorkDetailScreen> page;
    std::function<void(bool)> set;
    ~MoveMark()
    {
        if (page && set)
            set(false);
    }
};

} // namespace

// Does not mark the move itself; the calling action holds the mark while it awaits this. The
// outcome is shared through `sent`, since it is set inside one coroutine and read in another.
QCoro::Task<> WorkDetailScreen::changeStatus(WorkItemDetail detail, WorkStatus target, std::optional<QString> note)
{
    QPointer<WorkDetailScreen> guard(this);
    ProviderContainer *c = &m_container;
    auto repo = c->read(workRepositoryProvider);
    // Read before the wait, while the container is certain to be there. It selects the wording for
    // a change that was queued.
    const bool persistent = c->read(offlineStorePersistentProvider);
    auto sent = std::make_shared<bool>(false);
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, detail, target, note, sent] {
        // The lambda is not a coroutine itself: it copies its captures into the parameters of
        // statusMove. The running task therefore does not depend on the lambda staying alive.
        return statusMove(link, repo, detail, target, note, sent);
    };
    const bool ok = co_await runGuarded(this, action);
    // runGuarded gets no success text here, because the right one is known only afterwards: a
    // status that was updated or a change that waits to be sent.
    if (ok && guard)
        showMessage(guard, *sent ? u"Durum güncellendi: "_s + label(target) : queuedChangeMessage(persistent));
}

// Serves both approving and sending back. `approved` decides what goes to the server as well as
// which success message runGuarded shows.
QCoro::Task<> WorkDetailScreen::approveWith(WorkItemDetail detail, bool approved, std::optional<QString> note)
{
    ProviderContainer *c = &m_container;
    auto repo = c->read(workRepositoryProvider);
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, detail, approved, note] {
        return approval(link, repo, detail, approved, note);
    };
    co_await runGuarded(this, action, approved ? u"İş onaylandı ve kapatıldı."_s : u"İş geri gönderildi."_s);
}

// Each action marks a move in flight for its whole run (its dialogs included), so the buttons
// cannot start it twice.
#define KOVNEL_WORK_MOVE_BEGIN                                                                                      \
    auto d = current();                                                                                            \
    if (!d || m_moving)                                                                                            \
        co_return;                                                                                                 \
    QPointer<WorkDetailScreen> guard(this);                                                                        \
    setMoving(true);                                                                                               \
    const MoveMark mark{guard, [this](bool v) { setMoving(v); }};

QCoro::Task<> WorkDetailScreen::start()
{
    // The macro declares `d`, `guard` and `mark`, and returns at once when there is no item or
    // another move is running. From here to the end of the coroutine the action buttons are off.
    KOVNEL_WORK_MOVE_BEGIN
    co_await changeStatus(*d, WorkStatus::devamEdiyor, std::nullopt);
}

QCoro::Task<> WorkDetailScreen::reopen()
{
    // Reopening sends the same target status as starting does; the two differ in when the action
    // bar offers them.
    KOVNEL_WORK_MOVE_BEGIN
    co_await changeStatus(*d, WorkStatus::devamEdiyor, std::nullopt);
}

QCoro::Task<> WorkDetailScreen::hold()
{
    KOVNEL_WORK_MOVE_BEGIN
    const std::optional<QString> answer =
        co_await promptTextOrCancel(this, u"Neden bekliyor?"_s, u"Örn. müvekkilden evrak bekleniyor"_s, u"Beklemeye al"_s, true);
    // "Vazgeç" leaves the item as it is; an empty answer holds it without a note.
    if (!guard || !answer)
        co_return;
    // Named first: g++ 12 destroys a temporary made inside a co_await expression twice.
    std::optional<QString> note;
    // No note and an empty note are kept apart from a cancelled prompt: "" gives an empty optional
    // here, and "evrak" is passed on as the note.
    if (!answer->isEmpty())
        note = *answer;
    co_await changeStatus(*d, WorkStatus::beklemede, std::move(note));
}

QCoro::Task<> WorkDetailScreen::finish()
{
    KOVNEL_WORK_MOVE_BEGIN
    if (d->requiresApproval) {
        // Asked just for items that need approval, since the item then waits for the person who
        // gave it. Either way the same target status is sent below.
        const bool yes = co_await confirm(this, u"İşi onaya gönder"_s,
                                          d->assignedBy.fullName + u" onayladığında iş kapanacak."_s, u"Onaya gönder"_s);
        if (!guard || !yes)
            co_return;
    }
    co_await changeStatus(*d, WorkStatus::tamamlandi, std::nullopt);
}

QCoro::Task<> WorkDetailScreen::cancelItem()
{
    KOVNEL_WORK_MOVE_BEGIN
    const bool yes = co_await confirm(this, u"İşi iptal et"_s, u"İş iptal edilmiş olarak kapanacak."_s, u"İptal et"_s,
                                      u"Vazgeç"_s, true);
    // The guard is tested first after each dialog: the page may have been closed while the dialog
    // was open, and the lines that follow use its members.
    if (!guard || !yes)
        co_return;
    co_await changeStatus(*d, WorkStatus::iptal, std::nullopt);
}

QCoro::Task<> WorkDetailScreen::approve()
{
    KOVNEL_WORK_MOVE_BEGIN
    co_await approveWith(*d, true, std::nullopt);
}

QCoro::Task<> WorkDetailScreen::sendBack()
{
    // Unlike approve(), this asks for a text first. Without an answer the item is left as it is,
    // and the mark's destructor frees the buttons.
    KOVNEL_WORK_MOVE_BEGIN
    const std::optional<QString> note =
        co_await promptText(this, u"Düzeltme isteği"_s, u"Neyin düzeltilmesi gerekiyor?"_s, u"Geri gönder"_s, true);
    if (!guard || !note)
        co_return;
    co_await approveWith(*d, false, note);
}

QCoro::Task<> WorkDetailScreen::logTime()
{
    KOVNEL_WORK_MOVE_BEGIN
    // A value that is not a number of minutes keeps the prompt open with the text and the reason.
    const auto check = [](const QString &text) {
        // The check returns the reason for refusing, so an empty optional means the text is
        // accepted. Zero or malformed input is judged by parseWorkMinutes alone, which keeps the
        // prompt and the code below in agreement.
        return parseWorkMinutes(text) ? std::nullopt : std::optional<QString>(u"Geçerli bir dakika değeri girin."_s);
    };
    const std::optional<QString> answer =
        co_await promptChecked(this, u"Çalışma süresi ekle"_s, u"Kaç dakika? Örn. 45"_s, u"Ekle"_s, check);
    if (!guard || !answer)
        co_return;
    // The prompt returns the text and not the number, so it is parsed again. The test below is
    // needed before the optional is read.
    const std::optional<qint64> minutes = parseWorkMinutes(*answer);
    if (!minutes)
        co_return;
    ProviderContainer *c = &m_container;
    auto repo = c->read(workRepositoryProvider);
    const bool persistent = c->read(offlineStorePersistentProvider);
    auto sent = std::make_shared<bool>(false);
    const qint64 value = *minutes;
    const WorkItemDetail detail = *d;
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, detail, value, sent] {
        return timeEntry(link, repo, detail, value, sent);
    };
    const bool ok = co_await runGuarded(this, action);
    // The message states the duration as parsed, not as typed, when the entry was sent. Otherwise
    // it says that the entry is queued.
    if (ok && guard)
        showMessage(guard, *sent ? Fmt::duration(value) + u" kaydedildi."_s : queuedChangeMessage(persistent));
}

QCoro::Task<> WorkDetailScreen::reassign()
{
    KOVNEL_WORK_MOVE_BEGIN
    ProviderContainer *c = &m_container;
    std::vector<UserSummary> users;
    try {
        // The list may have to be fetched, and the move is already marked during that wait. A
        // failure is reported here with its own message, so it does not reach the general one that
        // runAction() gives.
        users = co_await c->future(assignableUsersProvider);
    } catch (const std::exception &) {
        if (guard)
            showMessage(guard, u"Kişi listesi alınamadı. Bağlantınızı denetleyip yeniden deneyin."_s, true);
        co_return;
    }
    if (!guard)
        co_return;
    std::vector<UserSummary> others;
    QList<SheetRow> rows;
    for (const UserSummary &u : users) {
        // The present assignee is left out, so positions in the sheet no longer match those in
        // `users`. `others` is filled in step with `rows` to keep them matched: with A, B and C,
        // and B holding the item, choosing row 1 means C.
        if (u.id == d->assignedTo.id)
            continue;
        others.push_back(u);
        // The second line is the person's title, or the label of their role when the title is
        // missing or empty.
        rows << SheetRow{u.fullName, u.title && !u.title->isEmpty() ? *u.title : label(u.role), std::nullopt, std::nullopt,
                         new UserAvatar(u, 17), u"handOver:"_s + QString::number(u.id)};
    }
    const std::optional<int> chosen =
        co_await chooseFromSheet(this, u"İşi kime devredeceksiniz?"_s, nullptr, rows, u"workHandOver"_s);
    if (!guard || !chosen)
        co_return;
    // Indexes `others`, never `users`. Any later sorting or filtering of the rows must be done to
    // both lists.
    const UserSummary to = others[size_t(*chosen)];
    auto repo = c->read(workRepositoryProvider);
    const WorkItemDetail detail = *d;
    const qint64 toId = to.id;
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, detail, toId] {
        return handOver(link, repo, detail, toId);
    };
    co_await runGuarded(this, action, u"İş "_s + to.fullName + u" kişisine devredildi."_s);
}

QCoro::Task<> WorkDetailScreen::deleteItem()
{
    KOVNEL_WORK_MOVE_BEGIN
    const bool yes = co_await confirm(this, u"İşi sil"_s, u"Bu iş ve tüm yorumları kalıcı olarak silinecek. Emin misiniz?"_s,
                                      u"Sil"_s, u"Vazgeç"_s, true);
    if (!guard || !yes)
        co_return;
    ProviderContainer *c = &m_container;
    auto repo = c->read(workRepositoryProvider);
    const WorkItemDetail detail = *d;
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, detail] {
        return removal(link, repo, detail);
    };
    const bool ok = co_await runGuarded(this, action, u"İş silindi."_s);
    // The page leaves after a successful deletion, as its item no longer exists. The guard matters
    // because the user may have gone back during the wait, and a pop would then close some other
    // page.
    if (ok && guard)
        if (Router *router = Router::of(guard); router && router->canPop())
            router->pop();
}

#undef KOVNEL_WORK_MOVE_BEGIN

// Uses m_sending and not the move mark, so a comment can be sent while an action is waiting in its
// dialog. The button, its click and both shortcuts lead here.
QCoro::Task<> WorkDetailScreen::sendComment()
{
    const auto d = current();
    // Not to an item that is not on the screen (kept from before it failed to load).
    if (!d || m_sending || !m_sendButton->isEnabled())
        co_return;
    // Surrounding spaces and blank lines are cut off before sending, and a text with nothing else
    // in it is not sent.
    const QString text = m_composerEdit->toPlainText().trimmed();
    if (text.isEmpty())
        co_return;
    QPointer<WorkDetailScreen> guard(this);
    // Set before the first wait, so a second Ctrl+Enter finds it and returns. The redraw that
    // follows disables the button and shows the spinner.
    m_sending = true;
    renderComposer(d->abilities.canComment);
    ProviderContainer *c = &m_container;
    auto repo = c->read(workRepositoryProvider);
    const bool persistent = c->read(offlineStorePersistentProvider);
    auto sent = std::make_shared<bool>(false);
    const WorkItemDetail detail = *d;
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, detail, text, sent] {
        return comment(link, repo, detail, text, sent);
    };
    const bool ok = co_await runGuarded(this, action);
    if (!guard)
        co_return;
    // A comment that was sent needs no message, as it appears in the list after the refresh. One
    // that was queued does not, so the user is told.
    if (ok && !*sent)
        showMessage(this, queuedCommentMessage(persistent));
    m_sending = false;
    // The text is cleared for a queued comment too, since that also counts as success. After a
    // failure it stays in the box for another try.
    if (ok)
        m_composerEdit->clear();
    // The item is read again because it may have changed or been lost during the wait. Without one
    // the composer is closed to sending, and it stays visible if it still holds text.
    renderComposer(current() ? current()->abilities.canComment : false);
}

} // namespace kovnel
