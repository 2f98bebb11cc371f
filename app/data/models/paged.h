#pragma once

#include "app/core/json.h"

#include <utility>
#include <vector>

namespace kovnel {

// One page of a list answer. Whether a further page exists is the server's word alone:
// nothing is worked out from page, pageSize or totalCount.
template<typename T>
struct Paged {
    std::vector<T> items;
    qint64 page = 1;
    qint64 totalCount = 0;
    bool hasNextPage = false;

    // decodeItem: const Json & (one object) -> T. One bad item fails the whole page.
    template<typename Decode>
    static Paged fromJson(const Json &json, Decode &&decodeItem)
    {
        const JsonReader r(json, "Paged");
        Paged out;
        out.items = r.list("items", std::forward<Decode>(decodeItem));
        out.page = r.intOr("page", 1);
        (void)r.optInt("pageSize");
        out.totalCount = r.intOr("totalCount", 0);
        out.hasNextPage = r.flagOr("hasNextPage", false);
        return out;
    }

    static Paged fromJson(const Json &json) { return fromJson(json, &T::fromJson); }

    bool operator==(const Paged &) const = default;
};

} // namespace kovnel
