#pragma once

#include "app/data/courtsync/court_sync_records.h"
#include "app/widgets/kit_base.h"

#include <functional>

namespace kovnel {

// The grey line under an event: the office case it belongs to, or the court file that waits
// to be linked.
QString courtEventContextLine(const CourtEvent &event);

// One court event as a card of the court event list: type, title, body, chips, dates, the case
// or court file and the age. A tap anywhere runs the action given.
class CourtEventTile : public Tappable {
    Q_OBJECT
public:
    CourtEventTile(const CourtEvent &event, std::function<void()> onTap, QWidget *parent = nullptr);
    const CourtEvent &event() const { return m_event; }
    // 700 while unseen, 600 once seen.
    int titleWeight() const { return m_event.isSeen ? 600 : 700; }
    static constexpr qreal cornerRadius = 12;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    CourtEvent m_event;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

} // namespace kovnel
