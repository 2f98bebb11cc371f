/*
 * Reads a named widget's text by trying four widget types in turn; a missing widget fails each
 * cast as null and ends in the empty string.
 */
#include "tests/shell/shell_fixture.h"

#include "app/widgets/kit_base.h"

#include <QLabel>

namespace kovnel::test {

QString ShellFixture::textOf(const QString &name) const
{
    QWidget *w = find(name);
    if (auto *t = qobject_cast<KitText *>(w))
        return t->text();
    if (auto *b = qobject_cast<QPushButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return QString();
}

} // namespace kovnel::test
