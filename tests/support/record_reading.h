#pragma once

// Small readers shared by the record tests.

#include "app/core/json.h"

#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>

#include <optional>

namespace kovnel::test {

template<typename T>
T decode(const char *text)
{
    return T::fromJson(Json::parse(text));
}

// Local wall-clock time in `form` (the tests run in Europe/Istanbul, UTC+3 all year since
// 2016); a time that is not in the run's local zone fails the test.
inline QString localText(const QDateTime &t, const QString &form)
{
    EXPECT_TRUE(t.timeSpec() == Qt::LocalTime || (t.timeSpec() == Qt::TimeZone && t.timeZone() == localZone()))
        << t.timeSpec();
    return t.toString(form);
}

inline QString localText(const std::optional<QDateTime> &t, const QString &form)
{
    return t ? localText(*t, form) : QStringLiteral("(yok)");
}

} // namespace kovnel::test
