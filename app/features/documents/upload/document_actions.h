#pragma once

// Putting documents on the office server and opening them again: free-standing operations that
// screens start with themselves as the context. After every wait an operation checks that the
// context still exists; once it is gone no dialog, sheet or message is shown any more.

#include "app/core/container_link.h"
#include "app/data/document_repository.h"
#include "app/features/documents/upload/document_target.h"

#include <QCoroTask>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace kovnel {

class ProviderContainer;


// The user picks one file within the server's limits, confirms its kind, may describe it and
// name colleagues to send it to, and it is uploaded behind a progress dialog. True when a
// document was uploaded; failures have been shown to the user and give false.
QCoro::Task<bool> addDocument(QWidget *context, ContainerLink container, DocumentTarget target = {});

// The AI chat's batch: the user picks several files; the first `enFazla` are considered, the
// allowed ones are uploaded one after the other without further questions (to the chat's case
// when there is one). The uploaded documents in picking order; failures have been shown.
// Once the uploads have begun they all run to the end, even when the context goes away.
QCoro::Task<std::vector<DocumentItem>> sohbeteBelgeYukle(QWidget *context, ContainerLink container,
                                                         std::optional<qint64> caseId, int enFazla);

// Opens a document of the server here: ".udf" in the program's viewer (downloaded into memory;
// completes when the viewer is closed), anything else from its private local copy with the
// desktop's program for it. Failures are shown, never thrown.
QCoro::Task<> openDocument(QWidget *context, ContainerLink container, DocumentItem document);

// A byte count as the upload sheet and its messages show it: "812 B", "2 KB", "3.4 MB".
QString documentSizeText(qint64 bytes);
// The kind a file name suggests: words in the name first (petition words before decision
// words...), then the extension; diger when nothing fits.
DocumentKind guessDocumentKind(const QString &fileName);

} // namespace kovnel
