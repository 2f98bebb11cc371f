#pragma once

// Pieces shared by the court screens: their icons, the colour of each event type and a row
// of chips that wraps.

#include "app/core/ui/adaptive_color.h"
#include "app/core/app_icon.h"
#include "app/data/models/enums.h"

#include <QLayout>
#include <vector>

class QScrollArea;
class QWidget;

namespace kovnel {

struct CourtIcons {
    CourtIcons() = delete;
    static constexpr AppIcon gavel{0xe90e, "gavel"};
    static constexpr AppIcon checkSeal{0xef76, "verified"};
    static constexpr AppIcon ruledList{0xe0ee, "list_alt"};
    static constexpr AppIcon unreadMail{0xf18a, "mark_email_unread"};
    static constexpr AppIcon readMail{0xf18c, "mark_email_read"};
    static constexpr AppIcon document{0xe873, "description"};
    static constexpr AppIcon siteVisit{0xe2db, "travel_explore"};
    static constexpr AppIcon flag{0xe153, "flag"};
    static constexpr AppIcon sync{0xe627, "sync"};
    static constexpr AppIcon brokenLink{0xe16f, "link_off"};
    static constexpr AppIcon calendarCheck{0xe614, "event_available"};
    static constexpr AppIcon calendar{0xe878, "event"};
    static constexpr AppIcon folder{0xe2c7, "folder"};
    static constexpr AppIcon courtBuilding{0xe84f, "account_balance"};
    static constexpr AppIcon badge{0xea67, "badge"};
    static constexpr AppIcon doubleTick{0xe877, "done_all"};
    static constexpr AppIcon key{0xe0da, "vpn_key"};
    static constexpr AppIcon addLink{0xe178, "add_link"};
    static constexpr AppIcon cloudDone{0xe2bf, "cloud_done"};
    static constexpr AppIcon cloudOff{0xe2c1, "cloud_off"};
    static constexpr AppIcon copy{0xe14d, "content_copy"};
    static constexpr AppIcon moreVert{0xe5d4, "more_vert"};
};

// The colour an event type is drawn in (light and dark).
const AdaptiveColor &courtTypeColor(CourtEventType type);
AppIcon courtTypeIcon(CourtEventType type);

// A host for a scroll area: `column` centred at the top, at most maxWidth wide, laid out by a
// layout so that the column follows its content's height as rows come and go.
// The scroll area measures its content again whenever the column's layout changes (rows added,
// a card that grows): otherwise it learns of it only when its own size changes.
QWidget *centredColumn(QWidget *column, int maxWidth, QScrollArea *area);

// Chips side by side, wrapping to a new row when the width runs out; rows start at the left.
class ChipWrapLayout : public QLayout {
public:
    explicit ChipWrapLayout(QWidget *parent, int gap = 6);
    ~ChipWrapLayout() override;
    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;
    std::vector<QLayoutItem *> m_items;
    int m_gap;
};

} // namespace kovnel
