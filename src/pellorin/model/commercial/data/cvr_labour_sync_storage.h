#pragma once

#include "model/commercial/data/commercial_statement_storage.h"
#include "model/labour/domain/project_labour_model.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

// What the labour lines' sync needs of the commercial document: the latest text with its read
// marker (none when the project has no document), and a save guarded by that marker that fails
// with a CommercialStatementConflict when the document changed since.
struct LabourCvrCommercialStore {
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> loadLatest;
    std::function<QCoro::Task<QString>(QString projectId, QString text)> save;

    static LabourCvrCommercialStore over(std::shared_ptr<CommercialStatementStorage> storage);
};

// Brings the labour lines of every open CVR record in the project's commercial document in line with
// the saved model, over each record's statement weeks, and saves the document when any record
// changed (that record's time set to now). Items that are not records and closed records are kept
// as read, and so is every key of an item that the record does not know. A save that lost a race is
// tried once more from a fresh read; any other failure, and a second lost race, is raised.
QCoro::Task<> syncSavedLabourCvrs(LabourCvrCommercialStore store, ProjectLabourModel model);

} // namespace pellorin
