/*
 * Draws the home page in a narrow or a wide layout and keeps it current without losing the
 * reader's place. Provider changes and resizes lead to render(), which compares what the page was
 * built from with what it would be built from now, and then does nothing, refills single sections
 * or builds the whole content anew. The work board and the ask-AI box are made once and move from
 * one content to the next. The last good record stays in m_last, so a failed refresh still has
 * something to show, and m_place holds the scroll position that rebuilding must restore.
 */
#include "app/features/dashboard/dashboard_screen.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/app_layout.h"
#include "app/core/ui/dialogs.h"
#include "app/data/ai_providers.h"
#include "app/data/court_sync_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/data/work_providers.h"
#include "app/features/ai/ai_ek_tutucu.h"
#include "app/features/ai/ai_links.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/dashboard/dashboard_cards.h"
#include "app/features/guncelleme/guncelleme.h"
#include "app/features/home/home_screen.h"
#include "app/features/work/work_board.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/ogretici_hedefi.h"
#include "app/widgets/screen_refresh.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kPanoSearch{0xe8b6, "search"};
constexpr AppIcon kPanoToday{0xe8df, "today"};
constexpr AppIcon kPanoBell{0xe7f5, "notifications_none"};
constexpr AppIcon kPanoRefresh{0xe5d5, "refresh"};
constexpr AppIcon kPanoChevronRight{0xe5cc, "chevron_right"};

// The narrow layout's page width: the band stays full width, its content and the column below
// keep to a comfortable measure.
constexpr int kPanoNarrowMeasure = 760;
// The most the wide content may take; panoCentred leaves what is over at both sides.
constexpr int kPanoWideMeasure = 1240;

// A round (or, for the wide account button, square) button with an icon or initials and a
// small dot in its corner while something waits.
class DashboardRoundButton : public Tappable {
public:
    struct Look {
        // The side of the button in pixels; the icon and initials are scaled from it.
        int size = 40;
        bool square = false;
        bool onBand = false;
        bool filled = false; // initials on the primary colour
    };
    DashboardRoundButton(const AppIcon &icon, const QString &initials, Look look, const QString &tooltip,
                    std::function<void()> onTap, QWidget *parent = nullptr)
        : Tappable(parent), m_icon(icon), m_initials(initials), m_look(look)
    {
        setFixedSize(look.size, look.size);
        setToolTip(tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        setOnTap(std::move(onTap));
    }
    void setDot(bool dot)
    {
        // The property mirrors the flag, so the dot's state can be read from outside without
        // knowing this class.
        m_dot = dot;
        setProperty("nokta", dot);
        update();
    }
    bool hasDot() const { return m_dot; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        const qreal radius = m_look.square ? 12 : r.height() / 2;
        QColor fill, fg;
        // The colours depend on two flags. On the band a filled button uses the accent and a plain
        // one a thin white veil, both with the band's text colour; off the band a filled one uses
        // the primary pair and a plain one the surface with ink.
        if (m_look.onBand) {
            fill = m_look.filled ? AppColors::accent.resolved() : QColor(255, 255, 255, 30);
            fg = AppColors::onInkPanel.resolved();
        } else if (m_look.filled) {
            fill = AppColors::primary.resolved();
            fg = AppColors::onPrimary.resolved();
        } else {
            fill = AppColors::surface.resolved();
            fg = AppColors::ink.resolved();
        }
        // Only a plain button off the band needs an outline, since the others stand out by their
        // fill.
        p.setPen(m_look.onBand || m_look.filled ? Qt::NoPen : QPen(AppColors::line.resolved(), 1));
        p.setBrush(fill);
        kit::drawRoundedRect(p, r, radius);
        paintInteraction(p, r, radius, fg);
        // Empty initials select the icon. At size 40 the icon is 20 px and initials would be set
        // at 13.6.
        if (m_initials.isEmpty()) {
            kit::paintIcon(p, m_icon, r, m_look.size * 0.5, fg);
        } else {
            p.setPen(fg);
            p.setFont(kit::styleFont(AppText::title, m_look.size * 0.34, 800));
            p.drawText(r, Qt::AlignCenter, m_initials);
        }
        if (m_dot) {
            // Sits in the upper right corner: for a 40 px button the rectangle runs from 1 to 39,
            // so the dot covers x 29 to 39 and y 2 to 12. The pen takes the colour behind the
            // button, which draws a ring that parts the dot from it.
            const QRectF dot(r.right() - 10, r.top() + 1, 10, 10);
            p.setPen(QPen(m_look.onBand ? AppColors::inkPanel.resolved() : AppColors::canvas.resolved(), 2));
            p.setBrush(AppColors::danger.resolved());
            p.drawEllipse(dot);
        }
        if (showsFocusRing())
            kit::paintFocusRing(p, r, radius);
    }

private:
    AppIcon m_icon;
    QString m_initials;
    Look m_look;
    bool m_dot = false;
};

// The dark band of the narrow layout. Its colour ends in the middle of the slot's card, so the
// card stands over the band's lower edge; a courthouse is drawn faintly behind the text.
class DashboardBand : public QWidget {
public:
    explicit DashboardBand(QWidget *parent = nullptr) : QWidget(parent) {}
    // The slot must be a descendant of the band, because paintEvent maps its position with mapTo.
    // It is held weakly, so a slot that is deleted simply lets the colour reach the full height
    // again.
    void setSlot(QWidget *slot) { m_slot = slot; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        qreal bottom = height();
        if (m_slot) {
            const QRect s(m_slot->mapTo(this, QPoint(0, 0)), m_slot->size());
            // Half the card, but no more than 54 px: a card at y 160 with height 140 would give 70
            // and ends the colour at 214, while one of height 80 ends it at 200. Below that line
            // the band paints nothing.
            bottom = s.top() + std::min<qreal>(s.height() * 0.5, 54);
        }
        p.fillRect(QRectF(0, 0, width(), bottom), AppColors::inkPanel.resolved());
        // the courthouse: pediment, six columns, steps
        const qreal h = std::min<qreal>(bottom - 12, 150);
        // The height is capped at 150 and needs 12 px to spare, so with less than 72 px of colour
        // the drawing is left out. With the colour ending at 214 it is 150 high and 187.5 wide.
        if (h < 60)
            return;
        const qreal w = h * 1.25;
        // Anchored to the right edge and to the end of the colour, not to the widget's height, so
        // it stays above the card's middle.
        const QRectF box(width() - w - 18, bottom - h - 6, w, h);
        QPainterPath path;
        path.moveTo(box.left(), box.top() + h * 0.28);
        path.lineTo(box.center().x(), box.top());
        path.lineTo(box.right(), box.top() + h * 0.28);
        path.closeSubpath();
        path.addRect(QRectF(box.left() + w * 0.04, box.top() + h * 0.31, w * 0.92, h * 0.06));
        for (int i = 0; i < 6; ++i) {
            // The columns start at 0.09, 0.242 and so on to 0.85 of the width, each 0.07 wide, so
            // the sixth ends at 0.92 and stays under the beam, which ends at 0.96.
            const qreal x = box.left() + w * 0.09 + i * w * 0.152;
            path.addRect(QRectF(x, box.top() + h * 0.41, w * 0.07, h * 0.43));
        }
        path.addRect(QRectF(box.left() + w * 0.02, box.top() + h * 0.86, w * 0.96, h * 0.06));
        path.addRect(QRectF(box.left() - w * 0.02, box.top() + h * 0.94, w * 1.04, h * 0.06));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 16));
        p.drawPath(path);
    }

