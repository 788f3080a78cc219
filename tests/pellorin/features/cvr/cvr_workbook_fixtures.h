#pragma once

// Reading back the CVR workbook's worksheets cell by cell, and the small CVR periods its tests build.

#include "features/cvr/data/cvr_xlsx.h"
#include "workbook_parts.h"

#include <QString>

namespace pellorin::testing {

inline CvrCostLine workbookLine(const QString &id, CvrSection section, const QString &description) {
    CvrCostLine line;
    line.id = id;
    line.section = section;
    line.description = description;
    return line;
}

// An empty period ending on 1 January 2025 of the main works, with the title texts filled in.
inline cvr::CvrXlsxData workbookData() {
    cvr::CvrXlsxData data;
    data.companyName = QStringLiteral("Quillmoor Build Ltd");
    data.projectName = QStringLiteral("Harbour View");
    data.statementName = QStringLiteral("Main works");
    data.clientName = QStringLiteral("Harbour Estates");
    data.jobNumber = QStringLiteral("HV-204");
    data.generatedAt = QStringLiteral("05/01/2025 09:30");
    data.record = CvrRecord::blank(QStringLiteral("main-works"));
    data.record.periodEnding = QDate(2025, 1, 1);
    data.position.statementName = data.statementName;
    data.labourModel = ProjectLabourModel::blank(QStringLiteral("p1"));
    data.today = QDate(2025, 1, 8);
    data.createdAt = QDateTime(QDate(2025, 1, 5), QTime(9, 30), Qt::UTC);
    return data;
}

} // namespace pellorin::testing
