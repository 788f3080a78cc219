#pragma once

#include "core/platform/file_download.h"
#include "model/labour/domain/project_labour_model.h"
#include "model/projects/domain/project.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {
namespace pdfkit {
struct Document;
}
} // namespace pellorin

namespace pellorin::labour {

// The operational labour model as a printable schedule: one landscape A4 group of ten weeks at a
// time, each with its title block, four summary cards, a table of operatives per labour type and
// week, and a footer. A group with more labour types than fit on its page continues on further
// pages under the same title block and table heading; pages are numbered over the whole document.
// Only the operational plan is printed. Keeps nothing between calls.
class LabourModelPdfService {
public:
    // Loads the PDF fonts and builds on a worker thread. Without logo bytes (or with empty ones) the
    // app's report logo is drawn. `issued` is today when not given.
    static QCoro::Task<QByteArray> buildOperationsLabourModel(std::optional<QByteArray> logo, QString companyName,
                                                              ProjectLabourModel model, Project project,
                                                              QList<QDate> weeks,
                                                              std::optional<QDate> issued = std::nullopt);
    // The document itself (the fonts must be loaded and `logo` must not be empty).
    static pdfkit::Document document(const QByteArray &logo, const QString &companyName,
                                     const ProjectLabourModel &model, const Project &project, const QList<QDate> &weeks,
                                     const QDate &issued);

    struct Shared {
        QByteArray bytes;
        bool written = false; // false: the user cancelled the save
    };
    // Builds the document and offers it to be saved through `choose` under shareFileName(); failures
    // of either step reach the caller.
    static QCoro::Task<Shared> shareOperationsLabourModel(SaveLocationChooser choose, std::optional<QByteArray> logo,
                                                          QString companyName, ProjectLabourModel model,
                                                          Project project, QList<QDate> weeks);
    // "kings-road-phase-2-operational-labour-model.pdf"; "pellorin-…" when the name has no letters
    // or digits.
    static QString shareFileName(const QString &projectName);
};

// The printed days of a week: "MON-FRI" for exactly Monday to Friday, otherwise one letter a day
// ("M T W T F S"), ascending; empty for no days.
QString labourPdfDaysText(const QList<int> &days);

} // namespace pellorin::labour
