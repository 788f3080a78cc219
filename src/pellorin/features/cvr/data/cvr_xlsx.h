#pragma once

#include "features/cvr/domain/cvr_financial_position.h"
#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/cvr_sources.h"
#include "model/labour/domain/project_labour_model.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace pellorin::cvr {

// Everything the CVR workbook shows of one period of one financial statement. For a closed period
// the caller passes the figures frozen at close (see cvrXlsxClosedPeriodInputs).
struct CvrXlsxData {
    QString companyName;
    QString projectName;
    QString statementName;
    QString clientName;  // "Not set" when the project has none
    QString jobNumber;   // "Not set" when the project has none
    QString generatedAt; // local time, "dd/MM/yyyy HH:mm"
    CvrRecord record;
    CvrFinancialPosition position;
    // Work completed per line: a fraction (0..1) or a percentage (above 1); absent when unknown.
    QMap<QString, double> progressByLineId;
    QMap<QString, QList<CvrApprovedVariationSource>> approvedVariationsByLineId;
    ProjectLabourModel labourModel;
    std::optional<QByteArray> logoBytes;
    // The day the labour forecast counts from, and the moment stamped on the workbook.
    QDate today = QDate::currentDate();
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
};

inline constexpr auto cvrWorkbookContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// The seven-sheet CVR workbook: every figure it computes is a live formula with the app's own
// figure cached beside it, recalculated when the workbook opens. Throws archive::ArchiveError
// when the archive cannot be written.
QByteArray buildCvrXlsx(const CvrXlsxData &data);
// The same on a worker thread, over its own copy of the data.
QCoro::Task<QByteArray> buildCvrXlsxInBackground(CvrXlsxData data);

// "<project>-<statement>-<period ending>-<live|closed>-cvr.xlsx", names made file-safe.
QString cvrXlsxFileName(const QString &projectName, const QString &statementName, const CvrRecord &record);

// The approved client variations counted as each line's income in an open period: a source tied
// to a line goes to it; any other goes to every subcontractor line of the same trade.
QMap<QString, QList<CvrApprovedVariationSource>>
cvrXlsxVariationsByLine(const CvrRecord &record, const QList<CvrApprovedVariationSource> &sources);

// A closed period shows what was frozen at close: the snapshot's statement name, agreed value and
// pending movement (each falling back to the live one), variations, programme progress and, when
// stored, labour model. An open record leaves `data` as it is.
void cvrXlsxClosedPeriodInputs(CvrXlsxData &data);

} // namespace pellorin::cvr
