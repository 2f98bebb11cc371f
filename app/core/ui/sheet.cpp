#include "app/core/ui/themed_style.h"
#include "app/core/ui/sheet.h"

#include "app/core/app_icon.h"
#include "app/core/async.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_theme.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

class ContentScroll final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // As tall as the content at the width the panel will give it, so a sheet is measured
    // before it has ever been laid out.
    bool hasHeightForWidth() const override { return widget() != nullptr; }
    int heightForWidth(int width) const override
    {
        const QWidget *content = widget();
        const int inner = width - 2 * frameWidth();
        const int h = content->hasHeightForWidth() ? content->heightForWidth(inner) : -1;
        // The size the content asks for, not the least it bears: buttons styled with no minimum
        // height would otherwise be squeezed until their labels are cut away.
        return std::max(h, content->sizeHint().height()) + 2 * frameWidth();
    }
    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
        const int h = content->hasHeightForWidth() ? content->heightForWidth(width) : -1;
        return {content->sizeHint().width(), std::max(h, content->sizeHint().height()) + 2 * frameWidth()};
    }
};

} // namespace

QCoro::Task<int> openAndWait(QDialog *dialog)
{
    const FirstOutcome<int> settle;
    QFuture<int> future = settle.future();
    QObject::connect(dialog, &QDialog::finished, dialog, settle);
    QObject::connect(dialog, &QObject::destroyed, [settle] { settle(QDialog::Rejected); });
    dialog->open();
    co_return co_await future;
}

Sheet::Sheet(QWidget *context, const QString &objectName, Options options)
    : QDialog(context ? context->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog),
      m_window(context ? context->window() : nullptr),
      m_options(options)
{
    setObjectName(objectName);
    const bool bottom = options.placement == Placement::bottom;
    m_panel = new QFrame(this);
    m_panel->setObjectName(u"sheet-panel"_s);
    const QString radius = bottom ? u"border-top-left-radius: 26px; border-top-right-radius: 26px;"_s
                                  : u"border-radius: 22px;"_s;
    const QString border = options.border ? u"border: 1px solid %1;%2"_s.arg(cssColor(AppColors::line),
                                                                             bottom ? u" border-bottom: none;"_s : QString())
                                          : QString();
    m_panel->setStyleSheet(
        u"QFrame#sheet-panel { background: %1; %2 %3 }"_s.arg(cssColor(AppColors::surface), border, radius));
    auto *outer = new QVBoxLayout(m_panel);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (bottom && options.handle) {
        auto *handle = new QFrame(m_panel);
        handle->setObjectName(u"sheet-handle"_s);
        handle->setFixedSize(36, 4);
        handle->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(cssColor(AppColors::line)));
        outer->addSpacing(10);
        outer->addWidget(handle, 0, Qt::AlignHCenter);
    }
    m_column = new QVBoxLayout;
    m_column->setContentsMargins(20, bottom && options.handle ? 14 : 22, 20, 18);
    m_column->setSpacing(0);
    outer->addLayout(m_column, 1);
    if (options.closeButton) {
        m_close = new QPushButton(m_panel);
        m_close->setObjectName(u"sheet-close"_s);
        m_close->setAccessibleName(u"Kapat"_s);
        m_close->setToolTip(u"Kapat"_s);
        m_close->setCursor(Qt::PointingHandCursor);
        m_close->setFocusPolicy(Qt::TabFocus);
        m_close->setFixedSize(36, 36);
        setThemedIcon(m_close, AppIcons::close, AppColors::muted, 20);
        m_close->setStyleSheet(u"QPushButton { background: transparent; border: none; border-radius: 18px;"
                               " min-height: 0px; padding: 0px; }"
                               " QPushButton:hover { background: %1; }"_s.arg(cssColor(AppColors::surfaceHigh)));
        connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    }
    m_retake.setSingleShot(true);
    connect(&m_retake, &QTimer::timeout, this, [this] {
        if (isVisible() && takeBackdrop())
            update();
    });
    if (m_window)
        m_window->installEventFilter(this);
    // What the panel holds may grow or shrink while it is shown (results arriving, a list
    // filtered): the panel follows, instead of keeping its old height and spreading its rows.
    m_panel->installEventFilter(this);
}

QScrollArea *Sheet::scrollFor(QWidget *content)
{
    auto *scroll = new ContentScroll(m_panel);
    scroll->setObjectName(u"sheet-scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    scroll->setWidget(content);
    return scroll;
}

void Sheet::setHeightShare(std::optional<qreal> share)
{
    m_heightShare = share;
    if (isVisible())
        place();
}

int Sheet::panelHeightFor(int width) const
{
    QLayout *layout = m_panel->layout();
    layout->activate();
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
}

void Sheet::place()
{
    if (m_placing)
        return;
    if (!m_window) {
        // Nothing to lie over: the panel is the whole dialog.
        const int w = std::min(m_options.maxWidth, 480);
        resize(w, panelHeightFor(w));
        m_panel->setGeometry(rect());
        placeCloseButton();
        return;
    }
    m_placing = true;
    setGeometry(QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size()));
    fitPanel();
    m_placing = false;
}