private:
    QPointer<QWidget> m_slot;
};

// A 46 px square with the short month above the day.
class DashboardDateBox : public QWidget {
public:
    // The day is read from the date as it is passed, without conversion, so callers hand over
    // local time; a UTC time near midnight could show the neighbouring day.
    DashboardDateBox(const QDateTime &at, bool onAccent, QWidget *parent = nullptr)
        : QWidget(parent), m_month(Fmt::monthShort(at)), m_day(QString::number(at.date().day())), m_onAccent(onAccent)
    {
        setFixedSize(46, 46);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        p.setPen(Qt::NoPen);
        p.setBrush(m_onAccent ? QColor(255, 255, 255, 46) : AppColors::accentSoft.resolved());
        kit::drawRoundedRect(p, r, 12);
        const QColor month = m_onAccent ? QColor(255, 255, 255, 210) : AppColors::accent.resolved();
        const QColor day = m_onAccent ? QColor(Qt::white) : AppColors::accentDeep.resolved();
        p.setPen(month);
        p.setFont(kit::styleFont(AppText::overline, 9.5, 800));
        p.drawText(QRectF(0, 5, r.width(), 14), Qt::AlignCenter, m_month);
        p.setPen(day);
        p.setFont(kit::styleFont(AppText::heading, 18, 800));
        p.drawText(QRectF(0, 18, r.width(), 24), Qt::AlignCenter, m_day);
    }

private:
    QString m_month;
    QString m_day;
    bool m_onAccent;
};

// The small rounded label on the right of the hero card's caption.
class DashboardPillLabel : public QWidget {
public:
    explicit DashboardPillLabel(const QString &text, QWidget *parent = nullptr) : QWidget(parent), m_text(text)
    {
        // The text never changes after this, so the size can be fixed once. sizeHint measures with
        // the same style font that paintEvent draws with; the two must be changed together or the
        // text may no longer fit.
        setFixedSize(sizeHint());
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(kit::styleFont(AppText::tag, 11.5, 800));
        return {fm.horizontalAdvance(m_text) + 22, 24};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::accentSoft.resolved());
        kit::drawRoundedRect(p, QRectF(rect()), 12);
        p.setPen(AppColors::accent.resolved());
        p.setFont(kit::styleFont(AppText::tag, 11.5, 800));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

// The accent surface of the wide layout's next hearing.
class DashboardAccentCard : public Tappable {
public:
    DashboardAccentCard(QWidget *child, std::function<void()> onTap, QWidget *parent = nullptr) : Tappable(parent)
    {
        setOnTap(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(14, 14, 12, 14);
        box->addWidget(child);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset of half a pixel keeps the smoothed edge inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::accent.resolved());
        kit::drawRoundedRect(p, r, 18);
        paintInteraction(p, r, 18, Qt::white);
        if (showsFocusRing())
            kit::paintFocusRing(p, r, 18);
    }
};

// Joins what is known of time, file number and place, leaving out empty parts, so no separator
// stands alone; with nothing known the result is empty. Trimming serves only the test for a blank
// place, and the text itself is added as it came.
QString panoHearingPlaceLine(const Hearing &h, bool withTime)
{
    QStringList parts;
    if (withTime)
        parts << Fmt::time(h.scheduledAt.toLocalTime());
    if (!h.caseFileNumber.isEmpty())
        parts << h.caseFileNumber;
    if (h.location && !h.location->trimmed().isEmpty())
        parts << *h.location;
    return parts.join(u" · "_s);
}

// The ask-AI box: the AI composer with its own text, attachments and upload flag. It is made
// once per page and moves between the two layouts, so a half-written question survives a
// refresh or a change of window width.
class DashboardAskAi : public QWidget {
public:
    DashboardAskAi(ProviderContainer &container, QWidget *parent = nullptr)
        : QWidget(parent), m_container(container), m_ekler(new AiEkTutucu(this, container))
    {
        setObjectName(u"pano.aiKutusu"_s);
        m_box = new QVBoxLayout(this);
        m_box->setContentsMargins(0, 0, 0, 16);
        m_text = new QPlainTextEdit;
        m_text->setObjectName(u"pano.aiKutusu.metin"_s);
        m_text->setPlaceholderText(u"AI'a sorun…"_s);
        AiComposer::Options o;
        // The options must be complete before the composer is made, since they are moved into it.
        // The composer gets the same text field that this class keeps a pointer to, which is how
        // send reads the question and handedOver empties it.
        o.container = &container;
        o.hint = u"AI'a sorun…"_s;
        o.onSend = [this] { send(); };
        o.onAttach = [this] { startDetached(attach(), u"Belge eklenemedi: "_s); };
        o.onRemove = [this](const AiEk &ek) { m_ekler->ekKaldir(ek); };
        m_composer = new AiComposer(m_text, std::move(o));
        m_composer->setObjectName(u"pano.aiKutusu.yazici"_s);
        m_text->setObjectName(u"pano.aiKutusu.metin"_s);
        m_box->addWidget(m_composer);
        OgreticiHedefi::isaretle(m_composer, u"ana.ai-kutusu"_s);
        connect(m_ekler, &AiEkTutucu::changed, this, [this] { renderComposer(); });
        container.watch(aiStatusProvider, this, [this](const AsyncValue<AiStatus> &s) {
            // unknown (still loading) shows the box; a known "off" hides it
            m_off = s.hasData() && !s.isLoading() && !s.value().enabled;
            setVisible(!m_off);
        });
    }
    // The gap is the box's own bottom margin and not a spacing in the page, so it disappears
    // together with the box when the AI is off.
    void setGap(int gap) { m_box->setContentsMargins(0, 0, 0, gap); }
    bool isOff() const { return m_off; }
    // Shown unless the AI is known to be off (a layout re-adds the box shown).
    void reveal() { setVisible(!m_off); }

private:
    // Brings the composer in line with the attachment holder, and runs after each change the
    // holder reports and after a hand-over. The composer is disabled as long as the holder reports
    // yukleniyor().
    void renderComposer()
    {
        m_composer->setEkler(m_ekler->ekler());
        m_composer->setEnabledState(!m_ekler->yukleniyor());
    }
    // Spaces alone do not count as a question, but attachments without a text do; the message is
    // then left unset instead of being sent as an empty string.
    void send()
    {
        const QString text = m_text->toPlainText().trimmed();
        if (text.isEmpty() && m_ekler->ekler().empty())
            return;
        AiLaunch launch;
        launch.message = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        // The launch gets its attachments here, before handedOver empties the box.
        launch.ekler = m_ekler->ekler();
        launch.send = true;
        // The AI tab may hold a question of its own not sent and keep it ("Vazgeç"): the box
        // empties only once the AI has this one.
        openAi(this, m_container, launch, [guard = QPointer<DashboardAskAi>(this)] {
            if (guard)
                guard->handedOver();
        });
    }
    // Runs only from the callback given to openAi, so a launch that is not taken leaves the text
    // and attachments as they were. The composer is drawn again afterwards to drop the attachments
    // it still shows.
    void handedOver()
    {
        m_text->clear();
        m_text->clearFocus();
        m_ekler->ekleriAl();
        renderComposer();
    }
    QCoro::Task<> attach()
    {
        // Adding a document is awaited, and the page may be gone before it ends. After the wait
        // the widget is touched only if the guard still holds it.
        QPointer<DashboardAskAi> guard(this);
        try {
            co_await m_ekler->belgeEkle(std::nullopt);
        } catch (const std::exception &e) {
            if (guard)
                showMessage(this, u"Belge eklenemedi: "_s + QString::fromUtf8(e.what()), true);
        }
    }

