#include "app/features/ai/ai_markdown.h"

#include "app/core/ui/app_text.h"
#include "app/features/ai/atiflar.h"
#include "app/widgets/kit_base.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

// GitHub's dialect without any HTML: tags and scripts in an answer stay text.
const QTextDocument::MarkdownFeatures kFeatures =
    QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub) | QTextDocument::MarkdownNoHTML;

bool isSpace(QChar c) { return c.isSpace(); }

// Lines that open or close fenced code: up to three spaces, then ``` or ~~~.
bool isFence(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && i < 3 && line[i] == u' ')
        ++i;
    const QStringView rest = line.mid(i);
    return rest.startsWith(u"```") || rest.startsWith(u"~~~");
}

// A link reference definition ("[1]: https://…"): up to three spaces, a bracketed label, a
// colon.
bool isLinkDefinition(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && i < 3 && line[i] == u' ')
        ++i;
    if (i >= line.size() || line[i] != u'[')
        return false;
    for (qsizetype j = i + 1; j < line.size(); ++j) {
        if (line[j] == u'\\') {
            ++j;
            continue;
        }
        if (line[j] == u'[')
            return false;
        if (line[j] == u']')
            return j > i + 1 && j + 1 < line.size() && line[j + 1] == u':';
    }
    return false;
}

bool isBlank(QStringView line)
{
    for (QChar c : line)
        if (!c.isSpace())
            return false;
    return true;
}

// An answer never makes the program read a file or fetch anything. Qt's text layout loads the
// picture an image names by itself (a local file, a relative path, a resource, inline data),
// whatever loadResource answers, as soon as the image is laid out; so no image reaches a layout:
// each becomes its description, as text with the image's other formatting (a link stays a link).
// Runs inside the edit block of the Markdown reader, before the layout sees the images.
void imagesToText(QTextDocument *doc)
{
    struct Image {
        int position;
        int length;
        QString text;
        QTextCharFormat format;
    };
    std::vector<Image> images;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || !f.charFormat().isImageFormat())
                continue;
            QTextCharFormat format = f.charFormat();
            const QString alt = format.stringProperty(QTextFormat::ImageAltText);
            for (const int p : {int(QTextFormat::ImageName), int(QTextFormat::ImageTitle), int(QTextFormat::ImageAltText),
                                int(QTextFormat::ImageWidth), int(QTextFormat::ImageHeight),
                                int(QTextFormat::ImageQuality), int(QTextFormat::ObjectType)})
                format.clearProperty(p);
            // One object character per image: a fragment of several images gives the text once each.
            QString text;
            for (int i = 0; i < f.length(); ++i)
                text += alt;
            images.push_back({f.position(), f.length(), text, format});
        }
    QTextCursor c(doc);
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
        c.setPosition(it->position);
        c.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        c.insertText(it->text, it->format);
    }
}

// The Markdown reader adds a text run at a time; outside an edit block each addition measures
// the cursor in its paragraph, which made a long paragraph with much formatting quadratic
// (a 200 KB one took seconds).
void readMarkdown(QTextDocument *doc, const QString &markdown)
{
    QTextCursor batch(doc);
    batch.beginEditBlock();
    doc->setMarkdown(markdown, kFeatures);
    imagesToText(doc);
    batch.endEditBlock();
}

QTextDocumentFragment markdownFragment(const QString &markdown)
{
    QTextDocument doc;
    readMarkdown(&doc, markdown);
    return QTextDocumentFragment(&doc);
}

QString monospaceFamily() { return QFontDatabase::systemFont(QFontDatabase::FixedFont).family(); }

void setPixelFont(QTextCharFormat &format, const QString &family, qreal pixels, int weight)
{
    format.clearProperty(QTextFormat::FontSizeAdjustment);
    format.clearProperty(QTextFormat::FontPointSize);
    format.setFontFamilies(QStringList{family});
    format.setProperty(QTextFormat::FontPixelSize, int(std::lround(pixels)));
    format.setFontWeight(weight);
}

