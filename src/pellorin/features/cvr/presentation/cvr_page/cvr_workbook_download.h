#pragma once

#include "features/cvr/data/cvr_xlsx.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin::cvr {

namespace cvr_workbook_download {
// Followed by the error's text.
inline const QString failed = QStringLiteral("CVR Excel could not be created. ");
} // namespace cvr_workbook_download

// What the workbook of the period on screen is made from.
struct CvrWorkbookSources {
    CvrRecord record;
    StoredCommercialDocument document;
    Project project;
    ProgrammeTitleDefaults defaults = ProgrammeTitleDefaults::builtIn();
    std::optional<QString> programmeStateJson;
    // The page's labour model; a closed period's own stored one takes its place.
    ProjectLabourModel labourModel;
    // The live approved variations each line carries, as the page shows them.
    QMap<QString, QList<CvrApprovedVariationSource>> approvedVariationsByLine;
    QDateTime now = QDateTime::currentDateTime();
    QDate today = QDate::currentDate();
};

// The workbook's inputs: an open period with the live commercial position, programme progress and
// variations; a closed one with what was frozen at its close.
CvrXlsxData cvrWorkbookInputs(const CvrWorkbookSources &sources);

// "Live CVR Excel downloaded." or "Closed 31 Mar 2025 CVR Excel downloaded.".
QString cvrWorkbookDownloadedMessage(const CvrRecord &record);

} // namespace pellorin::cvr
