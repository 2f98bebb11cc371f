/*
 * Draws and runs the message box of an AI chat: a wrapping layout, a speech bubble mark, chips for
 * attachments and actions, a round send button, and the composer that joins them around a text
 * editor handed in by the host. The composer keeps its state in its options; setEkler and
 * setEnabledState change them and call rebuild, which makes the chips anew and ends in updateSend.
 * Typing runs updateSend and fitHeight. Clicks and the Enter key leave through the callbacks in
 * the options. A host that fills in opening words calls markGiven afterwards, so that hasDraft
 * tells them from the user's own.
 */
#include "app/features/ai/ai_widgets.h"

#include "app/features/ai/ai_ek_tutucu.h"

#include "app/core/ui/app_layout.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/form_manners.h"
#include "app/core/ui/themed_style.h"
#include "app/routing/router.h"
#include "app/widgets/dikte_dugmesi.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kovnel {

// ---- FlowLayout ----------------------------------------------------------------------------

FlowLayout::FlowLayout(QWidget *parent, int spacing, Qt::Alignment rowAlign) : QLayout(parent), m_gap(spacing), m_align(rowAlign)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and QLayout does not delete them itself. Only the items go here; the
// widgets they hold belong to their parent widget.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.push_back(item); }

// An index out of range gives null, which is how Qt finds the end when it walks a layout; takeAt
// keeps the same rule.
QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)] : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = m_items[size_t(index)];
    // Only the pointer leaves the list. The caller owns the item from here on, as the destructor
    // and AiComposer::rebuild show.
    m_items.erase(m_items.begin() + index);
    return item;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// The width that puts all items in one row: widths 50 and 70 with a gap of 6 give 126. Wrapping is
// not considered here, and margins are not added because the constructor sets them to zero.
QSize FlowLayout::sizeHint() const
{
    int w = 0;
    int h = 0;
    for (QLayoutItem *item : m_items) {
        w += item->sizeHint().width() + (w ? m_gap : 0);
        h = std::max(h, item->sizeHint().height());
    }
    return {w, h};
}

// The largest single item without any gaps, so the layout may be narrowed until each row holds one
// item.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

// Returns the height that the rows take at the width of rect; with apply false nothing is moved.
// With width 200, gap 6 and items 80, 90 and 60 wide, the second ends at 176 and stays, while the
// third would start at 182 and end at 242, so it opens a new row. Two rows of height 32 then give
// 32 + 6 + 32 = 70.
int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    // Rows first, then each row placed to the side it is aligned to.
    std::vector<std::vector<QLayoutItem *>> rows(1);
    int x = 0;
    for (QLayoutItem *item : m_items) {
        const int w = std::min(item->sizeHint().width(), std::max(1, rect.width()));
        // The test on x keeps the first item of a row from wrapping, so an item as wide as the
        // whole rect does not leave an empty row before it.
        if (x > 0 && x + w > rect.width()) {
            rows.emplace_back();
            x = 0;
        }
        rows.back().push_back(item);
        x += w + m_gap;
    }
    int y = rect.y();
    for (const auto &row : rows) {
        // The list starts with one row, which stays empty only when the layout has no items.
        if (row.empty())
            continue;
        int rowWidth = 0;
        int rowHeight = 0;
        for (QLayoutItem *item : row) {
            rowWidth += std::min(item->sizeHint().width(), rect.width()) + (rowWidth ? m_gap : 0);
            rowHeight = std::max(rowHeight, item->sizeHint().height());
        }
        // QRect::right() is x + width - 1, so 1 is added to get the real edge. A row 176 wide in a
        // rect at 0 with width 200 starts at 24 when aligned right.
        int at = (m_align & Qt::AlignRight) ? rect.right() + 1 - rowWidth : rect.x();
        for (QLayoutItem *item : row) {
            const int w = std::min(item->sizeHint().width(), rect.width());
            if (apply)
                item->setGeometry(QRect(at, y, w, item->sizeHint().height()));
            at += w + m_gap;
        }
        y += rowHeight + m_gap;
    }
    // The loop adds a gap after the last row too; it is taken off here, and a layout without items
    // gives 0.
    return y - rect.y() - (y > rect.y() ? m_gap : 0);
}

// ---- AiMark --------------------------------------------------------------------------------

