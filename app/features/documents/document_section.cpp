/*
 * Draws document cards and the section that lists the documents linked to one target. A
 * DocumentTile lays out a few real child widgets next to painted parts, which are layout items
 * without a widget that paintEvent() draws over the card's surface. DocumentSection follows the
 * session's read right: follow() sets up or drops the watches on the list and the AI status, and
 * render() rebuilds the whole column from what the providers hold at that moment. Sizes of short
 * texts and chips come from one store shared by the tiles.
 */
#include "app/features/documents/document_section.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/themed_style.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_layout.h"
#include "app/data/ai_providers.h"
#include "app/data/document_providers.h"
#include "app/data/session_providers.h"
#include "app/features/ai/ai_links.h"
#include "app/features/ai/ai_tasks.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/documents/upload/document_actions.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_painted.h"
#include "app/widgets/kit_text_line.h"
#include "app/widgets/offline_banner.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kTileFolder{0xe2c7, "folder"};
constexpr AppIcon kTilePeople{0xe7fb, "people"};
constexpr AppIcon kTileFindInPage{0xe880, "find_in_page"};
constexpr AppIcon kTileSummarize{0xf071, "summarize"};
constexpr AppIcon kTileCamera{0xe412, "photo_camera"};
constexpr AppIcon kTileCloudDownload{0xe2c0, "cloud_download"};
constexpr AppIcon kTileChat{0xe0cb, "chat_bubble_outline"};
constexpr AppIcon kSectionAttach{0xe226, "attach_file"};

// The compact accent text buttons of the tile's AI shortcuts, all in one style.
QPushButton *tileAiButton(const QString &label, const AppIcon &icon, std::function<void()> action)
{
    // The action must not be empty, since calling an empty std::function throws; the tile makes a
    // button only for a callback that is set.
    auto *b = new QPushButton(label);
    b->setProperty("kind", u"text"_s);
    b->setCursor(Qt::PointingHandCursor);
    setThemedStyleSheet(b, [] {
        // The colour is looked up inside the function and not captured, so each call gives the
        // accent of that moment.
        return u"QPushButton { color: %1; padding: 2px 8px; min-height: 26px; font-size: 11.5px;"
               " font-weight: 800; }"_s.arg(AppColors::accent.resolved().name());
    });
    setThemedIcon(b, [icon] { return documentButtonIcon(icon, AppColors::accent.resolved(), 15); });
    b->setIconSize(iconSizeWithGap(15));
    QObject::connect(b, &QPushButton::clicked, b, [action] { action(); });
    return b;
}

} // namespace

// The canvas is 6 px wider than the icon, and the spare strip lies on the side of the label: right
// of the icon when the text comes after it, left otherwise. Size 15 gives 21 by 15 logical pixels,
// held as 42 by 30 real ones.
QIcon documentButtonIcon(const AppIcon &icon, const QColor &color, int size, bool textAfter)
{
    constexpr qreal ratio = 2.0;
    QPixmap canvas(QSize(size + 6, size) * ratio);
    // Set before the painter starts, so that drawing below is in logical pixels.
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.drawPixmap(QPointF(textAfter ? 0 : 6, 0), AppFonts::iconPixmap(icon, color, size, ratio));
    // The painter has to let go of the pixmap before the icon takes its copy.
    p.end();
    return QIcon(canvas);
}

// No value means the chip shows its label without an icon.
std::optional<AppIcon> documentSourceIcon(DocumentSource source)
{
    switch (source) {
    case DocumentSource::kamera: return kTileCamera;
    case DocumentSource::uyapAktarim: return kTileCloudDownload;
    case DocumentSource::yapayZeka: return kTileChat;
    default: return std::nullopt;
    }
}

void openDocumentAi(QWidget *context, ProviderContainer &container, bool review, std::optional<qint64> caseId,
                    qint64 documentId, const QString &fileName)
{
    if (review)
        reviewDocument(context, container, caseId, documentId, fileName);
    else
        summarizeDocument(context, container, caseId, documentId, fileName);
}

