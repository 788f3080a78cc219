// The repository's reads of what a tender's planning project holds and of the tender a delivery
// project came from.

#include "backend/backend_client.h"
#include "core/values/json_value_text.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "model/preconstruction/data/preconstruction_repository.h"
#include "model/preconstruction/domain/retained_record.h"
#include "model/preconstruction/domain/preconstruction_rows.h"

#include <QJsonArray>
#include <QUuid>

namespace pellorin {

namespace {

// QUuid also parses ids in braces, which have 38 characters; the length check admits just the
// plain form of 32 digits and 4 hyphens. The nil UUID is refused as well.
bool isUuidText(const QString &id) { return id.size() == 36 && !QUuid::fromString(id).isNull(); }

// Shifts a stored time to the machine's time zone for display; a value without a readable time
// stays unset.
std::optional<QDateTime> localTimeOf(const QJsonValue &value) {
    const std::optional<QDateTime> time = precon::dateTime(value);
    return time ? std::optional<QDateTime>(time->toLocalTime()) : std::nullopt;
}

} // namespace

// Answers whether a project has at least one row in a table. The column is selected merely to have
// something to return, and an empty category means no category filter.
QCoro::Task<bool> PreconstructionRepository::anyRow(QString tableName, QString column, QString projectId,
                                                    QString category) {
    backend::RestQuery query = table(tableName);
    query.select(column).eq("project_id", projectId);
    if (!category.isEmpty()) {
        query.eq("category", category);
    }
    // One row is enough to prove existence, so a project with hundreds of rows costs no more than
    // a project with one.
    query.limit(1);
    const QJsonArray rows = co_await query.rows();
    co_return !rows.isEmpty();
}

QCoro::Task<bool> PreconstructionRepository::hasInitialSiteVisit(QString projectId) {
    // This hands back the task of anyRow directly and is no coroutine itself. Moving the id is
    // fine because anyRow takes its parameters by value and keeps them in its own frame.
    return anyRow(QStringLiteral("project_action_items"), QStringLiteral("id"), std::move(projectId),
                  QStringLiteral("Site survey"));
}

QCoro::Task<bool> PreconstructionRepository::hasLabourModel(QString projectId) {
    return anyRow(QStringLiteral("project_labour_models"), QStringLiteral("project_id"), std::move(projectId));
}

QCoro::Task<bool> PreconstructionRepository::hasProgramme(QString projectId) {
    return anyRow(QStringLiteral("programme_states"), QStringLiteral("project_id"), std::move(projectId));
}

QCoro::Task<PlanningProjectDates> PreconstructionRepository::planningProjectDates(QString projectId) {
    backend::RestQuery query = table(QStringLiteral("projects"));
    query.select(QStringLiteral("project_start_date, proposed_handover_date, forecast_handover_date"))
        .eq("id", projectId)
        .limit(1);
    const std::optional<QJsonObject> row = co_await query.maybeSingle();
    PlanningProjectDates dates;
    // An unknown project gives both dates unset, the same answer as a project without dates.
    if (!row) {
        co_return dates;
    }
    dates.start = localTimeOf(row->value(QLatin1String("project_start_date")));
    // The forecast handover wins over the proposed one. With a forecast of 20 May and a proposal
    // of 1 May the result is 20 May; with no forecast it is 1 May.
    dates.handover = localTimeOf(row->value(QLatin1String("forecast_handover_date")));
    if (!dates.handover) {
        dates.handover = localTimeOf(row->value(QLatin1String("proposed_handover_date")));
    }
    co_return dates;
}

QCoro::Task<std::optional<RetainedPreconstructionRecord>>
PreconstructionRepository::loadRetainedRecordForProject(QString projectId) {
    // An id that is not a plain UUID cannot name a project here, so it ends without a request and
    // before it is put into the filter text below.
    if (!isUuidText(projectId)) {
        co_return std::nullopt;
    }
    // The id goes in through the query builder's quoting, so it can only ever be a value.
    const QString quoted = backend::RestQuery::quoteListItem(projectId);
    backend::RestQuery tenders = table(QStringLiteral("intelligence_tenders"));
    // The project may be the one the tender was won into or the one it was planned in. If several
    // tenders match, the one updated last is taken.
    tenders
        .select(QStringLiteral("id, tender_name, client_name, tender_value, tender_return_at, lead_estimator_name, "
                               "planning_project_id, won_project_id"))
        .or_(QStringLiteral("won_project_id.eq.") + quoted + QStringLiteral(",planning_project_id.eq.") + quoted)
        .order(QStringLiteral("updated_at"), backend::OrderOptions{.ascending = false})
        .limit(1);
    const QJsonArray found = co_await tenders.rows();
    if (found.isEmpty()) {
        co_return std::nullopt;
    }
    // withMargins works on arrays, so the single tender goes in as an array of one and is taken
    // out again.
    const QJsonArray withMargin = co_await withMargins(found);
    const QJsonObject tender = withMargin.first().toObject();

    backend::RestQuery baselines = table(QStringLiteral("intelligence_tender_award_baselines"));
    baselines.select(QStringLiteral("project_id, programme_state, programme_tasks, labour_model, captured_at"))
        .eq("tender_id", jsonValueText(tender.value(QLatin1String("id"))))
        .limit(1);
    // A tender without an award baseline still gives a record: fromRows then receives an empty
    // object in place of the baseline.
    const QJsonArray baseline = co_await baselines.rows();
    RetainedPreconstructionRecord record = RetainedPreconstructionRecord::fromRows(
        tender, baseline.isEmpty() ? QJsonObject() : baseline.first().toObject(), projectId);
    // The count is used for the warning alone; the record is returned whether or not some
    // programme rows were unreadable.
    if (const int unreadable = retainedProgramme(record).unreadable; unreadable > 0) {
        qCWarning(lcPreconstruction) << "Retained tender programme: left out" << unreadable
                                     << "captured rows of an unreadable shape";
    }
    co_return record;
}

} // namespace pellorin
