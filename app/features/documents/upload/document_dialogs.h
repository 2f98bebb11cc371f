#pragma once

// The windows of the document operations: the upload sheet and the progress windows of uploads
// and downloads. The operations in document_actions.h open and close them; they are declared
// here for the tests that drive them.

#include "app/core/ui/sheet.h"
#include "app/data/document_repository.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace kovnel {

class KitText;
class ProviderContainer;

// A progress window of one transfer: modal, closed by nothing but finish() (not by Escape, a
// click outside or the window's close button). A fraction of none shows a moving bar.
class TransferDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Kind {
        upload,   // "Belge yükleniyor", percentage under the bar
        batch,    // the chat's several uploads, one file after the other
        download, // "Belge açılıyor", no percentage
    };
    TransferDialog(QWidget *window, Kind kind, const QString &title, const QString &fileName);

    void setTitle(const QString &title);
    void setFileName(const QString &fileName);
    void setFraction(std::optional<double> fraction);
    // A progress report of the repository: (bytes done, bytes in total); unknown below 1 total.
    void report(qint64 done, qint64 total);
    void finish();

    std::optional<double> fraction() const { return m_fraction; }
    QString title() const;
    QString fileName() const;
    QString statusText() const; // "Hazırlanıyor…", "42%", or empty for downloads

    // Upload percentages: a fraction of 0.416 shows 42%.
    static QString percentText(std::optional<double> fraction);

    // Ignored until finish(): Escape and the window manager's close do not end a transfer's window.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Kind m_kind;
    bool m_finishing = false;
    std::optional<double> m_fraction;
    KitText *m_title = nullptr;
    KitText *m_fileName = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_status = nullptr;
};

// The sheet in which the user confirms an upload: the file, its kind, a description and the
// colleagues to send it to. Its button accepts the dialog; any other way of closing rejects it.
class UploadSheet final : public Sheet {
    Q_OBJECT
public:
    UploadSheet(QWidget *window, ProviderContainer &container, DocumentUpload upload, const QString &sizeText);

    DocumentKind selectedKind() const { return m_kind; }
    // In the order they were selected.
    const std::vector<qint64> &selectedUserIds() const { return m_users; }
    // The prepared upload with the sheet's kind, description (as typed) and recipients.
    DocumentUpload result() const;

    void selectKind(DocumentKind kind);
    void toggleUser(qint64 id);

    static constexpr int maxWidth = 640;

protected:
    int panelHeightFor(int width) const override;

private:
    void showRecipients();
    void updateButton();
    void schedulePlace();

    ProviderContainer &m_container;
    DocumentUpload m_upload;
    DocumentKind m_kind;
    std::vector<qint64> m_users;
    QList<QPushButton *> m_kindChips;
    QWidget *m_recipients = nullptr;
    QVBoxLayout *m_recipientsLayout = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QPushButton *m_submit = nullptr;
    QWidget *m_panel = nullptr;
};

} // namespace kovnel
