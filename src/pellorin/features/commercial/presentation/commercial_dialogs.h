#pragma once

#include "features/commercial/presentation/commercial_page_state.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace pellorin::commercial {

// Adds (without `existing`) or edits a financial statement: its name and authorised value excluding
// VAT (digits, ".", "," and "-"; "," ignored). Answers the statement (a new one gets a fresh
// "statement-" id and the source "custom"), the deletion of `existing` (offered for custom
// statements only, after a second confirmation), or none when cancelled.
QCoro::Task<std::optional<FinancialStatementDialogResult>>
showFinancialStatementDialog(QWidget *parent, std::optional<ProjectFinancialStatement> existing);

// The financial statement dialog's reading of its fields: the statement, or none when the name is
// blank or the value does not read as a number above 0.
std::optional<ProjectFinancialStatement>
financialStatementFromFields(const QString &name, const QString &value,
                             const std::optional<ProjectFinancialStatement> &existing);

// Asks for the QS comment that closes a pending variation record as not required: the comment
// trimmed, or none when cancelled. An empty comment keeps the dialog open with "Enter a QS comment
// first.".
QCoro::Task<std::optional<QString>> showMarkNotRequiredDialog(QWidget *parent, ProjectActionItem record);

// Asks whether the latest saved version may replace the unsaved edits on this computer.
QCoro::Task<bool> confirmReloadLatestStatement(QWidget *parent);

// Asks before a new review link ends the one shared before.
QCoro::Task<bool> confirmNewClientReviewLink(QWidget *parent);

} // namespace pellorin::commercial
