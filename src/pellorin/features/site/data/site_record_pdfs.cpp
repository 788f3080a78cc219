/*
 * Holds the PDF builders bound at start-up and runs them on request for the diary and survey
 * screens. Both build functions look up their builder when called, throw an AppError if it is
 * unbound, and otherwise await its bytes.
 */
#include "features/site/data/site_record_pdfs.h"

#include "core/errors/app_error.h"

namespace pellorin {

namespace {

// The static is created on first use, so binding does not depend on the initialisation order of
// other globals.
SiteRecordPdfBuilders &boundRecordPdfBuilders() {
    static SiteRecordPdfBuilders builders;
    return builders;
}

} // namespace

// Replaces the whole set: a member left empty in the argument unbinds that report.
void setSiteRecordPdfBuilders(SiteRecordPdfBuilders builders) { boundRecordPdfBuilders() = std::move(builders); }

bool dailySiteDiaryPdfBound() { return bool(boundRecordPdfBuilders().dailySiteDiary); }

bool siteSurveyPdfBound() { return bool(boundRecordPdfBuilders().siteSurvey); }

QCoro::Task<QByteArray> buildProjectDailySiteDiaryPdf(QList<ProjectActionItem> entries, Project project,
                                                      QString title) {
    // The copy lives in this coroutine's frame, so the callable and its captures last until the
    // awaited build ends, even if the builders are bound again meanwhile.
    const auto builder = boundRecordPdfBuilders().dailySiteDiary;
    if (!builder) {
        throw AppError(QString::fromUtf8(dailySiteDiaryPdfUnavailableMessage));
    }
    auto building = builder(std::move(entries), std::move(project), std::move(title));
    co_return co_await std::move(building);
}

QCoro::Task<QByteArray> buildProjectSiteSurveyPdf(QList<ProjectActionItem> drawings, Project project,
                                                  QList<ProjectActionItem> items, QString title) {
    const auto builder = boundRecordPdfBuilders().siteSurvey;
    if (!builder) {
        throw AppError(QString::fromUtf8(siteSurveyPdfUnavailableMessage));
    }
    auto building = builder(std::move(drawings), std::move(project), std::move(items), std::move(title));
    co_return co_await std::move(building);
}

} // namespace pellorin
