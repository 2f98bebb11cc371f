/*
 * Turns the records of a case into one dated list and draws that list as rows on a rail.
 * buildTimeline() maps the court events first, noting the hearings and documents they carry, skips
 * those when it maps the other records, and sorts the result. CaseTimeline takes entries in the
 * order given and makes a first batch of rows in its constructor; its first paint starts the later
 * batches, which fill a hidden box over several event loop turns until the last one shows it. The
 * tone chosen while mapping later picks the colours of dot and tag.
 */
#include "app/features/cases/case_timeline.h"

#include "app/core/app_icon.h"
#include "app/core/ui/adaptive_color.h"
#include "app/core/ui/app_text.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_box.h"
#include "app/widgets/kit_labels.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_map>
#include <utility>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

const QString kTimelineSeparator = u" · "_s;

// Drops empty parts before joining, so a missing one leaves no stray separator: {"A", "", "B"}
// gives "A · B", and a list of empty parts gives an empty string.
QString timelineJoin(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(kTimelineSeparator);
}

// Turns an empty text into nullopt, so that "nothing to say" has one form in the entries that go
// through here.
std::optional<QString> timelineOptionalText(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// What the court said about an event that came without a text of its own.
std::optional<QString> timelineCourtDetail(const CourtEvent &event)
{
    QStringList parts;
    if (event.scheduledAt)
        parts << Fmt::dateTime(*event.scheduledAt);
    if (event.location)
        parts << *event.location;
    if (event.tebligatStatus)
        parts << label(*event.tebligatStatus);
    return timelineOptionalText(timelineJoin(parts));
}

TimelineEntry timelineCourtEntry(const CourtEvent &event, const std::unordered_map<qint64, const DocumentItem *> &docs)
{
    TimelineEntry e;
    e.date = event.occurredAt;
    // For the source, a tebligat wins over a hearing and a hearing over a document, so an event
    // that has both ids is named after the hearing.
    const bool tebligat = event.type == CourtEventType::tebligat;
    if (tebligat)
        e.source = u"e-Tebligat"_s;
    else if (event.hearingId)
        e.source = u"UYAP · takvime eklendi"_s;
    else if (event.documentId)
        e.source = u"UYAP · belge eklendi"_s;
    else
        e.source = u"UYAP"_s;
    e.title = event.title;
    // An empty text from the server says nothing: the court's own detail says more.
    e.body = event.body && !event.body->trimmed().isEmpty() ? event.body : timelineCourtDetail(event);
    // Unlike the source, the tone also tests for durusma and kesif. A durusma event with a
    // document but no hearing id reads "UYAP · belge eklendi" and still gets the accent tone, as
    // that test comes before the one for documents.
    if (tebligat)
        e.tone = TimelineTone::alert;
    else if (event.type == CourtEventType::durusma || event.type == CourtEventType::kesif || event.hearingId)
        e.tone = TimelineTone::accent;
    else if (event.documentId)
        e.tone = TimelineTone::success;
    else
        e.tone = TimelineTone::neutral;
    // The id is kept even when the document is not in the list. The entry then has no file name,
    // and timelineRow() draws no attachment for it.
    if (event.documentId) {
        e.documentId = event.documentId;
        if (const auto it = docs.find(*event.documentId); it != docs.end()) {
            e.fileName = it->second->fileName;
            e.sizeText = it->second->sizeText;
        }
    }
    return e;
}

// Builds a number that orders as the wall clock does: the day number times the 86,400,000 ms of a
// day, plus the milliseconds since midnight. 00:01 on day N gives N × 86,400,000 + 60,000, which
// is above 23:59 of the day before, N × 86,400,000 - 60,000. Dates in another time spec are made
// local first; otherwise the keys would mix two clocks.
qint64 timelineSortKey(const QDateTime &date)
{
    const QDateTime local = date.timeSpec() == Qt::LocalTime ? date : date.toLocalTime();
    return local.date().toJulianDay() * 86'400'000 + local.time().msecsSinceStartOfDay();
}

} // namespace

