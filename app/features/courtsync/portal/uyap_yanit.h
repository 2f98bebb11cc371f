#pragma once

// Reading the court portal's answers: the classification of one answer, the rows inside it
// whatever wrapper they come in, a row's fields by any spelling of their key, and the file key
// that identifies a court file across answers and runs.

#include "app/core/json.h"
#include "app/features/courtsync/portal/uyap_kanallari.h"

#include <QDate>
#include <QString>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace kovnel::uyap {

// Answers nested deeper than this are refused as unexpected: nothing the portal sends is, and
// walking or writing such a value could exhaust the stack.
constexpr int kMaxDepth = 200;

// The decoded body of an answer that is data, or the failure it stands for: UyapOturumYok,
// UyapSiniri or UyapHatasi (UyapOturumYok for every failure but the request limit when deneme,
// the sign-in probe, is set).
OrderedJson classifyAnswer(const UyapYaniti &yanit, bool deneme);

// The rows of an answer in document order: arrays are walked, an object with an array under
// "rows", "data", "list" or "items" (the first such) is unwrapped, any other object is a row.
std::vector<const OrderedJson *> satirlar(const OrderedJson &answer);

// The first of the keys (compared without case) that holds a non-blank text (trimmed) or a
// number (as decimal text); none when no key gives one.
std::optional<QString> metin(const OrderedJson &row, std::initializer_list<std::string_view> keys);

// A JSON number as the portal meant it: 123456789 and 123456789.0 give "123456789", never an
// exponent.
QString numberText(const OrderedJson &number);

// Unit, "|", number (spaces removed): the file's identity in the read times and the order.
QString anahtar(const OrderedJson &row);

// The file's status says it is closed ("kapal", "kapan" in any case).
bool kapaliMi(const OrderedJson &row);

// 15.03.2025
QString gun(const QDate &date);

} // namespace kovnel::uyap