AiMark::AiMark(qreal size, bool onDark, QWidget *parent) : QWidget(parent), m_size(size), m_onDark(onDark)
{
    setObjectName(u"aiMark"_s);
    // Rounded up so that a mark of fractional size is not cut at its right and lower edge.
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    kit::markDecorative(this);
}

// A mark on a dark ground takes the dark value directly, whatever resolved() would give; iconColor
// follows the same rule so the two stay a pair.
QColor AiMark::bubbleColor() const
{
    return m_onDark ? QColor::fromRgba(AiMarkColors::bubble.darkValue()) : AiMarkColors::bubble.resolved();
}

QColor AiMark::iconColor() const
{
    return m_onDark ? QColor::fromRgba(AiMarkColors::icon.darkValue()) : AiMarkColors::icon.resolved();
}

QSize AiMark::sizeHint() const { return {int(std::ceil(m_size)), int(std::ceil(m_size))}; }

// The body fills the upper 87 % of the height and the tail is a triangle that starts inside it.
// Uniting the two gives one outline, so the fill shows no seam. At 100 by 100 the body ends at 87,
// its corners have radius 30, and the tail's tip is at (15, 100).
QPainterPath AiMark::bubblePath(qreal w, qreal h)
{
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, w, 0.87 * h), 0.3 * w, 0.3 * w);
    QPainterPath tail;
    tail.moveTo(0.2 * w, 0.8 * h);
    tail.lineTo(0.15 * w, h);
    tail.lineTo(0.47 * w, 0.84 * h);
    tail.closeSubpath();
    return body.united(tail);
}

void AiMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(bubblePath(m_size, m_size), bubbleColor());
    // The icon's box is as high as the bubble's body, 0.87 of the size, so the tail does not pull
    // the icon downwards.
    const QRectF iconBox(0, 0, m_size, m_size - 0.13 * m_size);
    kit::paintIcon(p, AiIcons::balance, iconBox, 0.52 * m_size, iconColor());
}

// ---- AiEkCipi ------------------------------------------------------------------------------

namespace {
constexpr int kChipHeight = 32;
constexpr int kChipMaxWidth = 260;

// Used both to measure and to paint the two kinds of chip; a different font in one of the places
// would make the size hints wrong.
QFont chipFont()
{
    return kit::styleFont(AppText::small, 12.5, 600);
}
} // namespace

AiEkCipi::AiEkCipi(AiEk ek, std::function<void()> onRemove, bool dark, QWidget *parent)
    : Tappable(parent), m_ek(std::move(ek)), m_onRemove(std::move(onRemove)), m_dark(dark)
{
    setObjectName(u"aiEk."_s + QString::number(m_ek.documentId));
    setAccessibleName(m_ek.fileName);
    setToolTip(m_ek.fileName);
    setFixedHeight(kChipHeight);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The member is tested, since the parameter has been moved from. Without a remove callback the
    // chip is a link to its document.
    if (!m_onRemove) {
        const qint64 id = m_ek.documentId;
        setOnTap([this, id] {
            // The router is looked up at the tap, when the chip sits in its final window; without
            // one the tap does nothing.
            if (Router *router = Router::of(this))
                router->push(u"/documents/"_s + QString::number(id));
        });
    } else {
        // Tapping the chip itself does nothing; the close button is its only action.
        setOnTap([] {});
    }
}

AppIcon AiEkCipi::icon() const { return AppStyles::documentIcon(m_ek.uzanti()); }

QSize AiEkCipi::sizeHint() const
{
    const QFontMetricsF fm(chipFont());
    // Left margin, icon and gap, then the name, then 26 for the close button or 12 as plain
    // margin. A name 100 wide with a close button gives 158; one 300 wide is held at kChipMaxWidth
    // and paintEvent shortens it.
    const qreal w = 10 + 16 + 6 + fm.horizontalAdvance(m_ek.fileName) + (m_onRemove ? 26 : 12);
    return {int(std::min<qreal>(std::ceil(w), kChipMaxWidth)), kChipHeight};
}

// A strip over the full height, so the target is larger than the 15 px icon. Its width of 26 is
// also reserved in sizeHint and kept free of text in paintEvent; the three must change together.
QRectF AiEkCipi::closeRect() const { return QRectF(width() - 26, 0, 26, height()); }

void AiEkCipi::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_onRemove && e->button() == Qt::LeftButton && closeRect().contains(e->position())) {
        // The callback runs from a local copy, because it may lead to this chip's removal and with
        // it the end of m_onRemove. For the same reason no member is touched afterwards.
        const auto remove = m_onRemove;
        remove();
        return;
    }
    Tappable::mouseReleaseEvent(e);
}

