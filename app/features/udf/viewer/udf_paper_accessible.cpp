/*
 * Makes the text of a paper widget readable by assistive technology through Qt's accessibility
 * classes. A factory, registered once, hands Qt an interface for each paper; that interface asks
 * the widget for its document, selection and geometry on each call and keeps only a converted copy
 * of the text. Offsets are document positions throughout, so the same number serves the text, the
 * selection and the layout lookups. In the other direction, a free function compares the paper's
 * current cursor with the earlier one and sends Qt the matching events.
 */
#include "app/features/udf/viewer/udf_paper_accessible.h"

#include "app/features/udf/viewer/udf_ekrani.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

// A character of the document as it is read out: the separators of paragraphs, lines, tables
// and cells are line breaks, a no-break space a space. One for one, so that offsets stay the
// document's positions.
QChar okunan(QChar c)
{
    switch (c.unicode()) {
    case QChar::ParagraphSeparator:
    case QChar::LineSeparator:
    case 0xFDD0:
    case 0xFDD1:
        return u'\n';
    case QChar::Nbsp:
        return u' ';
    default:
        return c;
    }
}

class UdfPaperAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit UdfPaperAccessible(UdfPaper *kagit) : QAccessibleWidget(kagit, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters because the result is a void pointer: with two base classes, the text
        // interface does not sit at the object's own address.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        // Only a missing name is filled in; a name set on the widget, and the other kinds of text,
        // come from the base class.
        if (t == QAccessible::Name && kagit()->accessibleName().isEmpty())
            return u"Belge"_s;
        return QAccessibleWidget::text(t);
    }

    // ---- text ----

    QString text(int startOffset, int endOffset) const override
    {
        const QString &m = metin();
        // Offsets outside the text are pulled in, and the end never falls before the start: with
        // 10 characters, 8 to 20 reads 8 to 10, and 5 to 2 reads nothing.
        const int bas = std::clamp(startOffset, 0, int(m.size()));
        const int son = std::clamp(endOffset, bas, int(m.size()));
        return m.mid(bas, son - bas);
    }

    int characterCount() const override { return int(metin().size()); }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // There is at most one selection, index 0; for another index, or with nothing selected,
        // both offsets stay 0.
        const QTextCursor &s = kagit()->secim();
        if (selectionIndex != 0 || !s.hasSelection())
            return;
        *startOffset = s.selectionStart();
        *endOffset = s.selectionEnd();
    }

    int selectionCount() const override { return kagit()->secim().hasSelection() ? 1 : 0; }

    // With a single selection to hold, adding one replaces whatever was selected.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }

    void removeSelection(int selectionIndex) override
    {
        // Collapses the selection to an empty range where the cursor stands.
        if (selectionIndex == 0)
            kagit()->secimiAyarla(cursorPosition(), cursorPosition());
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            kagit()->secimiAyarla(startOffset, endOffset);
    }

    int cursorPosition() const override
    {
        const QTextCursor &s = kagit()->secim();
        // A null cursor has position -1, which is no valid offset, so it is reported as 0.
        return s.isNull() ? 0 : s.position();
    }

    void setCursorPosition(int position) override { kagit()->secimiAyarla(position, position); }

    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

    QRect characterRect(int offset) const override
    {
        QTextDocument *doc = kagit()->belge();
        if (!doc || offset < 0 || offset >= characterCount())
            return QRect();
        const QTextBlock blok = doc->findBlock(offset);
        QTextLayout *duzen = blok.layout();
        const int ic = offset - blok.position();
        const QTextLine satir = duzen ? duzen->lineForTextPosition(ic) : QTextLine();
        if (!satir.isValid())
            return QRect();
        // The line's coordinates are relative to its block, so the block's corner in the document
        // is added before the paper maps the point to itself and then to the screen.
        const QPointF kose = doc->documentLayout()->blockBoundingRect(blok).topLeft();
        // In right-to-left text the edge after the character lies left of the one before it, hence
        // the min and max below.
        const double x = satir.cursorToX(ic), sonX = satir.cursorToX(ic + 1);
        const QPointF ust = kagit()->kagitNoktasi(kose + QPointF(std::min(x, sonX), satir.y()));
        const QPointF alt = kagit()->kagitNoktasi(kose + QPointF(std::max(x, sonX), satir.y() + satir.height()));
        return QRect(kagit()->mapToGlobal(ust.toPoint()), kagit()->mapToGlobal(alt.toPoint()));
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        return kagit()->konumu(kagit()->mapFromGlobal(QPointF(point)));
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        const QRect ilk = characterRect(startIndex);
        // The end is exclusive, so the last character is at endIndex - 1; the max keeps an empty
        // range on its first character.
        const QRect son = characterRect(std::max(startIndex, endIndex - 1));
        if (ilk.isNull())
            return;
        // Looks up the parents for the nearest scroll area that has a content widget, and scrolls
        // only that one.
        for (QWidget *w = kagit()->parentWidget(); w; w = w->parentWidget()) {
            if (auto *alan = qobject_cast<QScrollArea *>(w); alan && alan->widget()) {
                const QRect r = ilk.united(son.isNull() ? ilk : son);
                const QPoint orta = alan->widget()->mapFromGlobal(r.center());
                // The margins reach from the centre to the edges plus 8 pixels: a rectangle 100
                // wide asks for 58 on either side.
                alan->ensureVisible(orta.x(), orta.y(), r.width() / 2 + 8, r.height() / 2 + 8);
                return;
            }
        }
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override
    {
        const auto [bas, son] = aralik(offset, boundaryType);
        *startOffset = bas;
        *endOffset = son;
        return text(bas, son);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override
    {
        *startOffset = *endOffset = -1;
        const int bas = aralik(offset, boundaryType).first;
        // The stretch at the start has none before it; the offsets then stay -1 with an empty
        // string.
        if (bas <= 0 || boundaryType == QAccessible::NoBoundary)
            return QString();
        // The character just before this stretch belongs to the previous one, so looking around it
        // yields that whole stretch.
        return textAtOffset(bas - 1, boundaryType, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override
    {
        *startOffset = *endOffset = -1;
        // The end is exclusive, which makes it the first offset of the next stretch, unless the
        // text ends there.
        const int son = aralik(offset, boundaryType).second;
        if (son >= characterCount() || boundaryType == QAccessible::NoBoundary)
            return QString();
        return textAtOffset(son, boundaryType, startOffset, endOffset);
    }

private:
    UdfPaper *kagit() const { return static_cast<UdfPaper *>(widget()); }

    // The document's text, read once per document.
    const QString &metin() const
    {
        QTextDocument *doc = kagit()->belge();
        // The copy is tied to the document object, not its content: editing the same document in
        // place would not refresh it. The guarded pointer turns null when the document is
        // destroyed, so a new one at the same address still counts as different; the second test
        // drops text left over once there is no document.
        if (m_kaynak != doc || (!doc && !m_metin.isEmpty())) {
            m_kaynak = doc;
            m_metin.clear();
            if (doc) {
                // Every position but the document's closing one.
                const int n = doc->characterCount() - 1;
                QString raw = doc->toRawText();
                // The text must have exactly n characters for offsets to equal positions; a
                // shorter raw text is rebuilt character by character, and a longer one is cut
                // below.
                if (raw.size() < n) {
                    raw.clear();
                    for (int i = 0; i < n; ++i)
                        raw.append(doc->characterAt(i));
                }
                raw.truncate(n);
                for (QChar &c : raw)
                    c = okunan(c);
                m_metin = std::move(raw);
            }
        }
        return m_metin;
    }

    // The stretch of the given kind around an offset. Words and sentences are looked for within
    // the offset's paragraph, lines are the sheet's own.
    std::pair<int, int> aralik(int offset, QAccessible::TextBoundaryType tur) const
    {
        const int n = characterCount();
        QTextDocument *doc = kagit()->belge();
        if (!doc || n == 0 || tur == QAccessible::NoBoundary)
            return {0, n};
        // An offset at the very end, where a cursor may stand, counts as the last character: with
        // n = 5, 5 becomes 4.
        offset = std::clamp(offset, 0, n - 1);
        if (tur == QAccessible::CharBoundary)
            return {offset, offset + 1};
        const QTextBlock blok = doc->findBlock(offset);
        const int blokBasi = blok.position();
        // The last block's separator is the closing position that the text leaves out, so its end
        // is capped. For "ab" and "cd", n is 5; the second block starts at 3 with length 3, and 6
        // becomes 5.
        const int blokSonu = std::min(blokBasi + blok.length(), n); // its separator included
        if (tur == QAccessible::ParagraphBoundary)
            return {blokBasi, blokSonu};
        if (tur == QAccessible::LineBoundary) {
            QTextLayout *duzen = blok.layout();
            const QTextLine satir = duzen ? duzen->lineForTextPosition(offset - blokBasi) : QTextLine();
            if (!satir.isValid())
                return {blokBasi, blokSonu};
            const int bas = blokBasi + satir.textStart();
            const bool sonSatir = satir.lineNumber() == duzen->lineCount() - 1;
            // The last line also takes the block's separator, so that stepping from line to line
            // reaches the next block without a gap.
            return {bas, sonSatir ? blokSonu : bas + satir.textLength()};
        }
        const QString paragrafMetni = text(blokBasi, blokSonu);
        QTextBoundaryFinder bulucu(tur == QAccessible::SentenceBoundary ? QTextBoundaryFinder::Sentence
                                                                       : QTextBoundaryFinder::Word,
                                   paragrafMetni);
        bulucu.setPosition(offset - blokBasi);
        // An offset already on a boundary starts its own stretch; otherwise the search goes back.
        // In "iki kelime", offset 5 goes back to 4 and on to 10, giving "kelime", while offset 3
        // gives just the space.
        int bas = bulucu.isAtBoundary() ? int(bulucu.position()) : int(bulucu.toPreviousBoundary());
        // The search back may have moved the finder, so the search forward starts from the offset
        // again.
        bulucu.setPosition(offset - blokBasi);
        int son = int(bulucu.toNextBoundary());
        // The finder returns -1 when it finds no boundary; the paragraph's own edges then stand
        // in.
        if (bas < 0)
            bas = 0;
        if (son < 0)
            son = int(paragrafMetni.size());
        return {blokBasi + bas, blokBasi + son};
    }

    mutable QPointer<QTextDocument> m_kaynak;
    mutable QString m_metin;
};

// Qt passes the class name to match, and a null result leaves the object to other factories. The
// name comes from the paper's own meta-object, which is what makes the cast below valid. Qt owns
// the returned interface.
QAccessibleInterface *fabrika(const QString &sinif, QObject *nesne)
{
    if (sinif == QLatin1StringView(UdfPaper::staticMetaObject.className()) && nesne && nesne->isWidgetType())
        return new UdfPaperAccessible(static_cast<UdfPaper *>(nesne));
    return nullptr;
}

} // namespace

void installUdfPaperAccessible()
{
    // The static's initializer runs on the first call only, so later calls do nothing. Install
    // before a paper's interface is first requested, since Qt keeps the interface it has created
    // for an object.
    static const bool kuruldu = [] {
        QAccessible::installFactory(fabrika);
        return true;
    }();
    Q_UNUSED(kuruldu);
}

// Call this after the paper has taken its new selection, passing the cursor as it was before.
void udfPaperSelectionChanged(UdfPaper *kagit, const QTextCursor &eski)
{
    if (!QAccessible::isActive())
        return;
    const QTextCursor &yeni = kagit->secim();
    const int konum = yeni.isNull() ? 0 : yeni.position();
    if (eski.isNull() || eski.position() != konum) {
        QAccessibleTextCursorEvent imlec(kagit, konum);
        QAccessible::updateAccessibility(&imlec);
    }
    // Without a selection, start and end both equal the position, so a bare cursor moving from 3
    // to 7 also sends a selection event, with the empty range 7 to 7. A null cursor counts as 0 to
    // 0.
    const int bas = yeni.isNull() ? 0 : yeni.selectionStart(), son = yeni.isNull() ? 0 : yeni.selectionEnd();
    const int eskiBas = eski.isNull() ? 0 : eski.selectionStart(), eskiSon = eski.isNull() ? 0 : eski.selectionEnd();
    if (bas != eskiBas || son != eskiSon) {
        QAccessibleTextSelectionEvent secim(kagit, bas, son);
        // The event would otherwise place the cursor at the end of the range, which is wrong for a
        // selection made backwards: from 8 to 3, the cursor is at 3.
        secim.setCursorPosition(konum);
        QAccessible::updateAccessibility(&secim);
    }
}

} // namespace kovnel
