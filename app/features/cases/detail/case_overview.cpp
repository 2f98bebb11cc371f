/*
 * Builds the first tab of the case page from one CaseData: a column of titled blocks, returned as
 * a widget without a parent. buildCaseOverview picks the blocks that have something to show, and
 * the helpers above it make their rows and cards and wrap them in overviewBlock. Control flows
 * back only through callbacks: a row gets one when the user's rights and the record's state allow
 * it, and its pointing hand follows from that. Nothing is watched or updated in place, so new data
 * needs a new build. The callbacks hold copies of ids and records, which lets the widgets outlive
 * the data they were built from.
 */
#include "app/features/cases/detail/case_overview.h"

#include "app/core/fmt.h"
#include "app/features/cases/detail/case_detail_screen.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kOverviewChecklist{0xe6b1, "checklist"};
// The rose of hearings: the highlighted card's edge and the date badge's tint.
constexpr AdaptiveColor kOverviewRoseEdge{0xFFEFC7D3, 0xFF5A2A3A};
constexpr AdaptiveColor kOverviewRoseTint{0xFFF8E7EC, 0xFF37171F};

// Makes the text label used throughout this tab, cut off after maxLines. The Ignored width policy
// drops the text's own width hint, so a long title or name takes the room the layout gives it and
// cannot push the page wider. A caller that needs the natural width must set the policy again
// afterwards.
KitText *overviewText(const QString &text, const TextStyle &style, int maxLines, const QString &name = {})
{
    auto *t = new KitText(text, style);
    t->setMaxLines(maxLines);
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (!name.isEmpty())
        t->setObjectName(name);
    return t;
}

// Treats an absent value and an empty one alike. Blanks still count as text, since nothing is
// trimmed here.
bool hasText(const std::optional<QString> &s) { return s && !s->isEmpty(); }

// A titled block: the section label, an optional accent link at its end, the content, and
// room after it.
QWidget *overviewBlock(const QString &title, QWidget *content, const QString &actionLabel = {},
                       std::function<void()> action = {}, const QString &actionName = {})
{
    auto *box = new QWidget;
    box->setObjectName(u"overviewBlock:"_s + title);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 18);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    // The label takes all spare width, which pushes a link, if there is one, to the right edge.
    head->addWidget(new SectionLabel(title), 1, Qt::AlignBottom);
    // The callback alone decides whether the link exists; the label is not looked at. The hearings
    // block relies on this: it passes "Ekle" every time and leaves the callback empty when the
    // user may not add.
    if (action) {
        auto *link = new KitLink(actionLabel, AppText::small.withWeight(700).withColor(AppColors::accent),
                                 QMargins(6, 2, 6, 2), 8, std::move(action));
        link->setObjectName(actionName);
        link->setAccessibleName(actionLabel);
        head->addWidget(link, 0, Qt::AlignTop);
    }
    column->addLayout(head);
    column->addWidget(content);
    return box;
}

// Makes a party's row in one of two looks, accented for the client and grey for the other side. An
// empty onTap gives a plain row, without the pointing hand and the arrow at the end.
QWidget *partyRow(const QString &name, const QString &role, bool client, std::function<void()> onTap,
                  const QString &objectName)
{
    auto *row = new Tappable;
    row->setObjectName(objectName);
    row->setAccessibleName(name + u", "_s + role);
    row->setOnTap(std::move(onTap));
    // Asked only after setOnTap, so that the answer reflects the callback just handed over. The
    // arrow below uses the same test, which keeps both hints in agreement.
    if (row->isTappable())
        row->setCursor(Qt::PointingHandCursor);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(15, 11, 15, 11);
    line->setSpacing(12);
    auto *initials = client ? new InitialsBox(Fmt::initials(name), 34, AppColors::accentDeep, AppColors::accentSoft)
                            : new InitialsBox(Fmt::initials(name), 34, AppColors::slate, AppColors::surfaceHigh);
    line->addWidget(initials);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(overviewText(name, AppText::title, 1, u"partyName"_s));
    texts->addWidget(overviewText(role, AppText::caption, 1, u"partyRole"_s));
    line->addLayout(texts, 1);
    if (row->isTappable())
        line->addWidget(new KitIcon(AppIcons::chevronRight, 20, AppColors::faint));
    return row;
}

