/*
 * Builds the page of one document: a header, open and preview buttons, AI buttons, an info card,
 * links to related records, the people it was sent to and its access log. Two watched providers,
 * the document's detail and the AI status, drive it: a change in either calls render(), which
 * rebuilds the top bar actions and replaces the whole body with an error, skeletons or the
 * content. The free functions build single pieces from plain data, while the screen's methods
 * connect them to the router and to the share, edit and delete flows. Those flows read the
 * provider again when they start, so they work on its current document and not on the one the
 * buttons were built from. The access log is one painted widget with rows of equal height, not a
 * widget per row.
 */
#include "app/features/documents/document_detail_screen.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/core/ui/themed_style.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_layout.h"
#include "app/data/ai_providers.h"
#include "app/data/document_providers.h"
#include "app/features/ai/ai_widgets.h"
#include "app/features/documents/document_section.h"
#include "app/features/documents/document_sheets.h"
#include "app/features/documents/upload/document_actions.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/ogretici_hedefi.h"
#include "app/widgets/screen_refresh.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kDetailUpload{0xe9fc, "upload_file"};
constexpr AppIcon kDetailEye{0xe8f4, "visibility"};
constexpr AppIcon kDetailDownload{0xe2c4, "file_download"};
constexpr AppIcon kDetailSend{0xe163, "send"};
constexpr AppIcon kDetailDelete{0xe872, "delete"};
constexpr AppIcon kDetailPage{0xe873, "description"};
constexpr AppIcon kDetailFindInPage{0xe880, "find_in_page"};
constexpr AppIcon kDetailSummarize{0xf071, "summarize"};
constexpr AppIcon kDetailNotes{0xe26c, "notes"};
constexpr AppIcon kDetailFolder{0xe2c7, "folder"};
constexpr AppIcon kDetailChecklist{0xe6b1, "checklist"};
constexpr AppIcon kDetailPerson{0xe7ff, "person_outline"};
constexpr AppIcon kDetailDoneAll{0xe877, "done_all"};
constexpr AppIcon kDetailClock{0xe8b5, "schedule"};

// Viewing has no case of its own: the eye is the default, so it also stands for an action added to
// the enum later.
AppIcon accessIcon(DocumentAccessAction a)
{
    switch (a) {
    case DocumentAccessAction::yukleme: return kDetailUpload;
    case DocumentAccessAction::indirme: return kDetailDownload;
    case DocumentAccessAction::paylasim: return kDetailSend;
    case DocumentAccessAction::silme: return kDetailDelete;
    default: return kDetailEye;
    }
}

// Makes a full-width button for the content column. A filled one draws its icon in onPrimary; an
// unfilled one carries the "outlined" kind property and draws its icon in the accent colour.
QPushButton *detailButton(const QString &text, const AppIcon &icon, bool filled, const QString &name)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    if (!filled)
        b->setProperty("kind", u"outlined"_s);
    b->setCursor(Qt::PointingHandCursor);
    // The colours are resolved inside the callback, so each call draws with the colours in force
    // at that moment. It captures by value because it outlives this function.
    setThemedIcon(b, [icon, filled] {
        return documentButtonIcon(icon, filled ? AppColors::onPrimary.resolved() : AppColors::accent.resolved(), 18);
    });
    b->setIconSize(iconSizeWithGap(18));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

KitText *detailText(const QString &text, const TextStyle &style, int maxLines, const QString &name = {})
{
    auto *t = new KitText(text, style);
    t->setMaxLines(maxLines);
    // Ignored makes the layout disregard the text's own width, so a long file name wraps or is cut
    // within the column instead of widening the page.
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (!name.isEmpty())
        t->setObjectName(name);
    return t;
}