    ProviderContainer &m_container;
    AiEkTutucu *m_ekler;
    QVBoxLayout *m_box;
    QPlainTextEdit *m_text;
    AiComposer *m_composer;
    bool m_off = false;
};

// A count tile: a large number in its tone over its label.
Tappable *panoStatTile(const QString &name, qint64 number, const QString &label, const AdaptiveColor &tone,
                       std::function<void()> onTap)
{
    // The object names built from `name` are the link to panoSetTile, which later finds the
    // figure, label and card by them; a change of prefix here must be made there as well.
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto *figure = new KitText(QString::number(number), AppText::figure.withColor(tone));
    figure->setSingleLine(true);
    figure->setObjectName(u"pano.sayac.sayi:"_s + name);
    col->addWidget(figure);
    auto *caption = new KitText(label, AppText::small.withWeight(700));
    caption->setMaxLines(1);
    caption->setObjectName(u"pano.sayac.etiket:"_s + name);
    col->addWidget(caption);
    AppCard::Options o;
    o.padding = QMargins(14, 12, 12, 12);
    o.radius = 18;
    o.onTap = std::move(onTap);
    auto *card = new AppCard(inner, o);
    card->setObjectName(u"pano.sayac:"_s + name);
    // The figure and label are read out as one phrase, such as "4 Geciken"; panoSetTile puts it
    // together the same way when the number changes.
    card->setAccessibleName(QString::number(number) + u" "_s + label);
    card->setCursor(Qt::PointingHandCursor);
    return card;
}

QWidget *panoSectionHeader(const QString &title, QWidget *trailing)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 11);
    row->setSpacing(8);
    auto *heading = new KitText(title, AppText::heading);
    heading->setSingleLine(true);
    row->addWidget(heading, 1, Qt::AlignVCenter);
    // The trailing widget may be null; the heading has the stretch and pushes it to the right.
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    return w;
}

} // namespace

// ---- rules ------------------------------------------------------------------------------------

QString dashboardFirstName(const QString &fullName)
{
    // Takes the first part that is neither empty nor ends in a full stop, so a title is passed
    // over: "Av. Ad Soyad" gives "Ad". Double spaces only make empty parts, which are skipped. If
    // no part fits, the whole name is returned.
    const QStringList parts = fullName.split(u' ');
    for (const QString &part : parts)
        if (!part.isEmpty() && !part.endsWith(u'.'))
            return part;
    return fullName;
}

QString dashboardGreeting(int hour, const std::optional<QString> &fullName)
{
    // The limits belong to the later greeting: 10 still gives "Günaydın", 11 gives "İyi günler"
    // and 18 gives "İyi akşamlar". The hours after midnight count as morning. Without a name there
    // is no comma either.
    QString text = hour < 11 ? u"Günaydın"_s : hour < 18 ? u"İyi günler"_s : u"İyi akşamlar"_s;
    if (fullName)
        text += u", "_s + dashboardFirstName(*fullName);
    return text;
}

QString dashboardDateText(const QDateTime &now)
{
    // builtFromNow also uses this text as the mark of the day, so it must go on differing from one
    // day to the next; otherwise the hearing distances would not be renewed after midnight.
    return Fmt::upperTr(Fmt::dayName(now) + u", "_s + Fmt::dayMonth(now));
}

QString hearingDistanceText(const QDateTime &at, const QDateTime &now)
{
    // Compares local dates and not hours: at 23:00 a hearing at 09:00 the next morning is one day
    // away and reads "Yarın". A hearing already past gives zero or less and reads "Bugün".
    const qint64 days = now.toLocalTime().date().daysTo(at.toLocalTime().date());
    if (days <= 0)
        return u"Bugün"_s;
    if (days == 1)
        return u"Yarın"_s;
    return QString::number(days) + u" gün sonra"_s;
}

WorkFilter myWorkFilter(bool dueToday, bool overdue)
{
    WorkFilter f;
    f.scope = u"mine"_s;
    // A flag that is not asked for keeps the filter's default and is not set to false. With
    // neither flag the filter asks for all the user's unfinished work, which is what the first
    // tile does.
    if (dueToday)
        f.dueToday = true;
    if (overdue)
        f.overdue = true;
    f.includeClosed = false;
    f.sort = u"due"_s;
    f.page = 1;
    f.pageSize = 25;
    return f;
}

// ---- the screen -------------------------------------------------------------------------------

DashboardScreen::DashboardScreen(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_container(container)
{
    setObjectName(u"dashboardScreen"_s);
    setFocusPolicy(Qt::StrongFocus);
    m_refresh = new ScreenRefresh(container, this, [this] { return refresh(); }, u"Ana sayfa yenilenemedi: "_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_scroll = new KitScrollArea(this);
    m_scroll->setObjectName(u"pano.kaydirma"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(m_scroll);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Remembers where the reader is. Moves made by the code itself while m_placing is set are not
    // recorded, or a rebuild would overwrite the place it is about to restore.
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_placing)
            m_place = value;
    });
    // A range that grows back gives the place again; the bar's own clamp after a shrink
    // follows this and then changes nothing.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        // If the reader is at 900 and the range shrinks to 400, the bar goes to 400 but m_place
        // stays 900, so a range that grows to 1200 brings the bar back to 900.
        const QScopedValueRollback placing(m_placing, true);
        bar->setValue(std::min(m_place, max));
    });
    // The board and the AI box are created once with the screen as parent, and stay hidden until
    // render has placed them in a content.
    m_board = new WorkBoard(container, this);
    m_board->setObjectName(u"pano.isler"_s);
    m_board->hide();
    m_ai = new DashboardAskAi(container, this);
    m_ai->hide();
    // Both watches lead to the same render, which finds out for itself how much of the page has to
    // change.
    container.watch(authControllerProvider, this, [this](const auto &) { render(); });
    container.watch(dashboardProvider, this, [this](const auto &) { render(); });
    // The server coming back may bring the AI box back with it.
    container.listen(offlineProvider, this, [this](const OfflineState &prev, const OfflineState &next) {
        // Acts only on the step from offline to online, not on other changes of the offline state.
        if (!prev.isOnline && next.isOnline)
            askAiStatusAgainWhileOff(m_container);
    });
}

