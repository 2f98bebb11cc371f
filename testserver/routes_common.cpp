/*
 * Holds the helpers that route handlers share: sending JSON or an error, reading the body and the
 * query, Turkish text search and paging. When bodyObject returns nothing it has already sent the
 * 400 answer, so the caller just returns. The needle given to contains must have been through
 * lowerTr first.
 */
#include "testserver/routes.h"

#include <QLocale>
#include <QString>
#include <algorithm>

namespace kovnel::fake::routes {

void sendJson(httplib::Response &res, int status, const OJson &body)
{
    res.status = status;
    res.set_content(body.dump(), "application/json; charset=utf-8");
}

void sendTitle(httplib::Response &res, int status, const std::string &title)
{
    OJson b;
    b["title"] = title;
    b["status"] = status;
    sendJson(res, status, b);
}

std::optional<OJson> bodyObject(const httplib::Request &req, httplib::Response &res)
{
    try {
        OJson j = OJson::parse(req.body);
        if (j.is_object())
            return j;
    } catch (const std::exception &) {
    }
    sendTitle(res, 400, "Gönderilen bilgiler geçersiz.");
    return std::nullopt;
}

int intParam(const httplib::Request &req, const char *name, int fallback)
{
    if (!req.has_param(name))
        return fallback;
    try {
        // stoi reads leading digits, so "12abc" gives 12; text without a number, or one too big
        // for int, throws and yields the fallback.
        return std::stoi(req.get_param_value(name));
    } catch (const std::exception &) {
        return fallback;
    }
}

std::string lowerTr(const std::string &s)
{
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    return tr.toLower(QString::fromStdString(s)).toStdString();
}

bool contains(const OJson &o, const char *key, const std::string &needleLower)
{
    auto it = o.find(key);
    return it != o.end() && it->is_string() && lowerTr(it->get<std::string>()).find(needleLower) != std::string::npos;
}

OJson paged(const std::vector<OJson> &all, const httplib::Request &req, int defaultPageSize)
{
    const int page = std::max(1, intParam(req, "page", 1));
    const int pageSize = std::clamp(intParam(req, "pageSize", defaultPageSize), 1, 200);
    // Page 3 of size 50 starts at index 100. With 120 rows it holds 20, and hasNextPage is false
    // because 150 is not below 120. A page past the end is empty but still reports totalCount.
    const size_t from = size_t(page - 1) * size_t(pageSize);
    OJson items = OJson::array();
    for (size_t i = from; i < all.size() && i < from + size_t(pageSize); ++i)
        items.push_back(all[i]);
    OJson out;
    out["items"] = items;
    out["page"] = page;
    out["pageSize"] = pageSize;
    out["totalCount"] = all.size();
    out["hasNextPage"] = from + size_t(pageSize) < all.size();
    return out;
}


} // namespace kovnel::fake::routes
