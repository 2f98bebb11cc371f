#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <exception>
#include <memory>

namespace kovnel {

// The one rule for every coroutine of the program: name a lambda before the co_await.
//
//     auto action = [repository, id] { return repository->delete_(id); };
//     co_await runGuarded(this, action);            // right
//     co_await runGuarded(this, [repository, id] { ... });   // wrong
//
// g++ 12 destroys a lambda closure written inside a co_await expression twice, whether the callee
// takes it as a template parameter or as a std::function made from it: its captures are released
// twice and the program reads freed memory (ASan reports it as a heap use after free). Other plain
// temporaries of the expression (strings, records, tasks) are destroyed once, but a temporary made
// inside a conditional operator (`cond ? std::nullopt : std::optional(x)`) is freed twice like a
// closure: name it first as well. A closure named in a statement of its own and then passed in, by
// value or by reference, is safe. Two neighbours of this trap: g++ 12 moves from a member named in
// `co_return m_member;` (copy it into a local first), and a capturing lambda that is itself a
// coroutine reads its captures from a closure that may be gone before the task finishes (capture
// nothing; take what it needs as parameters, which live in the frame).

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
