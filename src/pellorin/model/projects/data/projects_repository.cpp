/*
 * Reads and writes project rows through the backend and completes them from two further sources:
 * the money columns, which a separate procedure answers, and a locally stored document of details
 * per project. A read fetches the row, then the money, then lays the stored document over it. A
 * write goes to the backend first and tells the change notifier last, so a failure on the way
 * leaves the readers untold. Status corrections found while listing are sent by detached
 * coroutines, which share one set of keys for the whole process.
 */
#include "model/projects/data/projects_repository.h"
#include <QCoreApplication>
#include "async/detach.h"
#include "model/projects/data/projects_logging.h"

#include "model/projects/domain/project_detail_overrides.h"

#include "async/timeout.h"
#include "backend/errors.h"
#include "core/platform/app_settings.h"
#include "core/values/calendar.h"
#include "core/values/row_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSet>

namespace pellorin {

namespace {

const QString projectsTable = QStringLiteral("projects");

// UTC with milliseconds, so the text ends like "T09:30:00.000Z" and does not depend on the time
// zone of the machine.
QString utcNowIso() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// The backend's refusal code of a failure, when it is a refusal of the table interface.
struct Refusal {
    // Either a "PGRST…" code from the gateway or a five-character SQLSTATE from the database; both
    // kinds are compared as plain text below.
    QString code;
    // Becomes the text of ProjectCompletionException when a completion is refused, so the
    // database's own wording is what the caller gets.
    QString message;
};
std::optional<Refusal> refusalOf(const std::exception &error) {
    // The pointer form of the cast gives null for any other exception instead of throwing. Callers
    // then see no refusal and let the original exception pass on unchanged.
    if (const auto *refused = dynamic_cast<const backend::PostgrestError *>(&error)) {
        return Refusal{refused->code(), refused->message()};
    }
    return std::nullopt;
}

// The columns an older schema may lack ("PGRST204" from the gateway, "42703" from the database),
// or a status the schema's check does not accept ("23514").
bool asksForReducedPayload(const Refusal &refusal) {
    // These codes make updateProject and createProject write once more with fewer columns.
    // Widening the list would turn other refusals into a silent loss of the columns that the
    // smaller payload leaves out.
    return refusal.code == QLatin1String("PGRST204") || refusal.code == QLatin1String("42703") ||
           refusal.code == QLatin1String("23514");
}

// A table or view this backend does not have reads as empty; nothing else does.
bool isMissingTable(const Refusal &refusal) {
    return refusal.code == QLatin1String("PGRST205") || refusal.code == QLatin1String("42P01");
}

// Brings the answer shapes together: [{"id":"a"}] and {"id":"a"} both give {"id":"a"}. An empty
// array, two or more rows, or null give an empty object, which updateProject and
// verifyStatusUpdate take for a write that did not happen.
QJsonObject singleRow(const QJsonValue &answer) {
    if (answer.isArray()) {
        const QJsonArray rows = answer.toArray();
        return rows.size() == 1 ? rows.first().toObject() : QJsonObject();
    }
    return answer.toObject();
}

// The procedure or the row must answer the project id and the status that was asked for.
void verifyStatusUpdate(const QJsonValue &answer, const QString &projectId, const QString &stored) {
    const QJsonObject row = singleRow(answer);
    const auto id = rows::textForm(row.value(QLatin1String("id")));
    const auto status = rows::textForm(row.value(QLatin1String("status")));
    // An id or status missing from the answer counts as a mismatch. The id must match exactly,
    // while the answered status may carry outer spaces.
    if (!id || *id != projectId || !status || status->trimmed() != stored) {
        throw AppError(QString::fromUtf8(projectsdata::statusNotSaved));
    }
}

// A free function that takes all it needs by value, because writeBackStatus runs it detached and
// may outlive the repository that started it. ProjectsRepository::updateStatus goes the same way.
QCoro::Task<> updateStatusOn(std::shared_ptr<AccountsBackend> backend, QString projectId, ProjectStatus status) {
    const QString stored = projectstatus::storedText(status);
    try {
        const QJsonObject params{{QStringLiteral("p_project_id"), projectId}, {QStringLiteral("p_status"), stored}};
        const QString procedure = QStringLiteral("update_project_status");
        const QJsonValue answer = co_await backend->rpc(procedure, params);
        verifyStatusUpdate(answer, projectId, stored);
    } catch (const std::exception &error) {
        const auto refusal = refusalOf(error);
        // "23514" is the database's check violation. Only for a move to completed is it turned
        // into the completion exception; for other statuses it stays an ordinary refusal.
        if (refusal && status == ProjectStatus::completed && refusal->code == QLatin1String("23514")) {
            throw ProjectCompletionException(refusal->message);
        }
        // A bare throw keeps the type of the exception, so callers can still read its refusal
        // code.
        throw;
    }
}

// Runs unawaited: a failed write-back is forgotten so that the next read of the register tries again.
QCoro::Task<> writeBackStatus(std::shared_ptr<AccountsBackend> backend, projectregister::StatusWriteBack writeBack) {
    // Worked out before the first suspension, so that the catch branch removes the same key that
    // listProjects inserted.
    const QString key = writeBack.key();
    try {
        co_await updateStatusOn(std::move(backend), writeBack.projectId, writeBack.status);
    } catch (const std::exception &error) {
        qCDebug(lcProjects) << "status write-back failed:" << error.what();
        // On success the key is left in the set, and listProjects goes on skipping that
        // write-back. Removing it there too would send the update again whenever a listing still
        // held the old status.
        projectsdata::automaticStatusUpdatesInFlight().remove(key);
    }
}

// Keeps the stored overrides of a project; a store that cannot be written costs nothing but the copy.
void storeOverrides(const DetailOverrideStore &store, const QString &projectId, const QJsonObject &document) {
    // Catches what store.write throws directly. The store made by appSettings() only starts its
    // write here; a later failure of it is logged by writeSettingQuietly.
    try {
        // The whole document replaces what was stored under the key, so a caller that changes a
        // few columns has to read and merge first, as patchOverrides does.
        store.write(detailoverrides::settingKey(projectId),
                    QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &error) {
        qCDebug(lcProjects) << "stored details not saved:" << error.what();
    }
}

// Adds the written columns to the project's stored overrides; a store that cannot be read keeps
// what it had (the backend already holds the values).
void patchOverrides(const DetailOverrideStore &store, const QString &projectId, const QJsonObject &values) {
    try {
        const auto storedText = store.read(detailoverrides::settingKey(projectId));
        QJsonObject document;
        // No text, or only blanks, starts from an empty document, so the first patch of a project
        // creates one.
        if (storedText && !storedText->trimmed().isEmpty()) {
            const QJsonDocument decoded = QJsonDocument::fromJson(storedText->toUtf8());
            if (!decoded.isObject()) {
                // Caught below, which ends the patch before anything is written: text that is no
                // JSON object stays in the store as it is.
                throw AppError(QStringLiteral("stored details are not an object"));
            }
            document = decoded.object();
        }
        storeOverrides(store, projectId, detailoverrides::patched(document, values, QDateTime::currentDateTimeUtc()));
    } catch (const std::exception &error) {
        qCDebug(lcProjects) << "project dates not kept locally:" << error.what();
    }
}

// A failed read looks to callers like a project with nothing stored, so one unreadable setting
// cannot keep the whole register from loading.
std::optional<QString> readOverrides(const DetailOverrideStore &store, const QString &projectId) {
    try {
        return store.read(detailoverrides::settingKey(projectId));
    } catch (const std::exception &error) {
        qCDebug(lcProjects) << "stored details not read:" << error.what();
        return std::nullopt;
    }
}

// The parameters are taken by value on purpose: the coroutine is detached, and references to the
// caller's strings would dangle after the first suspension.
QCoro::Task<> writeSettingQuietly(QString key, QString text) {
    try {
        co_await writeAppSetting(key, text);
    } catch (const std::exception &error) {
        qCDebug(lcProjects) << "stored details not written:" << error.what();
    }
}

// Puts a fixed sentence before the reason, as in "The project was not deleted. " followed by the
// failure's message. Its callers throw the result in place of the original exception, so the type
// of that one is not kept.
AppError failedWrite(const char *what, const std::exception &error) {
    return AppError(QStringLiteral("%1 %2").arg(QLatin1String(what), failureMessage(error)));
}

// The money columns of a project are commercial: the row never carries them, the procedure answers
// them to members with the commercial right.
const QStringList moneyColumns{QStringLiteral("contract_value"), QStringLiteral("original_tender_sum"),
                               QStringLiteral("purchase_order_value"), QStringLiteral("letter_of_intent_value")};
// With 250 ids the fallback sends three selects, of 100, 100 and 50 ids.
constexpr qsizetype moneyBatch = 100; // ids per address when read from the rows

// A backend that has no such procedure ("PGRST202" from the gateway, "42883" from the database).
bool isMissingProcedure(const std::exception &error) {
    const auto refusal = refusalOf(error);
    return refusal && (refusal->code == QLatin1String("PGRST202") || refusal->code == QLatin1String("42883"));
}

// Adds each answered row under its project id, read from `key`.
void keyByProject(const QJsonArray &rows, const QString &key, QHash<QString, QJsonObject> &out) {
    // Adds to the map without clearing it, so the batches of the fallback add up. Rows without an
    // id are skipped, and of two rows with the same id the later one stays.
    for (const QJsonValue &row : rows) {
        const QJsonObject o = row.toObject();
        if (const auto id = rows::textForm(o.value(key))) {
            out.insert(*id, o);
        }
    }
}

// The money columns of the projects named that the caller may read, by project id: one request,
// since the ids travel in its body however many there are. A backend without the procedure keeps
// them readable in the row, where they are read instead, a batch of ids per address.
QCoro::Task<QHash<QString, QJsonObject>> commercialValues(std::shared_ptr<AccountsBackend> backend, QStringList ids) {
    // An id that is missing from this map means that the caller may not read that project's money.
    // updateProject relies on this to decide whether it may write the money columns, so a failed
    // read has to throw here rather than return an empty map.
    QHash<QString, QJsonObject> out;
    if (ids.isEmpty()) {
        co_return out;
    }
    // Carries the outcome out of the catch block, since C++ does not allow co_await inside a
    // handler and the fallback has to await its selects.
    bool missing = false;
    try {
        const QJsonObject params{{QStringLiteral("p_project_ids"), QJsonArray::fromStringList(ids)}};
        // An answer that is not an array becomes an empty one through toArray(), and so gives no
        // values for any project.
        keyByProject((co_await backend->rpc(QStringLiteral("project_commercial_values"), params)).toArray(),
                     QStringLiteral("project_id"), out);
    } catch (const std::exception &error) {
        if (!isMissingProcedure(error)) {
            throw;
        }
        missing = true;
    }
    if (!missing) {
        co_return out;
    }
    // The offset runs 0, 100, 200 and so on; mid() shortens the last batch to the ids that remain.
    for (qsizetype at = 0; at < ids.size(); at += moneyBatch) {
        RowQuery query;
        query.table = projectsTable;
        query.columns = QStringLiteral("id, contract_value, original_tender_sum, purchase_order_value, "
                                       "letter_of_intent_value");
        query.filters = {
            RowFilter{QStringLiteral("id"), RowFilter::Op::in, QJsonArray::fromStringList(ids.mid(at, moneyBatch))}};
        // The rows are keyed by id, so an order would serve nothing.
        query.orderBy.reset();
        keyByProject(co_await backend->select(query), QStringLiteral("id"), out);
    }
    co_return out;
}

// The project ids of rows.
QStringList idsOf(const QJsonArray &rows) {
    QStringList ids;
    for (const QJsonValue &row : rows) {
        // Rows without a readable id are left out, so the list can be shorter than the rows and
        // must not be matched to them by position.
        if (const auto id = rows::textForm(row.toObject().value(QLatin1String("id")))) {
            ids.append(*id);
        }
    }
    return ids;
}

// The rows with the money columns put in where the caller may read them; the others are left
// without them.
QJsonArray withMoney(QJsonArray rows, const QHash<QString, QJsonObject> &values) {
    // The array is the function's own copy and is changed in place; rows are neither added nor
    // dropped, which the single-row withCommercialValues depends on.
    for (QJsonValueRef row : rows) {
        QJsonObject o = row.toObject();
        const auto found = values.constFind(rows::textForm(o.value(QLatin1String("id"))).value_or(QString()));
        if (found == values.cend()) {
            continue;
        }
        for (const QString &column : moneyColumns) {
            // A column that the answer lacks comes back as Undefined, and QJsonObject::insert
            // removes the key for that value, so no stale amount stays in the row.
            o.insert(column, found->value(column));
        }
        // toObject() gave a copy; without this assignment through the reference the array would
        // keep the row without its money.
        row = o;
    }
    return rows;
}

// Each row with the money columns the caller may read. A read of them that fails leaves the rows
// without them: the projects still show, their contract values blank until the next read.
QCoro::Task<QJsonArray> withCommercialValues(std::shared_ptr<AccountsBackend> backend, QJsonArray rows) {
    // Collected before the rows are moved into withMoney at the end.
    const QStringList ids = idsOf(rows);
    if (ids.isEmpty()) {
        co_return rows;
    }
    QHash<QString, QJsonObject> values;
    try {
        values = co_await commercialValues(std::move(backend), ids);
    } catch (const std::exception &error) {
        // After a failure the map is still empty, so withMoney hands the rows back unchanged. This
        // is a warning and not a debug line because the user sees the blanks.
        qCWarning(lcProjects) << "the projects' contract values were not read:" << error.what();
    }
    co_return withMoney(std::move(rows), values);
}

// The money columns of the rows' projects that the caller may read, by project id; none when the
// read of them fails, as above.
QCoro::Task<QHash<QString, QJsonObject>> readableCommercialValues(std::shared_ptr<AccountsBackend> backend,
                                                                  QStringList ids) {
    // Serves the listing, which wants the map itself and can live without it. Saving must not use
    // this version: a failed read would look like a missing right.
    QHash<QString, QJsonObject> values;
    if (ids.isEmpty()) {
        co_return values;
    }
    try {
        values = co_await commercialValues(std::move(backend), ids);
    } catch (const std::exception &error) {
        qCWarning(lcProjects) << "the projects' contract values were not read:" << error.what();
    }
    co_return values;
}

// Wraps the row in an array of one so that both forms share the same path. An empty object has no
// id, sends no request and comes back empty; first() is valid because the array keeps its size.
QCoro::Task<QJsonObject> withCommercialValues(std::shared_ptr<AccountsBackend> backend, QJsonObject row) {
    QJsonArray one;
    one.append(row);
    const QJsonArray rows = co_await withCommercialValues(std::move(backend), std::move(one));
    co_return rows.first().toObject();
}

// Joins the row and its money in one coroutine, so that getProject can put a single time limit
// around both requests. The backend pointer is moved only after the first request has been
// answered.
QCoro::Task<QJsonObject> projectRow(std::shared_ptr<AccountsBackend> backend, RowQuery query) {
    const QJsonObject row = co_await backend->selectSingle(query);
    co_return co_await withCommercialValues(std::move(backend), row);
}

} // namespace

// Reading answers at once, while writing only starts the write and returns. A caller therefore
// does not learn whether the text was stored, and nothing waits for it.
DetailOverrideStore DetailOverrideStore::appSettings() {
    return DetailOverrideStore{[](const QString &key) { return readAppSetting(key); },
                               [](const QString &key, const QString &text) {
                                   async::detach(writeSettingQuietly(key, text), QCoreApplication::instance(),
                                                 lcProjects);
                               }};
}

namespace projectsdata {

std::optional<QString> refusalCode(const std::exception &error) {
    const auto refusal = refusalOf(error);
    return refusal ? std::optional<QString>(refusal->code) : std::nullopt;
}

bool isMissingTable(const std::exception &error) {
    const auto refusal = refusalOf(error);
    // The qualified name is needed: inside projectsdata the overload for exceptions hides the one
    // that takes a Refusal.
    return refusal && pellorin::isMissingTable(*refusal);
}

// Meant to be called from a catch block. It returns normally for every failure except a check
// violation, so the caller still has to rethrow or handle the rest.
void rethrowCompletionRefusal(const std::exception &error) {
    const auto refusal = refusalOf(error);
    if (refusal && refusal->code == QLatin1String("23514")) {
        throw ProjectCompletionException(refusal->message);
    }
}

// The four money columns are left out here and come from commercialValues. The same list serves as
// the returning columns of inserts and updates, so a row just written has the same shape as one
// that was read.
QString registerColumns() {
    return QStringLiteral(
        "id, workspace_id, project_name, job_number, client_name, client_contact_name, client_phone, client_email, "
        "client_address, site_address, project_start_date, proposed_handover_date, forecast_handover_date, "
        "defects_start_date, defects_end_date, defects_inspection_date, defects_liability_months, handover_status, "
        "delay_notes, status, created_at, created_by, purchase_order_reference, current_valuation, "
        "retention_percentage, "
        "certified_percentage, project_manager_name, project_manager_phone, project_manager_email, site_manager_name, "
        "site_manager_phone, site_manager_email, quantity_surveyor_name, quantity_surveyor_phone, "
        "quantity_surveyor_email, archived_at, archived_by, project_visibility, status_changed_at, procurement_route, "
        "contractor_design, design_stage, design_approach, updated_at");
}

// The full form is tried first; the reduced form is for a schema that refused it. Both name the
// request, the workspace, the project, the site address, two dates and both statuses.
// createProject hands the whole draft to the local document in either case.
QJsonObject projectPayload(const ProjectDraft &draft, bool full) {
    QJsonObject p;
    // Sent in both forms: it is what lets a repeated creation find the row of the earlier attempt
    // instead of adding a second project.
    p.insert(QStringLiteral("creation_request_id"), draft.requestId);
    p.insert(QStringLiteral("workspace_id"), draft.values.workspaceId.value_or(QString()));
    p.insert(QStringLiteral("project_name"), draft.values.projectName);
    if (full) {
        p.insert(QStringLiteral("job_number"), projectrows::trimmedTextColumn(draft.values.jobNumber));
        p.insert(QStringLiteral("client_name"), projectrows::trimmedTextColumn(draft.values.clientName));
        p.insert(QStringLiteral("client_contact_name"), projectrows::trimmedTextColumn(draft.values.clientContactName));
        p.insert(QStringLiteral("client_phone"), projectrows::trimmedTextColumn(draft.values.clientPhone));
        p.insert(QStringLiteral("client_email"), projectrows::trimmedTextColumn(draft.values.clientEmail));
        p.insert(QStringLiteral("client_address"), projectrows::trimmedTextColumn(draft.values.clientAddress));
    }
    p.insert(QStringLiteral("site_address"), projectrows::trimmedTextColumn(draft.values.siteAddress));
    p.insert(QStringLiteral("project_start_date"), projectrows::dateColumn(draft.values.projectStartDate));
    p.insert(QStringLiteral("proposed_handover_date"), projectrows::dateColumn(draft.values.proposedHandoverDate));
    if (full) {
        p.insert(QStringLiteral("defects_start_date"), projectrows::dateColumn(draft.values.defectsStartDate));
        p.insert(QStringLiteral("defects_end_date"), projectrows::dateColumn(draft.values.defectsEndDate));
        p.insert(QStringLiteral("defects_inspection_date"),
                 projectrows::dateColumn(draft.values.defectsInspectionDate));
        // An absent number is sent as an explicit null, because a bare optional has no JSON form;
        // zero months stay zero.
        p.insert(QStringLiteral("defects_liability_months"), draft.values.defectsLiabilityMonths
                                                                 ? QJsonValue(*draft.values.defectsLiabilityMonths)
                                                                 : QJsonValue(QJsonValue::Null));
    }
    // A new project starts on track whatever the draft holds.
    p.insert(QStringLiteral("handover_status"), QStringLiteral("on_track"));
    p.insert(QStringLiteral("status"), projectstatus::storedText(draft.values.status));
    if (full) {
        p.insert(QStringLiteral("contract_value"), projectrows::numberColumn(draft.values.contractValue));
        p.insert(QStringLiteral("original_tender_sum"), projectrows::numberColumn(draft.values.originalTenderSum));
        p.insert(QStringLiteral("purchase_order_value"), projectrows::numberColumn(draft.values.purchaseOrderValue));
        p.insert(QStringLiteral("letter_of_intent_value"), projectrows::numberColumn(draft.values.letterOfIntentValue));
        p.insert(QStringLiteral("retention_percentage"), projectrows::numberColumn(draft.values.retentionPercentage));
        p.insert(QStringLiteral("purchase_order_reference"),
                 projectrows::trimmedTextColumn(draft.values.purchaseOrderReference));
        // Contacts start as null even when the draft carries some; updateTeamContact fills them in
        // later, under the same column names.
        for (const char *column : {"project_manager_name", "project_manager_phone", "project_manager_email",
                                   "site_manager_name", "site_manager_phone", "site_manager_email",
                                   "quantity_surveyor_name", "quantity_surveyor_phone", "quantity_surveyor_email"}) {
            p.insert(QLatin1String(column), QJsonValue(QJsonValue::Null));
        }
        p.insert(QStringLiteral("procurement_route"), procurementroute::name(draft.values.procurementRoute));
        p.insert(QStringLiteral("contractor_design"), draft.values.contractorDesign);
    }
    return p;
}

QSet<QString> &automaticStatusUpdatesInFlight() {
    // One set for the process, created at the first call and shared by all repositories, so a
    // repository that is built anew does not repeat write-backs already sent. There is no lock, so
    // its users have to stay on one thread.
    static QSet<QString> keys;
    return keys;
}

} // namespace projectsdata

// The day comes as a function, not a value, because the repository can live past midnight and each
// read asks for the current day. The notifier is what reaches the providers that watch
// projectsChanged.
ProjectsRepository::ProjectsRepository(std::shared_ptr<AccountsBackend> backend, DetailOverrideStore overrides,
                                       std::function<QDate()> today, state::ChangeNotifier changes)
    : m_backend(std::move(backend)), m_overrides(std::move(overrides)), m_today(std::move(today)),
      m_changes(std::move(changes)) { }

QCoro::Task<QList<Project>> ProjectsRepository::listProjects(QString workspaceId) {
    // Keeps the repository alive while the coroutine is suspended, even if the provider drops its
    // pointer meanwhile. It also means that the object must be owned by a shared_ptr; the other
    // coroutines here do the same.
    const auto self = shared_from_this();
    RowQuery query;
    query.table = projectsTable;
    query.columns = projectsdata::registerColumns();
    query.filters = {eqFilter("workspace_id", workspaceId)};
    query.orderBy = QStringLiteral("created_at");
    const QJsonArray rows = co_await m_backend->select(query);
    // The money columns go beside the rows rather than into them: merged, every row of the register
    // would be copied on the UI thread.
    const QHash<QString, QJsonObject> money = co_await readableCommercialValues(m_backend, idsOf(rows));
    const DetailOverrideStore store = m_overrides;
    // What has to be stored or sent because of this listing comes back in keptOverrides and
    // writeBacks, and is carried out below.
    projectregister::Shaped shaped = projectregister::shape(
        rows, [&store](const QString &id) { return readOverrides(store, id); }, m_today(), money);
    for (auto it = shaped.keptOverrides.constBegin(); it != shaped.keptOverrides.constEnd(); ++it) {
        storeOverrides(m_overrides, it.key(), it.value());
    }
    auto &inFlight = projectsdata::automaticStatusUpdatesInFlight();
    for (const auto &writeBack : shaped.writeBacks) {
        const QString key = writeBack.key();
        // Two listings close together find the same outdated status; the second one skips it here
        // instead of sending it twice.
        if (inFlight.contains(key)) {
            continue;
        }
        // Inserted before the coroutine starts: if that fails straight away it removes the key,
        // and an insert after it would leave the key behind and block further tries.
        inFlight.insert(key);
        // The register is returned without waiting for this. No change notice follows either,
        // since projectsProvider watches it and would list everything again.
        async::detach(writeBackStatus(m_backend, writeBack), QCoreApplication::instance(), lcProjects);
    }
    co_return shaped.projects;
}

QCoro::Task<Project> ProjectsRepository::getProject(QString projectId) {
    const auto self = shared_from_this();
    RowQuery query;
    query.table = projectsTable;
    query.columns = projectsdata::registerColumns();
    query.filters = {eqFilter("id", projectId)};
    auto read = projectRow(m_backend, std::move(query));
    // The limit covers the row and its money together, not each request alone.
    const QJsonObject row =
        co_await async::withTimeout(std::move(read), readLimit, QStringLiteral("Loading the project timed out."));
    const DetailOverrideStore store = m_overrides;
    projectregister::ReadProject project = projectregister::readProject(
        row, [&store](const QString &id) { return readOverrides(store, id); }, m_today());
    // A single read also keeps the local document up to date, but unlike listProjects it sends no
    // status write-back.
    if (project.keptOverride) {
        storeOverrides(m_overrides, project.project.id, *project.keptOverride);
    }
    co_return project.project;
}

QCoro::Task<> ProjectsRepository::updateStatus(QString projectId, ProjectStatus status) {
    const auto self = shared_from_this();
    co_await updateStatusOn(m_backend, projectId, status);
    // Reached only when the backend answered the id and the status asked for; otherwise
    // updateStatusOn has thrown.
    m_changes.notifyChanged(projectId);
}

QCoro::Task<> ProjectsRepository::updateProject(Project project, ProjectUpdate update) {
    const auto self = shared_from_this();
    const Project effective = projectupdate::effectiveValues(project, update);
    const QList<RowFilter> filters{eqFilter("id", project.id)};
    // The row is asked back: an update that row-level security skips changes nothing and answers no
    // row, and must not look saved.
    const std::optional<QString> returning = QStringLiteral("id");
    QJsonValue answer;
    bool reduced = false;
    // The contract values go only from a member who may read them: without the commercial right
    // the project holds none of them and must not write its blanks over the stored ones.
    QStringList ids;
    ids.append(project.id);
    // Calls the throwing version: if the right cannot be determined, the save ends here, before
    // anything is written. The price is one more request for each save.
    const bool commercial = (co_await commercialValues(m_backend, ids)).contains(project.id);
    try {
        QJsonObject values = projectupdate::payload(effective, update);
        if (!commercial) {
            for (const QString &column : moneyColumns) {
                values.remove(column);
            }
        }
        answer = co_await m_backend->update(projectsTable, filters, values, returning);
    } catch (const std::exception &error) {
        const auto refusal = refusalOf(error);
        if (!refusal || !asksForReducedPayload(*refusal)) {
            throw;
        }
        // As in commercialValues, the second attempt has to wait until the handler is left,
        // because it awaits. It is made once; a refusal of it goes to the caller.
        reduced = true;
    }
    if (reduced) {
        const QJsonObject values = projectupdate::reducedPayload(effective);
        answer = co_await m_backend->update(projectsTable, filters, values, returning);
    }
    // Holds for both attempts. Leaving here keeps the local document as it was, so it cannot show
    // values that the backend did not take.
    if (singleRow(answer).isEmpty()) {
        throw AppError(QString::fromUtf8(projectsdata::projectNotSaved));
    }
    QJsonObject kept = detailoverrides::fullSave(effective, QDateTime::currentDateTimeUtc());
    if (!commercial) {
        // Values never read are no values to keep: they would stand in for the stored ones.
        QJsonObject times = kept.value(QLatin1String("saved_at")).toObject();
        // Each money column goes from the values and from the times in "saved_at", so that no time
        // is left for a value that is not there.
        for (const QString &column : moneyColumns) {
            kept.remove(column);
            times.remove(column);
        }
        // "saved_at" was taken out as a copy, so the trimmed one has to be put back.
        kept.insert(QStringLiteral("saved_at"), times);
    }
    storeOverrides(m_overrides, project.id, kept);
    m_changes.notifyChanged(project.id);
}

QCoro::Task<Project> ProjectsRepository::updateProgrammeDates(Project project, std::optional<QDate> start,
                                                              std::optional<QDate> proposedHandover,
                                                              std::optional<QDate> forecastHandover) {
    const auto self = shared_from_this();
    // All three columns go out on every call, so a caller who changes one date has to pass the
    // other two as they are.
    const QJsonObject values{{QStringLiteral("project_start_date"), projectrows::dateColumn(start)},
                             {QStringLiteral("proposed_handover_date"), projectrows::dateColumn(proposedHandover)},
                             {QStringLiteral("forecast_handover_date"), projectrows::dateColumn(forecastHandover)}};
    const QList<RowFilter> filters{eqFilter("id", project.id)};
    const std::optional<QString> returning = projectsdata::registerColumns();
    const QJsonValue answer = co_await m_backend->update(projectsTable, filters, values, returning);
    const QJsonObject row = co_await withCommercialValues(m_backend, singleRow(answer));
    // Done before withStoredDetails, which reads the same document again; the other way round it
    // would work from the dates before this write.
    patchOverrides(m_overrides, project.id, values);
    m_changes.notifyChanged(project.id);
    co_return withStoredDetails(Project::fromJson(row), row);
}

QCoro::Task<Project> ProjectsRepository::shiftSchedule(Project project, int days, QDate newStart, QDate newCompletion,
                                                       ProjectStatus status) {
    const auto self = shared_from_this();
    // "p_read_start" is the start in the caller's copy of the project, "p_new_start" the one it is
    // to get. The new dates are sent beside the number of days, so the caller has to make them
    // agree.
    const QJsonObject params{{QStringLiteral("p_project_id"), project.id},
                             {QStringLiteral("p_days"), days},
                             {QStringLiteral("p_new_start"), projectrows::dateColumn(newStart)},
                             {QStringLiteral("p_new_completion"), projectrows::dateColumn(newCompletion)},
                             {QStringLiteral("p_status"), projectstatus::storedText(status)},
                             {QStringLiteral("p_read_start"), projectrows::dateColumn(project.projectStartDate)}};
    const QJsonValue answer = co_await m_backend->rpc(QStringLiteral("shift_project_schedule"), params);
    const QJsonObject moved = answer.isObject() ? answer.toObject() : singleRow(answer);
    const QJsonObject row = co_await withCommercialValues(m_backend, moved);
    // An answer without a row has no id and fails here, before the local document or the readers
    // hear of a move. toString() gives an empty text for an id that is not a JSON string, which
    // fails as well.
    if (row.value(QLatin1String("id")).toString() != project.id) {
        throw AppError(QString::fromUtf8(projectsdata::projectNotSaved));
    }
    // Takes the values that were sent, not those answered. Both handover columns get the new
    // completion, so after a shift the local forecast equals the proposed date.
    patchOverrides(
        m_overrides, project.id,
        QJsonObject{{QStringLiteral("project_start_date"), params.value(QLatin1String("p_new_start"))},
                    {QStringLiteral("proposed_handover_date"), params.value(QLatin1String("p_new_completion"))},
                    {QStringLiteral("forecast_handover_date"), params.value(QLatin1String("p_new_completion"))},
                    {QStringLiteral("status"), params.value(QLatin1String("p_status"))}});
    m_changes.notifyChanged(project.id);
    co_return withStoredDetails(Project::fromJson(row), row);
}

QCoro::Task<Project> ProjectsRepository::updateTeamContact(Project project, TeamRole role, std::optional<QString> name,
                                                           std::optional<QString> phone, std::optional<QString> email) {
    const auto self = shared_from_this();
    // The prefix joins the column names: siteManager with "phone" gives "site_manager_phone". The
    // last branch takes every remaining role, so a role added to TeamRole needs its own case here
    // or it would write the quantity surveyor's columns.
    const QString prefix = role == TeamRole::siteManager      ? QStringLiteral("site_manager_")
                           : role == TeamRole::projectManager ? QStringLiteral("project_manager_")
                                                              : QStringLiteral("quantity_surveyor_");
    // The three parts are written together; to change only the phone, the caller passes the
    // present name and email along with it.
    const QJsonObject values{{prefix + QStringLiteral("name"), projectrows::trimmedTextColumn(name)},
                             {prefix + QStringLiteral("phone"), projectrows::trimmedTextColumn(phone)},
                             {prefix + QStringLiteral("email"), projectrows::trimmedTextColumn(email)}};
    const QList<RowFilter> filters{eqFilter("id", project.id)};
    const std::optional<QString> returning = projectsdata::registerColumns();
    const QJsonValue answer = co_await m_backend->update(projectsTable, filters, values, returning);
    const QJsonObject row = co_await withCommercialValues(m_backend, singleRow(answer));
    m_changes.notifyChanged(project.id);
    co_return withStoredDetails(Project::fromJson(row), row);
}

QCoro::Task<> ProjectsRepository::updateCurrentValuation(QString projectId, std::optional<double> value,
                                                         std::chrono::milliseconds limit) {
    const auto self = shared_from_this();
    // Through the procedure: commercial members without the project's edit flag may write this one
    // column, and a refusal is an error rather than an update that silently matches no row.
    const QJsonObject params{{QStringLiteral("p_project_id"), projectId},
                             {QStringLiteral("p_value"), projectrows::numberColumn(value)}};
    auto call = m_backend->rpc(QStringLiteral("set_project_current_valuation"), params);
    // The caller chooses the limit. When it runs out the exception skips the notice below, so
    // readers are not told of a write whose outcome is unknown.
    co_await async::withTimeout(std::move(call), limit,
                                QStringLiteral("Updating the project's current valuation timed out."));
    m_changes.notifyChanged(projectId);
}

QCoro::Task<QList<Project>> ProjectsRepository::listPreconstructionProjects(QString workspaceId) {
    const auto self = shared_from_this();
    RowQuery query;
    query.table = projectsTable;
    query.columns = projectsdata::registerColumns();
    // Archived tenders are left out by the query itself.
    query.filters = {eqFilter("workspace_id", workspaceId),
                     eqFilter("project_visibility", QStringLiteral("tender_workspace")), isNullFilter("archived_at")};
    query.orderBy = QStringLiteral("created_at");
    // The inner await fetches the rows, the outer one adds the money. Unlike in listProjects there
    // is no local document and no status write-back, so the projects show what the backend holds.
    // No time limit is set here; mobileTenderProjectsProvider puts one around the call.
    const QJsonArray rows = co_await withCommercialValues(m_backend, co_await m_backend->select(query));
    QList<Project> projects;
    for (const QJsonValue &row : rows) {
        projects.append(Project::fromJson(row.toObject()));
    }
    co_return projects;
}

QCoro::Task<std::optional<QString>> ProjectsRepository::firstVisibleProjectWorkspaceId() {
    const auto self = shared_from_this();
    RowQuery query;
    query.table = projectsTable;
    query.columns = QStringLiteral("workspace_id");
    // The query names no workspace, so the result rests on which rows the backend lets the caller
    // see. One row is enough, and no row gives an empty optional.
    query.orderBy = QStringLiteral("created_at");
    query.limit = 1;
    const QJsonArray rows = co_await m_backend->select(query);
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return rows::textForm(rows.first().toObject().value(QLatin1String("workspace_id")));
}

Project ProjectsRepository::withStoredDetails(const Project &project, const QJsonObject &row) const {
    // The stored text is read anew on each call, so a patch made just before is to be written
    // first. If apply() hands back a document to keep, it replaces the stored one.
    detailoverrides::Applied applied = detailoverrides::apply(project, row, readOverrides(m_overrides, project.id));
    if (applied.keptDocument) {
        storeOverrides(m_overrides, project.id, *applied.keptDocument);
    }
    return applied.project;
}

QCoro::Task<Project> ProjectsRepository::createProject(ProjectDraft draft) {
    const auto self = shared_from_this();
    std::optional<QString> returning = projectsdata::registerColumns();
    bool reduced = false;
    // Set when the backend reports a duplicate, from either insert. The row is then read instead
    // of inserted, and the rest of the function runs as for a new project.
    bool alreadyCreated = false;
    QJsonObject row;
    try {
        const QJsonObject payload = projectsdata::projectPayload(draft, true);
        const QJsonValue answer = co_await m_backend->insert(projectsTable, payload, returning);
        row = singleRow(answer);
    } catch (const std::exception &error) {
        const auto refusal = refusalOf(error);
        if (!refusal) {
            throw;
        }
        // "23505" is a unique violation. Example: the first attempt stored the row but its answer
        // was lost; the user tries again with the same requestId, the insert is refused, and the
        // row already there is read below.
        alreadyCreated = refusal->code == QLatin1String("23505");
        reduced = asksForReducedPayload(*refusal);
        // Any other refusal is final and keeps its type for the caller.
        if (!alreadyCreated && !reduced) {
            throw;
        }
    }
    if (reduced) {
        try {
            const QJsonObject payload = projectsdata::projectPayload(draft, false);
            const QJsonValue answer = co_await m_backend->insert(projectsTable, payload, returning);
            row = singleRow(answer);
        } catch (const std::exception &error) {
            const auto refusal = refusalOf(error);
            // The duplicate can show up only at this second insert: a payload with an unknown
            // column is refused before uniqueness is looked at.
            if (!refusal || refusal->code != QLatin1String("23505")) {
                throw;
            }
            alreadyCreated = true;
        }
    }
    if (alreadyCreated) {
        // An earlier attempt of this creation landed: its row is the project.
        RowQuery query;
        query.table = projectsTable;
        query.columns = projectsdata::registerColumns();
        query.filters = {eqFilter("creation_request_id", draft.requestId),
                         eqFilter("workspace_id", draft.values.workspaceId.value_or(QString()))};
        row = co_await m_backend->selectSingle(query);
    }
    row = co_await withCommercialValues(m_backend, row);
    // From here on a new row and one found again are treated alike; the draft's values are stored
    // locally for both.
    const Project project = Project::fromJson(row);
    // The creator's assignment is made by the database with the row.
    const QJsonObject document = detailoverrides::fullSave(draft.values, QDateTime::currentDateTimeUtc());
    const QString documentText = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
    // Works from the text just built rather than from the store, so the result does not depend on
    // a write that may still be under way or may fail.
    detailoverrides::Applied applied = detailoverrides::apply(project, row, documentText);
    // The document that apply() returns is preferred; without one the draft's own document is
    // stored.
    storeOverrides(m_overrides, project.id, applied.keptDocument.value_or(document));
    m_changes.notifyChanged(project.id);
    co_return applied.project;
}

QCoro::Task<> ProjectsRepository::archiveProject(QString projectId) {
    const auto self = shared_from_this();
    bool archived = false;
    try {
        const QJsonObject values{{QStringLiteral("archived_at"), utcNowIso()}};
        const QList<RowFilter> filters{eqFilter("id", projectId)};
        const std::optional<QString> returning = QStringLiteral("id");
        // The id is asked back only to learn whether a row was changed; null means that none was.
        archived = !(co_await m_backend->update(projectsTable, filters, values, returning)).isNull();
    } catch (const std::exception &error) {
        throw failedWrite("The project was not archived.", error);
    }
    // No row back: row-level security skipped the update, or the project is gone.
    if (!archived) {
        // Thrown outside the try block, so failedWrite does not put its sentence in front of this
        // one a second time.
        throw AppError(QStringLiteral("The project was not archived. It may no longer exist, or you may not have "
                                      "access to change it."));
    }
    m_changes.notifyChanged(projectId);
}

QCoro::Task<> ProjectsRepository::deleteProject(QString projectId) {
    const auto self = shared_from_this();
    try {
        const QJsonObject params{{QStringLiteral("p_project_id"), projectId}};
        const QString procedure = QStringLiteral("delete_project");
        // The answer is not looked at: a deletion that did not happen has to arrive as an
        // exception, which is given the user's wording below.
        co_await m_backend->rpc(procedure, params);
    } catch (const std::exception &error) {
        throw failedWrite("The project was not deleted.", error);
    }
    m_changes.notifyChanged(projectId);
}

QCoro::Task<> ProjectsRepository::completeWithVerbalClientSignoff(QString clientName, QString clientComment,
                                                                  QString projectId, QString requestId) {
    const auto self = shared_from_this();
    // Name and comment are trimmed before they are sent, so one made only of spaces arrives as an
    // empty text.
    const QJsonObject params{{QStringLiteral("p_project_id"), projectId},
                             {QStringLiteral("p_client_name"), clientName.trimmed()},
                             {QStringLiteral("p_client_comment"), clientComment.trimmed()},
                             {QStringLiteral("p_request_id"), requestId}};
    QJsonValue answer;
    try {
        auto call = m_backend->rpc(QStringLiteral("complete_project_with_verbal_signoff"), params);
        answer = co_await async::withTimeout(std::move(call), readLimit,
                                             QStringLiteral("Recording the sign-off timed out."));
    } catch (const std::exception &error) {
        const auto refusal = refusalOf(error);
        // Besides the check violation, an invalid parameter ("22023") and a missing privilege
        // ("42501") count as refusals of the completion here, and their messages reach the user.
        // updateStatusOn treats only the first this way.
        if (refusal && (refusal->code == QLatin1String("23514") || refusal->code == QLatin1String("22023") ||
                        refusal->code == QLatin1String("42501"))) {
            throw ProjectCompletionException(refusal->message);
        }
        throw;
    }
    // Outside the try block, so a wrong answer is reported as a status that was not saved and not
    // as a refused completion.
    verifyStatusUpdate(answer, projectId, projectstatus::storedText(ProjectStatus::completed));
    m_changes.notifyChanged(projectId);
}

QCoro::Task<QList<CompletionSignoff>> ProjectsRepository::listCompletionSignoffs(QString projectId) {
    const auto self = shared_from_this();
    RowQuery query;
    query.table = QStringLiteral("project_completion_signoffs");
    query.columns = QStringLiteral("id,client_name,client_comment,recorded_at,recorded_by_name,method");
    query.filters = {eqFilter("project_id", projectId)};
    query.orderBy = QStringLiteral("recorded_at");
    // At most 20 entries are read; older ones beyond that are not shown.
    query.limit = 20;
    // Declared before the try block so that it stays empty when the table is missing, and the
    // history then reads as having no entries.
    QJsonArray rows;
    try {
        auto read = m_backend->select(query);
        rows = co_await async::withTimeout(std::move(read), readLimit,
                                           QStringLiteral("Loading the sign-off history timed out."));
    } catch (const std::exception &error) {
        const auto refusal = refusalOf(error);
        // Only a missing table is passed over. A timeout or a denied read is thrown, so it cannot
        // be mistaken for a project without sign-offs.
        if (!refusal || !isMissingTable(*refusal)) {
            throw;
        }
    }
    QList<CompletionSignoff> result;
    // as_const makes the loop use the const iterators, so the shared array is not detached and
    // copied.
    for (const QJsonValue &row : std::as_const(rows)) {
        result.append(CompletionSignoff::fromRow(row.toObject()));
    }
    co_return result;
}

} // namespace pellorin