// The look of answers laid over what the Markdown reader built: body, headings, code, links,
// quotes and tables, in the colours of the current appearance.
void styleRange(QTextDocument *doc, int from, int to, bool *decorated)
{
    const QString mono = monospaceFamily();
    const QColor accent = AppColors::accent.resolved();
    const QColor codeFill = AppColors::surfaceHigh.resolved();
    const QColor ink = AppColors::ink.resolved();
    // One edit for the whole restyle: the layout runs once at the end, not once per fragment.
    QTextCursor batch(doc);
    batch.beginEditBlock();
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        const int level = bf.headingLevel();
        const bool code = bf.hasProperty(QTextFormat::BlockCodeFence) || bf.nonBreakableLines();
        const int quote = bf.intProperty(QTextFormat::BlockQuoteLevel);
        QTextBlockFormat nbf = bf;
        if (level > 0) {
            nbf.setLineHeight(125, QTextBlockFormat::ProportionalHeight);
            nbf.setTopMargin(level <= 2 ? 16 : 12);
            nbf.setBottomMargin(6);
        } else if (code) {
            nbf.setLineHeight(135, QTextBlockFormat::ProportionalHeight);
            nbf.setBackground(codeFill);
            nbf.setLeftMargin(12);
            nbf.setRightMargin(12);
            *decorated = true;
        } else {
            nbf.setLineHeight(160, QTextBlockFormat::ProportionalHeight);
        }
        if (quote > 0) {
            nbf.setLeftMargin(16.0 * quote);
            *decorated = true;
        }
        if (nbf != bf) {
            QTextCursor bc(b);
            bc.setBlockFormat(nbf);
        }
        // Restyling a fragment can merge it with its neighbour, which ends the iterator's
        // fragment under it: read the block's fragments first, then restyle them.
        struct Span {
            int position;
            int length;
            QTextCharFormat format;
        };
        std::vector<Span> spans;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid())
                spans.push_back({f.position(), f.length(), f.charFormat()});
        }
        for (Span &span : spans) {
            QTextCharFormat &cf = span.format;
            // Plain body text takes the document's default font and the view's colour as it is.
            if (level == 0 && !code && !cf.fontFixedPitch() && quote == 0 && !cf.isAnchor() &&
                !cf.hasProperty(QTextFormat::FontSizeAdjustment))
                continue;
            const bool bold = cf.fontWeight() >= QFont::DemiBold;
            if (level > 0) {
                static const qreal sizes[] = {20, 18, 15, 14, 14, 14};
                setPixelFont(cf, QString::fromUtf16(AppText::heading.family), sizes[std::clamp(level, 1, 6) - 1], 700);
                cf.setForeground(ink);
            } else if (code || cf.fontFixedPitch()) {
                setPixelFont(cf, mono, 13, 400);
                cf.setFontFixedPitch(true);
                if (!code)
                    cf.setBackground(codeFill);
            } else {
                setPixelFont(cf, QString::fromUtf16(AppText::body.family), 14, bold ? 700 : 400);
            }
            if (quote > 0 && !cf.isAnchor())
                cf.setForeground(AppColors::muted.resolved());
            if (cf.isAnchor()) {
                cf.setForeground(accent);
                cf.setFontUnderline(true);
                cf.setUnderlineStyle(QTextCharFormat::DashUnderline);
                cf.setUnderlineColor(accent);
            }
            QTextCursor fc(doc);
            fc.setPosition(span.position);
            fc.setPosition(span.position + span.length, QTextCursor::KeepAnchor);
            fc.setCharFormat(cf);
        }
    }
    const QList<QTextFrame *> frames = doc->rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table || table->lastPosition() < from || table->firstPosition() > to)
            continue;
        QTextTableFormat tf = table->format();
        tf.setBorder(1);
        tf.setBorderBrush(AppColors::line.resolved());
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorderCollapse(true);
        tf.setCellPadding(6);
        tf.setCellSpacing(0);
        tf.setTopMargin(6);
        tf.setBottomMargin(6);
        table->setFormat(tf);
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(0, c);
            QTextCursor cc = cell.firstCursorPosition();
            cc.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
            QTextCharFormat bold;
            bold.setFontWeight(700);
            cc.mergeCharFormat(bold);
        }
    }
    batch.endEditBlock();
}

} // namespace

std::vector<qsizetype> kelimeSonlari(const QString &text)
{
    std::vector<qsizetype> ends;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isSpace(text.at(i)))
        ++i;
    while (i < n) {
        while (i < n && !isSpace(text.at(i)))
            ++i;
        while (i < n && isSpace(text.at(i)))
            ++i;
        ends.push_back(i);
    }
    return ends;
}

