#include "app/features/documents/document_section.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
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
#include "app/widgets/offline_banner.h"

#include <QContextMenuEvent>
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

// The small round mark after the name of a document the user has not opened yet.
class UnseenDocumentDot : public QWidget {
public:
    UnseenDocumentDot()
    {
        setFixedSize(8, 8);
        setAccessibleName(u"Açılmadı"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::danger.resolved());
        p.drawEllipse(rect());
    }
};

// The compact accent text buttons of the tile's AI shortcuts, all in one style.
QPushButton *tileAiButton(const QString &label, const AppIcon &icon, std::function<void()> action)
{
    auto *b = new QPushButton(label);
    b->setProperty("kind", u"text"_s);
    b->setCursor(Qt::PointingHandCursor);
    const QString style = u"QPushButton { color: %1; padding: 2px 8px; min-height: 26px; font-size: 11.5px;"
                                 " font-weight: 800; }"_s.arg(AppColors::accent.resolved().name());
    b->setStyleSheet(style);
    b->setIcon(documentButtonIcon(icon, AppColors::accent.resolved(), 15));
    b->setIconSize(iconSizeWithGap(15));
    QObject::connect(b, &QPushButton::clicked, b, [action] { action(); });
    return b;
}

} // namespace

QIcon documentButtonIcon(const AppIcon &icon, const QColor &color, int size, bool textAfter)
{
    constexpr qreal ratio = 2.0;
    QPixmap canvas(QSize(size + 6, size) * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.drawPixmap(QPointF(textAfter ? 0 : 6, 0), AppFonts::iconPixmap(icon, color, size, ratio));
    p.end();
    return QIcon(canvas);
}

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

DocumentTile::DocumentTile(const DocumentItem &item, Options options, QWidget *parent)
    : KitSurface(Look{AppColors::surface, AppColors::cardEdge, 18, true},
                 options.dense ? QMargins(10, 10, 10, 10) : QMargins(12, 12, 12, 12), parent),
      m_id(item.id), m_onLongPress(std::move(options.onLongPress))
{
    setObjectName(u"documentTile:"_s + QString::number(item.id));
    setAccessibleName(item.fileName);
    setOnTap(std::move(options.onTap));
    const bool dense = options.dense;
    const AdaptiveColor &color = AppStyles::documentColor(item.extension);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    body()->addLayout(row);
    const qreal box = dense ? 36 : 42;
    auto *icon = new TintIcon(AppStyles::documentIcon(item.extension), color, color.withAlpha(31), box);
    icon->setObjectName(u"documentIcon"_s);
    row->addWidget(icon, 0, Qt::AlignTop);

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
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameRow->addWidget(name, 1);
    if (item.isUnseen) {
        auto *dot = new UnseenDocumentDot;
        dot->setObjectName(u"documentUnseen"_s);
        nameRow->addWidget(dot, 0, Qt::AlignTop);
        nameRow->setAlignment(dot, Qt::AlignTop);
    }
    column->addLayout(nameRow);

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
            line->addWidget(new KitIcon(kTileFolder, 13, AppColors::muted));
            auto *t = new KitText(*context, AppText::caption.withColor(AppColors::muted));
            t->setObjectName(u"documentContext"_s);
            t->setSingleLine(true);
            t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(t, 1);
            column->addLayout(line);
        }

    auto *factsBox = new QWidget;
    factsBox->setObjectName(u"documentFacts"_s);
    auto *facts = new FlowLayout(factsBox, 6, Qt::AlignLeft);
    auto *kind = new StatusChip(label(item.kind), color);
    kind->setObjectName(u"documentKind"_s);
    facts->addWidget(kind);
    if (item.source != DocumentSource::yukleme) {
        auto *source = new StatusChip(label(item.source), AppColors::slate, documentSourceIcon(item.source));
        source->setObjectName(u"documentSource"_s);
        facts->addWidget(source);
    }
    auto *when = new KitText(item.sizeText + u" · "_s + Fmt::ago(item.createdAt), AppText::caption.withColor(AppColors::muted));
    when->setObjectName(u"documentWhen"_s);
    when->setSingleLine(true);
    facts->addWidget(when);
    if (item.shareCount > 0) {
        auto *shares = new QWidget;
        shares->setObjectName(u"documentShares"_s);
        auto *s = new QHBoxLayout(shares);
        s->setContentsMargins(0, 0, 0, 0);
        s->setSpacing(3);
        s->addWidget(new KitIcon(kTilePeople, 14, AppColors::muted));
        auto *n = new KitText(QString::number(item.shareCount), AppText::caption.withColor(AppColors::muted));
        n->setSingleLine(true);
        s->addWidget(n);
        facts->addWidget(shares);
    }
    column->addWidget(factsBox);

    auto *last = new QHBoxLayout;
    last->setContentsMargins(0, 0, 0, 0);
    last->setSpacing(6);
    last->addWidget(new UserAvatar(item.uploadedBy, 10), 0, Qt::AlignVCenter);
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
        m_summarize = tileAiButton(options.onReview ? u"Özetle"_s : u"AI ile özetle"_s, kTileSummarize,
                                   options.onSummarize);
        m_summarize->setObjectName(u"documentSummarize"_s);
        last->addWidget(m_summarize, 0, Qt::AlignVCenter);
    }
    column->addLayout(last);
}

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
    container.watch(authControllerProvider, this, [this](const AuthState &s) {
        const bool read = s.has(u"documents.read"_s);
        if (!m_decided || read != m_canRead)
            follow(read);
        else if (read)
            render(); // documents.write may have changed
    });
}

