#pragma once

#include "features/reports/domain/evidence_report_data.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>

#include <optional>

namespace pellorin::pdfkit {
struct Document;
}

namespace pellorin::reports {

// The "Project Evidence Report": front matter with the project's headline counts and open
// exceptions, then the chosen evidence sections as ruled tables, on A4 landscape. It counts photos
// and never draws them; the workspace logo is its only image.
class EvidenceReportPdfService {
public:
    // Loads the app's PDF fonts, then lays out and writes the document on a worker thread over a
    // copy of the inputs. `now` (the generated time and every figure that depends on today) is the
    // current time when not given. Failures (fonts, an unreadable logo, the writer) reach the caller.
    static QCoro::Task<QByteArray> build(EvidenceReportInputs inputs, std::optional<QDateTime> now = std::nullopt);

    // The document (the fonts must be loaded). Safe on any thread: it reads only its arguments.
    static pdfkit::Document document(const EvidenceReportInputs &inputs, const QDateTime &now);
};

} // namespace pellorin::reports