// The month's short name over the day, on a rose square.
class OverviewDateBadge : public QWidget {
public:
    // Both texts are formatted once, here, so the badge keeps showing the date it was made with.
    // Only the colours are looked up again on each paint.
    explicit OverviewDateBadge(const QDateTime &when) : m_month(Fmt::monthShort(when)), m_day(QString::number(when.date().day()))
    {
        setFixedSize(42, 42);
        setAccessibleName(Fmt::dayMonth(when));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Resolved while painting, not in the constructor, so that a repaint picks up the colour
        // that applies at that moment.
        p.setBrush(kOverviewRoseTint.resolved());
        kit::drawRoundedRect(p, QRectF(rect()), 11);
        p.setPen(AppColors::alert.resolved());
        p.setFont(kit::styleFont(AppText::tag, 9.5, 800));
        // Of the 42 pixels of height the month's box takes 5 to 17 and the day's box below takes
        // 16 to 38. Both are centred in their boxes, so a change of font size needs these numbers
        // checked together.
        p.drawText(QRectF(0, 5, width(), 12), Qt::AlignCenter, m_month);
        p.setFont(kit::styleFont(AppText::heading, 17, 800));
        p.drawText(QRectF(0, 16, width(), 22), Qt::AlignCenter, m_day);
    }

private:
    QString m_month;
    QString m_day;
};

// Makes the card shared by the next hearing and the next work item. The caller supplies the square
// at the left, and the layout makes it a child of the card's content. The highlight changes the
// border colour and nothing else.
QWidget *nextStepCard(QWidget *leading, const QString &title, const QString &subtitle, bool highlight,
                      std::function<void()> onTap, const QString &name)
{
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(13);
    row->addWidget(leading, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(overviewText(title, AppText::title, 2, u"nextStepTitle"_s));
    // Without a subtitle no empty label is added, as it would still take the spacing of 3. The
    // accessible name below drops its comma in the same case: "title" alone instead of "title,
    // subtitle".
    if (!subtitle.isEmpty())
        texts->addWidget(overviewText(subtitle, AppText::small, 1, u"nextStepSubtitle"_s));
    row->addLayout(texts, 1);
    AppCard::Options options;
    options.padding = QMargins(14, 13, 14, 13);
    options.borderColor = highlight ? KitColor(kOverviewRoseEdge) : KitColor(AppColors::line);
    options.radius = 16;
    options.onTap = std::move(onTap);
    auto *card = new AppCard(inner, options);
    card->setObjectName(name);
    card->setAccessibleName(subtitle.isEmpty() ? title : title + u", "_s + subtitle);
    if (card->isTappable())
        card->setCursor(Qt::PointingHandCursor);
    return card;
}

// Maps a status to its colour by reference, because OverviewDot keeps the reference and does not
// copy. The switch has no default, so a compiler can warn when a status is added; ertelendi and
// any value outside the enum end at the faint colour.
const AdaptiveColor &hearingStatusColor(HearingStatus s)
{
    switch (s) {
    case HearingStatus::planlandi: return AppColors::accent;
    case HearingStatus::yapildi: return AppColors::success;
    case HearingStatus::iptal: return AppColors::danger;
    case HearingStatus::ertelendi: break;
    }
    return AppColors::faint;
}

class OverviewDot : public QWidget {
public:
    explicit OverviewDot(const AdaptiveColor &color) : m_color(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color.resolved());
        p.drawEllipse(QRectF(rect()));
    }

private:
    // Borrowed, not owned: the colour must live at least as long as the dot. A temporary passed to
    // the constructor would be gone by the first paint.
    const AdaptiveColor &m_color;
};