void AiEkCipi::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half the pen width, so the 1 px border lies wholly inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor text = m_dark ? AppColors::onInkPanel.resolved() : AppColors::ink.resolved();
    const QColor border = m_dark ? QColor(255, 255, 255, 60) : AppColors::line.resolved();
    const QColor fill = m_dark ? QColor(255, 255, 255, 14) : AppColors::surfaceLow.resolved();
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    kit::drawRoundedRect(p, r, 10);
    const QColor iconColor = m_dark ? AppColors::onInkPanelMuted.resolved() : AppStyles::documentColor(m_ek.uzanti()).resolved();
    kit::paintIcon(p, icon(), QRectF(8, 0, 18, height()), 16, iconColor);
    const qreal textLeft = 30;
    const qreal textRight = width() - (m_onRemove ? 26 : 10);
    p.setFont(chipFont());
    p.setPen(text);
    p.drawText(QRectF(textLeft, 0, textRight - textLeft, height()), Qt::AlignVCenter | Qt::AlignLeft,
               kit::elided(m_ek.fileName, chipFont(), textRight - textLeft));
    if (m_onRemove)
        kit::paintIcon(p, AppIcons::close, closeRect(), 15, m_dark ? AppColors::onInkPanelMuted.resolved() : AppColors::muted.resolved());
    // Only a chip that opens its document shows feedback for the pointer, as the body of a
    // removable one has no action.
    if (!m_onRemove)
        paintInteraction(p, r, 10, text);
}

// ---- AiActionChip --------------------------------------------------------------------------

AiActionChip::AiActionChip(QString label, AppIcon icon, std::function<void()> onTap, QWidget *parent)
    : Tappable(parent), m_label(std::move(label)), m_icon(icon)
{
    setObjectName(u"aiAksiyon"_s);
    setAccessibleName(m_label);
    setFixedHeight(34);
    setOnTap(std::move(onTap));
}

QSize AiActionChip::sizeHint() const
{
    const QFontMetricsF fm(chipFont());
    // The fixed parts add up to 47, while paintEvent leaves the label width() - 45, so at the
    // hinted size the label fits with 2 px to spare.
    return {int(std::ceil(12 + 15 + 6 + fm.horizontalAdvance(m_label) + 14)), 34};
}

void AiActionChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppColors::line.resolved(), 1));
    p.setBrush(AppColors::surface.resolved());
    // Half the height as radius gives fully round ends; the feedback below uses the same radius to
    // match.
    kit::drawRoundedRect(p, r, r.height() / 2);
    kit::paintIcon(p, m_icon, QRectF(10, 0, 17, height()), 15, AppColors::accent.resolved());
    p.setFont(chipFont());
    p.setPen(AppColors::ink.resolved());
    p.drawText(QRectF(33, 0, width() - 45, height()), Qt::AlignVCenter | Qt::AlignLeft,
               kit::elided(m_label, chipFont(), width() - 45));
    paintInteraction(p, r, r.height() / 2, AppColors::ink.resolved());
}

// ---- AiSendButton --------------------------------------------------------------------------

AiSendButton::AiSendButton(QWidget *parent) : Tappable(parent)
{
    setObjectName(u"ai.gonder"_s);
    setAccessibleName(u"Gönder"_s);
    setToolTip(u"Gönder"_s);
    setFixedSize(38, 38);
}

// An inactive button gets an empty callback, so the one from its last active state is not kept.
// AiComposer::updateSend calls this on every change of the text.
void AiSendButton::setActive(bool active, std::function<void()> onSend)
{
    m_active = active;
    setOnTap(active ? std::move(onSend) : std::function<void()>());
    update();
}

void AiSendButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = m_active ? AppColors::primary.resolved() : AppColors::surfaceHigh.resolved();
    const QColor glyph = m_active ? AppColors::onPrimary.resolved() : AppColors::faint.resolved();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    kit::paintIcon(p, AiIcons::arrowUpward, rect(), 20, glyph);
    if (m_active)
        paintInteraction(p, rect(), 19, AppColors::onPrimary.resolved());
}

// ---- AiComposer ----------------------------------------------------------------------------

