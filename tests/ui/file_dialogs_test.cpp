#include "app/core/ui/file_dialogs.h"
#include "tests/support/run_task.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QAbstractProxyModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

#include <utime.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

// Where the desktop offers no dialog of its own, Qt's dialog lists a folder with its size, kind
// and date columns in Turkish, whatever the system's locale.
TEST(FileDialogs, QtsOwnDialogListsTheFolderInTurkish)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir(u"Dilekçeler"_s));
    const QDateTime when(QDate(2026, 12, 16), QTime(10, 0));
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(root.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(u"not.txt"_s, "abc"));
    ASSERT_TRUE(write(u"rapor.pdf"_s, QByteArray("%PDF-1.4\n") + QByteArray(2039, 'x')));
    for (const QString &name : {u"Dilekçeler"_s, u"not.txt"_s, u"rapor.pdf"_s}) {
        const utimbuf times{when.toSecsSinceEpoch(), when.toSecsSinceEpoch()};
        ASSERT_EQ(::utime(QFile::encodeName(root.filePath(name)).constData(), &times), 0);
    }

    // the program's language, as start-up sets it
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const std::shared_ptr<void> restore(nullptr, [&](void *) { QLocale::setDefault(before); });
    std::unique_ptr<QFileDialog> dialog(newFileDialog(nullptr, {FileDialogRequest::Kind::open, {}, {}}));
    // the widget dialog is what this machine shows; a native one would ignore all of this
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->setDirectory(root.path());
    dialog->show();
    auto *files = dialog->findChild<QFileSystemModel *>();
    auto *view = dialog->findChild<QTreeView *>(u"treeView"_s);
    ASSERT_NE(files, nullptr);
    ASSERT_NE(view, nullptr);
    auto *shown = qobject_cast<QAbstractProxyModel *>(view->model());
    ASSERT_NE(shown, nullptr);
    const QModelIndex folder = files->index(root.path());
    ASSERT_TRUE(waitUntil([&] { return files->rowCount(folder) == 3; }));

    struct Case {
        QString name, size, kind, date;
    };
    const Case cases[] = {
        {u"Dilekçeler"_s, QString(), u"Klasör"_s, u"16 Ara 2026 10:00"_s},
        {u"not.txt"_s, u"3 bayt"_s, u"düz metin belgesi"_s, u"16 Ara 2026 10:00"_s},
        {u"rapor.pdf"_s, u"2,0 kB"_s, u"PDF belgesi"_s, u"16 Ara 2026 10:00"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QModelIndex item = shown->mapFromSource(files->index(root.filePath(c.name)));
        ASSERT_TRUE(item.isValid());
        const auto column = [&](int i) { return shown->data(item.siblingAtColumn(i)).toString(); };
        EXPECT_EQ(column(0), c.name);
        EXPECT_EQ(column(1), c.size);
        // the kind of a file is the shared MIME catalogue's, in the program's language
        EXPECT_EQ(column(2), c.kind);
        EXPECT_EQ(column(3), c.date);
        // and the columns are wide enough to show them whole
        for (int i = 1; i <= 3; ++i)
            EXPECT_GE(view->columnWidth(i), view->fontMetrics().horizontalAdvance(column(i)) + 8) << i;
    }
    dialog->reject();
}
