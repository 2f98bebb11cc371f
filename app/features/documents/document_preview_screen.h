#pragma once

#include "app/core/provider.h"

#include <QString>
#include <QWidget>

class QVBoxLayout;
class QPlainTextEdit;

namespace kovnel {

class KitIconButton;

// The text the server extracts from a document, selectable and copyable. A text once loaded is
// kept for the rest of the run; only this screen's retry asks again.
class DocumentTextPreviewScreen : public QWidget {
    Q_OBJECT
public:
    DocumentTextPreviewScreen(ProviderContainer &container, qint64 documentId, QString fileName,
                              QWidget *parent = nullptr);
    qint64 documentId() const { return m_id; }

private:
    void render();
    void copy();

    ProviderContainer &m_container;
    qint64 m_id;
    QString m_fileName;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_copySlot = nullptr;
};

} // namespace kovnel