std::vector<qsizetype> markdownBlokSinirlari(QStringView text)
{
    std::vector<qsizetype> out;
    bool inFence = false;
    bool previousBlank = false;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        const QStringView line = text.mid(at, end - at);
        if (isFence(line)) {
            if (!inFence && previousBlank && at > 0)
                out.push_back(at);
            inFence = !inFence;
            previousBlank = false;
        } else if (inFence) {
            previousBlank = false;
        } else if (isBlank(line)) {
            previousBlank = true;
        } else {
            // A reference link is resolved against definitions anywhere in the text: blocks
            // rendered apart would show such links raw, so the text stays whole.
            if (isLinkDefinition(line))
                return {};
            if (previousBlank && !line.front().isSpace() && at > 0)
                out.push_back(at);
            previousBlank = false;
        }
        at = end + 1;
    }
    return out;
}

// ---- AiMarkdown ----------------------------------------------------------------------------

QString AiMarkdown::cutNotice()
{
    return u"Cevap çok uzun olduğu için geri kalanı gösterilmiyor; tamamını «Kopyala» ile alabilirsiniz."_s;
}

qsizetype AiMarkdown::shownLength(const QString &text)
{
    // Table rows and unbroken words take Qt time that grows faster than their length: a
    // hostile answer of nothing but either holds the program for seconds well below maxChars.
    constexpr qsizetype kMaxTableRows = 1000;
    constexpr qsizetype kMaxWordChars = 5000;
    const qsizetype n = std::min(text.size(), maxChars);
    qsizetype tableRows = 0;
    qsizetype wordStart = 0;
    bool pipeInLine = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n') {
            if (pipeInLine && ++tableRows > kMaxTableRows)
                return i;
            pipeInLine = false;
        } else if (c == u'|') {
            pipeInLine = true;
        }
        if (c.isSpace()) {
            wordStart = i + 1;
        } else if (i - wordStart >= kMaxWordChars) {
            return text.at(i - 1).isHighSurrogate() ? i - 1 : i;
        }
    }
    if (text.size() <= maxChars)
        return text.size();
    // A cut at a line keeps the Markdown of the lines before it as the whole text has it; else
    // at a space, of which the last few thousand characters hold at least one.
    const qsizetype at = QStringView(text).left(maxChars).lastIndexOf(u'\n');
    if (at >= maxChars - maxChars / 10)
        return at;
    qsizetype space = maxChars;
    while (space > 0 && !text.at(space).isSpace())
        --space;
    return space;
}

AiMarkdown::AiMarkdown(ProviderContainer &container, QString text, std::vector<AiAtif> atiflar, QWidget *parent)
    : QTextBrowser(parent), m_container(container)
{
    setObjectName(u"aiMarkdown"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(u"QTextBrowser { background: transparent; border: none; padding: 0px; margin: 0px; }"_s);
    document()->setDocumentMargin(0);
    document()->setUndoRedoEnabled(false);
    QFont base(QString::fromUtf16(AppText::body.family));
    base.setPixelSize(14);
    document()->setDefaultFont(base);
    applyColors();
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // The raw target, as the answer wrote it: QUrl would normalise it.
        QString target = textCursor().charFormat().anchorHref();
        if (target.isEmpty())
            target = url.toString(QUrl::FullyEncoded);
        const QString label = linkText(target);
        Q_EMIT linkTapped(label, target);
        baglantiyaDokunuldu(this, m_container, label, target);
    });
    setContent(text, atiflar);
}

void AiMarkdown::setContent(const QString &text, const std::vector<AiAtif> &atiflar)
{
    const qsizetype shown = shownLength(text);
    const bool cut = shown < text.size();
    // Citations are spans of the whole text: only those inside the part shown become links.
    const QString linked = atiflariBagla(cut ? text.left(shown) : text, atiflar);
    if (linked == m_linked && cut == m_cut && m_committed.isEmpty() && !document()->isEmpty())
        return;
    m_linked = linked;
    m_cut = cut;
    m_committed.clear();
    m_committedEnd = 0;
    m_tailRendered = 0;
    m_prefixRendered = 0;
    renderAll();
}