// Makes one hearing's row: a status dot, the texts in the middle and the status in words at the
// end. Dot and words share one colour, looked up once from the status.
QWidget *hearingRow(const Hearing &h, std::function<void()> onTap)
{
    auto *row = new Tappable;
    row->setObjectName(u"hearingRow:"_s + QString::number(h.id));
    row->setOnTap(std::move(onTap));
    if (row->isTappable())
        row->setCursor(Qt::PointingHandCursor);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(15, 12, 15, 12);
    line->setSpacing(12);
    const AdaptiveColor &color = hearingStatusColor(h.status);
    auto *dotBox = new QVBoxLayout;
    // The 8 pixel dot starts 6 pixels down, which sets it beside the first line of the title. The
    // stretch under it holds it there when a long title or notes make the row taller.
    dotBox->setContentsMargins(0, 6, 0, 0);
    dotBox->addWidget(new OverviewDot(color));
    dotBox->addStretch(1);
    line->addLayout(dotBox);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(overviewText(h.title, AppText::title, 2, u"hearingTitle"_s));
    QString when = Fmt::dateTime(h.scheduledAt);
    // The separator is added together with the place, so a hearing without one shows its date and
    // time with no dangling dot. The finished text is used again in the accessible name.
    if (hasText(h.location))
        when += u" · "_s + *h.location;
    texts->addWidget(overviewText(when, AppText::small, 2, u"hearingWhen"_s));
    if (hasText(h.notes))
        texts->addWidget(overviewText(*h.notes, AppText::small.withColor(AppColors::faint), 2, u"hearingNotes"_s));
    line->addLayout(texts, 1);
    auto *status = overviewText(label(h.status), AppText::small.withWeight(700).withColor(color), 1, u"hearingStatus"_s);
    status->setSingleLine(true);
    // Undoes the Ignored width that overviewText sets. Next to the stretching texts the status
    // would otherwise have no claim to any width and could be squeezed away.
    status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    line->addWidget(status, 0, Qt::AlignTop);
    row->setAccessibleName(h.title + u", "_s + when + u", "_s + label(h.status));
    return row;
}

// Makes one court event's row, with a tag and the date over the title and the body. The tap
// callback comes from the caller, which leaves it empty for events already seen.
QWidget *courtEventRow(const CourtEvent &e, const Clock &clock, std::function<void()> onTap)
{
    auto *row = new Tappable;
    row->setObjectName(u"courtEventRow:"_s + QString::number(e.id));
    row->setOnTap(std::move(onTap));
    if (row->isTappable())
        row->setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(15, 12, 15, 12);
    column->setSpacing(5);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    // An unseen event says "Yeni" in place of its type, so the type appears only once the event is
    // seen. The accessible name below makes the same choice and must change along with this one.
    auto *tag = e.isSeen ? new AppTag(label(e.type), AppColors::slate, AppColors::surfaceHigh, true)
                         : new AppTag(u"Yeni"_s, AppColors::alert, AppColors::dangerSoft, true);
    tag->setObjectName(u"courtEventTag"_s);
    head->addWidget(tag);
    QString when = Fmt::timelineDate(e.occurredAt, clock);
    // The date label has a single line, so a line break in the formatted date becomes a space;
    // otherwise the part after it would be cut off.
    when.replace(u'\n', u' ');
    auto *date = overviewText(when, AppText::caption, 1, u"courtEventDate"_s);
    head->addWidget(date, 1);
    column->addLayout(head);
    column->addWidget(overviewText(e.title, AppText::title, 2, u"courtEventTitle"_s));
    if (hasText(e.body))
        column->addWidget(overviewText(*e.body, AppText::small, 2, u"courtEventBody"_s));
    row->setAccessibleName((e.isSeen ? label(e.type) : u"Yeni"_s) + u", "_s + e.title);
    return row;
}