void DashboardScreen::push(const QString &location)
{
    if (Router *router = Router::of(this))
        router->push(location);
}

void DashboardScreen::openCalendar()
{
    // Beside a sidebar the calendar is a home tab; otherwise it is a page pushed over this one.
    if (AppLayout::hasSidebar(this)) {
        goToHomeTab(m_container, u"Takvim"_s);
        return;
    }
    push(u"/takvim"_s);
}

void DashboardScreen::showWork(const WorkFilter &filter)
{
    // The filter is set in either layout, and only then may the page scroll. In the wide layout
    // the board has its own column, so there the tap ends after this.
    m_container.set(workFilterProvider, filter);
    if (m_wide || !m_board->isVisible())
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Leaves 12 px above the board and never aims past the end: with the board at 700 and a
    // maximum of 600 the target is 600. For a board nearer the top than 12 px the end value below
    // is raised to 0.
    const int target = std::min(bar->maximum(), m_board->mapTo(m_scroll->widget(), QPoint(0, 0)).y() - 12);
    // Made on the first use and kept. Its steps move the bar with m_placing off, so m_place
    // follows and a later rebuild stays at the board.
    if (!m_scrollAnimation) {
        m_scrollAnimation = new QVariantAnimation(this);
        m_scrollAnimation->setDuration(350);
        m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
                [bar](const QVariant &v) { bar->setValue(v.toInt()); });
    }
    // Stopped before it gets new values, so a second tap during the movement goes on from where
    // the bar is now.
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(std::max(0, target));
    m_scrollAnimation->start();
}

QCoro::Task<> DashboardScreen::refresh()
{
    QPointer<DashboardScreen> guard(this);
    ProviderContainer *c = &m_container;
    // Everything is marked as outdated first, so that the reloads run side by side; only the
    // dashboard record is waited for, and the refresh counts as finished once it has come or
    // failed.
    c->invalidate(dashboardProvider);
    c->invalidate(workListProvider);
    c->invalidate(unreadNotificationCountProvider);
    c->invalidate(courtSyncStatusProvider);
    askAiStatusAgainWhileOff(*c);
    try {
        co_await c->future(dashboardProvider);
    } catch (...) {
        // a failed refresh leaves what was on screen
    }
}


void DashboardScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The first resize builds the page. Later ones render only when the width crosses wideMinWidth
    // or the sidebar comes or goes, so ordinary resizing is left to the layouts.
    if (!m_built || (width() >= wideMinWidth) != m_wide || AppLayout::hasSidebar(this) != m_sidebar)
        render();
}

// Has three outcomes: nothing to do, new contents for single sections, or a completely new
// content. The cheaper ones come first, because provider signals may repeat without any visible
// change.
void DashboardScreen::render()
{
    m_built = true;
    // The layout and sidebar flags must be set before builtFromNow, which copies both into its
    // result.
    m_wide = width() >= wideMinWidth;
    m_sidebar = AppLayout::hasSidebar(this);
    BuiltFrom from = builtFromNow();
    if (m_content && m_builtFrom == from)
        return;
    // Refilling needs a record on both sides and the same set of sections. The first record after
    // a skeleton, a new greeting or a section that appears or disappears therefore leads to a full
    // build.
    if (m_content && m_builtFrom && m_builtFrom->record && from.record && m_builtFrom->sameSections(from)) {
        // Holds the earlier record alive, since the next line replaces m_builtFrom and the
        // comparison still needs both.
        const std::shared_ptr<const Dashboard> before = m_builtFrom->record;
        m_builtFrom = std::move(from);
        const QScopedValueRollback placing(m_placing, true);
        updateSections(*before, *m_builtFrom->record);
        keepPlace();
        return;
    }
    m_builtFrom = std::move(from);
    // These point into the content about to be dropped. The builders set only the ones they
    // create, and updateSections takes null to mean that the section is not on the page.
    m_tiles = nullptr;
    m_heroPlace = nullptr;
    m_hearingsPlace = nullptr;
    m_approvalsPlace = nullptr;
    m_workloadPlace = nullptr;
    // the board and the AI box outlive the content around them
    m_board->hide();
    // Both are taken out before the old content is deleted, since a Qt parent deletes its children
    // with it, and a half-written question would be lost.
    m_board->setParent(this);
    m_ai->hide();
    m_ai->setParent(this);
    const QScopedValueRollback placing(m_placing, true);
    if (m_content) {
        // takeWidget hands the content back to this code, which then has to delete it. deleteLater
        // lets calls still running inside the old content return first.
        m_scroll->takeWidget();
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = m_wide ? buildWide() : buildNarrow();
    m_content->setProperty("yerlesim", m_wide ? u"genis"_s : u"dar"_s);
    m_scroll->setWidget(m_content);
    // A change of parent leaves a widget hidden, so both must be shown again. The AI box goes
    // through reveal and stays hidden if the AI is known to be off.
    m_board->show();
    static_cast<DashboardAskAi *>(m_ai)->reveal();
    keepPlace();
}

void DashboardScreen::keepPlace()
{
    // a new record must not throw the reader back to the top: the place is kept once the new
    // content has its height
    if (m_content->layout())
        m_content->layout()->activate();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Limited to the new content's range. m_place keeps the larger value because both callers hold
    // m_placing, so content that grows later can still return to it.
    bar->setValue(std::min(m_place, bar->maximum()));
}

namespace {

// What one build shows, read once.
struct DashboardView {
    const Dashboard *record = nullptr;
    bool firstLoad = false;
    AuthState auth;
};

// The dashboard record as the layouts read it: the newest value, else (a failed refresh) the
// last one shown, else none.
DashboardView panoViewOf(ProviderContainer &c, std::shared_ptr<const Dashboard> &last)
{
    DashboardView v;
    const auto d = c.read(dashboardProvider);
    // A value that comes with an error is used only if nothing was kept before. A record equal to
    // the kept one is not copied, so `last` keeps its pointer and builtFromNow does not see it as
    // a new record.
    if (d.hasData() && (!d.hasError() || !last))
        if (!last || !(*last == d.value()))
            last = std::make_shared<const Dashboard>(d.value());
    // True only until something has been shown once; a later reload keeps the old record on screen
    // instead of going back to skeletons.
    v.firstLoad = d.isLoading() && !d.hasData() && !last;
    // A plain pointer into `last`, valid only until that is replaced, so the view must not be kept
    // beyond one build.
    v.record = last.get();
    v.auth = c.read(authControllerProvider)->state();
    return v;
}

// Shows and hides a gap together with the widget it watches.
class DashboardGapFollower : public QObject {
public:
    // The gap is the parent, so the follower is deleted with the gap it controls.
    explicit DashboardGapFollower(QWidget *gap) : QObject(gap), m_gap(gap) {}

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // The "to parent" events are used because they report the banner's own show and hide calls
        // even while the page around it is not visible, for instance on another tab.
        if (e->type() == QEvent::ShowToParent)
            m_gap->show();
        else if (e->type() == QEvent::HideToParent)
            m_gap->hide();
        // The event is only observed and goes on to the banner.
        return false;
    }

private:
    QWidget *m_gap;
};

// Centres a column no wider than `maxWidth` in the width it gets. (A box layout rather than a
// fixed frame, so that the column's growing content still reaches the scroll area.)
QHBoxLayout *panoCentred(QWidget *column, int maxWidth)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->setMaximumWidth(maxWidth);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The new policy would otherwise drop the column's height-for-width flag, and texts that wrap
    // would no longer get the height they need. The returned layout has no parent yet, so the
    // caller must add it to one.
    sp.setHeightForWidth(column->sizePolicy().hasHeightForWidth());
    column->setSizePolicy(sp);
    row->addStretch(0);
    row->addWidget(column, 1);
    row->addStretch(0);
    return row;
}

