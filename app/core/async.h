#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <exception>
#include <memory>

namespace kovnel {

// Starts a task nobody awaits. A discarded QCoro task swallows its exception, so this one
// writes it to the console under the given Turkish prefix instead.
void startDetached(QCoro::Task<> task, QString failurePrefix);

// The first of several outcomes that may each end a wait (a signal, another signal, a time-out),
// to be awaited as a future; the later ones change nothing. Copies share the one outcome, so
// each signal's handler can hold its own.
template<typename T>
class FirstOutcome {
public:
    FirstOutcome() : m_state(std::make_shared<State>()) { m_state->promise.start(); }
    void operator()(T value) const
    {
        if (m_state->settled)
            return;
        m_state->settled = true;
        m_state->promise.addResult(std::move(value));
        m_state->promise.finish();
    }
    QFuture<T> future() const { return m_state->promise.future(); }

private:
    struct State {
        QPromise<T> promise;
        bool settled = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace kovnel
