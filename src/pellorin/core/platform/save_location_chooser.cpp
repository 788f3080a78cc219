#include "core/platform/save_location_chooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QStringList>

#include <coroutine>
#include <memory>
#include <utility>

namespace pellorin {

namespace {

// Resumes the awaiting coroutine when the panel finishes, or is destroyed first (Rejected).
struct SavePanelFinished {
    struct State {
        std::optional<int> result;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    explicit SavePanelFinished(QFileDialog *panel) {
        auto finish = [state = state](int result) {
            if (state->result) {
                return;
            }
            state->result = result;
            if (auto waiter = std::exchange(state->waiter, nullptr)) {
                waiter.resume();
            }
        };
        QObject::connect(panel, &QDialog::finished, panel, finish);
        QObject::connect(panel, &QObject::destroyed, [finish] { finish(QDialog::Rejected); });
    }
    bool await_ready() const noexcept { return state->result.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
    int await_resume() const noexcept { return *state->result; }
};

} // namespace

QCoro::Task<std::optional<QString>> chooseSaveLocation(SaveLocationRequest request, QWidget *parent) {
    QPointer<QFileDialog> panel =
        new QFileDialog(parent ? parent : QApplication::activeWindow(), request.title, request.suggestedPath);
    panel->setObjectName(QStringLiteral("saveLocationPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    if (!request.nameFilter.isEmpty()) {
        panel->setNameFilter(request.nameFilter);
    }
    // Named, not a temporary: g++ 12 destroys temporaries inside co_await expressions twice.
    SavePanelFinished finished(panel);
    panel->open();
    const int result = co_await finished;
    if (result != QDialog::Accepted || !panel) {
        co_return std::nullopt;
    }
    const QStringList chosen = panel->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        co_return std::nullopt;
    }
    co_return chosen.first();
}

} // namespace pellorin