QVBoxLayout *panoColumn(QWidget *w, QMargins margins, int spacing = 0)
{
    // A null widget is allowed and gives a layout without a parent, which the caller then adds to
    // another layout.
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(margins);
    col->setSpacing(spacing);
    return col;
}

// A place on the page for a section that a later answer may build again.
QWidget *panoPlace(QWidget *section)
{
    // The page's column holds this wrapper and not the section itself, so panoRefill can exchange
    // the section while its position and the gaps around it stay.
    auto *place = new QWidget;
    panoColumn(place, {}, 0)->addWidget(section);
    return place;
}

void panoRefill(QWidget *place, QWidget *section)
{
    QLayout *box = place->layout();
    // takeAt passes the item to this code, so it is deleted by hand; the widget in it is not owned
    // by the item and goes separately.
    while (QLayoutItem *item = box->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // out of the page at once, so that nothing finds the old rows by name
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    box->addWidget(section);
}

void panoSetTile(QWidget *tiles, const QString &name, qint64 number)
{
    // Looks the tile up by the names panoStatTile gave it. A tile that is not on the page is
    // skipped, so a caller may pass "bugun" even when the office layout shows "aktifDosya" in its
    // place. An unchanged number returns early.
    auto *figure = tiles->findChild<KitText *>(u"pano.sayac.sayi:"_s + name);
    auto *caption = tiles->findChild<KitText *>(u"pano.sayac.etiket:"_s + name);
    auto *card = tiles->findChild<QWidget *>(u"pano.sayac:"_s + name);
    const QString text = QString::number(number);
    if (!figure || !caption || !card || figure->text() == text)
        return;
    figure->setText(text);
    card->setAccessibleName(text + u" "_s + caption->text());
}

} // namespace

DashboardScreen::BuiltFrom DashboardScreen::builtFromNow()
{
    // Must come first: this call brings m_last up to date, and the next lines copy it. The
    // builders later read the same kept record.
    const DashboardView v = panoViewOf(m_container, m_last);
    BuiltFrom from;
    from.record = m_last;
    from.firstLoad = v.firstLoad;
    from.wide = m_wide;
    from.sidebar = m_sidebar;
    const QDateTime now = QDateTime::currentDateTime();
    // the date line, and how far each hearing is, go by the day; the greeting by the hour
    from.day = dashboardDateText(now);
    from.greeting = dashboardGreeting(now.time().hour(), v.auth.user ? std::optional<QString>(v.auth.user->fullName) : std::nullopt);
    from.fullName = v.auth.user ? std::optional<QString>(v.auth.user->fullName) : std::nullopt;
    from.permissions = v.auth.permissions;
    if (const Dashboard *r = v.record) {
        from.hasRecord = true;
        // Capped at 2 because only none, one or several hearings change which sections exist. A
        // step from five to three leaves 2 in place and just refills the rows, while a step from
        // two to one builds the page again.
        from.hearings = std::min<size_t>(r->upcomingHearings.size(), 2);
        from.approvals = !r->awaitingMyApproval.empty();
        from.office = r->office.has_value();
        // Uses the same filter as dashboardOfficeSection, so this flag changes exactly when the
        // workload title and card appear or go.
        from.busy = r->office && !busyMembers(r->office->teamWorkload).empty();
    }
    return from;
}

bool DashboardScreen::BuiltFrom::sameSections(const BuiltFrom &other) const
{
    // Compares copies with the record taken out, so all that remains is what decides the page's
    // structure, its greeting and its date.
    BuiltFrom a = *this;
    BuiltFrom b = other;
    a.record = nullptr;
    b.record = nullptr;
    return a == b;
}

// Called only when both records lead to the same sections, so each place that exists still has
// something to show. Sections whose data did not change keep their widgets.
void DashboardScreen::updateSections(const Dashboard &before, const Dashboard &now)
{
    // Null in the wide layout, which has no tiles.
    if (m_tiles) {
        panoSetTile(m_tiles, u"acik"_s, now.mine.openCount);
        panoSetTile(m_tiles, u"bugun"_s, now.mine.dueTodayCount);
        panoSetTile(m_tiles, u"geciken"_s, now.mine.overdueCount);
        if (now.office)
            panoSetTile(m_tiles, u"aktifDosya"_s, now.office->activeCaseCount);
    }
    const std::vector<Hearing> &hearings = now.upcomingHearings;
    if (before.upcomingHearings != hearings) {
        // The first hearing goes into the hero card and the rest into the rows, so a change
        // anywhere in the list refills both places.
        if (m_heroPlace && !hearings.empty())
            panoRefill(m_heroPlace, heroHearing(hearings.front()));
        if (m_hearingsPlace) {
            // The place holds the whole section with its title in the wide layout, so the calendar
            // link must be decided again here; in the narrow one it holds just the rows from the
            // second hearing on.
            const bool link = m_container.read(authControllerProvider)->state().has(u"hearings.read"_s);
            panoRefill(m_hearingsPlace, m_wide ? wideHearingSection(hearings, link) : hearingRows(hearings, 1));
        }
    }
    // The number in the heading lies inside this section, so it is renewed along with the rows.
    if (m_approvalsPlace && before.awaitingMyApproval != now.awaitingMyApproval)
        panoRefill(m_approvalsPlace, approvals(now));
    if (m_workloadPlace && before.office && now.office) {
        const std::vector<TeamWorkload> busy = busyMembers(now.office->teamWorkload);
        // Only the busy members are compared, so a change that leaves that list as it was does not
        // rebuild the rows.
        if (busyMembers(before.office->teamWorkload) != busy)
            panoRefill(m_workloadPlace, dashboardWorkloadCard(m_container, busy));
    }
}