void AiMarkdown::applyColors()
{
    QPalette p = palette();
    p.setColor(QPalette::Text, AppColors::ink.resolved());
    p.setColor(QPalette::Highlight, AppColors::accentSoft.resolved());
    p.setColor(QPalette::HighlightedText, AppColors::ink.resolved());
    setPalette(p);
}

void AiMarkdown::renderAll()
{
    bool decorated = false;
    readMarkdown(document(), m_linked);
    styleRange(document(), 0, document()->characterCount(), &decorated);
    if (m_cut) {
        // Inserted as text after the Markdown: whatever the cut left open (a code block, a
        // table) cannot swallow it.
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        QTextBlockFormat block;
        block.setTopMargin(12);
        QTextCharFormat note;
        note.setFontItalic(true);
        note.setForeground(AppColors::muted.resolved());
        end.insertBlock(block, note);
        end.insertText(cutNotice(), note);
    }
    setProperty("decorated", decorated);
    contentChanged();
}

void AiMarkdown::appendMarkdown(QTextCursor &cursor, QStringView markdown, bool first)
{
    if (markdown.isEmpty())
        return;
    if (!first)
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    int start = cursor.position();
    cursor.insertFragment(markdownFragment(markdown.toString()));
    // A fragment that opens with a list or a table leaves the block it went into empty in front
    // of it; a whole document has no such paragraph, so neither may the growing one.
    const QTextBlock opened = document()->findBlock(start);
    if (!first && start > 0 && opened.length() == 1 && opened.next().isValid()) {
        QTextCursor gap(document());
        gap.setPosition(start);
        gap.deletePreviousChar();
        --start;
    }
    bool decorated = property("decorated").toBool();
    styleRange(document(), start, cursor.position(), &decorated);
    setProperty("decorated", decorated);
}

void AiMarkdown::showPrefix(const QString &text, qsizetype length, const std::vector<AiAtif> &atiflar)
{
    const QString visible = text.left(std::clamp<qsizetype>(length, 0, shownLength(text)));
    const QString linked = atiflariBagla(visible, atiflar);
    const std::vector<qsizetype> bounds = markdownBlokSinirlari(linked);
    QStringList complete;
    qsizetype start = 0;
    for (const qsizetype b : bounds) {
        complete << linked.mid(start, b - start);
        start = b;
    }
    const QStringView tail = QStringView(linked).mid(start);

    bool keeps = m_committed.size() <= complete.size() && (m_committedEnd > 0 || m_committed.isEmpty());
    for (qsizetype i = 0; keeps && i < m_committed.size(); ++i)
        keeps = m_committed[i] == complete[i];
    // The growing block is read again whole for each word: one many pages long would make the
    // reveal quadratic. Past a few thousand characters it is rendered again only once it has
    // grown by an eighth, so a long block appears in steps.
    constexpr qsizetype kSmoothTail = 4000;
    const bool sameBlocks = keeps && m_committed.size() == complete.size();
    if (sameBlocks && tail.size() > kSmoothTail && linked.size() >= m_prefixRendered &&
        tail.size() - m_tailRendered < tail.size() / 8)
        return;
    QTextCursor cursor(document());
    if (!keeps) {
        document()->clear();
        setProperty("decorated", false);
        m_committed.clear();
        m_committedEnd = 0;
    }
    m_linked = linked;
    m_cut = false;
    m_tailRendered = tail.size();
    m_prefixRendered = linked.size();
    cursor.setPosition(m_committedEnd);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    for (qsizetype i = m_committed.size(); i < complete.size(); ++i) {
        appendMarkdown(cursor, complete[i], m_committed.isEmpty());
        m_committed << complete[i];
        m_committedEnd = cursor.position();
    }
    appendMarkdown(cursor, tail, m_committed.isEmpty());
    contentChanged();
}

QString AiMarkdown::linkText(const QString &target) const
{
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isAnchor() && f.charFormat().anchorHref() == target) {
                QString text = f.text();
                // A link split into fragments by formatting inside it.
                for (++it; !it.atEnd() && it.fragment().charFormat().anchorHref() == target; ++it)
                    text += it.fragment().text();
                return text;
            }
        }
    return QString();
}

void AiMarkdown::contentChanged()
{
    // The look-up reads the first m_heightCount places: the next height measured goes in the first.
    m_heightCount = 0;
    m_nextHeight = 0;
    updateGeometry();
    update();
}