QWidget *detailHeader(const DocumentItem &d)
{
    auto *box = new QWidget;
    box->setObjectName(u"documentHeader"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    const AdaptiveColor &color = AppStyles::documentColor(d.extension);
    // Pinned to the top because the title beside it may take up to four lines and would otherwise
    // pull the icon down to its middle.
    row->addWidget(new TintIcon(AppStyles::documentIcon(d.extension), color, color.withAlpha(31), 56), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(detailText(d.fileName, AppText::title.withWeight(700), 4, u"documentTitle"_s));
    auto *chipBox = new QWidget;
    // A flow layout lets the chips wrap to another line when the column is narrow.
    auto *chips = new FlowLayout(chipBox, 6, Qt::AlignLeft);
    auto *kind = new StatusChip(label(d.kind), color, std::nullopt, false);
    kind->setObjectName(u"documentKind"_s);
    chips->addWidget(kind);
    // A source without an icon of its own gets the upload icon.
    auto *source = new StatusChip(label(d.source), AppColors::slate, documentSourceIcon(d.source).value_or(kDetailUpload), false);
    source->setObjectName(u"documentSource"_s);
    chips->addWidget(source);
    auto *size = new StatusChip(d.sizeText, AppColors::muted, std::nullopt, false);
    size->setObjectName(u"documentSize"_s);
    chips->addWidget(size);
    column->addWidget(chipBox);
    row->addLayout(column, 1);
    return box;
}

QWidget *detailInfoCard(const DocumentItem &d)
{
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // The divider belongs to the description: when that is null or empty both are left out, and
    // the card holds only the uploader's line.
    if (d.description && !d.description->isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new KitIcon(kDetailNotes, 20, AppColors::muted), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(detailText(u"Açıklama"_s, AppText::small.withWeight(700), 1));
        texts->addWidget(detailText(*d.description, AppText::body, 40, u"documentDescription"_s));
        row->addLayout(texts, 1);
        column->addLayout(row);
        column->addWidget(new KitDivider);
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new UserAvatar(d.uploadedBy, 18), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(detailText(d.uploadedBy.fullName, AppText::body.withWeight(700), 1, u"documentUploader"_s));
    // The uploader's own title is preferred; a missing or empty one falls back to the label of the
    // role, so the line never starts with the separator. A title "Av." gives "Av. · <date>
    // yükledi".
    const QString title = d.uploadedBy.title && !d.uploadedBy.title->isEmpty() ? *d.uploadedBy.title : label(d.uploadedBy.role);
    texts->addWidget(detailText(title + u" · "_s + Fmt::dateTime(d.createdAt) + u" yükledi"_s,
                                AppText::small.withColor(AppColors::muted), 2, u"documentUploadLine"_s));
    row->addLayout(texts, 1);
    column->addLayout(row);
    auto *card = new AppCard(inner);
    card->setObjectName(u"documentInfo"_s);
    return card;
}

QWidget *shareRow(const DocumentShare &s)
{
    AppRow::Options o;
    o.leading = new UserAvatar(s.sharedWith, 17);
    // A note from the sender replaces the "who sent it and how long ago" line; the two are never
    // shown together.
    o.subtitle = s.note && !s.note->isEmpty() ? *s.note : s.sharedBy.fullName + u" gönderdi · "_s + Fmt::ago(s.createdAt);
    // seenAt alone decides the chip: any time means the recipient opened it, no value means not
    // yet. Both chips get the same object name below, so a lookup by name finds either state.
    StatusChip *chip = s.seenAt ? new StatusChip(u"Açtı"_s, AppColors::success, kDetailDoneAll)
                                : new StatusChip(u"Açmadı"_s, AppColors::muted, kDetailClock);
    chip->setObjectName(u"shareSeen"_s);
    o.trailing = chip;
    auto *row = new AppRow(s.sharedWith.fullName, o);
    row->setObjectName(u"shareRow"_s);
    // The subtitle label is reached through a pointer that may be null, hence the check before it
    // is named and allowed three lines for a long note.
    if (row->subtitleText()) {
        row->subtitleText()->setObjectName(u"shareSubtitle"_s);
        row->subtitleText()->setMaxLines(3);
    }
    return row;
}

} // namespace

// Extensions are lower case and without a dot, and are compared in that form by
// offersTextPreview(). The list is built on the first call and lives until the program ends, so
// the returned reference stays valid.
const QStringList &documentTextPreviewExtensions()
{
    static const QStringList list{u"pdf"_s, u"docx"_s, u"xlsx"_s, u"udf"_s, u"txt"_s, u"csv"_s, u"json"_s, u"md"_s};
    return list;
}

// True only for a document that cannot be previewed directly but whose extension is in the list.
// With canPreview false, "docx" qualifies while "DOCX" and ".docx" do not.
bool offersTextPreview(const DocumentItem &document)
{
    // Compared exactly: the server's own spelling decides.
    return !document.canPreview && documentTextPreviewExtensions().contains(document.extension, Qt::CaseSensitive);
}

// ---- DocumentAccessLogView ----------------------------------------------------------------

DocumentAccessLogView::DocumentAccessLogView(std::vector<DocumentAccessEntry> entries, QWidget *parent)
    : QWidget(parent), m_entries(std::move(entries))
{
    setObjectName(u"accessLog"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The widget is as tall as all its rows together and does not scroll by itself; the page's
    // scroll area moves it and paintEvent() draws the exposed part. The entries are never changed
    // after construction, so the height is set once.
    setFixedHeight(int(m_entries.size()) * rowHeight);
    setAccessibleName(u"Erişim geçmişi"_s);
}

// An index outside the entries throws from at(), a negative one too, since it turns into a huge
// size_t.
QString DocumentAccessLogView::rowText(int i) const
{
    const DocumentAccessEntry &e = m_entries.at(size_t(i));
    return e.user.fullName + u' ' + label(e.action);
}

QString DocumentAccessLogView::rowTime(int i) const { return Fmt::dateTime(m_entries.at(size_t(i)).createdAt); }

QSize DocumentAccessLogView::sizeHint() const { return {320, int(m_entries.size()) * rowHeight}; }

// Paints only the rows that touch the exposed rectangle, so a long log costs no more per repaint
// than what is visible. In each row the time is measured first and the name gets the remaining
// width.
void DocumentAccessLogView::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont textFont = kit::styleFont(AppText::body);
    const QFont timeFont = kit::styleFont(AppText::caption);
    const QFontMetrics timeMetrics(timeFont);
    // Dividing by the row height turns pixels into row indexes. If rows were 40 high, an exposed
    // strip from y 100 to 199 would give rows 2 to 4. An empty log makes last -1, so the loop does
    // not run.
    const int first = std::max(0, e->rect().top() / rowHeight);
    const int last = std::min(int(m_entries.size()) - 1, e->rect().bottom() / rowHeight);
    const QColor muted = AppColors::muted.resolved();
    const QColor ink = AppColors::ink.resolved();
    for (int i = first; i <= last; ++i) {
        const QRect row(4, i * rowHeight, width() - 8, rowHeight);
        kit::paintIcon(p, accessIcon(m_entries[size_t(i)].action), QRectF(row.left(), row.top(), 20, rowHeight), 16, muted);
        const QString time = rowTime(i);
        const int timeWidth = timeMetrics.horizontalAdvance(time);
        p.setFont(timeFont);
        p.setPen(muted);
        p.drawText(QRect(row.right() - timeWidth, row.top(), timeWidth, rowHeight), Qt::AlignVCenter | Qt::AlignRight, time);
        p.setFont(textFont);
        p.setPen(ink);
        // The text starts 30 px in, past the icon, and keeps a gap of 12 before the time. At a
        // widget width of 600 and a time 100 wide, the text covers x 34 to 483 and the time starts
        // at 495. The max keeps the width from going negative in a very narrow widget.
        const QRect textRect(row.left() + 30, row.top(), std::max(0, row.width() - 30 - timeWidth - 12), rowHeight);
        // One line: names with line breaks or direction marks cannot spill into the next row.
        QString line = rowText(i);
        line.replace(u'\n', u' ').replace(u'\r', u' ');
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   kit::elided(line, textFont, textRect.width()));
        // The line separates two rows, so the last row has none. It starts under the text, not
        // under the icon.
        if (i + 1 < int(m_entries.size())) {
            p.setPen(AppColors::divider.resolved());
            p.drawLine(row.left() + 30, row.bottom(), row.right(), row.bottom());
        }
    }
}

// ---- DocumentDetailScreen -----------------------------------------------------------------

DocumentDetailScreen::DocumentDetailScreen(ProviderContainer &container, qint64 documentId, QWidget *parent)
    : QWidget(parent), m_container(container), m_id(documentId)
{
    setObjectName(u"documentDetailScreen"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The actions that depend on the document sit in a widget of their own, so renderActions() can
    // clear them without touching the refresh button beside them.
    auto *actions = new QWidget;
    m_actions = new QHBoxLayout(actions);
    m_actions->setContentsMargins(0, 0, 0, 0);
    m_actions->setSpacing(4);
    auto back = [this] {
        if (Router *r = Router::of(this); r && r->canPop())
            r->pop();
    };
    auto *reload = new ScreenRefresh(container, this, [this] { return refresh(); }, u"Belge yenilenemedi: "_s);
    // The id is part of the key, so two documents do not share one: id 42 gives "document:42".
    reload->followAge(u"document:"_s + QString::number(m_id));
    auto *bar = new WideTopBar(u"Belge"_s, std::nullopt, {}, back, {reload->createButton(u"documentRefresh"_s), actions});
    bar->setObjectName(u"documentTopBar"_s);
    bar->titleText()->setObjectName(u"pageTitle"_s);
    root->addWidget(bar);
    if (KitIconButton *arrow = bar->backButton()) {
        // The arrow only when a page lies below this one.
        arrow->setVisible(false);
        // Runs from the event loop once the constructor has returned, which gives the caller time
        // to place the page in the router. With the screen as context the call is dropped if the
        // screen is gone by then, and the QPointer covers the arrow itself.
        QMetaObject::invokeMethod(
            this,
            [this, arrow = QPointer<KitIconButton>(arrow)] {
                if (Router *r = Router::of(this); r && r->canPop() && arrow)
                    arrow->setVisible(true);
            },
            Qt::QueuedConnection);
    }
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_body, 1);
    // render() fills m_actions and m_body, so both must exist before the watches are set. The
    // constructor never calls render() itself: the content comes only through these two callbacks.
    container.watch(documentDetailProvider(m_id), this, [this](const auto &) { render(); });
    container.watch(aiStatusProvider, this, [this](const auto &) { render(); });
}

// Drops the cached detail, then waits for the new fetch, so the caller can tell when it has ended.
// A failed fetch ends the wait quietly. The container and id are copied to locals, and nothing
// after the wait uses the screen.
QCoro::Task<> DocumentDetailScreen::refresh()
{
    ProviderContainer *c = &m_container;
    const qint64 id = m_id;
    c->invalidate(documentDetailProvider(id));
    try {
        co_await c->future(documentDetailProvider(id));
    } catch (...) {
        // the page shows the failure itself
    }
}

// Does nothing when the screen is not inside a router.
void DocumentDetailScreen::push(const QString &location)
{
    if (Router *router = Router::of(this))
        router->push(location);
}

// Rebuilds the buttons right of the refresh button from the abilities in the detail. With no
// detail, while loading or after a first failure, the row stays empty.
void DocumentDetailScreen::renderActions(const DocumentDetail *detail)
{
    clearLayout(m_actions);
    m_menu = nullptr;
    if (!detail)
        return;
    // The abilities decide what is offered: without canShare there is no send button, and without
    // canDelete the menu holds the edit entry alone.
    if (detail->abilities.canShare) {
        auto *send = new KitIconButton(kDetailSend, 20, u"Gönder"_s, [this] { runShare(); });
        send->setObjectName(u"documentShare"_s);
        OgreticiHedefi::isaretle(send, u"belge.gonder"_s);
        m_actions->addWidget(send);
    }
    auto *menu = new QMenu(this);
    menu->setObjectName(u"documentActionsMenu"_s);
    QAction *edit = menu->addAction(u"Tür ve açıklamayı düzenle"_s);
    edit->setObjectName(u"documentEdit"_s);
    connect(edit, &QAction::triggered, this, [this] { runEdit(); });
    if (detail->abilities.canDelete) {
        QAction *remove = menu->addAction(u"Belgeyi kaldır"_s);
        remove->setObjectName(u"documentDelete"_s);
        connect(remove, &QAction::triggered, this, [this] { runDelete(); });
    }
    m_menu = menu;
    KitIconButton *more = nullptr;
    more = new KitIconButton(AppIcons::moreVert, 20, u"İşlemler"_s, [this, menuPtr = QPointer<QMenu>(menu)] {
        if (!menuPtr)
            return;
        // The button is looked up by name at click time, so the menu opens at its lower left
        // corner wherever it then is. Without a button the menu opens at the mouse pointer.
        auto *button = findChild<KitIconButton *>(u"documentMore"_s);
        menuPtr->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
    });
    more->setObjectName(u"documentMore"_s);
    OgreticiHedefi::isaretle(more, u"belge.islemler"_s);
    m_actions->addWidget(more);
}

// Rebuilds the whole page from the current provider values; it keeps no record of what was shown
// before except the scroll position. It must therefore be cheap to call again, as every change of
// either provider does.
void DocumentDetailScreen::render()
{
    const AsyncValue<DocumentDetail> value = m_container.read(documentDetailProvider(m_id));
    const auto ai = m_container.read(aiStatusProvider);
    // A status that is still loading or has failed counts as off. The AI buttons appear later,
    // when the status arrives and its watch calls render() again.
    const bool aiOn = ai.isData() && ai.value().enabled;
    // The pointer is taken from the local value, so it is used only within this call;
    // buildContent() copies what its handlers need later.
    const DocumentDetail *detail = value.valueOrNull();
    renderActions(detail);
    // Read before clearLayout() removes the old scroll area. Error and skeleton pages leave
    // m_scroll null, so the content built after one of them starts at the top.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // Painting is held back until the new body is in place, so the empty state between the two is
    // not drawn.
    setUpdatesEnabled(false);
    clearLayout(m_body);
    m_scroll = nullptr;
    // A failure replaces the page, even when an older detail is known. The exception is a retry
    // under way with a detail at hand: that detail is shown while the new answer is awaited. A
    // retry without one falls through to the skeletons only if the value no longer counts as an
    // error.
    if (value.isError() && !(value.isLoading() && detail)) {
        auto *error = new ErrorView(value.errorMessage(), [this] { m_container.invalidate(documentDetailProvider(m_id)); });
        error->setObjectName(u"documentError"_s);
        m_body->addWidget(error, 1);
    } else if (!detail) {
        auto *skeletons = new SkeletonList(5, QMargins(24, 20, 24, 20));
        skeletons->setObjectName(u"documentSkeletons"_s);
        m_body->addWidget(skeletons);
        m_body->addStretch(1);
    } else {
        auto *scroll = new KitScrollArea;
        scroll->setObjectName(u"documentScroll"_s);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(buildContent(*detail, aiOn));
        m_body->addWidget(scroll, 1);
        // The position is restored through the event queue because a new scroll area has no range
        // before its layout has run, and setting it now would clamp it to 0. With the area as
        // context, the call is dropped if another render has deleted it first.
        m_scroll = scroll;
        // a refreshed detail keeps the reader's place
        QMetaObject::invokeMethod(
            scroll, [scroll, scrolled] { scroll->verticalScrollBar()->setValue(scrolled); }, Qt::QueuedConnection);
    }
    setUpdatesEnabled(true);
}

// Builds the column from top to bottom and leaves out each section that has no data or is not
// permitted. The caller owns the returned widget and hands it to the scroll area.
QWidget *DocumentDetailScreen::buildContent(const DocumentDetail &detail, bool aiOn)
{
    const DocumentItem &d = detail.document;
    auto *content = new QWidget;
    content->setObjectName(u"documentContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 28);
    column->setSpacing(12);
    column->addWidget(detailHeader(d));
    column->addSpacing(4);

    // One main button with two faces: the label and icon follow canPreview, while the object name
    // and the click handler are the same for both.
    QPushButton *open = d.canPreview ? detailButton(u"Görüntüle"_s, kDetailEye, true, u"documentOpen"_s)
                                     : detailButton(u"İndir ve aç"_s, kDetailDownload, true, u"documentOpen"_s);
    OgreticiHedefi::isaretle(open, u"belge.ac"_s);
    {
        // Copied because the detail belongs to the render() call and is gone by the time of a
        // click.
        const DocumentItem item = d;
        ProviderContainer *c = &m_container;
        connect(open, &QPushButton::clicked, this, [this, c, item] {
            // The coroutine lambda captures nothing and takes everything as parameters. Parameters
            // are copied into the coroutine's frame, whereas captures would live in the temporary
            // lambda and be gone after the first suspension. The same form is used in the run
            // methods below.
            startDetached([](QWidget *self, ProviderContainer *container, DocumentItem doc) -> QCoro::Task<> {
                co_await openDocument(self, *container, doc);
            }(this, c, item), u"Belge açılamadı: "_s);
        });
    }
    column->addWidget(open);
    if (offersTextPreview(d)) {
        QPushButton *preview = detailButton(u"Metin olarak önizle"_s, kDetailPage, false, u"documentTextPreview"_s);
        const qint64 id = d.id;
        const QString name = d.fileName;
        connect(preview, &QPushButton::clicked, this, [this, id, name] {
            // Calls the router directly instead of push() because the file name goes along as a
            // second argument.
            if (Router *router = Router::of(this))
                router->push(u"/documents/"_s + QString::number(id) + u"/metin"_s, name);
        });
        column->addWidget(preview);
    }
    if (aiOn) {
        const std::optional<qint64> caseId = d.caseId;
        const qint64 id = d.id;
        const QString name = d.fileName;
        QPushButton *review = detailButton(u"AI ile incele"_s, kDetailFindInPage, true, u"documentAiReview"_s);
        // The bool separates the two AI requests: true for the review, false for the summary
        // below. The case id is passed on even when the document belongs to no case.
        connect(review, &QPushButton::clicked, this,
                [this, caseId, id, name] { openDocumentAi(this, m_container, true, caseId, id, name); });
        column->addWidget(review);
        QPushButton *summary = detailButton(u"AI ile özetle"_s, kDetailSummarize, false, u"documentAiSummary"_s);
        connect(summary, &QPushButton::clicked, this,
                [this, caseId, id, name] { openDocumentAi(this, m_container, false, caseId, id, name); });
        column->addWidget(summary);
    }
    column->addSpacing(4);
    column->addWidget(detailInfoCard(d));

    // Each id that is set gives one row, in the order case, work item, client, and one document
    // may have all three. A missing title falls back to a general word such as "Dosya", so the row
    // still has text to tap.
    if (d.contextLabel()) {
        QList<QWidget *> rows;
        if (d.caseId) {
            AppRow::Options o;
            o.leading = new TintIcon(kDetailFolder, AppColors::accent, AppColors::accentSoft, 34);
            o.subtitle = d.caseFileNumber.value_or(QString());
            o.showChevron = true;
            const qint64 id = *d.caseId;
            o.onTap = [this, id] { push(u"/cases/"_s + QString::number(id)); };
            auto *row = new AppRow(d.caseTitle.value_or(u"Dosya"_s), o);
            row->setObjectName(u"linkCase"_s);
            rows << row;
        }
        if (d.workItemId) {
            AppRow::Options o;
            o.leading = new TintIcon(kDetailChecklist, AppColors::accent, AppColors::accentSoft, 34);
            o.subtitle = u"Bağlı olduğu iş"_s;
            o.showChevron = true;
            const qint64 id = *d.workItemId;
            o.onTap = [this, id] { push(u"/work/"_s + QString::number(id)); };
            auto *row = new AppRow(d.workItemTitle.value_or(u"İş"_s), o);
            row->setObjectName(u"linkWork"_s);
            rows << row;
        }
        if (d.clientId) {
            AppRow::Options o;
            o.leading = new TintIcon(kDetailPerson, AppColors::accent, AppColors::accentSoft, 34);
            o.showChevron = true;
            const qint64 id = *d.clientId;
            o.onTap = [this, id] { push(u"/clients/"_s + QString::number(id)); };
            auto *row = new AppRow(d.clientName.value_or(u"Müvekkil"_s), o);
            row->setObjectName(u"linkClient"_s);
            rows << row;
        }
        // A context label may exist without any of the three ids; then no empty group is added.
        if (!rows.isEmpty()) {
            auto *links = new AppRowGroup(rows);
            links->setObjectName(u"documentLinks"_s);
            column->addWidget(links);
        }
    }

    if (!detail.shares.empty()) {
        auto *header = new SectionHeader(u"Gönderildiği kişiler"_s);
        header->setObjectName(u"sharesHeader"_s);
        column->addWidget(header);
        QList<QWidget *> rows;
        for (const DocumentShare &s : detail.shares)
            rows << shareRow(s);
        auto *group = new AppRowGroup(rows);
        group->setObjectName(u"documentShares"_s);
        column->addWidget(group);
    }

    // Unlike the shares, which vanish when there are none, a permitted log keeps its header and
    // says that there are no entries.
    if (detail.abilities.canSeeAccessLog) {
        auto *header = new SectionHeader(u"Erişim geçmişi"_s);
        header->setObjectName(u"accessHeader"_s);
        column->addWidget(header);
        if (detail.accessLog.empty()) {
            auto *none = detailText(u"Henüz erişim kaydı yok."_s, AppText::small.withColor(AppColors::muted), 1, u"accessEmpty"_s);
            column->addWidget(none);
        } else {
            auto *log = new DocumentAccessLogView(detail.accessLog);
            column->addWidget(new AppCard(log, AppCard::Options{.padding = {12, 4, 12, 4}}));
        }
    }
    // Takes up the spare height when the content is shorter than the window, so the sections stay
    // together at the top.
    column->addStretch(1);
    return content;
}

// Starts the share flow with the document the provider holds now, and does nothing when it holds
// none. The document is passed by value, so a refresh during the flow does not change it.
void DocumentDetailScreen::runShare()
{
    const auto value = m_container.read(documentDetailProvider(m_id));
    if (!value.hasData())
        return;
    startDetached([](QWidget *self, ProviderContainer *c, DocumentItem d) -> QCoro::Task<> {
        co_await shareDocument(self, *c, d);
    }(this, &m_container, value.value().document), u"Belge gönderilemedi: "_s);
}

void DocumentDetailScreen::runEdit()
{
    const auto value = m_container.read(documentDetailProvider(m_id));
    if (!value.hasData())
        return;
    startDetached([](QWidget *self, ProviderContainer *c, DocumentItem d) -> QCoro::Task<> {
        co_await editDocument(self, *c, d);
    }(this, &m_container, value.value().document), u"Belge güncellenemedi: "_s);
}

// Removes the document and then leaves the page, since there is nothing left to show. When
// deleteDocument() returns false the page stays as it is.
void DocumentDetailScreen::runDelete()
{
    const auto value = m_container.read(documentDetailProvider(m_id));
    if (!value.hasData())
        return;
    startDetached([](DocumentDetailScreen *self, ProviderContainer *c, DocumentItem d) -> QCoro::Task<> {
        // Set before the wait because the screen can be destroyed while the deletion is under way.
        // After the wait the screen is reached only through this guard.
        QPointer<DocumentDetailScreen> guard(self);
        const bool removed = co_await deleteDocument(self, *c, d);
        if (!removed || !guard)
            co_return;
        Router *r = Router::of(guard);
        if (!r)
            co_return;
        // Opened with nothing under it (a notification's tap): the archive takes its place.
        if (r->canPop())
            r->pop();
        else
            r->go(u"/belgeler"_s);
    }(this, &m_container, value.value().document), u"Belge kaldırılamadı: "_s);
}

} // namespace kovnel