QList<QWidget *> DashboardScreen::headerButtons(bool onBand)
{
    const AuthState auth = m_container.read(authControllerProvider)->state();
    // on the band every button is there; in the wide header the sidebar holds calendar and account
    const bool full = onBand || !AppLayout::hasSidebar(this);
    DashboardRoundButton::Look look;
    look.size = onBand ? 42 : 40;
    look.onBand = onBand;
    QList<QWidget *> out;
    // The buttons are returned without a parent; the caller's layout takes them over in this
    // order.
    auto *refreshButton = new DashboardRoundButton(kPanoRefresh, {}, look, u"Yenile"_s, [this] { m_refresh->trigger(); });
    refreshButton->setObjectName(u"pano.yenile"_s);
    out << refreshButton;
    auto *search = new DashboardRoundButton(kPanoSearch, {}, look, u"Ara"_s, [this] { push(u"/arama"_s); });
    search->setObjectName(u"pano.ara"_s);
    OgreticiHedefi::isaretle(search, u"ana.ara"_s);
    out << search;
    if (full && auth.has(u"hearings.read"_s)) {
        auto *calendar = new DashboardRoundButton(kPanoToday, {}, look, u"Takvim"_s, [this] { openCalendar(); });
        calendar->setObjectName(u"pano.takvim"_s);
        OgreticiHedefi::isaretle(calendar, u"ana.takvim"_s);
        out << calendar;
    }
    auto *bell = new DashboardRoundButton(kPanoBell, {}, look, u"Bildirimler"_s, [this] { push(u"/notifications"_s); });
    bell->setObjectName(u"pano.bildirimler"_s);
    OgreticiHedefi::isaretle(bell, u"ana.bildirimler"_s);
    m_container.watch(unreadNotificationCountProvider, bell, [bell](const AsyncValue<qint64> &v) {
        // Before the first answer and after an error the dot stays off rather than claiming unread
        // notifications.
        bell->setDot(v.hasData() && !v.hasError() && v.value() > 0);
    });
    out << bell;
    if (full && auth.user) {
        // A copy, so that the filled look applies to the account button alone; the other buttons
        // have got theirs by value already.
        DashboardRoundButton::Look accountLook = look;
        accountLook.square = !onBand;
        accountLook.filled = true;
        // Filled with nothing but the name, to get the initials from the same rule that other
        // places use.
        UserSummary me;
        me.fullName = auth.user->fullName;
        auto *account = new DashboardRoundButton({}, me.initials(), accountLook, onBand ? u"Hesabım"_s : u"Hesap ve ofis"_s,
                                            [this] { push(u"/hesap"_s); });
        account->setObjectName(u"pano.hesap"_s);
        OgreticiHedefi::isaretle(account, u"ana.hesap"_s);
        m_container.watch(guncellemeRozetiProvider, account, [account](bool ready) { account->setDot(ready); });
        out << account;
    }
    return out;
}

QWidget *DashboardScreen::statTiles(const Dashboard *record)
{
    // Without a record the tiles are still built, from an empty summary, so the narrow page keeps
    // its shape when the first load has failed.
    const MyWorkSummary mine = record ? record->mine : MyWorkSummary{};
    const bool office = record && record->office;
    auto *w = new QWidget;
    w->setObjectName(u"pano.sayaclar"_s);
    // Remembered so that updateSections can change the numbers without building the tiles again.
    m_tiles = w;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QList<Tappable *> tiles;
    tiles << panoStatTile(u"acik"_s, mine.openCount, u"Açık iş"_s, AppColors::violet,
                          [this] { showWork(myWorkFilter(false, false)); });
    // The middle tile has two forms: active case files when the record has an office part,
    // otherwise the user's work due today. That is one reason why the presence of the office
    // counts as structure in builtFromNow.
    if (office)
        tiles << panoStatTile(u"aktifDosya"_s, record->office->activeCaseCount, u"Aktif dosya"_s, AppColors::success,
                              [this] { goToHomeTab(m_container, u"Dosyalar"_s); });
    else
        tiles << panoStatTile(u"bugun"_s, mine.dueTodayCount, u"Bugün teslim"_s, AppColors::success,
                              [this] { showWork(myWorkFilter(true, false)); });
    tiles << panoStatTile(u"geciken"_s, mine.overdueCount, u"Geciken"_s, AppColors::alert,
                          [this] { showWork(myWorkFilter(false, true)); });
    for (Tappable *t : tiles) {
        // The width the content asks for is ignored and each tile has the same stretch, so the
        // three stay equally wide whatever their numbers and labels are.
        t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(t, 1);
    }
    return w;
}

QWidget *DashboardScreen::heroHearing(const Hearing &h)
{
    const QDateTime at = h.scheduledAt.toLocalTime();
    auto *inner = new QWidget;
    auto *col = panoColumn(inner, {}, 0);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *caption = new KitText(u"SIRADAKİ DURUŞMA"_s, AppText::overline);
    caption->setSingleLine(true);
    top->addWidget(caption, 1, Qt::AlignVCenter);
    // Worked out once while building. It stays right because the day is part of what render
    // compares, so a render on another day builds the card again.
    auto *pill = new DashboardPillLabel(hearingDistanceText(at, QDateTime::currentDateTime()));
    pill->setObjectName(u"pano.siradaki.kalan"_s);
    top->addWidget(pill, 0, Qt::AlignVCenter);
    col->addLayout(top);
    col->addSpacing(8);
    auto *when = new KitText(Fmt::dayMonthShort(at) + u" · "_s + Fmt::time(at), AppText::display.withSize(24));
    when->setSingleLine(true);
    when->setObjectName(u"pano.siradaki.zaman"_s);
    col->addWidget(when);
    col->addSpacing(4);
    auto *title = new KitText(h.title, AppText::title.withSize(15));
    title->setMaxLines(2);
    title->setObjectName(u"pano.siradaki.baslik"_s);
    col->addWidget(title);
    // The time is left out, since the large line above already shows it.
    const QString place = panoHearingPlaceLine(h, false);
    if (!place.isEmpty()) {
        col->addSpacing(3);
        auto *line = new KitText(place, AppText::small);
        line->setMaxLines(2);
        line->setObjectName(u"pano.siradaki.yer"_s);
        col->addWidget(line);
    }
    AppCard::Options o;
    o.padding = QMargins(16, 14, 16, 14);
    // The hearing belongs to a record that a later answer may replace, so the handler keeps the id
    // alone.
    const qint64 caseId = h.caseId;
    o.onTap = [this, caseId] { push(u"/cases/"_s + QString::number(caseId)); };
    auto *card = new AppCard(inner, o);
    card->setObjectName(u"pano.siradaki"_s);
    card->setCursor(Qt::PointingHandCursor);
    return card;
}

