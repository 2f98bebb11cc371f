#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace kovnel {

// What a file picker or save dialog asks the user. The real dialogs are built from it; a test
// seam answers it.
struct FileDialogRequest {
    enum class Kind { open, openMany, save };
    Kind kind = Kind::open;
    QStringList extensions;  // without the dot, lower case; empty: any file
    QString suggestedName;   // save only
};

// Stands in for the user: the chosen paths (one for open and save), empty when cancelled. A
// thrown exception stands for a picker that failed.
class FileDialogSeam {
public:
    virtual ~FileDialogSeam() = default;
    virtual QStringList answer(const FileDialogRequest &request) = 0;
};

// While a seam is installed every picker goes through it instead of showing a dialog.
// For tests; UI thread only.
void setFileDialogSeam(FileDialogSeam *seam);

// A seam that answers from a queue and records every request. Installs itself for its
// lifetime; running out of answers counts as cancelling.
class ScriptedFileDialogs final : public FileDialogSeam {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;
    ScriptedFileDialogs(const ScriptedFileDialogs &) = delete;
    ScriptedFileDialogs &operator=(const ScriptedFileDialogs &) = delete;

    ScriptedFileDialogs &answer(QStringList paths, std::function<void()> before = {});
    ScriptedFileDialogs &cancel() { return answer(QStringList()); }
    QStringList answer(const FileDialogRequest &request) override;

    QList<FileDialogRequest> requests;

private:
    struct Answer {
        QStringList paths;
        std::function<void()> before;
    };
    QList<Answer> m_pending;
    FileDialogSeam *m_previous = nullptr;
};

// The dialog the pickers below show for `request`, not yet shown: it starts in the user's
// documents (else downloads, else home) folder and, where Qt draws it itself, lists the files
// in Turkish. The caller owns it.
QFileDialog *newFileDialog(QWidget *parent, const FileDialogRequest &request);

// One file to open, filtered to the extensions; none when cancelled.
QCoro::Task<std::optional<QString>> dosyaSec(QWidget *context, QStringList extensions);
// Several files to open; empty when cancelled.
QCoro::Task<QStringList> dosyalarSec(QWidget *context, QStringList extensions);
// Asks where to save, suggesting `suggestedName`, and writes the bytes there (all or nothing:
// through a temporary file renamed on success). The path written, or none when cancelled.
// A failed write throws AppError.
QCoro::Task<std::optional<QString>> dosyaKaydet(QWidget *context, QString suggestedName, QStringList extensions,
                                                QByteArray bytes);

} // namespace kovnel
