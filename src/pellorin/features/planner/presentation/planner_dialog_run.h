#pragma once

#include "core/platform/dialog_result.h"

#include <QCoroTask>
#include <QPointer>

namespace pellorin::planner {

// Opens a planner dialog without blocking, waits for it to close and reads its answer while it
// still exists; a dialog destroyed first (with its parent) answers the empty value.
template<typename Dialog, typename Read>
auto runPlannerDialog(QPointer<Dialog> dialog, Read read) -> QCoro::Task<decltype(read(*dialog))> {
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    if (!dialog) {
        co_return decltype(read(*dialog)){};
    }
    auto answer = read(*dialog);
    dialog->deleteLater();
    co_return answer;
}

} // namespace pellorin::planner