int AiMarkdown::heightForWidth(int width) const
{
    for (int i = 0; i < m_heightCount; ++i)
        if (m_heights[size_t(i)].width == width)
            return m_heights[size_t(i)].height;
    // Layouts ask at their hint width and at widths they are about to give, before the view has
    // it; a layout of the whole text at each of those widths cost more than showing the answer.
    // Those get a guess, and the view asks its layout again once it has its width (resizeEvent).
    if (!testAttribute(Qt::WA_Resized) || width != this->width())
        return estimatedHeight(width);
    QTextDocument *doc = document();
    if (doc->textWidth() != width)
        doc->setTextWidth(width);
    const int height = int(std::ceil(doc->size().height())) + 2;
    m_heights[size_t(m_nextHeight)] = {width, height};
    m_nextHeight = (m_nextHeight + 1) % int(m_heights.size());
    m_heightCount = std::min(m_heightCount + 1, int(m_heights.size()));
    return height;
}

int AiMarkdown::estimatedHeight(int width) const
{
    width = std::max(width, 1);
    // From a measured height: the same text at another width takes about as much area.
    if (m_heightCount > 0) {
        const Measured &m = m_heights[size_t((m_nextHeight + int(m_heights.size()) - 1) % int(m_heights.size()))];
        return int(std::min<qint64>(qint64(m.height) * m.width / width, QWIDGETSIZE_MAX));
    }
    const QFontMetrics fm(document()->defaultFont());
    const qint64 lines = qint64(document()->characterCount()) * fm.averageCharWidth() / width + document()->blockCount();
    return int(std::min<qint64>(lines * fm.lineSpacing() * 16 / 10, QWIDGETSIZE_MAX));
}

QSize AiMarkdown::sizeHint() const
{
    const int w = testAttribute(Qt::WA_Resized) ? width() : 560;
    return {w, heightForWidth(w)};
}

QSize AiMarkdown::minimumSizeHint() const { return {80, 0}; }

QVariant AiMarkdown::loadResource(int, const QUrl &)
{
    // Nothing named by an answer is fetched. (An empty answer alone would not stop the document
    // from reading a file itself: answers hold no images, see imagesToText.)
    return QVariant(QByteArray());
}

void AiMarkdown::resizeEvent(QResizeEvent *e)
{
    QTextBrowser::resizeEvent(e);
    // The hint follows the width the view has.
    if (e->oldSize().width() != e->size().width())
        updateGeometry();
}

void AiMarkdown::wheelEvent(QWheelEvent *e)
{
    // The answer never scrolls itself; the list around it does.
    e->ignore();
}

void AiMarkdown::changeEvent(QEvent *e)
{
    QTextBrowser::changeEvent(e);
    if ((e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) && !m_applyingColors) {
        m_applyingColors = true;
        applyColors();
        m_applyingColors = false;
        if (m_committed.isEmpty())
            renderAll();
        else {
            bool decorated = false;
            styleRange(document(), 0, document()->characterCount(), &decorated);
            setProperty("decorated", decorated);
        }
    }
}

void AiMarkdown::paintEvent(QPaintEvent *e)
{
    QTextBrowser::paintEvent(e);
    if (!property("decorated").toBool())
        return;
    // Quotes get a bar on their left, code blocks an outline around each run of code lines.
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const QPoint offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QRect visible = e->rect();
    QRectF codeRun;
    auto flushCode = [&] {
        if (codeRun.isNull())
            return;
        p.setPen(QPen(AppColors::line.resolved(), 1));
        p.setBrush(Qt::NoBrush);
        kit::drawRoundedRect(p, codeRun.adjusted(0.5, -4.5, -0.5, 4.5).translated(offset), 8);
        codeRun = QRectF();
    };
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QRectF r = layout->blockBoundingRect(b);
        if (r.top() + offset.y() > visible.bottom() + 20)
            break;
        const QTextBlockFormat bf = b.blockFormat();
        const bool code = bf.hasProperty(QTextFormat::BlockCodeFence) || bf.nonBreakableLines();
        if (code) {
            const QRectF box(0, r.top(), viewport()->width(), r.height());
            codeRun = codeRun.isNull() ? box : codeRun.united(box);
        } else {
            flushCode();
        }
        const int quote = bf.intProperty(QTextFormat::BlockQuoteLevel);
        if (quote > 0 && r.bottom() + offset.y() >= visible.top())
            p.fillRect(QRectF(16.0 * (quote - 1), r.top(), 3, r.height()).translated(offset),
                       AppColors::accent.resolved());
    }
    flushCode();
}