// Makes a row for each pair, in the order given. The key is both the visible label and the end of
// the row's object name, so keys should differ within one call.
QWidget *infoRows(const QList<std::pair<QString, QString>> &pairs)
{
    QList<QWidget *> rows;
    for (const auto &[key, value] : pairs) {
        auto *row = new QWidget;
        row->setObjectName(u"infoRow:"_s + key);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(15, 11, 15, 11);
        line->setSpacing(8);
        auto *k = overviewText(key, AppText::small, 1, u"infoLabel"_s);
        k->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // The same 112 pixels for every label line the values up in one column. The Fixed policy
        // replaces the Ignored one from overviewText, and the value takes the rest of the row.
        k->setFixedWidth(112);
        line->addWidget(k);
        line->addWidget(overviewText(value, AppText::body.withWeight(600), 4, u"infoValue"_s), 1);
        rows << row;
    }
    return new AppRowGroup(rows, 16);
}

} // namespace

// Reads data only during the call and hands back a widget the caller must place or delete.
// actions.push has to be set, because the callbacks call it unchecked; actions.markSeen may be
// empty, which leaves unseen court events without a tap.
QWidget *buildCaseOverview(const CaseData &data, const Clock &clock, CaseOverviewActions actions)
{
    const CaseDetail &d = data.detail;
    // Governs three things below: the tap on the next hearing's card, the tap on each hearing row
    // and the link that adds a hearing. Without the right the hearings are still listed, just not
    // tappable.
    const bool canEditHearings = data.auth.has(u"hearings.write"_s);
    auto push = actions.push;

    auto *box = new QWidget;
    box->setObjectName(u"caseOverview"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Parties
    QList<QWidget *> parties;
    // Copied out so that the callback holds a plain number and not a reference into data, which
    // may be gone when the tap comes.
    const qint64 clientId = d.clientId;
    parties << partyRow(d.clientName, u"Müvekkil"_s, true,
                        [push, clientId] { push(u"/clients/"_s + QString::number(clientId), {}); }, u"partyRow:client"_s);
    if (d.opposingParty)
        parties << partyRow(*d.opposingParty, u"Karşı taraf"_s, false, {}, u"partyRow:opponent"_s);
    column->addWidget(overviewBlock(u"Taraflar"_s, new AppRowGroup(parties, 16)));

    // The next step
    const auto hearing = data.nextHearing(clock.now());
    const auto work = data.nextWork();
    // Either card can stand alone, with the hearing above the work item when there are both. With
    // neither, the whole block is left out, title included.
    if (hearing || work) {
        auto *steps = new QWidget;
        auto *stepColumn = new QVBoxLayout(steps);
        stepColumn->setContentsMargins(0, 0, 0, 0);
        stepColumn->setSpacing(10);
        if (hearing) {
            // Only the time of day is written here, because the badge beside it already gives the
            // day and month.
            QString subtitle = Fmt::time(hearing->scheduledAt);
            if (hasText(hearing->location))
                subtitle += u" · "_s + *hearing->location;
            std::function<void()> onTap;
            // The edit page gets the hearing itself as the route's extra value, so the callback
            // keeps a full copy. Work items are passed by id in the path instead.
            if (canEditHearings)
                onTap = [push, h = *hearing] { push(u"/hearings/edit"_s, h); };
            stepColumn->addWidget(nextStepCard(new OverviewDateBadge(hearing->scheduledAt), hearing->title, subtitle, true,
                                               std::move(onTap), u"nextHearingCard"_s));
        }
        if (work) {
            QString subtitle = Fmt::relativeDue(work->dueAt, clock);
            if (!work->assignedTo.fullName.isEmpty())
                subtitle += u" · "_s + work->assignedTo.fullName;
            const qint64 id = work->id;
            stepColumn->addWidget(nextStepCard(new TintIcon(kOverviewChecklist, AppColors::slate, AppColors::surfaceHigh, 42),
                                               work->title, subtitle, false,
                                               [push, id] { push(u"/work/"_s + QString::number(id), {}); },
                                               u"nextWorkCard"_s));
        }
        column->addWidget(overviewBlock(u"Sıradaki adım"_s, steps));
    }

    // Hearings, the latest first
    {
        QWidget *content = nullptr;
        if (d.hearings.empty()) {
            content = overviewText(u"Duruşma kaydı yok."_s, AppText::small.withColor(AppColors::faint), 1, u"noHearings"_s);
        } else {
            std::vector<Hearing> sorted = d.hearings;
            // Sorts a copy, as data is const. Hearings on 10 April, 1 June and 3 May come out as 1
            // June, 3 May, 10 April. The stable sort keeps the incoming order of hearings set for
            // the same moment, so equal times do not swap places between redraws.
            std::stable_sort(sorted.begin(), sorted.end(),
                             [](const Hearing &a, const Hearing &b) { return a.scheduledAt > b.scheduledAt; });
            QList<QWidget *> rows;
            for (const Hearing &h : sorted) {
                std::function<void()> onTap;
                // Capturing h copies the hearing, although h is a reference into sorted. That
                // matters because sorted is destroyed at the end of this branch, long before a
                // tap.
                if (canEditHearings)
                    onTap = [push, h] { push(u"/hearings/edit"_s, h); };
                rows << hearingRow(h, std::move(onTap));
            }
            content = new AppRowGroup(rows, 16);
        }
        std::function<void()> add;
        // Left empty without the right, which makes overviewBlock omit the link.
        if (canEditHearings)
            add = [push, id = d.id] { push(u"/hearings/new?caseId="_s + QString::number(id), {}); };
        column->addWidget(overviewBlock(u"Duruşmalar"_s, content, u"Ekle"_s, std::move(add), u"addHearing"_s));
    }

    // The two latest court events, in the server's order
    if (!data.courtEvents.empty()) {
        QList<QWidget *> rows;
        // Takes at most two from the front without sorting: five events give two rows, one event
        // gives one. The explicit size_t is needed because the literal 2 and size() have different
        // types.
        for (size_t i = 0; i < std::min<size_t>(2, data.courtEvents.size()); ++i) {
            const CourtEvent &e = data.courtEvents[i];
            std::function<void()> onTap;
            // A tap serves only to mark the event as seen, so a seen event gets none. Both the
            // callback and the id are copied into the closure.
            if (!e.isSeen && actions.markSeen)
                onTap = [mark = actions.markSeen, id = e.id] { mark(id); };
            rows << courtEventRow(e, clock, std::move(onTap));
        }
        column->addWidget(overviewBlock(u"UYAP'tan son gelen"_s, new AppRowGroup(rows, 16)));
    }

    // The file's facts
    {
        // The order of the appends is the order on screen. Optional facts add a row only when they
        // are set, while the category and the opening date are there for every case.
        QList<std::pair<QString, QString>> pairs;
        if (d.responsibleLawyer)
            pairs.append({u"Sorumlu"_s, d.responsibleLawyer->fullName});
        pairs.append({u"Dosya türü"_s, label(d.category)});
        if (d.courtFileNumber)
            pairs.append({u"Esas no"_s, *d.courtFileNumber});
        pairs.append({u"Açılış"_s, Fmt::date(d.openedAt)});
        if (d.closedAt)
            pairs.append({u"Kapanış"_s, Fmt::date(*d.closedAt)});
        // A list that is absent adds no row, since its absence may just mean that it has not
        // loaded; an empty list reads "0 evrak".
        if (data.documents)
            pairs.append({u"Belge"_s, QString::number(data.documents->size()) + u" evrak"_s});
        column->addWidget(overviewBlock(u"Dosya bilgileri"_s, infoRows(pairs)));
    }

    // Notes
    const QString notes = d.description.value_or(QString()).trimmed();
    // Tested after trimming, so a description made only of blanks or line breaks shows no block.
    // The trimmed text is also what the card displays.
    if (!notes.isEmpty()) {
        AppCard::Options options;
        options.padding = QMargins(15, 13, 15, 13);
        options.radius = 16;
        auto *card = new AppCard(overviewText(notes, AppText::body, 200, u"caseNotesText"_s), options);
        card->setObjectName(u"caseNotes"_s);
        column->addWidget(overviewBlock(u"Notlar"_s, card));
    }
    return box;
}

} // namespace kovnel
