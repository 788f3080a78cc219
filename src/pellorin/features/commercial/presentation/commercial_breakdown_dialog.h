#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "features/commercial/presentation/commercial_line_files.h"
#include "model/projects/domain/project.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QWidget;

namespace pellorin::commercial {

// What "Save draft" or "Resubmit to client" hands back: the rows worth keeping, the explanation
// trimmed, the files listed and which of the two it was. `removedPaths` are the line's stored files
// the result no longer lists; the page removes them once the statement is stored.
struct CommercialBreakdownResult {
    QList<CommercialBreakdownItem> items;
    QString notes;
    QList<CommercialAttachment> attachments;
    bool resubmit = false;
    QStringList removedPaths;
};

// The cost breakdown of one line, on a copy of its rows: priced rows with their figures against the
// value under client review, the explanation and the supporting documents (stored when picked). None
// when closed or cancelled.
QCoro::Task<std::optional<CommercialBreakdownResult>>
showCommercialBreakdownDialog(QWidget *parent, Project project, CommercialLine line, CommercialLineFileServices files);

} // namespace pellorin::commercial