std::vector<TimelineEntry> buildTimeline(const std::vector<CourtEvent> &events,
                                         const std::vector<DocumentItem> &documents, const CaseDetail &detail)
{
    // The pointers lead into the caller's documents, which stay in place for the whole call; what
    // an entry needs is copied out of them. If an id occurs twice, emplace() keeps the first
    // document.
    std::unordered_map<qint64, const DocumentItem *> docs;
    docs.reserve(documents.size());
    for (const DocumentItem &d : documents)
        docs.emplace(d.id, &d);
    // Both sets are filled by the pass over the events, which therefore has to run before the
    // hearings and the documents are mapped.
    QSet<qint64> courtDocuments;
    QSet<qint64> courtHearings;

    std::vector<TimelineEntry> out;
    // The extra two are the entries for the opening and the closing of the file.
    out.reserve(events.size() + detail.hearings.size() + detail.workItems.size() + documents.size() + 2);

    for (const CourtEvent &event : events) {
        if (event.documentId)
            courtDocuments.insert(*event.documentId);
        if (event.hearingId)
            courtHearings.insert(*event.hearingId);
        out.push_back(timelineCourtEntry(event, docs));
    }

    for (const Hearing &h : detail.hearings) {
        if (courtHearings.contains(h.id))
            continue;
        TimelineEntry e;
        e.date = h.scheduledAt;
        e.source = u"Duruşma"_s;
        e.title = h.title;
        // Set without timelineOptionalText(), so the body may hold an empty text; timelineRow()
        // tests for that before it draws one.
        e.body = timelineJoin({label(h.status), h.location.value_or(QString())});
        e.tone = h.status == HearingStatus::planlandi ? TimelineTone::accent : TimelineTone::neutral;
        out.push_back(std::move(e));
    }

    for (const WorkItem &w : detail.workItems) {
        TimelineEntry e;
        e.date = w.createdAt;
        e.source = u"İş"_s;
        e.title = u"İş açıldı: "_s + w.title;
        e.body = timelineOptionalText(timelineJoin({w.assignedTo.fullName, label(w.status)}));
        e.tone = w.status == WorkStatus::tamamlandi ? TimelineTone::success : TimelineTone::neutral;
        out.push_back(std::move(e));
    }

    for (const DocumentItem &d : documents) {
        if (courtDocuments.contains(d.id))
            continue;
        TimelineEntry e;
        e.date = d.createdAt;
        e.source = d.source == DocumentSource::yapayZeka ? u"Yapay zekâ"_s : u"Belge"_s;
        e.title = u"Belge eklendi: "_s + d.fileName;
        e.body = timelineOptionalText(timelineJoin({d.uploadedBy.fullName, d.sizeText}));
        e.tone = TimelineTone::neutral;
        e.documentId = d.id;
        out.push_back(std::move(e));
    }

    {
        TimelineEntry e;
        e.date = detail.openedAt;
        e.source = u"Ofis"_s;
        e.title = u"Dosya açıldı"_s;
        // Without a responsible lawyer this is empty, and timelineJoin() leaves the client alone
        // in the body.
        const QString lawyer = detail.responsibleLawyer ? detail.responsibleLawyer->fullName : QString();
        e.body = timelineJoin({lawyer, u"Müvekkil: "_s + detail.clientName});
        out.push_back(std::move(e));
    }
    if (detail.closedAt) {
        TimelineEntry e;
        e.date = *detail.closedAt;
        e.source = u"Ofis"_s;
        e.title = u"Dosya kapandı"_s;
        out.push_back(std::move(e));
    }

    // Records hold local time; sorting on the local wall clock read once per entry is much
    // cheaper than comparing date-times, which convert to an instant through the time zone at
    // every comparison.
    std::vector<std::pair<qint64, qsizetype>> order;
    // Each key is paired with the index of its entry, so the sort swaps small pairs instead of
    // whole entries with their strings.
    order.reserve(out.size());
    for (qsizetype i = 0; i < qsizetype(out.size()); ++i)
        order.emplace_back(timelineSortKey(out[size_t(i)].date), i);
    // The greater key first puts the latest entry on top. std::sort is not stable, which is why
    // equal dates have no fixed order.
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<TimelineEntry> sorted;
    sorted.reserve(out.size());
    // Each index occurs once in order, so each entry is moved out exactly once; out is not read
    // again after this loop.
    for (const auto &[key, index] : order)
        sorted.push_back(std::move(out[size_t(index)]));
    return sorted;
}

