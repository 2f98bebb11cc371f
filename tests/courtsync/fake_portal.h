#pragma once

// A small scripted court portal behind the page channel: court units per kind, file lists
// served in pages, hearings, case histories and parties per file id, and switches for the
// portal's failures (its result codes, a request limit, a signed-out page, a dead request).

#include "app/features/courtsync/portal/uyap_kanallari.h"
#include "tests/support/fakes.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kovnel::test {

class FakePortal final : public UyapPortalKanali {
public:
    struct Sent {
        QString path;
        OrderedJson body;
        QDateTime at; // on the test's clock
    };

    explicit FakePortal(std::shared_ptr<const Clock> clock = {}) : m_clock(std::move(clock)) {}

    // Court units answered for each kind ("0", "1", "2"); a kind not listed answers [].
    std::map<QString, OrderedJson> units;
    // File rows per (tablo, kind), served pageSize at a time.
    std::map<std::pair<QString, QString>, std::vector<OrderedJson>> files;
    OrderedJson hearings = OrderedJson::array();
    // Answers per file id; a file without one answers an empty list.
    std::map<QString, OrderedJson> histories;
    std::map<QString, OrderedJson> parties;

    // When set and it gives an answer, that answer is sent instead of the scripted data.
    std::function<std::optional<UyapYaniti>(const QString &path, const OrderedJson &body)> answerInstead;
    // When set and it answers true, the request fails on the page side (UyapAgHatasi).
    std::function<bool(const QString &path, const OrderedJson &body)> failRequest;
    // Called with every request before it is answered.
    std::function<void(const Sent &)> onRequest;
    std::optional<QDateTime> activity;

    std::vector<Sent> sent;

    QStringList paths() const
    {
        QStringList out;
        for (const auto &s : sent)
            out << s.path;
        return out;
    }
    std::vector<Sent> sentTo(const QString &path) const
    {
        std::vector<Sent> out;
        for (const auto &s : sent)
            if (s.path == path)
                out.push_back(s);
        return out;
    }

    QCoro::Task<UyapYaniti> istek(QString yol, OrderedJson govde) override
    {
        Sent s{yol, govde, m_clock ? m_clock->now() : QDateTime()};
        sent.push_back(s);
        if (onRequest)
            onRequest(s);
        if (failRequest && failRequest(yol, govde))
            throw UyapAgHatasi(QStringLiteral("Sayfa yanıt vermedi."));
        if (answerInstead)
            if (auto a = answerInstead(yol, govde))
                co_return *a;
        co_return ok(data(yol, govde));
    }

    QCoro::Task<std::optional<QDateTime>> sonEtkinlik() override { co_return activity; }

    static UyapYaniti ok(const OrderedJson &body)
    {
        return {200, QString::fromUtf8(dumpJson(body)), QStringLiteral("SUCCESS"), QStringLiteral("application/json;charset=UTF-8")};
    }

    // A file row as the portal lists it.
    static OrderedJson fileRow(const QString &id, const QString &unit, const QString &number,
                               const QString &status = QStringLiteral("Açık"))
    {
        OrderedJson row = OrderedJson::object();
        row["dosyaId"] = ss(id);
        row["birimId"] = ss(unit);
        row["birimAdi"] = ss(unit);
        row["dosyaNo"] = ss(number);
        row["dosyaDurum"] = ss(status);
        return row;
    }

private:
    OrderedJson data(const QString &path, const OrderedJson &body) const
    {
        const auto text = [&body](const char *key) {
            const auto it = body.find(key);
            return it != body.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
        };
        if (path == u"/yargiBirimleriSorgula_brd.ajx") {
            const auto it = units.find(text("yargiTuru"));
            return it == units.end() ? OrderedJson::array() : it->second;
        }
        if (path == u"/search_phrase_detayli.ajx") {
            const auto it = files.find({text("birimTuru2"), text("birimTuru3")});
            OrderedJson rows = OrderedJson::array();
            if (it == files.end())
                return rows;
            const size_t size = body.value("pageSize", 500);
            const size_t from = (body.value("pageNumber", 1) - 1) * size;
            for (size_t i = from; i < it->second.size() && i < from + size; ++i)
                rows.push_back(it->second[i]);
            return rows;
        }
        if (path == u"/avukat_durusma_sorgula_brd.ajx")
            return hearings;
        const auto &answers = path == u"/dosya_safahat_bilgileri_brd.ajx" ? histories : parties;
        const auto it = answers.find(text("dosyaId"));
        return it == answers.end() ? OrderedJson::array() : it->second;
    }

    std::shared_ptr<const Clock> m_clock;
};

inline QCoro::Task<> advanceClock(std::shared_ptr<ManualClock> clock, std::chrono::milliseconds d, std::vector<qint64> *slept)
{
    clock->advance(d.count());
    if (slept)
        slept->push_back(d.count());
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// A sleep for the pacer that moves the test's clock instead of waiting, then lets the event
// loop run once so that timers of the test (a stop request, say) get their turn.
inline std::function<QCoro::Task<>(std::chrono::milliseconds)> clockSleep(std::shared_ptr<ManualClock> clock,
                                                                          std::vector<qint64> *slept = nullptr)
{
    return [clock, slept](std::chrono::milliseconds d) { return advanceClock(clock, d, slept); };
}

} // namespace kovnel::test
