#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <optional>

class QFrame;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kovnel {

// Opens the dialog window-modal and waits for it to finish without a nested event loop.
// Gives QDialog::Rejected when the dialog is destroyed before it finishes (its window closed).
QCoro::Task<int> openAndWait(QDialog *dialog);

// The program's one sheet: a frameless window-modal dialog laid over the whole of its window,
// with a rounded panel at the bottom (drag handle, rounded top corners) or in the middle. What
// lies behind the panel is drawn by the sheet itself from a picture of the window, dimmed, so
// the corners look right on a desktop that does not compose translucent windows. The picture
// is taken again whenever the window draws under it (a change of width, rows arriving). A
// click on the dimmed part or Escape rejects it; with closeButton a × in the panel's corner
// does too.
class Sheet : public QDialog {
    Q_OBJECT
public:
    enum class Placement { bottom, centre };
    struct Options {
        Placement placement = Placement::bottom;
        int maxWidth = 640;
        // The most of the window's height the panel takes when its content wants more.
        qreal maxHeightShare = 0.85;
        bool handle = true;        // bottom sheets only
        bool closeButton = false;  // for sheets without a cancel button of their own
        bool border = false;
    };

    Sheet(QWidget *context, const QString &objectName, Options options);
    Sheet(QWidget *context, const QString &objectName) : Sheet(context, objectName, Options()) {}

    QFrame *panel() const { return m_panel; }
    // The panel's column, below the handle; its margins are the panel's padding.
    QVBoxLayout *column() const { return m_column; }
    QPushButton *closeButton() const { return m_close; }
    // A frameless, transparent scroll area for `content` that asks for the content's whole
    // height, so the panel grows with its content up to the room it has and scrolls beyond it.
    // The caller adds it to column().
    QScrollArea *scrollFor(QWidget *content);
    QWidget *hostWindow() const { return m_window; }

    // A fixed share of the window's height instead of the content's height (a sheet the user
    // drags taller or shorter); none goes back to the content's height.
    void setHeightShare(std::optional<qreal> share);
    // Covers the window again and fits the panel to its content. Called when shown and when the
    // window changes; call it after the content changed its height.
    void place();

protected:
    // The panel's height for the given width: by default what its layout needs.
    virtual int panelHeightFor(int width) const;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // Fits the panel to its content within the window already covered.
    void fitPanel();
    void fitLater();
    void placeCloseButton();
    // Takes the picture of the window; true when it differs from the one before.
    bool takeBackdrop();
    // Takes the picture again soon: on the next turn, or a little later when one was just taken.
    void retakeBackdropLater();

    QWidget *m_window = nullptr;
    Options m_options;
    QFrame *m_panel = nullptr;
    QVBoxLayout *m_column = nullptr;
    QPushButton *m_close = nullptr;
    QPixmap m_backdrop;
    std::optional<qreal> m_heightShare;
    bool m_placing = false;
    bool m_fitPending = false;
    bool m_grabbing = false;
    int m_quickRetakes = 0;
    QTimer m_retake;
    QElapsedTimer m_sinceBackdrop;
};

} // namespace kovnel