// There is no default label here or in the two functions below, so a compiler can point out a tone
// that was added to the enum but not handled. Neutral leaves the switch for the return after it.
const AdaptiveColor &timelineDotColor(TimelineTone tone)
{
    switch (tone) {
    case TimelineTone::success:
        return AppColors::success;
    case TimelineTone::accent:
        return AppColors::accent;
    case TimelineTone::alert:
        return AppColors::danger;
    case TimelineTone::neutral:
        break;
    }
    return AppColors::line;
}

const AdaptiveColor &timelineTagColor(TimelineTone tone)
{
    switch (tone) {
    case TimelineTone::success:
        return AppColors::success;
    case TimelineTone::accent:
        return AppColors::accentDeep;
    case TimelineTone::alert:
        return AppColors::alert;
    case TimelineTone::neutral:
        break;
    }
    return AppColors::slate;
}

const AdaptiveColor &timelineTagBackground(TimelineTone tone)
{
    switch (tone) {
    case TimelineTone::success:
        return AppColors::successSoft;
    case TimelineTone::accent:
        return AppColors::accentSoft;
    case TimelineTone::alert:
        return AppColors::dangerSoft;
    case TimelineTone::neutral:
        break;
    }
    return AppColors::surfaceHigh;
}

namespace {

// The dot of an entry and, below it, the line that leads to the next one.
class TimelineRail : public QWidget {
public:
    TimelineRail(TimelineTone tone, bool last, QWidget *parent) : QWidget(parent), m_tone(tone), m_last(last)
    {
        // The dot is 9 wide around the centre at 5.5, so it covers 1 to 10 and leaves a pixel on
        // each side for its smoothed edge.
        setFixedWidth(11);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        kit::markDecorative(this);
    }
    QSize sizeHint() const override { return {11, 14}; }

protected:
    // It paints itself and no style sheet rule names it.
    bool event(QEvent *e) override { return kit::polishPlainly(this, e) || QWidget::event(e); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const qreal cx = width() / 2.0;
        // The line starts at 14, where the dot ends (5 + 9), and runs to the bottom of the row.
        // The last entry has nothing to lead to and gets no line.
        if (!m_last) {
            p.setBrush(AppColors::divider.resolved());
            p.drawRect(QRectF(cx - 0.75, 14, 1.5, height() - 14));
        }
        p.setBrush(timelineDotColor(m_tone).resolved());
        p.drawEllipse(QRectF(cx - 4.5, 5, 9, 9));
    }

private:
    TimelineTone m_tone;
    bool m_last;
};

// A document that came with an entry: its icon, its name and its size, opening the document
// when the entry knows which one it is.
class TimelineAttachment : public Tappable {
public:
    TimelineAttachment(const QString &fileName, const QString &sizeText, QWidget *parent)
        : Tappable(parent), m_name(fileName), m_size(sizeText)
    {
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        setAccessibleName(m_size.isEmpty() ? m_name : m_name + u", "_s + m_size);
        setToolTip(m_name);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF name(nameFont());
        const QFontMetricsF size(sizeFont());
        // These sums mirror the positions in paintEvent() and have to change with them. A name 100
        // wide with a size text 50 wide gives 11 + 17 + 8 + 100 + 11 = 147, plus 10 + 50, so 207.
        qreal w = kPad + kIcon + 8 + name.horizontalAdvance(m_name) + kPad;
        if (!m_size.isEmpty())
            w += 10 + size.horizontalAdvance(m_size);
        // A long file name stops at 420; paintEvent() then elides the name to fit.
        return {int(std::min<qreal>(std::ceil(w), 420)), 36};
    }
    QSize minimumSizeHint() const override { return {120, 36}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(AppColors::line.resolved(), 1));
        p.setBrush(AppColors::surfaceLow.resolved());
        kit::drawRoundedRect(p, r, 9);
        paintInteraction(p, r, 9, AppColors::ink.resolved());
        const QColor iconColor = isTappable() ? AppColors::accent.resolved() : AppColors::muted.resolved();
        kit::paintIcon(p, AppIcons::descriptionOutlined, QRectF(kPad, 0, kIcon, height()), kIcon, iconColor);
        qreal x = kPad + kIcon + 8;
        qreal right = width() - kPad;
        // The size text is placed first, at its full width against the right edge, and the name
        // gets what is left. At the width of 207 from the example in sizeHint(), right goes from
        // 196 to 136 and the name has 136 - 36 = 100.
        if (!m_size.isEmpty()) {
            const qreal sw = QFontMetricsF(sizeFont()).horizontalAdvance(m_size);
            p.setFont(sizeFont());
            p.setPen(AppColors::faint.resolved());
            p.drawText(QRectF(right - sw, 0, sw, height()), Qt::AlignVCenter | Qt::AlignRight, m_size);
            right -= sw + 10;
        }
        p.setFont(nameFont());
        p.setPen(AppColors::ink.resolved());
        p.drawText(QRectF(x, 0, std::max<qreal>(0, right - x), height()), Qt::AlignVCenter | Qt::AlignLeft,
                   kit::elided(m_name, nameFont(), std::max<qreal>(0, right - x)));
        if (showsFocusRing())
            kit::paintFocusRing(p, r, 9);
    }

private:
    static constexpr qreal kPad = 11;
    static constexpr qreal kIcon = 17;
    static QFont nameFont() { return AppText::small.withWeight(650).font(); }
    static QFont sizeFont() { return AppText::caption.font(); }

