#pragma once

#include "app/core/async_value.h"
#include "app/core/provider.h"
#include "app/data/api/api_client.h"
#include "app/data/models/paged.h"

#include <functional>
#include <memory>
#include <vector>

namespace kovnel {

// Every item loaded so far, pages in order.
template<typename Item>
struct ListState {
    std::vector<Item> items;
    qint64 totalCount = 0;
    bool hasNextPage = false;
    bool loadingMore = false;

    ListState copyWith(bool newLoadingMore) const
    {
        ListState s = *this;
        s.loadingMore = newLoadingMore;
        return s;
    }
    bool operator==(const ListState &) const = default;
};

// A list that grows page by page on request. One controller per filter: a new filter (or an
// invalidation) builds a new controller that starts again at page 1, so a page of an earlier
// query can never land in it. Within one controller a generation counter drops the late
// answer of a fetch that refresh superseded.
template<typename Item, typename Filter>
class PagedListController : public Notifier<AsyncValue<ListState<Item>>>,
                            public std::enable_shared_from_this<PagedListController<Item, Filter>> {
public:
    using State = AsyncValue<ListState<Item>>;
    // One page of the list for the filter (whose page is set); reads its repository itself.
    using FetchPage = QCoro::Task<Paged<Item>> (*)(Ref, Filter);

    PagedListController(Ref ref, Filter filter, FetchPage fetch, int loadMorePageSize)
        : Notifier<State>(State::loading()), m_ref(std::move(ref)), m_filter(std::move(filter)), m_fetch(fetch),
          m_pageSize(loadMorePageSize)
    {
    }

    const Filter &filter() const { return m_filter; }

    // The first page; the provider starts it when it builds the controller.
    void start() { fetchInto(this->shared_from_this(), 1, {}, ++m_generation); }

    QCoro::Task<> loadMore()
    {
        auto self = this->shared_from_this();
        const State current = this->state();
        if (!current.isData() || !current.value().hasNextPage || current.value().loadingMore)
            co_return;
        this->setState(State::data(current.value().copyWith(true)));
        const std::vector<Item> held = current.value().items;
        const int next = int(held.size()) / m_pageSize + 1;
        co_await fetchInto(self, next, held, m_generation);
    }

    QCoro::Task<> refresh()
    {
        auto self = this->shared_from_this();
        this->setState(State::loading());
        co_await fetchInto(self, 1, {}, ++m_generation);
    }

private:
    // The same query on another page; the filters spell that in one of two ways.
    static Filter withPage(const Filter &f, int page)
    {
        if constexpr (requires { f.copyWith(qint64(page)); })
            return f.copyWith(qint64(page));
        else
            return f.copyWith({.page = page});
    }

    static QCoro::Task<> fetchInto(std::shared_ptr<PagedListController> self, int page, std::vector<Item> existing,
                                   quint64 generation)
    {
        std::exception_ptr failure;
        std::optional<Paged<Item>> answer;
        try {
            answer.emplace(co_await self->m_fetch(self->m_ref, withPage(self->m_filter, page)));
        } catch (...) {
            failure = std::current_exception();
        }
        if (generation != self->m_generation)
            co_return; // refreshed meanwhile: this answer belongs to an older list
        if (failure) {
            // Whatever ended the fetch (a server error, bad data), the list shows the failure
            // and never stays marked as loading more.
            self->setState(State::error(failure));
            co_return;
        }
        ListState<Item> s;
        s.items = std::move(existing);
        s.items.insert(s.items.end(), answer->items.begin(), answer->items.end());
        s.totalCount = answer->totalCount;
        s.hasNextPage = answer->hasNextPage;
        self->setState(State::data(std::move(s)));
    }

    Ref m_ref;
    Filter m_filter;
    FetchPage m_fetch;
    int m_pageSize;
    quint64 m_generation = 0;
};

} // namespace kovnel