QWidget *DashboardScreen::hearingRows(const std::vector<Hearing> &hearings, size_t from)
{
    QList<QWidget *> rows;
    // The limit applies to the position in the list and not to the number of rows: starting at 1,
    // a list of six gives rows for positions 1, 2 and 3.
    for (size_t i = from; i < hearings.size() && i < 4; ++i) {
        const Hearing &h = hearings[i];
        AppRow::Options o;
        o.leading = new DashboardDateBox(h.scheduledAt.toLocalTime(), false);
        o.subtitle = Fmt::time(h.scheduledAt.toLocalTime()) + u" · "_s + h.caseFileNumber;
        const qint64 caseId = h.caseId;
        o.onTap = [this, caseId] { push(u"/cases/"_s + QString::number(caseId)); };
        o.padding = QMargins(13, 11, 15, 11);
        auto *row = new AppRow(h.title, o);
        row->setObjectName(u"pano.durusma:"_s + QString::number(h.id));
        rows << row;
    }
    auto *group = new AppRowGroup(rows);
    group->setObjectName(u"pano.durusmalar"_s);
    return group;
}

// Needs at least one hearing, because wideHearings takes the first without a check; both callers
// ensure that.
QWidget *DashboardScreen::wideHearingSection(const std::vector<Hearing> &hearings, bool calendarLink)
{
    auto *w = new QWidget;
    auto *col = panoColumn(w, {}, 0);
    // Left empty without the permission, and the title may then have no action, which is why it is
    // tested before it is named.
    std::optional<QString> link;
    if (calendarLink)
        link = u"Takvim"_s;
    auto *title = new SectionTitle(hearings.size() == 1 ? u"Yaklaşan duruşma"_s : u"Yaklaşan duruşmalar"_s, link,
                                   [this] { openCalendar(); });
    title->setObjectName(u"pano.yaklasan.baslik"_s);
    if (title->action())
        title->action()->setObjectName(u"pano.durusmalar.takvim"_s);
    col->addWidget(title);
    col->addWidget(wideHearings(hearings));
    return w;
}

QWidget *DashboardScreen::wideHearings(const std::vector<Hearing> &hearings)
{
    auto *w = new QWidget;
    auto *col = panoColumn(w, {}, 10);
    const Hearing &first = hearings.front();
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The white variant, since this box stands on the accent surface; the rows below use the
    // tinted one.
    row->addWidget(new DashboardDateBox(first.scheduledAt.toLocalTime(), true), 0, Qt::AlignVCenter);
    auto *texts = panoColumn(nullptr, {}, 3);
    auto *title = new KitText(first.title, AppText::title.withColor(AppColors::alwaysWhite));
    title->setMaxLines(2);
    title->setObjectName(u"pano.siradaki.baslik"_s);
    texts->addWidget(title);
    auto *line = new KitText(panoHearingPlaceLine(first, true), AppText::small);
    line->setColor(QColor(255, 255, 255, 215));
    line->setMaxLines(2);
    line->setObjectName(u"pano.siradaki.yer"_s);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    row->addWidget(new KitIcon(kPanoChevronRight, 20, QColor(255, 255, 255, 220)), 0, Qt::AlignVCenter);
    const qint64 caseId = first.caseId;
    auto *card = new DashboardAccentCard(inner, [this, caseId] { push(u"/cases/"_s + QString::number(caseId)); });
    card->setObjectName(u"pano.siradaki"_s);
    card->setAccessibleName(first.title);
    col->addWidget(card);
    // The first hearing has its own card, so a single hearing gets no list at all rather than an
    // empty one.
    if (hearings.size() > 1)
        col->addWidget(hearingRows(hearings, 1));
    return w;
}

QWidget *DashboardScreen::approvals(const Dashboard &record)
{
    auto *w = new QWidget;
    w->setObjectName(u"pano.onay"_s);
    auto *col = panoColumn(w, {}, 0);
    auto *count = new KitText(QString::number(record.awaitingMyApproval.size()) + u" iş"_s, AppText::small.withWeight(700));
    count->setSingleLine(true);
    count->setObjectName(u"pano.onay.sayi"_s);
    col->addWidget(panoSectionHeader(u"Onayınızı bekleyen"_s, count));
    QList<QWidget *> rows;
    for (const WorkItem &item : record.awaitingMyApproval) {
        auto *tile = new WorkTile(item, true, true);
        // Copied for the handler, because the item is part of the record and may be gone by the
        // time of the tap.
        const qint64 id = item.id;
        tile->setActions([this, id] { push(u"/work/"_s + QString::number(id)); }, {});
        tile->setObjectName(u"pano.onay:"_s + QString::number(id));
        rows << tile;
    }
    col->addWidget(new DashboardRowSurface(rows));
    return w;
}

QWidget *DashboardScreen::buildNarrow()
{
    const DashboardView v = panoViewOf(m_container, m_last);
    const std::vector<Hearing> hearings = v.record ? v.record->upcomingHearings : std::vector<Hearing>{};
    // A hero needs a hearing and a finished first load. It decides what stands in the band, where
    // the tiles go and how much room is left around the greeting.
    const bool hero = !v.firstLoad && !hearings.empty();
    const QDateTime now = QDateTime::currentDateTime();

    auto *content = new QWidget;
    content->setObjectName(u"pano.dar"_s);
    auto *root = panoColumn(content, {}, 0);

    // the band: date and buttons, greeting, and the slot over its lower edge
    auto *band = new DashboardBand;
    band->setObjectName(u"pano.bant"_s);
    auto *bandInner = new QWidget;
    auto *bandCol = panoColumn(bandInner, {20, 18, 20, 0}, 0);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *date = new KitText(dashboardDateText(now), AppText::overline.withColor(AppColors::onInkPanelMuted));
    date->setSingleLine(true);
    date->setObjectName(u"pano.tarih"_s);
    top->addWidget(date, 1, Qt::AlignVCenter);
    for (QWidget *b : headerButtons(true))
        top->addWidget(b, 0, Qt::AlignVCenter);
    bandCol->addLayout(top);
    bandCol->addSpacing(hero || v.firstLoad ? 14 : 10);
    auto *greeting = new KitText(dashboardGreeting(QTime::currentTime().hour(),
                                                   v.auth.user ? std::optional<QString>(v.auth.user->fullName) : std::nullopt),
                                 AppText::display.withColor(AppColors::onInkPanel));
    greeting->setMaxLines(2);
    greeting->setObjectName(u"pano.selam"_s);
    bandCol->addWidget(greeting);
    bandCol->addSpacing(hero || v.firstLoad ? 22 : 16);
    // The slot holds one of three things: a skeleton during the first load, the next hearing in a
    // refillable place, or the tiles when there is no hearing.
    QWidget *slot = nullptr;
    if (v.firstLoad)
        slot = new SkeletonCard(2);
    else if (hero)
        slot = m_heroPlace = panoPlace(heroHearing(hearings.front()));
    else
        slot = statTiles(v.record);
    bandCol->addWidget(slot);
    // The band ends its colour at the middle of this widget, so it gets the outer place and not
    // the card inside it, which a refill may replace.
    band->setSlot(slot);
    band->setProperty("uzun", hero || v.firstLoad);
    auto *bandBox = panoColumn(band, {}, 0);
    bandBox->addLayout(panoCentred(bandInner, kPanoNarrowMeasure));
    root->addWidget(band);

    auto *body = new QWidget;
    auto *col = panoColumn(body, {20, 16, 20, 96}, 0);
    // With a hero in the band the tiles move down here. During the first load they are absent from
    // both positions.
    if (hero) {
        col->addWidget(statTiles(v.record));
        col->addSpacing(16);
    }
    auto *ai = static_cast<DashboardAskAi *>(m_ai);
    ai->setGap(16);
    col->addWidget(ai);
    if (v.auth.has(u"courtSync.read"_s)) {
        col->addWidget(new DashboardCourtStrip(m_container));
        col->addSpacing(16);
    }
    // Starts at two hearings, because the first is already in the band.
    if (!v.firstLoad && hearings.size() > 1) {
        std::optional<QString> link;
        if (v.auth.has(u"hearings.read"_s))
            link = u"Takvim"_s;
        auto *title = new SectionTitle(u"Sonraki duruşmalar"_s, link, [this] { openCalendar(); });
        title->setObjectName(u"pano.sonraki.baslik"_s);
        if (title->action())
            title->action()->setObjectName(u"pano.durusmalar.takvim"_s);
        col->addWidget(title);
        m_hearingsPlace = panoPlace(hearingRows(hearings, 1));
        col->addWidget(m_hearingsPlace);
        col->addSpacing(20);
    }
    if (v.record && !v.record->awaitingMyApproval.empty()) {
        m_approvalsPlace = panoPlace(approvals(*v.record));
        col->addWidget(m_approvalsPlace);
        col->addSpacing(20);
    }
    col->addWidget(m_board);
    col->addStretch(1);
    // The extra 40 are the body's own margins of 20 on each side, so its cards can still reach 760
    // px.
    root->addLayout(panoCentred(body, kPanoNarrowMeasure + 40));
    root->addStretch(1);
    return content;
}

