/*
 * Shows the text of one document, with loading, failure, empty and text states and a copy button
 * in the top bar. The constructor builds the fixed frame and then watches the document's provider;
 * a notification runs render(), which empties the body and the copy slot and fills them from the
 * provider's current value. The screen keeps no copy of the text: render() and copy() both read it
 * from the provider by id. Retry invalidates that entry, and the outcome comes back through the
 * same watch.
 */
#include "app/features/documents/document_preview_screen.h"

#include "app/core/ui/app_theme.h"
#include "app/core/ui/themed_style.h"
#include "app/core/ui/dialogs.h"
#include "app/data/document_providers.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/offline_banner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kPreviewDocument{0xe873, "description"};
// Above this the line spacing is left at the font's own: spacing every line of a very long text
// costs more than it gives.
constexpr qsizetype kPreviewSpacedLimit = 512 * 1024;

// Both parameters are taken by value, so they live in the coroutine's frame and are still there
// after the wait.
QCoro::Task<QString> fetchDocumentText(Ref ref, qint64 id)
{
    co_return co_await ref.watch(documentRepositoryProvider)->text(id);
}

// Kept for the whole run: nothing disposes a member when its screen closes.
const FutureFamily<QString, qint64> documentTextProvider{"documentText", fetchDocumentText};

// Needs a value that holds an error, since rethrowing a null exception pointer is undefined;
// render() calls it in its error branch.
QString previewFailure(const AsyncValue<QString> &value)
{
    try {
        std::rethrow_exception(value.errorPtr());
    } catch (const ApiException &e) {
        // HTTP 415 means an unsupported media type, so the reader is told that this kind of
        // document has no preview instead of getting the server's message.
        if (e.statusCode() == 415)
            return u"Bu belge türü uygulama içinde önizlenemiyor."_s;
        return e.message();
    } catch (...) {
        return value.errorMessage();
    }
}

} // namespace

DocumentTextPreviewScreen::DocumentTextPreviewScreen(ProviderContainer &container, qint64 documentId,
                                                     QString fileName, QWidget *parent)
    : QWidget(parent), m_container(container), m_id(documentId), m_fileName(std::move(fileName))
{
    setObjectName(u"documentPreviewScreen"_s);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColors::canvas.resolved());
    setPalette(pal);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The slot stays in the bar for the screen's life while its content changes, so the bar need
    // not be rebuilt when the copy button comes or goes.
    m_copySlot = new QWidget;
    auto *slot = new QHBoxLayout(m_copySlot);
    slot->setContentsMargins(0, 0, 0, 0);
    auto back = [this] {
        if (Router *r = Router::of(this); r && r->canPop())
            r->pop();
    };
    auto *bar = new WideTopBar(m_fileName, std::nullopt, {}, back, {m_copySlot});
    bar->setObjectName(u"previewTopBar"_s);
    bar->titleText()->setObjectName(u"previewTitle"_s);
    root->addWidget(bar);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_body, 1);
    // Comes last because a watch can answer at once, and render() needs m_body and m_copySlot in
    // place.
    container.watch(documentTextProvider(m_id), this, [this](const auto &) { render(); });
}

void DocumentTextPreviewScreen::render()
{
    clearLayout(m_body);
    clearLayout(m_copySlot->layout());
    const AsyncValue<QString> value = m_container.read(documentTextProvider(m_id));
    // Loading is tested before failure, so a value that reports loading shows the spinner whatever
    // else it holds.
    if (value.isLoading() || (!value.hasData() && !value.hasError())) {
        auto *spinner = new KitSpinner(28, 3);
        spinner->setObjectName(u"previewLoading"_s);
        m_body->addStretch(1);
        m_body->addWidget(spinner, 0, Qt::AlignCenter);
        m_body->addStretch(1);
        return;
    }
    if (value.isError()) {
        auto *error = new ErrorView(previewFailure(value), [this] { m_container.invalidate(documentTextProvider(m_id)); });
        error->setObjectName(u"previewError"_s);
        m_body->addWidget(error, 1);
        return;
    }
    // Reached once a text has loaded; the returns above leave the slot empty, so there is no copy
    // button during loading or after a failure.
    auto *copyButton = new KitIconButton(AppIcons::contentCopy, 20, u"Metni kopyala"_s, [this] { copy(); });
    copyButton->setObjectName(u"previewCopy"_s);
    m_copySlot->layout()->addWidget(copyButton);

    const QString &text = value.value();
    if (text.trimmed().isEmpty()) {
        auto *empty = new EmptyView(u"Belgede okunacak metin bulunamadı."_s, kPreviewDocument);
        empty->setObjectName(u"previewEmpty"_s);
        m_body->addWidget(empty, 1);
        return;
    }
    auto *view = new QPlainTextEdit;
    view->setObjectName(u"previewText"_s);
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setFrameShape(QFrame::NoFrame);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont mono(u"monospace"_s);
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(12.5);
    view->setFont(mono);
    view->document()->setDocumentMargin(20);
    setThemedStyleSheet(view, [] {
        return u"QPlainTextEdit { background: %1; color: %2; }"_s.arg(cssColor(AppColors::canvas), cssColor(AppColors::ink));
    });
    view->setPlainText(text); // as received: plain, untrimmed
    // The limit itself still gets the format: 524288 UTF-16 units pass, 524289 do not. The text
    // must be set first, as the merge reaches just the blocks that exist.
    if (text.size() <= kPreviewSpacedLimit) {
        QTextCursor all(view->document());
        all.select(QTextCursor::Document);
        QTextBlockFormat f;
        f.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
        all.mergeBlockFormat(f);
        view->moveCursor(QTextCursor::Start);
    }
    m_body->addWidget(view, 1);
}

void DocumentTextPreviewScreen::copy()
{
    // Copies the whole text as received, whatever is selected in the view.
    const AsyncValue<QString> value = m_container.read(documentTextProvider(m_id));
    if (!value.hasData())
        return;
    QGuiApplication::clipboard()->setText(value.value());
    showMessage(this, u"Metin kopyalandı."_s);
}

} // namespace kovnel