    QString m_name;
    QString m_size;
};

QWidget *timelineRow(const TimelineEntry &entry, bool last, const Clock &clock,
                     const std::function<void(qint64)> &onOpenDocument, QWidget *parent)
{
    auto *row = new KitBox(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    auto *date = new KitText(Fmt::timelineDate(entry.date, clock), AppText::caption.withColor(AppColors::muted), row);
    date->setObjectName(u"timelineDate"_s);
    date->setMaxLines(2);
    date->setAlignment(Qt::AlignRight);
    // The same width in each row puts the rails of all rows in one column, so their lines meet.
    date->setFixedWidth(78);
    h->addWidget(date, 0, Qt::AlignTop);
    h->addSpacing(16);
    // Added without an alignment, unlike the date, so the layout stretches the rail to the full
    // height of the row.
    h->addWidget(new TimelineRail(entry.tone, last, row));
    h->addSpacing(16);

    auto *content = new KitBox(row);
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(5);
    auto *tag = new AppTag(entry.source, timelineTagColor(entry.tone), timelineTagBackground(entry.tone), true, content);
    tag->setObjectName(u"timelineTag"_s);
    v->addWidget(tag, 0, Qt::AlignLeft);
    auto *title = new KitText(entry.title, AppText::title.withSize(13.5), content);
    title->setObjectName(u"timelineTitle"_s);
    title->setMaxLines(3);
    v->addWidget(title);
    if (entry.body && !entry.body->isEmpty()) {
        auto *body = new KitText(*entry.body, AppText::small, content);
        body->setObjectName(u"timelineBody"_s);
        body->setMaxLines(6);
        v->addWidget(body);
    }
    if (entry.fileName) {
        auto *attachment = new TimelineAttachment(*entry.fileName, entry.sizeText.value_or(QString()), content);
        attachment->setObjectName(u"timelineAttachment"_s);
        // Without both an id and a handler no tap is set, and the attachment only shows its name.
        // The lambda holds copies of both, as the row refers to the entry only while it is being
        // built.
        if (entry.documentId && onOpenDocument) {
            const qint64 id = *entry.documentId;
            attachment->setOnTap([onOpenDocument, id] { onOpenDocument(id); });
        }
        v->addSpacing(2);
        v->addWidget(attachment, 0, Qt::AlignLeft);
    }
    // The gap between two rows is part of the upper row and not a spacing of the outer layout, so
    // the rail's line runs on through it.
    if (!last)
        v->addSpacing(20);
    h->addWidget(content, 1);
    return row;
}

} // namespace

