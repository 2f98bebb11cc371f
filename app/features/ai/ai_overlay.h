#pragma once

// The modal surfaces of the AI workspace: a bottom sheet that rises from the window's lower
// edge, or a dialog in its middle, over a dimmed window (the kit's sheet). A tap on the dimmed
// part, Escape, the sheet's close button or dragging the sheet down dismisses it.

#include "app/core/ui/sheet.h"

#include <QCoroTask>
#include <QVariant>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace kovnel {

class AiOverlay : public Sheet {
    Q_OBJECT
public:
    enum class Placement { sheet, centre };
    // maxWidth: the panel's largest width; the sheet opens at 80 % of the window's height and
    // can be dragged between 40 % and 95 %.
    AiOverlay(QWidget *context, Placement placement, int maxWidth, const QString &name);

    // Where the content goes (scrolls in a sheet).
    QVBoxLayout *content() const { return m_content; }
    // For the centre dialog: a row of actions under the content, outside its scroll.
    QVBoxLayout *footer() const { return m_footer; }
    // Closes with a value (a choice made).
    void finish(QVariant value);
    qreal sheetFraction() const { return m_fraction; }

    // Opens it and waits: the value given to finish, none when dismissed or destroyed.
    static QCoro::Task<std::optional<QVariant>> run(AiOverlay *overlay);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Placement m_placement;
    qreal m_fraction = 0.8;
    QWidget *m_handle = nullptr;
    QVBoxLayout *m_content = nullptr;
    QVBoxLayout *m_footer = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVariant m_value;
    int m_dragStartY = -1;
    qreal m_dragStartFraction = 0;
};

} // namespace kovnel