AiComposer::AiComposer(QPlainTextEdit *controller, Options options, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_options(std::move(options))
{
    setObjectName(u"aiComposer"_s);
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 8, 8);
    column->setSpacing(6);
    // The chips have a widget of their own so that the whole row can be hidden when there are
    // none.
    m_chipRow = new QWidget(this);
    m_chipRow->setObjectName(u"ai.ekler"_s);
    m_chips = new FlowLayout(m_chipRow, 6);
    column->addWidget(m_chipRow);

    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    // The options are read at the click, not when the button is made, so a later setEnabledState
    // applies here too.
    m_attach = new KitIconButton(AiIcons::attachFile, 20, u"Belge ekle"_s, [this] {
        if (m_options.onAttach && m_options.enabled)
            m_options.onAttach();
    }, this);
    m_attach->setObjectName(u"ai.belgeEkle"_s);
    m_attach->setFixedSize(36, 36);
    row->addWidget(m_attach, 0, Qt::AlignBottom);

    // The host's editor becomes a child of the composer and is destroyed with it, unless it is
    // given another parent before.
    m_controller->setParent(this);
    m_controller->setObjectName(u"ai.metin"_s);
    m_controller->setFrameShape(QFrame::NoFrame);
    m_controller->setPlaceholderText(m_options.hint);
    // Tab moves on to the next control instead of putting a tab character into the message.
    m_controller->setTabChangesFocus(true);
    m_controller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_controller->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // fitHeight reads this margin back and counts it twice, above and below the text.
    m_controller->document()->setDocumentMargin(4);
    const TextStyle style = AppText::body.withSize(m_options.compact ? 13 : 14.5).withWeight(500);
    // The theme gives every text box a padding; here the box sizes itself to its lines.
    setThemedStyleSheet(m_controller, [style] {
        return u"QPlainTextEdit { background: transparent; border: none; padding: 0px; %1 color: %2; }"_s.arg(
            cssFont(style), cssColor(AppColors::ink));
    });
    // Through the filter the composer sees the editor's Enter key and its resizes without a
    // subclass of QPlainTextEdit.
    m_controller->installEventFilter(this);
    row->addWidget(m_controller, 1, Qt::AlignBottom);

    if (m_options.container) {
        m_dictation = new DikteDugmesi(*m_options.container, m_controller, this);
        row->addWidget(m_dictation, 0, Qt::AlignBottom);
    }
    m_send = new AiSendButton(this);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    column->addLayout(row);

    connect(m_controller, &QPlainTextEdit::textChanged, this, [this] {
        updateSend();
        fitHeight();
    });
    rebuild();
    fitHeight();
    // The attachments a host starts with came with a launch, as its opening words do.
    m_givenEkler = m_options.ekler;
    // The guard watches the chip row, which holds no input of its own, so only hasDraft counts.
    (new UnsavedChanges(m_chipRow, [this] { return QVariantList{hasDraft()}; }))->markClean();
}

// Takes the current text as given by the host, so it must run after the text is filled in. It is
// stored trimmed because hasDraft compares trimmed text.
void AiComposer::markGiven() { m_givenText = m_controller->toPlainText().trimmed(); }

// True for text other than the given words, or for attachments other than those at the start. A
// space added to the given words is no draft, and neither is a box that has been emptied.
bool AiComposer::hasDraft() const
{
    const QString text = m_controller->toPlainText().trimmed();
    if (!text.isEmpty() && text != m_givenText)
        return true;
    return !m_options.ekler.empty() && m_options.ekler != m_givenEkler;
}

// Moves the user's unsent message from one composer to another, added to what the target already
// holds. Once either part counts as a draft both parts move, so given words go along with a newly
// added attachment.
void moveAiDraft(AiComposer &from, AiEkTutucu &fromEkler, AiComposer &to, AiEkTutucu &toEkler)
{
    // Opening words and attachments the user has not changed stay where they are.
    if (!from.hasDraft())
        return;
    const QString text = from.controller()->toPlainText();
    QPlainTextEdit *target = to.controller();
    if (!text.trimmed().isEmpty()) {
        // A target with nothing but blanks is overwritten; otherwise the text follows as a new
        // paragraph and nothing typed there is lost.
        if (target->toPlainText().trimmed().isEmpty())
            target->setPlainText(text);
        else
            target->appendPlainText(text);
        target->moveCursor(QTextCursor::End);
    }
    // Clearing fires textChanged, which also updates the send button and the height of the box
    // left behind. The text was copied above, so it must stay before this line.
    from.controller()->clear();
    toEkler.ekle(fromEkler.ekleriAl());
    // Taking the attachments tells no one; the box they left shows them gone.
    Q_EMIT fromEkler.changed();
}

