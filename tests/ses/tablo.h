#pragma once

#include "tests/ses/qstring_yazdir.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace kovnel::test {

// One row of a text table: what goes in and what must come out.
struct Case {
    QString girdi, cikti;
};

// Runs every row of the table through f, naming the input of a failing row.
inline void tabloyuSina(const std::vector<Case> &durumlar, QString (*f)(const QString &))
{
    for (const auto &d : durumlar) {
        SCOPED_TRACE(d.girdi.toStdString());
        EXPECT_EQ(f(d.girdi), d.cikti);
    }
}

} // namespace kovnel::test
