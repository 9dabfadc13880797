#pragma once

#include <QCoroTask>
#include <exception>

// What a task threw, if anything.
struct TaskFailure {
    std::exception_ptr error;
    explicit operator bool() const { return error != nullptr; }
    void rethrow() const { std::rethrow_exception(error); }
};

// QCoro 0.8's waitFor never returns when the awaited task throws (its nested event loop is never
// quit). Wrap a task that may throw in awaitingFailure() and wait for that instead:
//     const TaskFailure failure = QCoro::waitFor(awaitingFailure(settings.setThermalWidth(70)));
//     QVERIFY_THROWS_EXCEPTION(AppError, failure.rethrow());
template <typename T> QCoro::Task<TaskFailure> awaitingFailure(QCoro::Task<T> task) {
    try {
        co_await task;
    } catch (...) {
        co_return TaskFailure{std::current_exception()};
    }
    co_return TaskFailure{};
}
