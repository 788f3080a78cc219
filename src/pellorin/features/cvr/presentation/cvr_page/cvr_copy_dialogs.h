#pragma once

#include "model/commercial/domain/cvr_record.h"
#include "model/projects/domain/project.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace pellorin::cvr {

// The first visit's answer: copy another project's structure, or start from the default CVR.
enum class CvrInitialSetupChoice { previousProject, pellorinDefault };

// One record that may be copied: whose it is, the name its statement goes by there, and the record.
struct CvrDuplicateChoice {
    QString projectName;
    QString statementName;
    CvrRecord record;
};

namespace cvr_copy_dialogs {
inline const QString noCandidates = QStringLiteral("No previous project CVRs are available.");
// Followed by the source project's name and the closing sentence.
inline const QString prelimsCopied = QStringLiteral("Preliminaries headings copied from ");
inline const QString prelimsCopiedEnd = QStringLiteral(". All financial values were reset.");
inline const QString structureCopied = QStringLiteral("CVR structure copied from ");
inline const QString structureCopiedEnd = QStringLiteral(". Historic costs and transactions were not copied.");
} // namespace cvr_copy_dialogs

// The open records of every project but `currentProjectId`, in the order of `projects`, then in the
// order each document stores them. `documents` holds each project's commercial document text by
// project id; a project without one, or whose text does not read, offers nothing.
QList<CvrDuplicateChoice> cvrDuplicateChoices(const QList<Project> &projects, const QString &currentProjectId,
                                              const QHash<QString, QString> &documents);

// "Set up this project CVR": answers the button pressed; Escape or the parent going answers none.
// A click outside the dialog does not close it.
QCoro::Task<std::optional<CvrInitialSetupChoice>> showInitialCvrSetupDialog(QWidget *parent);

// The list of records to copy from, titled for the preliminaries or for the whole structure;
// answers the index of the entry chosen, none on Cancel.
QCoro::Task<std::optional<int>> showCvrDuplicateChoiceDialog(QWidget *parent, QList<CvrDuplicateChoice> choices,
                                                             bool prelimsOnly);

} // namespace pellorin::cvr