// ---- reveal --------------------------------------------------------------------------------

namespace {

// Frames at the display rate, from a timer: the widget toolkit has no vsync callback.
class TimerTicker final : public FrameTicker {
public:
    void start(std::function<void(std::chrono::milliseconds)> onFrame) override
    {
        m_onFrame = std::move(onFrame);
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (m_timer.isActive())
                m_onFrame(std::chrono::milliseconds(m_clock.elapsed()));
        });
        m_timer.start();
    }
    // Only stops: the callback may be the caller.
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::function<void(std::chrono::milliseconds)> m_onFrame;
};

} // namespace

const Provider<std::shared_ptr<RevealedAnswers>> revealedAnswersProvider{
    "revealedAnswers", [](Ref) { return std::make_shared<RevealedAnswers>(); }};

const Provider<std::function<std::unique_ptr<FrameTicker>()>> frameTickerFactoryProvider{
    "frameTickerFactory", [](Ref) -> std::function<std::unique_ptr<FrameTicker>()> {
        return [] { return std::make_unique<TimerTicker>(); };
    }};

const StateProvider<bool> reduceAnimationsProvider{"reduceAnimations", [](Ref) { return false; }};

std::chrono::milliseconds AkanMarkdown::sure(qsizetype parts)
{
    const qint64 ms = std::clamp<qint64>(qint64(parts) * 22, 500, 7000);
    return std::chrono::milliseconds(ms);
}

AkanMarkdown::AkanMarkdown(ProviderContainer &container, qint64 id, QString text, std::vector<AiAtif> atiflar,
                           QWidget *parent)
    : QWidget(parent), m_container(container), m_id(id), m_text(std::move(text)), m_atiflar(std::move(atiflar))
{
    setObjectName(u"akanMarkdown"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the words that will be shown are revealed.
    m_parts = kelimeSonlari(m_text.left(AiMarkdown::shownLength(m_text)));
    m_toplam = sure(partCount());
    const auto revealed = m_container.read(revealedAnswersProvider);
    const bool reveal = !revealed->ids.contains(m_id) && !m_parts.empty();
    m_markdown = new AiMarkdown(m_container, reveal ? QString() : m_text, reveal ? std::vector<AiAtif>() : m_atiflar, this);
    layout->addWidget(m_markdown);
    if (reveal) {
        m_ticker = m_container.read(frameTickerFactoryProvider)();
        m_ticker->start([this](std::chrono::milliseconds elapsed) { ilerle(elapsed); });
    } else {
        m_shown = partCount();
    }
    m_container.watch(reduceAnimationsProvider, this, [this](bool reduce) {
        if (reduce && m_ticker)
            bitir();
    });
}

AkanMarkdown::~AkanMarkdown()
{
    // Cut short by leaving the screen: not recorded, so a new row reveals it again.
    if (m_ticker)
        m_ticker->stop();
}

void AkanMarkdown::ilerle(std::chrono::milliseconds elapsed)
{
    const qsizetype n = partCount();
    const double share = m_toplam.count() > 0 ? double(elapsed.count()) / double(m_toplam.count()) : 1.0;
    const qsizetype count = std::clamp<qsizetype>(qsizetype(std::ceil(share * double(n))), 0, n);
    if (count != m_shown)
        show(count);
    if (count >= n)
        bitir();
}

void AkanMarkdown::show(qsizetype count)
{
    m_shown = count;
    if (count >= partCount())
        m_markdown->setContent(m_text, m_atiflar);
    else
        m_markdown->showPrefix(m_text, count > 0 ? m_parts[size_t(count - 1)] : 0, m_atiflar);
}

void AkanMarkdown::bitir()
{
    if (m_ticker) {
        m_ticker->stop();
        // The ticker may be calling us: let it go once its call has returned.
        QTimer::singleShot(0, [t = std::shared_ptr<FrameTicker>(std::move(m_ticker))] {});
    }
    m_container.read(revealedAnswersProvider)->ids.insert(m_id);
    if (m_shown < partCount())
        show(partCount());
}

} // namespace kovnel
