#pragma once

// The history of a case ("Hareketler"): one list, newest first, of what the court portal
// reported, the hearings, the work items, the documents and the opening and closing of the file.

#include "app/core/clock.h"
#include "app/core/fmt.h"
#include "app/data/courtsync/court_sync_records.h"
#include "app/data/models/case_records.h"
#include "app/data/models/document_records.h"

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kovnel {

class AdaptiveColor;

// The colour class of an entry: its rail dot and its source tag.
enum class TimelineTone { neutral, success, accent, alert };

struct TimelineEntry {
    QDateTime date;
    QString source;
    QString title;
    std::optional<QString> body;
    TimelineTone tone = TimelineTone::neutral;
    // An attachment is drawn only with a file name; it opens a document only with an id.
    std::optional<QString> fileName;
    std::optional<QString> sizeText;
    std::optional<qint64> documentId;

    bool operator==(const TimelineEntry &) const = default;
};

// The entries of a case, latest first (equal dates in no particular order). A court event that
// created a hearing or brought a document stands for it: that hearing and that document get no
// entry of their own, and the document rides on the event as an attachment.
std::vector<TimelineEntry> buildTimeline(const std::vector<CourtEvent> &events,
                                         const std::vector<DocumentItem> &documents, const CaseDetail &detail);

// The colours of a tone.
const AdaptiveColor &timelineDotColor(TimelineTone tone);
const AdaptiveColor &timelineTagColor(TimelineTone tone);
const AdaptiveColor &timelineTagBackground(TimelineTone tone);

// The entries as rows on a rail, in the order given. Rows are named "timelineRow<i>"; their
// parts "timelineDate", "timelineTag", "timelineTitle", "timelineBody", "timelineAttachment".
// A long history shows its first rows at once and builds the rest, out of sight, in batches on
// the turns of the event loop after its first paint; they appear together once all are built
// (one layout pass instead of one per batch), so a case of hundreds of entries still opens
// without a pause.
class CaseTimeline : public QWidget {
    Q_OBJECT
public:
    CaseTimeline(std::vector<TimelineEntry> entries, std::function<void(qint64)> onOpenDocument,
                 QWidget *parent = nullptr, const Clock &clock = Fmt::systemClock());

    const std::vector<TimelineEntry> &entries() const { return m_entries; }
    // Rows built so far; equal to the number of entries once the last batch is in.
    int builtRows() const { return m_built; }

    static constexpr int firstBatch = 40;
    static constexpr int laterBatch = 120;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void buildRows(int count);

    std::vector<TimelineEntry> m_entries;
    std::function<void(qint64)> m_onOpenDocument;
    const Clock *m_clock;
    QVBoxLayout *m_rows = nullptr;
    // The rows after the first batch, hidden until the last of them is built.
    QWidget *m_rest = nullptr;
    QVBoxLayout *m_restRows = nullptr;
    int m_built = 0;
    bool m_restStarted = false;
};

} // namespace kovnel
