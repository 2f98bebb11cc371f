#pragma once

// The modal surfaces of the AI workspace: a bottom sheet that rises from the window's lower
// edge, or a dialog in its middle, over a dimmed window. A tap on the dimmed part, Escape or
// dragging the sheet down dismisses it.

#include <QCoroTask>
#include <QDialog>
#include <QPixmap>
#include <QVariant>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace kovnel {

class AiOverlay : public QDialog {
    Q_OBJECT
public:
    enum class Placement { sheet, centre };
    // maxWidth: the panel's largest width; the sheet opens at 80 % of the window's height and
    // can be dragged between 40 % and 95 %.
    AiOverlay(QWidget *context, Placement placement, int maxWidth, const QString &name);

    // Where the content goes (scrolls in a sheet).
    QVBoxLayout *content() const { return m_content; }
    QWidget *panel() const { return m_panel; }
    // For the centre dialog: a row of actions under the content, outside its scroll.
    QVBoxLayout *footer() const { return m_footer; }
    // Closes with a value (a choice made).
    void finish(QVariant value);
    qreal sheetFraction() const { return m_fraction; }

    // Opens it and waits: the value given to finish, none when dismissed or destroyed.
    static QCoro::Task<std::optional<QVariant>> run(AiOverlay *overlay);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void place();

    QWidget *m_window;
    Placement m_placement;
    int m_maxWidth;
    qreal m_fraction = 0.8;
    QWidget *m_panel = nullptr;
    QWidget *m_handle = nullptr;
    QVBoxLayout *m_content = nullptr;
    QVBoxLayout *m_footer = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVariant m_value;
    QPixmap m_backdrop;
    int m_dragStartY = -1;
    qreal m_dragStartFraction = 0;
};

} // namespace kovnel
