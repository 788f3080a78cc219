#pragma once

#include "features/cvr/presentation/cvr_page/cvr_page_ports.h"
#include "features/cvr/presentation/cvr_page/cvr_removal_prompts.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace pellorin::cvr {

// The CVR page's questions, each a dialog on `parent` that answers once it has closed (none or
// false when cancelled, dismissed or destroyed with its parent). Enter confirms.

// "Add CVR summary": the trimmed name typed under "Summary name".
QCoro::Task<std::optional<QString>> showAddCvrSummaryDialog(QWidget *parent);
// "Rename CVR summary": the field starts with the current name.
QCoro::Task<std::optional<QString>> showRenameCvrSummaryDialog(QWidget *parent, QString currentName);
// A removal asked as `prompt` says, with "Keep summary" or "Keep row" to refuse.
QCoro::Task<bool> showRemoveCvrSummaryDialog(QWidget *parent, CvrConfirmPrompt prompt);
QCoro::Task<bool> showRemoveCvrLineDialog(QWidget *parent, CvrConfirmPrompt prompt);
// "Close this CVR period?" with the period ending and the next live period's date.
QCoro::Task<bool> showCloseCvrPeriodDialog(QWidget *parent, QDate periodEnding, QDate nextPeriodEnding);
// The close question's text.
QString cvrClosePeriodText(const QDate &periodEnding, const QDate &nextPeriodEnding);

// The page's questions bound to these dialogs and the shared date picker, on `parent`.
CvrPageDialogs cvrPageDialogs(QWidget *parent);

} // namespace pellorin::cvr
