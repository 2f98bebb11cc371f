#pragma once

// Changing one document on the server: its kind and description, sending it to colleagues,
// taking it off the lists; and the bottom sheet these and the archive's filter use.

#include "app/core/container_link.h"
#include "app/core/provider.h"
#include "app/data/models/document_records.h"

#include <QCoroTask>
#include <QString>

class QDialog;
class QWidget;

namespace kovnel {

// Shows `content` in a sheet pinned to the bottom of the context's window (at most 640 wide and
// 85 % of its height, scrolling beyond) and completes with the code it was closed with:
// QDialog::Rejected when dismissed (Escape) or when the window went away.
QCoro::Task<int> showDocumentSheet(QWidget *context, QString objectName, QWidget *content);
// Closes the sheet that holds `inside` with `code`.
void closeDocumentSheet(QWidget *inside, int code);

// Each answers true when the server made the change; failures are reported by message.
QCoro::Task<bool> editDocument(QWidget *context, ContainerLink container, DocumentItem document);
QCoro::Task<bool> shareDocument(QWidget *context, ContainerLink container, DocumentItem document);
QCoro::Task<bool> deleteDocument(QWidget *context, ContainerLink container, DocumentItem document);

// "Belge gönderildi." for one colleague, "<n> kişiye gönderildi." for more.
QString shareSuccessMessage(int recipients);

} // namespace kovnel
