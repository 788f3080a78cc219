#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "features/commercial/presentation/commercial_line_files.h"
#include "model/projects/domain/project.h"

#include <QCoroTask>
#include <QList>

#include <optional>

class QWidget;

namespace pellorin::commercial {

// The two file lists "Save evidence" hands back, and the line's stored files they no longer list
// (the page removes those once the statement is stored).
struct VariationEvidenceResult {
    QList<CommercialAttachment> breakdowns;
    QList<CommercialAttachment> approvals;
    QStringList removedPaths;
};

// The evidence of a variation settled outside the client link: the breakdown supplied to the client
// and the client's approval, each a list of files stored when picked. None when closed or cancelled.
QCoro::Task<std::optional<VariationEvidenceResult>>
showVariationEvidenceDialog(QWidget *parent, Project project, CommercialLine line, CommercialLineFileServices files);

} // namespace pellorin::commercial