QSize DocumentSection::sizeHint() const { return m_canRead ? QWidget::sizeHint() : QSize(0, 0); }
QSize DocumentSection::minimumSizeHint() const { return m_canRead ? QWidget::minimumSizeHint() : QSize(0, 0); }

void DocumentSection::follow(bool canRead)
{
    m_decided = true;
    m_canRead = canRead;
    delete m_watches.data();
    clearLayout(m_column);
    setVisible(canRead);
    updateGeometry();
    if (!canRead)
        return; // no watch, so no request
    m_watches = new QObject(this);
    // Each watch answers at once with what is at hand: the section is drawn once both are set.
    m_following = true;
    m_container.watch(linkedDocumentsProvider(m_target.toFilter()), m_watches, [this](const auto &) { render(); });
    m_container.watch(aiStatusProvider, m_watches, [this](const auto &) { render(); });
    m_following = false;
    render();
}

void DocumentSection::push(const QString &location)
{
    if (Router *router = Router::of(this))
        router->push(location);
}

void DocumentSection::render()
{
    if (!m_canRead || m_following)
        return;
    setUpdatesEnabled(false);
    clearLayout(m_column);
    const auto list = m_container.read(linkedDocumentsProvider(m_target.toFilter()));
    const auto ai = m_container.read(aiStatusProvider);
    const bool aiOn = ai.isData() && ai.value().enabled;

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
        if (items.empty()) {
            auto *empty = new KitText(m_emptyText, AppText::small.withColor(AppColors::muted));
            empty->setObjectName(u"documentSectionEmpty"_s);
            empty->setMaxLines(3);
            m_column->addWidget(empty);
        }
        for (const DocumentItem &item : items) {
            DocumentTile::Options o;
            o.dense = true;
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
        if (m_container.read(authControllerProvider)->state().has(u"documents.write"_s)) {
            auto *add = new QPushButton(u"Belge ekle"_s);
            add->setObjectName(u"documentSectionAdd"_s);
            add->setProperty("kind", u"outlined"_s);
            add->setCursor(Qt::PointingHandCursor);
            add->setIcon(documentButtonIcon(kSectionAttach, AppColors::accent.resolved(), 18));
            add->setIconSize(iconSizeWithGap(18));
            const DocumentTarget target = m_target;
            ProviderContainer *c = &m_container;
            connect(add, &QPushButton::clicked, this, [this, c, target] {
                startDetached([](QWidget *self, ProviderContainer *container, DocumentTarget t) -> QCoro::Task<> {
                    co_await addDocument(self, *container, t);
                }(this, c, target), u"Belge eklenemedi: "_s);
            });
            m_column->addSpacing(4);
            m_column->addWidget(add, 0, Qt::AlignLeft);
        }
    }
    setUpdatesEnabled(true);
}

} // namespace kovnel