QList<AiEkCipi *> AiComposer::chips() const { return m_chipRow->findChildren<AiEkCipi *>(); }

// m_givenEkler is left alone, so a list that differs from the first one counts as a draft in
// hasDraft unless it is empty.
void AiComposer::setEkler(std::vector<AiEk> ekler)
{
    m_options.ekler = std::move(ekler);
    rebuild();
}

void AiComposer::setEnabledState(bool enabled)
{
    m_options.enabled = enabled;
    rebuild();
}

// Brings all controls in line with m_options. The chips are made anew instead of compared, which
// also changes their mode when the composer is enabled or disabled.
void AiComposer::rebuild()
{
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // A chip's close button can lead here through onRemove and setEkler while its mouse
            // handler is still running, so the widget is deleted later. Hiding it takes it off the
            // screen at once.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const AiEk &ek : m_options.ekler) {
        std::function<void()> remove;
        // While disabled the callback stays empty, and AiEkCipi then shows no close button and
        // opens the document instead. The lambda holds its own copy of ek, as setEkler replaces
        // the list the reference points into.
        if (m_options.enabled && m_options.onRemove)
            remove = [this, ek] { m_options.onRemove(ek); };
        m_chips->addWidget(new AiEkCipi(ek, std::move(remove), false, m_chipRow));
    }
    m_chipRow->setVisible(!m_options.ekler.empty());
    m_attach->setVisible(m_options.enabled);
    // Without a container there is no dictation button (galleries, previews).
    if (m_dictation)
        m_dictation->setVisible(m_options.enabled);
    m_controller->setEnabled(m_options.enabled);
    updateSend();
}

// Attachments alone are enough to send; blanks alone are not. Both typing and rebuild end here,
// since text, attachments and the enabled state all count.
void AiComposer::updateSend()
{
    const bool active =
        m_options.enabled && (!m_controller->toPlainText().trimmed().isEmpty() || !m_options.ekler.empty());
    m_send->setActive(active, [this] {
        if (m_options.onSend)
            m_options.onSend();
    });
}

// Sets the editor's height from its lines as wrapped, so one long paragraph over three lines
// counts as three. With a line spacing of 20 that is 60, plus margins of 4 above and below and 4
// more, 72 in all. One line would give 32 and is raised to 36, the height of the attach button.
void AiComposer::fitHeight()
{
    // One to six lines, then the box scrolls.
    const QFontMetricsF fm(m_controller->font());
    const qreal line = fm.lineSpacing();
    int lines = 0;
    // A block that has not been laid out yet reports no lines and counts as one.
    for (QTextBlock b = m_controller->document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
    // Decided before the clamp below, after which seven lines could no longer be told from six.
    m_controller->setVerticalScrollBarPolicy(lines > 6 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    lines = std::clamp(lines, 1, 6);
    const int height = int(std::ceil(lines * line + 2 * m_controller->document()->documentMargin() + 4));
    if (m_controller->height() != height)
        m_controller->setFixedHeight(std::max(height, 36));
}

bool AiComposer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_controller && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return and the keypad's Enter send, while with Shift they reach the editor and break the
        // line. The key is consumed even when sending is not possible, so a plain Enter never adds
        // a line.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            if (m_options.enabled && m_options.onSend)
                m_options.onSend();
            return true;
        }
    }
    if (watched == m_controller && event->type() == QEvent::Resize) {
        // The box lays its lines out again for its new width as it takes the event: the height
        // follows that, not the lines of the old width.
        const bool taken = static_cast<QObject *>(m_controller)->event(event);
        fitHeight();
        return taken;
    }
    return QWidget::eventFilter(watched, event);
}

void AiComposer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The editor itself has no frame and a clear background, so the visible box is drawn here
    // around the whole composer. The inset is half of the 1.5 px pen.
    const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const bool focused = m_controller->hasFocus();
    p.setPen(QPen(focused ? AppColors::accent.resolved() : AppColors::line.resolved(), 1.5));
    p.setBrush(AppColors::surface.resolved());
    kit::drawRoundedRect(p, r, 16);
}

} // namespace kovnel
