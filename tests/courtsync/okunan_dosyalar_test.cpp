// The per-file read times in the preferences: what a stored text reads as, how recording
// merges and prunes, and that a broken store reaches the caller.

#include "app/features/courtsync/portal/okunan_dosyalar.h"
#include "tests/support/fakes.h"

#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Builds expected times from epoch milliseconds, the unit of the stored "s" and "t" numbers, so a
// stored "s": 1000 is expected as at(1000).
QDateTime at(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms); }

// Reading and writing both throw, so whichever of the two a call reaches first, its error is an
// AppError; remove and reload do nothing.
class BrokenPreferences final : public PreferenceStore {
public:
    std::optional<QVariant> value(const QString &) const override { throw AppError(u"Tercihler okunamadı."_s); }
    void setValue(const QString &, const QVariant &) override { throw AppError(u"Tercihler yazılamadı."_s); }
    void remove(const QString &) override {}
    void reload() override {}
};

class OkunanDosyalarTest : public ::testing::Test {
protected:
    // Reads the raw text past the class under test, so the tests can pin exactly what was written.
    QString stored() const { return prefs->values.value(OkunanDosyalar::kAnahtar).toString(); }
    void store(const QString &text) { prefs->values.insert(OkunanDosyalar::kAnahtar, text); }

    // Declared before okunanlar because members are initialised in order and okunanlar is built
    // from this pointer.
    std::shared_ptr<MemoryPreferenceStore> prefs = std::make_shared<MemoryPreferenceStore>();
    OkunanDosyalar okunanlar{prefs};
    const qint64 day = 24LL * 60 * 60 * 1000;
    // A fixed moment used only as an entry time; the code under test is never handed it as today's
    // date.
    const qint64 now = QDateTime(QDate(2025, 6, 1), QTime(10, 0)).toMSecsSinceEpoch();
};

TEST_F(OkunanDosyalarTest, StoredTextReadsAsTimesOrAsNothing)
{
    struct Case {
        const char *name;
        // Unset means the preference does not exist at all, which is a different case from a
        // stored text that cannot be read.
        std::optional<QString> text;
        std::vector<std::pair<QString, OkunanDosya>> want;
    };
    const Case cases[] = {
        {"no preference", std::nullopt, {}},
        {"not JSON", u"{\"a|1\": {\"s\": 1"_s, {}},
        {"a list", u"[{\"s\": 1}]"_s, {}},
        {"a value that is no object", u"{\"a|1\": {\"s\": 5}, \"b|2\": 7}"_s, {}},
        {"both times", u"{\"a|1\": {\"s\": 1000, \"t\": 2000}}"_s, {{u"a|1"_s, {at(1000), at(2000)}}}},
        {"an empty entry", u"{\"a|1\": {}}"_s, {{u"a|1"_s, {}}}},
        {"texts, fractions and flags are no times",
         u"{\"a|1\": {\"s\": \"1000\", \"t\": 2000}, \"b|2\": {\"s\": 1.5, \"t\": true}}"_s,
         {{u"a|1"_s, {std::nullopt, at(2000)}}, {u"b|2"_s, {}}}},
        {"stored order kept", u"{\"z|9\": {\"s\": 1}, \"a|1\": {\"s\": 2}}"_s, {{u"z|9"_s, {at(1), {}}}, {u"a|1"_s, {at(2), {}}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the row that stores nothing would still see a text left by another row.
        prefs->values.clear();
        if (c.text)
            store(*c.text);
        // The entries are compared as a sequence, so their order counts as well as their times.
        EXPECT_EQ(okunanlar.oku().girdiler(), c.want);
    }
}

TEST_F(OkunanDosyalarTest, RecordingReplacesWholeEntriesAndKeepsOrder)
{
    // arg() fills every %1 at once: both "s" values become one day ago, and the "t" of a|1 becomes
    // 40 days ago.
    store(u"{\"a|1\": {\"s\": %1, \"t\": %2}, \"b|2\": {\"s\": %1}}"_s.arg(now - day).arg(now - 40 * day));
    ReadTimesMap given;
    given.koy(u"c|3"_s, {at(now), at(now)});
    given.koy(u"a|1"_s, {at(now), {}}); // a history read alone drops the old parties time
    okunanlar.isaretle(given);
    // a|1 keeps its first place although it was given after c|3, b|2 is untouched, and the new c|3
    // goes to the end.
    EXPECT_EQ(stored(), u"{\"a|1\":{\"s\":%1},\"b|2\":{\"s\":%2},\"c|3\":{\"s\":%1,\"t\":%1}}"_s.arg(now).arg(now - day));
}

TEST_F(OkunanDosyalarTest, RecordingPrunesNinetyDaysBackFromTheNewestEntry)
{
    struct Case {
        const char *name;
        QString before;
        std::vector<QString> wantKeys;
    };
    const auto entry = [](qint64 s) { return u"{\"s\":%1}"_s.arg(s); };
    const Case cases[] = {
        {"today and 100 days ago", u"{\"old\":%1}"_s.arg(entry(now - 100 * day)), {u"new"_s}},
        {"exactly 90 days older stays", u"{\"edge\":%1}"_s.arg(entry(now - 90 * day)), {u"edge"_s, u"new"_s}},
        {"a parties time alone is the age", u"{\"taraf\":{\"t\":%1}}"_s.arg(now - 91 * day), {u"new"_s}},
        {"an empty entry counts as the year 2000", u"{\"bos\":{}}"_s, {u"new"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole text, so what the previous row recorded is gone.
        store(c.before);
        ReadTimesMap given;
        // This entry is the newest in each row, which puts the cut-off at now minus 90 days: 100
        // and 91 days old go, exactly 90 stays.
        given.koy(u"new"_s, {at(now), {}});
        okunanlar.isaretle(given);
        std::vector<QString> keys;
        const ReadTimesMap read = okunanlar.oku();
        for (const auto &[key, e] : read.girdiler())
            keys.push_back(key);
        EXPECT_EQ(keys, c.wantKeys);
    }

    // Without a recent file the cut-off follows the newest one, not today.
    store(u"{\"k100\":%1,\"k200\":%2}"_s.arg(entry(now - 100 * day), entry(now - 200 * day)));
    ReadTimesMap nothingNew;
    // Recording an empty map still prunes. The newest entry is 100 days old, so the cut-off is 190
    // days back: k200 goes and k100 stays.
    okunanlar.isaretle(nothingNew);
    EXPECT_EQ(stored(), u"{\"k100\":{\"s\":%1}}"_s.arg(now - 100 * day));
}

TEST_F(OkunanDosyalarTest, ACorruptTextIsRewrittenWholeAndABrokenStoreReachesTheCaller)
{
    // Text that is no JSON, a value that is no object, and a missing closing brace; in each case
    // nothing of the old text survives the next recording.
    for (const QString &corrupt : {u"çöp"_s, u"{\"a\": 1}"_s, u"{\"a\": {\"s\": 1}"_s}) {
        SCOPED_TRACE(corrupt.toStdString());
        store(corrupt);
        ReadTimesMap given;
        given.koy(u"k|1"_s, {at(now), {}});
        okunanlar.isaretle(given);
        EXPECT_EQ(stored(), u"{\"k|1\":{\"s\":%1}}"_s.arg(now));
    }

    OkunanDosyalar broken(std::make_shared<BrokenPreferences>());
    EXPECT_THROW(broken.oku(), AppError);
    // Even with nothing to record the store's error comes through, instead of passing for an empty
    // store as a corrupt text does.
    EXPECT_THROW(broken.isaretle({}), AppError);
}

} // namespace
