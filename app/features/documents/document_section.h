#pragma once

// The card of one document and the documents block that case, client and work item pages embed.

#include "app/core/provider.h"
#include "app/data/ai/ai_launch.h"
#include "app/data/models/document_records.h"
#include "app/features/documents/upload/document_target.h"
#include "app/widgets/kit_rows.h"

#include <QIcon>
#include <vector>
#include <QPointer>
#include <functional>
#include <optional>

class QPainter;
class QPushButton;
class QVBoxLayout;

namespace kovnel {

class KitText;

// A button's icon with 6 points of room on the side that faces its text (Qt puts almost none).
// Set the button's icon size to iconSizeWithGap(size).
QIcon documentButtonIcon(const AppIcon &icon, const QColor &color, int size, bool textAfter = true);
inline QSize iconSizeWithGap(int size) { return {size + 6, size}; }

// The icon of a document's origin; none for a plain upload.
std::optional<AppIcon> documentSourceIcon(DocumentSource source);

// Hands one document to the assistant, as a review ("belgeInceleme") or a summary
// ("ozetleme"): the AI tasks' reviewDocument or summarizeDocument.
void openDocumentAi(QWidget *context, ProviderContainer &container, bool review, std::optional<qint64> caseId,
                    qint64 documentId, const QString &fileName);

struct DocumentTileOptions {
    std::function<void()> onTap;
    // A right click (or a long press of a touch screen).
    std::function<void()> onLongPress;
    // Each adds an AI button.
    std::function<void()> onSummarize;
    std::function<void()> onReview;
    // The case, work item or client line.
    bool showContext = false;
    bool dense = false;
};

// One document as a card: the type's icon, the name (bold and dotted while unseen), the
// description, what it belongs to, the facts, the uploader and the AI buttons.
class DocumentTile : public KitSurface {
    Q_OBJECT
public:
    using Options = DocumentTileOptions;
    DocumentTile(const DocumentItem &item, Options options, QWidget *parent = nullptr);
    qint64 documentId() const { return m_id; }
    // The AI buttons, or nullptr when not given.
    QPushButton *reviewButton() const { return m_review; }
    QPushButton *summarizeButton() const { return m_summarize; }
    // The type's chip as shown.
    QString kindLabel() const { return m_kindLabel; }

    // A part the card draws itself where its layout puts it: a list builds many cards, and each
    // child widget costs as much to make, show, paint and delete as the drawing of a whole card.
    class Part;

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    Part *addPart(QSize size, QSize minimum, bool fixed, std::function<void(QPainter &, const QRect &)> paint);

    qint64 m_id;
    QString m_kindLabel;
    std::function<void()> m_onLongPress;
    QPushButton *m_review = nullptr;
    QPushButton *m_summarize = nullptr;
    // Owned by the layouts that place them.
    std::vector<Part *> m_parts;
};

// The documents of one case, work item or client with a count, the add button and the AI
// shortcuts. Without "documents.read" it takes no room and asks the server nothing.
class DocumentSection : public QWidget {
    Q_OBJECT
public:
    DocumentSection(ProviderContainer &container, DocumentTarget target, QString title, QString emptyText,
                    QWidget *parent = nullptr);
    const DocumentTarget &target() const { return m_target; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void follow(bool canRead);
    void render();
    void push(const QString &location);

    ProviderContainer &m_container;
    DocumentTarget m_target;
    QString m_title;
    QString m_emptyText;
    bool m_canRead = false;
    bool m_decided = false;
    bool m_following = false;
    QVBoxLayout *m_column;
    // Owns the list and AI watches; gone while the user may not read documents.
    QPointer<QObject> m_watches;
};

} // namespace kovnel
