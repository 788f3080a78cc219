#pragma once

#include "core/ports/port.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QCoroTask>
#include <QList>

#include <functional>
#include <optional>

class QWidget;

namespace pellorin::project_events {

// What the potential-event dialog is opened with: the project's records, the project, the
// workspace's title defaults (their company name), the record to edit (none for a new one) and the
// save it calls with the record it built, which answers the stored record. A failing save is the
// dialog's to show; it stays open.
struct EarlyWarningNoticeRequest {
    QList<ProjectActionItem> records;
    Project project;
    ProgrammeTitleDefaults titleDefaults;
    std::optional<ProjectActionItem> initialItem;
    std::function<QCoro::Task<ProjectActionItem>(ProjectActionItem record)> save;
};

// Opens the potential-event dialog over the context and completes when it closes, saved or not.
using EarlyWarningNoticeSheet = std::function<QCoro::Task<>(QWidget *context, EarlyWarningNoticeRequest request)>;

// The composition root binds the dialog; tests bind a fake.
inline const Port<EarlyWarningNoticeSheet> earlyWarningNoticeSheetPort =
    declarePort<EarlyWarningNoticeSheet>("earlyWarningNoticeSheetPort");

} // namespace pellorin::project_events
