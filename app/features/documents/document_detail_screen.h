#pragma once

#include "app/core/provider.h"
#include "app/data/models/document_records.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QHBoxLayout;
#include <QMenu>
class QPushButton;
#include <QScrollArea>
class QVBoxLayout;

namespace kovnel {

// The extensions (exactly as the server writes them) whose text the server can give when the
// document itself cannot be shown in the program.
const QStringList &documentTextPreviewExtensions();
bool offersTextPreview(const DocumentItem &document);

// Who did what with a document, one painted line per entry: thousands of entries cost no more
// than the lines on screen.
class DocumentAccessLogView : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 40;
    explicit DocumentAccessLogView(std::vector<DocumentAccessEntry> entries, QWidget *parent = nullptr);
    int rowCount() const { return int(m_entries.size()); }
    // "<full name> <action>" of line i.
    QString rowText(int i) const;
    QString rowTime(int i) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    std::vector<DocumentAccessEntry> m_entries;
};

// One document with everything the server says of it and the actions its abilities allow.
class DocumentDetailScreen : public QWidget {
    Q_OBJECT
public:
    DocumentDetailScreen(ProviderContainer &container, qint64 documentId, QWidget *parent = nullptr);
    qint64 documentId() const { return m_id; }
    // The actions menu as last built (for tests and the keyboard); nullptr before the detail.
    QMenu *actionsMenu() const { return m_menu; }
    // Fetches the document again (its recipients and access log with it) and waits for it.
    QCoro::Task<> refresh();

private:
    void render();
    void renderActions(const DocumentDetail *detail);
    QWidget *buildContent(const DocumentDetail &detail, bool aiOn);
    void push(const QString &location);
    void runShare();
    void runEdit();
    void runDelete();

    ProviderContainer &m_container;
    qint64 m_id;
    QHBoxLayout *m_actions = nullptr;
    QVBoxLayout *m_body = nullptr;
    QPointer<QMenu> m_menu;
    QPointer<QScrollArea> m_scroll;
};

} // namespace kovnel
