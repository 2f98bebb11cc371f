#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

class QWidget;

namespace kovnel {

// The user's Downloads folder, created (with its parents) when missing; the temporary folder,
// untouched, when the system names none.
QString indirilenlerKlasoru();

// Opens a file with the program the desktop has for its type ("xdg-open" with the path as its
// one argument; never through a shell), waiting for the opener's exit code. When that fails and
// the screen is still there, puts a copy into Downloads (under a free name, never over another
// file), tells the user that no program here opens `typeLabel` files and shows the copy in the
// file manager. Failing to start the opener at all (xdg-utils missing) throws AppError with a
// short message of its own, which says nothing about how the file came to be.
QCoro::Task<> dosyayiAc(QWidget *context, QString path, QString typeLabel);

// Where a saved file lies, as a message names it: the file's name, then its folder in brackets
// ("rapor.pdf (/home/ali/İndirilenler)"), so that a long path can wrap between the two.
QString savedFileText(const QString &path);

// Stands in for the desktop's opener while set (tests): dosyayiAc hands it the path and the
// kind label and does nothing else. Pass an empty function to remove it. UI thread only.
using FileOpenerSeam = std::function<void(const QString &path, const QString &typeLabel)>;
void setDosyaAciciSeam(FileOpenerSeam seam);

// Shows the file selected in the file manager (FileManager1.ShowItems over the session bus),
// or opens its folder when no file manager answers. Never fails.
QCoro::Task<> klasordeGoster(QString path);
// The same, telling whether the file manager or the opener of the folder said it was shown
// (false also when no opener could be started).
QCoro::Task<bool> revealInFolder(QString path);

struct AppLinks {
    AppLinks() = delete;
    // The privacy-policy page in the browser; "Bağlantı açılamadı." when the desktop refuses.
    static void ac(QWidget *context);
    static QString privacyUrl();
};

} // namespace kovnel
