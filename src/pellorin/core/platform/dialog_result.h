#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace pellorin {

// Awaits the end of a dialog opened without blocking (`open()`): its result code, or Rejected when
// the dialog is destroyed first (with its parent, say). No event loop of its own runs, so nothing
// else runs on the caller's stack while the dialog is open: the one way the app waits for a
// dialog's answer. Resumes straight from the signal, so the dialog still exists for the code that
// follows. A dialog destroyed first resumes the waiter on the next turn of the event loop, once
// whatever destroyed it is done: a dialog goes with its parent page, and the page is only half
// destroyed while it deletes its children, with `QPointer`s to it still non-null; by the next turn
// they read null and the waiter's guards hold. On Rejected, leave the dialog alone. Keep the awaiter
// in a named variable:
//
//     DialogResult finished(dialog);
//     dialog->open();
//     const int result = co_await finished;
struct DialogResult {
    struct State {
        std::optional<int> result;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    explicit DialogResult(QDialog *dialog) {
        auto finish = [state = state](int result) {
            if (state->result) {
                return;
            }
            state->result = result;
            if (auto waiter = std::exchange(state->waiter, nullptr)) {
                waiter.resume();
            }
        };
        QObject::connect(dialog, &QDialog::finished, dialog, finish);
        QObject::connect(dialog, &QObject::destroyed, [finish] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [finish] { finish(QDialog::Rejected); }, Qt::QueuedConnection);
        });
    }
    bool await_ready() const noexcept { return state->result.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    int await_resume() const noexcept { return *state->result; }
};

} // namespace pellorin