void Sheet::fitPanel()
{
    if (!m_window) {
        place();
        return;
    }
    const bool bottom = m_options.placement == Placement::bottom;
    const int w = std::min(m_options.maxWidth, bottom ? width() : width() - 48);
    const int room = bottom ? int(height() * (m_heightShare ? *m_heightShare : m_options.maxHeightShare))
                            : std::min(height() - 48, int(height() * m_options.maxHeightShare));
    // Laid out at its width first: wrapped texts know their height only then.
    m_panel->resize(w, std::max(m_panel->height(), 1));
    m_panel->layout()->activate();
    const int h = m_heightShare && bottom ? room : std::clamp(panelHeightFor(w), std::min(120, room), std::max(room, 1));
    m_panel->setGeometry((width() - w) / 2, bottom ? height() - h : (height() - h) / 2, w, h);
    placeCloseButton();
}

void Sheet::fitLater()
{
    if (m_fitPending || !isVisible())
        return;
    // On the next turn: the rows put into the panel just now are shown (and so measured) then.
    m_fitPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitPending = false;
            if (isVisible() && !m_placing)
                fitPanel();
        },
        Qt::QueuedConnection);
}

void Sheet::placeCloseButton()
{
    if (!m_close)
        return;
    m_close->move(m_panel->width() - m_close->width() - 10, 10);
    m_close->raise();
}

bool Sheet::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Paint) {
        // The window goes on drawing itself under the sheet: a page laid out anew for a new
        // width (its new parts shown turns later), rows arriving. Whenever a part of it is
        // drawn the picture follows. Taking the picture paints every part too; that is the
        // picture already.
        if (!m_grabbing && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window)
            retakeBackdropLater();
    } else if (watched == m_window && (type == QEvent::Resize || type == QEvent::Move) && isVisible()) {
        place();
    } else if (watched == m_panel && type == QEvent::LayoutRequest) {
        fitLater();
    }
    return QDialog::eventFilter(watched, event);
}

void Sheet::mousePressEvent(QMouseEvent *e)
{
    if (!m_panel->geometry().contains(e->position().toPoint()) && e->button() == Qt::LeftButton)
        reject();
    else
        QDialog::mousePressEvent(e);
}

void Sheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // At its own size: a window just resized is drawn again a turn later, and a stretched
    // picture of its old layout would be worse than the canvas beside the old one.
    if (m_backdrop.isNull() || m_backdrop.deviceIndependentSize() != QSizeF(size()))
        p.fillRect(rect(), AppColors::canvas.resolved());
    if (!m_backdrop.isNull())
        p.drawPixmap(QPoint(0, 0), m_backdrop);
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

void Sheet::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Paint events go to each widget that draws; only the application sees them all.
    if (m_window)
        QCoreApplication::instance()->installEventFilter(this);
    takeBackdrop();
    place();
    // The picture taken as the sheet opens misses what the window was given in the same turn:
    // Qt shows a widget put into a shown layout by a queued call and lays it out after that, so
    // a page built anew (a field with its text, a bar with its title) is not drawn yet. It is
    // drawn then, and the picture follows.
    retakeBackdropLater();
}

void Sheet::hideEvent(QHideEvent *e)
{
    QCoreApplication::instance()->removeEventFilter(this);
    m_retake.stop();
    QDialog::hideEvent(e);
}

bool Sheet::takeBackdrop()
{
    if (!m_window)
        return false;
    m_grabbing = true;
    const QPixmap again = m_window->grab();
    m_grabbing = false;
    m_sinceBackdrop.start();
    const bool same = !m_backdrop.isNull() && again.toImage() == m_backdrop.toImage();
    m_backdrop = again;
    return !same;
}

void Sheet::retakeBackdropLater()
{
    if (m_retake.isActive() || !isVisible())
        return;
    // A page settling draws on a few turns in a row: each is followed on the next turn.
    // Something that keeps drawing (a spinner) is followed a few times a second rather than
    // on each of its frames, each picture being the whole window.
    constexpr qint64 quiet = 250, gap = 80;
    const qint64 since = m_sinceBackdrop.isValid() ? m_sinceBackdrop.elapsed() : quiet + 1;
    if (since > quiet)
        m_quickRetakes = 0;
    const bool quick = m_quickRetakes < 4;
    if (quick)
        ++m_quickRetakes;
    m_retake.start(quick ? 0 : int(std::clamp<qint64>(gap - since, 0, gap)));
}

void Sheet::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    placeCloseButton();
}

} // namespace kovnel