// ---- DocumentTile -------------------------------------------------------------------------

// Reports to the layout and takes its place exactly as QWidgetItem does for the widget it
// stands for: a widget of fixed size (`fixed`), or one that takes the room it is given (the
// chips and texts of the facts row, whose flow asks only for their hint and minimum). So the
// card's layouts place everything as they placed those widgets.
class DocumentTile::Part : public QLayoutItem {
public:
    Part(QSize size, QSize minimum, bool fixed, std::function<void(QPainter &, const QRect &)> paint)
        : m_hint(size), m_minimum(minimum), m_fixed(fixed), m_paint(std::move(paint))
    {
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSize() const override { return m_minimum; }
    // In a direction with an alignment the item reports no limit, so its cell may grow while
    // setGeometry() keeps the item at its hint inside it. The 36 px icon aligned to the top
    // reports 36 as its greatest width and QLAYOUTSIZE_MAX as its greatest height.
    QSize maximumSize() const override
    {
        QSize s = m_fixed ? m_hint : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (alignment() & Qt::AlignHorizontal_Mask)
            s.setWidth(QLAYOUTSIZE_MAX);
        if (alignment() & Qt::AlignVertical_Mask)
            s.setHeight(QLAYOUTSIZE_MAX);
        return s;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    // There is no widget that could be hidden, so the layout must count the part at all times.
    bool isEmpty() const override { return false; }
    QRect geometry() const override { return m_rect; }
    void setGeometry(const QRect &r) override
    {
        // First the size is cut to what the part may take, then the part is placed in the room
        // left over. The 20 px avatar, centred vertically in a cell 28 px high, ends 20 px high
        // and 4 px down. A part that is not fixed and has no alignment fills the cell, so its
        // offsets are 0.
        QSize s = r.size().boundedTo(maximumSize());
        if (alignment() & Qt::AlignHorizontal_Mask)
            s.setWidth(std::min(s.width(), m_hint.width()));
        if (alignment() & Qt::AlignVertical_Mask)
            s.setHeight(std::min(s.height(), m_hint.height()));
        int x = r.x();
        int y = r.y();
        if (alignment() & Qt::AlignRight)
            x += r.width() - s.width();
        else if (!(alignment() & Qt::AlignLeft))
            x += (r.width() - s.width()) / 2;
        if (alignment() & Qt::AlignBottom)
            y += r.height() - s.height();
        else if (!(alignment() & Qt::AlignTop))
            y += (r.height() - s.height()) / 2;
        // A fixed widget keeps its size whatever room it is given.
        m_rect = QRect(QPoint(x, y), m_fixed ? m_hint : s);
    }
    // Draws in the place the last setGeometry() gave; before a layout has run, that rectangle is
    // empty.
    void paint(QPainter &p) const { m_paint(p, m_rect); }

private:
    QSize m_hint;
    QSize m_minimum;
    bool m_fixed;
    std::function<void(QPainter &, const QRect &)> m_paint;
    QRect m_rect;
};

namespace {

// The cards of a list repeat their short texts (the chip labels on every card, every line when a
// page is made again): each is measured once here and shaped once in the kit's shared store.
class CardTexts {
public:
    static CardTexts &get()
    {
        // Fonts and layouts must go while the application (and its font engines) still stands.
        static CardTexts *texts = [] {
            // The routine runs while the QCoreApplication is being destroyed. It empties the store
            // but leaves the object, so the reference from get() stays valid.
            qAddPostRoutine([] { CardTexts::get().clear(); });
            return new CardTexts;
        }();
        return *texts;
    }
    // Gives the unelided width of the text in this font, measured on the first request and looked
    // up after that.
    qreal advance(const QString &text, const QFont &font)
    {
        // The null character keeps the font's key and the text apart, so two different pairs do
        // not join into the same key.
        const QString key = font.key() + QChar(0) + text;
        if (const auto found = m_advances.constFind(key); found != m_advances.cend())
            return *found;
        // Must come before the insertion: it may empty the store, and would then throw away the
        // entry just made.
        made();
        return m_advances[key] = QFontMetricsF(font).horizontalAdvance(text);
    }
    QSize chipSize(const QString &label, const std::optional<AppIcon> &icon)
    {
        // The icon is part of the key because it changes the chip's width; 0 stands for a chip
        // without one.
        const QString key = label + QChar(0) + QString::number(icon ? icon->codepoint : 0);
        if (const auto found = m_chips.constFind(key); found != m_chips.cend())
            return *found;
        made();
        return m_chips[key] = kit::statusChipSize(label, icon);
    }
    void clear()
    {
        m_advances.clear();
        m_chips.clear();
        m_count = 0;
    }

private:
    // Bounds both tables together, as texts such as file sizes and ages keep changing. The first
    // 4096 measurements are kept; the next one empties both tables and is then stored as the first
    // of a new round.
    void made()
    {
        constexpr int kKept = 4096;
        if (++m_count > kKept)
            clear();
    }
    QHash<QString, qreal> m_advances;
    QHash<QString, QSize> m_chips;
    int m_count = 0;
};

// A line of text painted as a one-line KitText of the style paints it in a box of that size.
struct TextLine {
    QString text;
    TextStyle style;
    // Members are initialised in the order they are declared: the font needs the style, and the
    // width needs the text and the font. Keep this order; callers give just the text and the
    // style.
    QFont font = style.font();
    qreal natural = CardTexts::get().advance(text, font);

    int lineHeight() const
    {
        // The style's line height is a factor of the font size: size 12 with 1.4 gives 16.8,
        // rounded up to 17. Without a factor the font's own spacing counts.
        return qCeil(style.lineHeight ? style.size * *style.lineHeight : QFontMetricsF(font).lineSpacing());
    }
    // Rounding up and adding a pixel keeps the hint above the natural width, so a line given its
    // hint is not elided: 61.2 becomes 63.
    QSize sizeHint() const { return {qCeil(natural) + 1, lineHeight()}; }
    void paint(QPainter &p, const QRect &box, const QColor &fallback) const
    {
        const qreal lh = lineHeight();
        // The text is shortened at paint time, when the real width is known; a negative width
        // counts as 0.
        const QString shown = natural <= box.width() ? text : kit::elided(text, font, std::max(box.width(), 0));
        // Narrows the clip already set on the painter instead of replacing it.
        p.setClipRect(box, Qt::IntersectClip);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(style.resolvedColor(fallback));
        // A box taller than the line centres it: a 17 px line in a 20 px box starts 1.5 px down.
        const QRectF r(box.x(), box.y() + (box.height() - lh) / 2, box.width(), lh);
        kit::drawTextLine(p, r, Qt::AlignLeft, shown);
    }
};

} // namespace

// The tile keeps a bare pointer for painting, while the layout the part is added to owns and
// deletes it. So a part must be put into a layout after this call, and must not be taken out and
// deleted while the tile can still paint.
DocumentTile::Part *DocumentTile::addPart(QSize size, QSize minimum, bool fixed,
                                          std::function<void(QPainter &, const QRect &)> paint)
{
    auto *part = new Part(size, minimum, fixed, std::move(paint));
    m_parts.push_back(part);
    return part;
}

// Builds the card once from the item; nothing here follows later changes, so a changed document
// needs a new tile. The icon stands at the left, and the column beside it takes the remaining
// width: name, description, context, facts, then the uploader with the AI buttons.
DocumentTile::DocumentTile(const DocumentItem &item, Options options, QWidget *parent)
    : KitSurface(Look{AppColors::surface, AppColors::cardEdge, 18, true},
                 options.dense ? QMargins(10, 10, 10, 10) : QMargins(12, 12, 12, 12), parent),
      m_id(item.id), m_kindLabel(label(item.kind)), m_onLongPress(std::move(options.onLongPress))
{
    setObjectName(u"documentTile:"_s + QString::number(item.id));
    setAccessibleName(item.fileName);
    setOnTap(std::move(options.onTap));
    const bool dense = options.dense;
    const AdaptiveColor &color = AppStyles::documentColor(item.extension);
    // What the card draws itself, for screen readers.
    QStringList spoken;

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    body()->addLayout(row);
    const qreal box = dense ? 36 : 42;
    const QSize boxSize(qCeil(box), qCeil(box));
    // The colours are captured unresolved and resolved while painting, so a repaint uses the theme
    // of that moment.
    Part *icon = addPart(boxSize, boxSize, true,
                         [icon = AppStyles::documentIcon(item.extension), color = KitColor(color),
                          background = KitColor(color.withAlpha(31)), box](QPainter &p, const QRect &r) {
                             p.translate(r.topLeft());
                             kit::paintTintIcon(p, icon, color.resolved(), background.resolved(), box);
                         });
    row->addItem(icon);
    icon->setAlignment(Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    row->addLayout(column, 1);

    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(6);
    auto *name = new KitText(item.fileName, AppText::body.withSize(dense ? 13 : 14).withWeight(item.isUnseen ? 800 : 600));
    name->setObjectName(u"documentName"_s);
    name->setMaxLines(2);
    // With the width hint ignored, a long file name cannot force the card wider; it has to fit the
    // width the row gives it.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameRow->addWidget(name, 1);
    if (item.isUnseen) {
        // The small round mark after the name of a document the user has not opened yet.
        Part *dot = addPart(QSize(8, 8), QSize(8, 8), true, [](QPainter &p, const QRect &r) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::danger.resolved());
            p.drawEllipse(r);
        });
        nameRow->addItem(dot);
        dot->setAlignment(Qt::AlignTop);
        spoken << u"Açılmadı"_s;
    }
    column->addLayout(nameRow);

    // A description that is present but empty adds no line, and so no extra spacing in the column.
    if (item.description && !item.description->isEmpty()) {
        auto *d = new KitText(*item.description, AppText::small.withColor(AppColors::muted));
        d->setObjectName(u"documentDescription"_s);
        d->setMaxLines(2);
        d->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(d);
    }

    if (options.showContext)
        if (const auto context = item.contextLabel()) {
            auto *line = new QHBoxLayout;
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(5);
            line->addItem(addPart(QSize(13, 13), QSize(13, 13), true, [](QPainter &p, const QRect &r) {
                p.setRenderHint(QPainter::TextAntialiasing);
                kit::paintIcon(p, kTileFolder, r, 13, AppColors::muted.resolved());
            }));
            auto *t = new KitText(*context, AppText::caption.withColor(AppColors::muted));
            t->setObjectName(u"documentContext"_s);
            t->setSingleLine(true);
            t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(t, 1);
            column->addLayout(line);
        }

    // The chips and facts wrap as the widgets they stand for did in a FlowLayout of their own.
    auto *facts = new FlowLayout(nullptr, 6, Qt::AlignLeft);
    // The chip's size is its hint and its minimum too, so it does not ask to be narrowed. The
    // label also goes to the spoken list, because a painted chip has no widget a screen reader
    // could find.
    const auto addChip = [&](const QString &text, KitColor chipColor, std::optional<AppIcon> chipIcon) {
        const QSize size = CardTexts::get().chipSize(text, chipIcon);
        facts->addItem(addPart(size, size, false, [text, chipColor, chipIcon](QPainter &p, const QRect &r) {
            kit::paintStatusChip(p, r, text, chipColor.resolved(), chipIcon);
        }));
        spoken << text;
    };
    addChip(m_kindLabel, color, std::nullopt);
    // A plainly uploaded document gets no source chip; the other sources are named.
    if (item.source != DocumentSource::yukleme)
        addChip(label(item.source), AppColors::slate, documentSourceIcon(item.source));
    const QColor fallback = palette().color(QPalette::WindowText);
    // The age is worded here and captured as text, so it stays as it is until the tile is built
    // again.
    const TextLine when{item.sizeText + u" · "_s + Fmt::ago(item.createdAt), AppText::caption.withColor(AppColors::muted)};
    // A minimum width of 0 lets this line shrink and be elided where a chip would keep its width.
    facts->addItem(addPart(when.sizeHint(), QSize(0, when.lineHeight()), false,
                           [when, fallback](QPainter &p, const QRect &r) { when.paint(p, r, fallback); }));
    spoken << when.text;
    if (item.shareCount > 0) {
        // The people icon and the count, as a row of a 14 px icon, 3 px and the number.
        const TextLine count{QString::number(item.shareCount), AppText::caption.withColor(AppColors::muted)};
        const int height = std::max(14, count.lineHeight());
        // 17 is the 14 px icon and the 3 px gap; a number with a hint of 9 px makes the part 26 px
        // wide. The minimum leaves room for the icon alone.
        facts->addItem(addPart(QSize(17 + count.sizeHint().width(), height), QSize(17, height), false,
                               [count, fallback](QPainter &p, const QRect &r) {
                                   // Keeps the icon's painter settings from reaching the number
                                   // drawn after it.
                                   p.save();
                                   p.setRenderHint(QPainter::TextAntialiasing);
                                   kit::paintIcon(p, kTilePeople, QRectF(r.x(), r.y() + (r.height() - 14) / 2, 14, 14), 14,
                                                  AppColors::muted.resolved());
                                   p.restore();
                                   count.paint(p, QRect(r.x() + 17, r.y(), std::max(0, r.width() - 17), r.height()), fallback);
                               }));
        spoken << u"%1 kişiyle paylaşıldı"_s.arg(item.shareCount);
    }
    column->addLayout(facts);

    auto *last = new QHBoxLayout;
    last->setContentsMargins(0, 0, 0, 0);
    last->setSpacing(6);
    Part *avatar = addPart(QSize(20, 20), QSize(20, 20), true,
                           [initials = item.uploadedBy.initials(), text = kit::avatarTextColor(item.uploadedBy.role),
                            background = kit::avatarBackgroundColor(item.uploadedBy.role)](QPainter &p, const QRect &r) {
                               kit::paintInitials(p, QRectF(r.topLeft(), QSizeF(20, 20)), 20, initials,
                                                          text.resolved(), background.resolved());
                           });
    last->addItem(avatar);
    avatar->setAlignment(Qt::AlignVCenter);
    auto *who = new KitText(item.uploadedBy.fullName + (item.isIncoming ? u" gönderdi"_s : QString()),
                            AppText::caption.withColor(AppColors::muted));
    who->setObjectName(u"documentUploader"_s);
    who->setSingleLine(true);
    who->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    last->addWidget(who, 1, Qt::AlignVCenter);
    if (options.onReview) {
        m_review = tileAiButton(u"İncele"_s, kTileFindInPage, options.onReview);
        m_review->setObjectName(u"documentReview"_s);
        last->addWidget(m_review, 0, Qt::AlignVCenter);
    }
    if (options.onSummarize) {
        // Next to the review button the short label is enough; standing alone, the button has to
        // say that AI does the work.
        m_summarize = tileAiButton(options.onReview ? u"Özetle"_s : u"AI ile özetle"_s, kTileSummarize,
                                   options.onSummarize);
        m_summarize->setObjectName(u"documentSummarize"_s);
        last->addWidget(m_summarize, 0, Qt::AlignVCenter);
    }
    column->addLayout(last);
    // The parts are spoken in the order they were added: the unopened mark, kind, source, size
    // with age, then the share count, leaving out those the card does not show.
    setAccessibleDescription(spoken.join(u", "_s));
}

void DocumentTile::paintEvent(QPaintEvent *e)
{
    KitSurface::paintEvent(e);
    // Each part as the widget it stands for painted itself: on a painter of its own state.
    QPainter p(this);
    // The surface is painted first so that the parts lie on top of it. Saving and restoring around
    // each part matters because some move the origin or narrow the clip, which would shift or cut
    // the parts after them.
    for (const Part *part : m_parts) {
        p.save();
        part->paint(p);
        p.restore();
    }
}

// Without a long-press callback the event takes its usual way through the base class; with one it
// is accepted, so it does not go on to the parent.
void DocumentTile::contextMenuEvent(QContextMenuEvent *e)
{
    if (!m_onLongPress) {
        KitSurface::contextMenuEvent(e);
        return;
    }
    e->accept();
    m_onLongPress();
}

// ---- DocumentSection ----------------------------------------------------------------------

DocumentSection::DocumentSection(ProviderContainer &container, DocumentTarget target, QString title,
                                 QString emptyText, QWidget *parent)
    : QWidget(parent), m_container(container), m_target(std::move(target)), m_title(std::move(title)),
      m_emptyText(std::move(emptyText))
{
    setObjectName(u"documentSection"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // This watch belongs to the section itself and not to m_watches, so it goes on while follow()
    // replaces the others.
    container.watch(authControllerProvider, this, [this](const AuthState &s) {
        const bool read = s.has(u"documents.read"_s);
        // m_decided sends the first answer to follow() even if it equals the starting value of
        // m_canRead. After that, follow() runs when the read right flips.
        if (!m_decided || read != m_canRead)
            follow(read);
        else if (read)
            render(); // documents.write may have changed
    });
}

// Without the read right the section asks for no room at all, in its hint and its minimum alike.
QSize DocumentSection::sizeHint() const { return m_canRead ? QWidget::sizeHint() : QSize(0, 0); }
QSize DocumentSection::minimumSizeHint() const { return m_canRead ? QWidget::minimumSizeHint() : QSize(0, 0); }

void DocumentSection::follow(bool canRead)
{
    m_decided = true;
    m_canRead = canRead;
    // Deleting the owner object ends the list and AI watches tied to it; on a null pointer the
    // delete does nothing.
    delete m_watches.data();
    clearLayout(m_column);
    setVisible(canRead);
    // The size hints depend on m_canRead, so the parent layout has to ask for them again.
    updateGeometry();
    if (!canRead)
        return; // no watch, so no request
    m_watches = new QObject(this);
    // Each watch answers at once with what is at hand: the section is drawn once both are set.
    m_following = true;
    m_container.watch(linkedDocumentsProvider(m_target.toFilter()), m_watches, [this](const auto &) { render(); });
    m_container.watch(aiStatusProvider, m_watches, [this](const auto &) { render(); });
    // Lowered before the call below, which would otherwise return without drawing.
    m_following = false;
    render();
}

void DocumentSection::push(const QString &location)
{
    if (Router *router = Router::of(this))
        router->push(location);
}

// Rebuilds everything from the providers' current values, so it can be called at any time and in
// any order of answers. It does nothing without the read right or while follow() is still setting
// its watches.
void DocumentSection::render()
{
    if (!m_canRead || m_following)
        return;
    // Holds back painting so the emptied column is not seen before it is filled. Updates are
    // switched on again at the end, so a return added in between must do that too.
    setUpdatesEnabled(false);
    clearLayout(m_column);
    const auto list = m_container.read(linkedDocumentsProvider(m_target.toFilter()));
    const auto ai = m_container.read(aiStatusProvider);
    // While the AI status is loading or has failed, the cards come without shortcuts; its watch
    // draws the section again when the status changes.
    const bool aiOn = ai.isData() && ai.value().enabled;

    // Stays null while loading, after a failure and for an empty list, so the header shows no
    // count then.
    QWidget *count = nullptr;
    if (list.isData() && !list.value().empty()) {
        auto *c = new KitText(QString::number(list.value().size()), AppText::small.withWeight(600).withColor(AppColors::muted));
        c->setSingleLine(true);
        c->setObjectName(u"documentSectionCount"_s);
        count = c;
    }
    auto *header = new SectionHeader(m_title, count);
    header->setObjectName(u"documentSectionHeader"_s);
    m_column->addWidget(header);

    if (list.isError()) {
        auto *error = new KitText(u"Belgeler yüklenemedi: "_s + list.errorMessage(), AppText::small.withColor(AppColors::danger));
        error->setObjectName(u"documentSectionError"_s);
        error->setMaxLines(4);
        m_column->addWidget(error);
    } else if (!list.isData()) {
        auto *spinner = new KitSpinner(20, 2);
        spinner->setObjectName(u"documentSectionLoading"_s);
        m_column->addWidget(spinner, 0, Qt::AlignHCenter);
    } else {
        const std::vector<DocumentItem> &items = list.value();
        // An empty list shows its text, skips the loop and still goes on to the add button.
        if (items.empty()) {
            auto *empty = new KitText(m_emptyText, AppText::small.withColor(AppColors::muted));
            empty->setObjectName(u"documentSectionEmpty"_s);
            empty->setMaxLines(3);
            m_column->addWidget(empty);
        }
        for (const DocumentItem &item : items) {
            DocumentTile::Options o;
            o.dense = true;
            // The id and the name are copied into the callbacks, which run after this render() and
            // its list value are gone.
            const qint64 id = item.id;
            o.onTap = [this, id] { push(u"/documents/"_s + QString::number(id)); };
            if (aiOn) {
                const std::optional<qint64> caseId = m_target.caseId;
                const QString name = item.fileName;
                o.onSummarize = [this, caseId, id, name] { openDocumentAi(this, m_container, false, caseId, id, name); };
                o.onReview = [this, caseId, id, name] { openDocumentAi(this, m_container, true, caseId, id, name); };
            }
            auto *tile = new DocumentTile(item, std::move(o));
            m_column->addWidget(tile);
            m_column->addSpacing(6);
        }
        // The add button needs the write right and a loaded list, so it is missing during loading
        // and after a failure. A change of the right alone reaches this line through the session
        // watch.
        if (m_container.read(authControllerProvider)->state().has(u"documents.write"_s)) {
            auto *add = new QPushButton(u"Belge ekle"_s);
            add->setObjectName(u"documentSectionAdd"_s);
            add->setProperty("kind", u"outlined"_s);
            add->setCursor(Qt::PointingHandCursor);
            setThemedIcon(add, [] { return documentButtonIcon(kSectionAttach, AppColors::accent.resolved(), 18); });
            add->setIconSize(iconSizeWithGap(18));
            const DocumentTarget target = m_target;
            ProviderContainer *c = &m_container;
            connect(add, &QPushButton::clicked, this, [this, c, target] {
                // The lambda captures nothing and gets what it needs as arguments: a coroutine
                // keeps its parameters in its own frame, while captures would go with the
                // temporary lambda at the end of this statement, before the task is done.
                startDetached([](QWidget *self, ProviderContainer *container, DocumentTarget t) -> QCoro::Task<> {
                    co_await addDocument(self, *container, t);
                }(this, c, target), u"Belge eklenemedi: "_s);
            });
            // After a card this adds to its 6 px gap and makes 10; after the empty text it is 4.
            m_column->addSpacing(4);
            m_column->addWidget(add, 0, Qt::AlignLeft);
        }
    }
    setUpdatesEnabled(true);
}

} // namespace kovnel
