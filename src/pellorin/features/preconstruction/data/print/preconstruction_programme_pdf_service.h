#pragma once

#include "model/preconstruction/domain/preconstruction_programme.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::pdfkit {
struct Document;
}

namespace pellorin::preconstruction {

// The preconstruction master programme on A3 landscape: on every page the ten-week estimator
// workload of all rows, then eleven tenders with their bars. An estimator list too long to leave
// room for the tenders is printed on pages of its own first. Saving and sharing are the caller's.
class PreconstructionMasterProgrammePdfService {
public:
    static constexpr int rowsPerPage = 11;

    // Loads the app's PDF fonts and builds the document on a worker thread. Font and writer
    // failures reach the caller. `issued` is today when not given.
    static QCoro::Task<QByteArray> build(std::optional<QByteArray> companyLogoBytes, QString companyName,
                                         QList<PreconstructionProgrammeRow> rows, QDateTime weekStart,
                                         std::optional<QDate> issued = std::nullopt);
    // The document itself (the fonts must be loaded).
    static pdfkit::Document document(const std::optional<QByteArray> &companyLogoBytes, const QString &companyName,
                                     QList<PreconstructionProgrammeRow> rows, const QDateTime &weekStart,
                                     const QDate &issued);
};

namespace detail {
// A badge colour: `colour` with its HSL lightness multiplied by `factor`, at most 1.
QColor programmeLightened(const QColor &colour, double factor);
} // namespace detail

} // namespace pellorin::preconstruction