// The clock is kept by address and read again for every later batch, so it has to outlive the
// widget.
CaseTimeline::CaseTimeline(std::vector<TimelineEntry> entries, std::function<void(qint64)> onOpenDocument,
                           QWidget *parent, const Clock &clock)
    : QWidget(parent), m_entries(std::move(entries)), m_onOpenDocument(std::move(onOpenDocument)), m_clock(&clock)
{
    setObjectName(u"caseTimeline"_s);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // This branch adds no stretch and no rows. With zero entries nothing is left to build, so
    // paintEvent() starts no batches either.
    if (m_entries.empty()) {
        auto *empty = new KitText(u"Henüz hareket yok."_s, AppText::small.withColor(AppColors::muted), this);
        empty->setObjectName(u"timelineEmpty"_s);
        empty->setAlignment(Qt::AlignHCenter);
        m_rows->addSpacing(24);
        m_rows->addWidget(empty);
        m_rows->addSpacing(24);
        return;
    }
    // This stretch has to stay the last item of m_rows: buildRows() inserts at count() - 1, just
    // above it, which also keeps a short history at the top.
    m_rows->addStretch(1);
    buildRows(firstBatch);
}

// Builds up to count more rows, going on from m_built. With 300 entries the constructor makes 40,
// the later calls bring it to 160 and 280, and the last one makes the remaining 20 and shows the
// box.
void CaseTimeline::buildRows(int count)
{
    const int total = int(m_entries.size());
    const int end = std::min(total, m_built + count);
    for (; m_built < end; ++m_built) {
        QWidget *into = m_rest ? m_rest : this;
        // Only the last entry of the whole list ends the rail; the last row of a batch still draws
        // its line towards the next batch.
        QWidget *row = timelineRow(m_entries[size_t(m_built)], m_built + 1 == total, *m_clock, m_onOpenDocument, into);
        row->setObjectName(u"timelineRow"_s + QString::number(m_built));
        if (m_rest)
            m_restRows->addWidget(row);
        else
            m_rows->insertWidget(m_rows->count() - 1, row);
    }
    if (m_built == total) {
        if (m_rest)
            m_rest->show();
        return;
    }
    // Made at the end of the first batch if entries are left over, so the first rows stand in
    // m_rows itself and all later ones in this box.
    if (!m_rest) {
        m_rest = new KitBox(this);
        m_rest->setObjectName(u"timelineRest"_s);
        m_rest->hide();
        m_restRows = new QVBoxLayout(m_rest);
        m_restRows->setContentsMargins(0, 0, 0, 0);
        m_restRows->setSpacing(0);
        m_rows->insertWidget(m_rows->count() - 1, m_rest);
    }
    // Still false when the constructor calls, so the second batch waits for a paint; after that
    // each batch queues the next. As this is the timer's context, a pending batch is dropped if
    // the widget is destroyed.
    if (m_restStarted)
        QTimer::singleShot(0, this, [this] { buildRows(laterBatch); });
}

void CaseTimeline::paintEvent(QPaintEvent *e)
{
    QWidget::paintEvent(e);
    // The rest is built only once the first rows are on screen, so that it never delays them.
    if (!m_restStarted && m_built < int(m_entries.size())) {
        m_restStarted = true;
        QTimer::singleShot(0, this, [this] { buildRows(laterBatch); });
    }
}

} // namespace kovnel