QWidget *DashboardScreen::buildWide()
{
    const DashboardView v = panoViewOf(m_container, m_last);
    const std::vector<Hearing> hearings = v.record ? v.record->upcomingHearings : std::vector<Hearing>{};
    const QDateTime now = QDateTime::currentDateTime();

    auto *inner = new QWidget;
    inner->setObjectName(u"pano.genis"_s);
    auto *col = panoColumn(inner, {28, 24, 28, 96}, 0);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *left = panoColumn(nullptr, {}, 4);
    auto *date = new KitText(dashboardDateText(now), AppText::overline);
    date->setSingleLine(true);
    date->setObjectName(u"pano.tarih"_s);
    left->addWidget(date);
    auto *greeting = new KitText(dashboardGreeting(QTime::currentTime().hour(),
                                                   v.auth.user ? std::optional<QString>(v.auth.user->fullName) : std::nullopt),
                                 AppText::display);
    greeting->setMaxLines(2);
    greeting->setObjectName(u"pano.selam"_s);
    left->addWidget(greeting);
    header->addLayout(left, 1);
    for (QWidget *b : headerButtons(false))
        header->addWidget(b, 0, Qt::AlignVCenter);
    col->addLayout(header);
    col->addSpacing(20);

    auto *ai = static_cast<DashboardAskAi *>(m_ai);
    ai->setGap(22);
    col->addWidget(ai);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(22);
    auto *leftHolder = new QWidget;
    // Both columns ignore the width their content asks for, so the stretch of 7 to 4 alone divides
    // the row. At the full 1240 px, 56 of margins and 22 of spacing leave 1162, which makes about
    // 739 for the board and 423 for the right column.
    leftHolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *leftCol = panoColumn(leftHolder, {}, 0);
    leftCol->addWidget(m_board);
    leftCol->addStretch(1);
    columns->addWidget(leftHolder, 7);

    auto *right = new QWidget;
    right->setObjectName(u"pano.sagSutun"_s);
    right->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *rightCol = panoColumn(right, {}, 0);
    if (v.auth.has(u"courtSync.read"_s)) {
        // The banner gets its parent at once, because isVisibleTo below asks about it relative to
        // this column.
        auto *banner = new DashboardCourtBanner(m_container, right);
        rightCol->addWidget(banner);
        // the gap goes with the banner, which hides itself when it has nothing to say
        auto *gap = new QWidget(right);
        gap->setFixedHeight(18);
        // Takes the banner's present state first; the event filter installed afterwards reports
        // only later changes.
        gap->setVisible(banner->isVisibleTo(right));
        rightCol->addWidget(gap);
        banner->installEventFilter(new DashboardGapFollower(gap));
    }
    if (v.firstLoad) {
        rightCol->addWidget(new SkeletonCard(2));
        rightCol->addSpacing(22);
    } else if (!hearings.empty()) {
        m_hearingsPlace = panoPlace(wideHearingSection(hearings, v.auth.has(u"hearings.read"_s)));
        rightCol->addWidget(m_hearingsPlace);
        rightCol->addSpacing(22);
    }
    if (v.record && !v.record->awaitingMyApproval.empty()) {
        m_approvalsPlace = panoPlace(approvals(*v.record));
        rightCol->addWidget(m_approvalsPlace);
        rightCol->addSpacing(22);
    }
    if (v.record && v.record->office) {
        const QList<QWidget *> cards = dashboardOfficeSection(m_container, v.auth, *v.record->office);
        for (int i = 0; i < cards.size(); ++i) {
            // The workload card is recognised by its object name and put into a refillable place,
            // so updateSections can renew it. The other widgets go straight into the column.
            if (cards[i]->objectName() == u"pano.kimdeNeVar"_s)
                rightCol->addWidget(m_workloadPlace = panoPlace(cards[i]));
            else
                rightCol->addWidget(cards[i]);
            // a gap after each card, none between a title and its card
            if (i % 2 == 1)
                rightCol->addSpacing(22);
        }
    }
    rightCol->addStretch(1);
    // A user with nothing for this column (no court sync, hearings, approvals or office) gets
    // the whole width for the board rather than an empty half.
    const bool rightHasContent = v.auth.has(u"courtSync.read"_s) || v.firstLoad || !hearings.empty()
                                 || (v.record && !v.record->awaitingMyApproval.empty())
                                 || (v.record && v.record->office);
    // When the column is not used it is deleted with what it holds. No place pointer is left
    // dangling, as each section that sets one also makes rightHasContent true.
    if (rightHasContent)
        columns->addWidget(right, 4);
    else
        delete right;
    col->addLayout(columns);
    col->addStretch(1);
    auto *outer = new QWidget;
    auto *box = panoColumn(outer, {}, 0);
    box->addLayout(panoCentred(inner, kPanoWideMeasure));
    // Returned without a parent; render gives it to the scroll area, which then owns it.
    return outer;
}

} // namespace kovnel
