#pragma once

#include "model/records/domain/design_record.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin {

namespace pdfkit {
struct Document;
}

struct DesignRegisterPdfOptions {
    // The title column shows section and stage lines ("ACTION / SECTION / STAGE").
    bool combined = false;
    // Rows in register order with a "RIBA STAGE ..." heading at each change of stage.
    bool groupByStage = false;
    // The project health check: no "Design section" facts; only rows with notes or evidence get details.
    bool healthChecklist = false;
    bool issuedOnly = false;
    // Record id -> group label; a heading row at each change of label.
    QMap<QString, QString> recordGroupLabels;
    std::optional<QString> reportTitle;
    // The moment of the export (dates the header, decides what is overdue); now when not given.
    std::optional<QDateTime> now;
};

// Turns a project's design records into the landscape register PDF (the design management register,
// or with the health-check options the project health check). Saving, sharing and logging the file
// are the caller's.
class DesignRegisterPdfService {
public:
    // Loads the app's PDF fonts and builds the document on a worker thread. Font and writer failures
    // reach the caller.
    static QCoro::Task<QByteArray> build(ProgrammeTitleDefaults titleDefaults, Project project,
                                         QList<DesignRecord> records, DesignRegisterPdfOptions options = {});
    // The document itself, laid out on the calling thread by pdfkit::renderPdf.
    static pdfkit::Document document(const ProgrammeTitleDefaults &titleDefaults, const Project &project,
                                     const QList<DesignRecord> &records, const DesignRegisterPdfOptions &options);
};

} // namespace pellorin
