#pragma once

#include "features/intelligence/domain/tender_workflow.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

// The dialogs of a tender's steps after intake. Each answers what was entered once it closed with
// its confirm button, or none; it checks nothing itself.
namespace pellorin::intelligence {

struct ArchiveEntry {
    ArchiveOutcome outcome = ArchiveOutcome::lost;
    QString note;
};
// "Remove from live tenders" for the tender named `tenderName`.
QCoro::Task<std::optional<ArchiveEntry>> showArchiveTenderDialog(QWidget *parent, QString tenderName);

} // namespace pellorin::intelligence
