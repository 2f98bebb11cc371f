#pragma once

#include "app/core/app_error.h"

#include <QString>
#include <exception>
#include <optional>

namespace kovnel {

// The state of one asynchronous fetch as screens see it: loading, data or error. While a
// fetch runs again, the previous data (or error) stays readable so a screen can keep showing
// it under a loading indicator.
template<typename T>
class AsyncValue {
public:
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_data = std::move(value);
        v.m_loading = false;
        return v;
    }
    static AsyncValue error(std::exception_ptr e)
    {
        AsyncValue v;
        v.m_error = std::move(e);
        v.m_loading = false;
        return v;
    }

    // The same value marked as reloading, keeping what it had.
    AsyncValue reloading() const
    {
        AsyncValue v = *this;
        v.m_loading = true;
        return v;
    }

    bool isLoading() const { return m_loading; }
    bool hasData() const { return m_data.has_value(); }
    bool hasError() const { return m_error != nullptr; }
    // Settled with data: not loading and the last build gave data.
    bool isData() const { return !m_loading && m_data && !m_error; }
    bool isError() const { return !m_loading && m_error; }

    const T &value() const { return *m_data; }
    const T *valueOrNull() const { return m_data ? &*m_data : nullptr; }
    std::exception_ptr errorPtr() const { return m_error; }
    QString errorMessage() const { return describeException(m_error); }

    // Rethrows the error of a settled failure; the data otherwise (must have data).
    const T &requireValue() const
    {
        if (m_error && !m_loading)
            std::rethrow_exception(m_error);
        return *m_data;
    }

private:
    std::optional<T> m_data;
    std::exception_ptr m_error;
    bool m_loading = true;
};

} // namespace kovnel
