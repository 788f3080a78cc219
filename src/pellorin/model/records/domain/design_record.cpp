/*
 * Maps design records between their database rows and the DesignRecord struct, and holds the rules
 * for saving, labelling and filtering them. Three tables pair each enumeration value with its
 * stored name and its label, and the functions of the designstage, designkind and designstatus
 * namespaces are thin lookups in them. Reading is strict about identity, kind, status and version
 * but lenient about stage and review time. Writing leaves out the columns the app does not own.
 * validate is a separate step that neither fromJson nor toJson runs, so the caller has to ask for
 * it before saving.
 */
#include "model/records/domain/design_record.h"

#include "core/errors/app_error.h"
#include "core/values/calendar.h"
#include "core/values/row_reader.h"

#include <QJsonValue>

#include <array>

namespace pellorin {

namespace {

// Passed to the row readers and used in rejectRow, so that errors can name the table.
const char *const designTable = "project_design_records";

struct StageEntry {
    DesignStage value;
    const char *name;
    const char *label;
};
// The position of an entry must equal the numeric value of its stage, because entryOf indexes by
// it. The digit in the label is the same number: coordination is 3 and reads "3 - Spatial
// Coordination". The name is what rows store, so changing one makes stored rows read back without
// a stage.
constexpr std::array<StageEntry, 8> stageEntries{{
    {DesignStage::strategic, "strategic", "0 - Strategic Definition"},
    {DesignStage::briefing, "briefing", "1 - Preparation and Briefing"},
    {DesignStage::conceptDesign, "concept", "2 - Concept Design"},
    {DesignStage::coordination, "coordination", "3 - Spatial Coordination"},
    {DesignStage::technical, "technical", "4 - Technical Design"},
    {DesignStage::construction, "construction", "5 - Manufacturing and Construction"},
    {DesignStage::handover, "handover", "6 - Handover"},
    {DesignStage::use, "use", "7 - Use"},
}};

struct KindEntry {
    DesignRecordKind value;
    const char *name;
    const char *label;
};
// Same position rule as for the stages. A changed name is harsher here: fromJson rejects a row
// whose kind it does not find.
constexpr std::array<KindEntry, 12> kindEntries{{
    {DesignRecordKind::brief, "brief", "Brief & scope"},
    {DesignRecordKind::team, "team", "Design team & responsibilities"},
    {DesignRecordKind::deliverable, "deliverable", "Design deliverables"},
    {DesignRecordKind::conceptReview, "concept", "Concept design & client review"},
    {DesignRecordKind::coordinated, "coordinated", "Coordinated design & technical development"},
    {DesignRecordKind::tenderReview, "tenderReview", "Internal design, commercial & tender review"},
    {DesignRecordKind::clarification, "clarification", "Post-submission clarifications"},
    {DesignRecordKind::awardHandover, "awardHandover", "Delivery-team handover"},
    {DesignRecordKind::meeting, "meeting", "Design meetings & decisions"},
    {DesignRecordKind::change, "change", "Design changes & value engineering"},
    {DesignRecordKind::readiness, "readiness", "Package readiness"},
    {DesignRecordKind::handover, "handover", "Handover information"},
}};

struct StatusEntry {
    DesignRecordStatus value;
    const char *name;
    const char *label;
};
// Same position rule again. The label can differ freely from the stored name, as "issued" and
// "Issued for construction" do.
constexpr std::array<StatusEntry, 8> statusEntries{{
    {DesignRecordStatus::open, "open", "Open"},
    {DesignRecordStatus::inReview, "inReview", "In review"},
    {DesignRecordStatus::revise, "revise", "Revise"},
    {DesignRecordStatus::approved, "approved", "Approved"},
    {DesignRecordStatus::issued, "issued", "Issued for construction"},
    {DesignRecordStatus::complete, "complete", "Complete"},
    {DesignRecordStatus::withdrawn, "withdrawn", "Withdrawn"},
    {DesignRecordStatus::notApplicable, "notApplicable", "N/A"},
}};

// The enumerations are declared in table order, so a value indexes its own entry.
template<typename Entries, typename E>
const auto &entryOf(const Entries &entries, E value) {
    // The index is not checked. A value added to an enumeration without an entry at the same
    // position would read the wrong entry or run past the end of the array.
    return entries[static_cast<std::size_t>(value)];
}

// E comes first because it cannot be deduced from the argument; callers name it and leave Entries
// to the compiler.
template<typename E, typename Entries>
QList<E> valuesOf(const Entries &entries) {
    QList<E> values;
    for (const auto &entry : entries) {
        values << entry.value;
    }
    return values;
}

// Compares the stored name exactly and with case, so "briefing" is found while "Briefing" and "1 -
// Preparation and Briefing" are not.
template<typename E, typename Entries>
std::optional<E> valueNamed(const Entries &entries, const QString &text) {
    for (const auto &entry : entries) {
        if (text == QLatin1String(entry.name)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// Being noreturn, it ends the reading at the call, which is why fromJson can dereference kind and
// status right after their checks. A message reads like: project_design_records row: unknown kind
// "x".
[[noreturn]] void rejectRow(const QString &why) {
    throw RowTypeError(QStringLiteral("%1 row: %2").arg(QLatin1String(designTable), why));
}

// Folds an absent optional text into an empty string, for the fields where the record does not
// tell the two apart.
QString designText(const QJsonObject &row, const char *key) {
    return rows::optionalText(row, key, designTable).value_or(QString());
}

} // namespace

namespace designstage {
// Follows table order, which designManagementTemplates relies on to group the starters from
// strategic to use.
QList<DesignStage> all() { return valuesOf<DesignStage>(stageEntries); }
QString name(DesignStage stage) { return QLatin1String(entryOf(stageEntries, stage).name); }
QString label(DesignStage stage) { return QString::fromUtf8(entryOf(stageEntries, stage).label); }
QString toString(DesignStage stage) { return QStringLiteral("DesignStage.") + name(stage); }
std::optional<DesignStage> fromName(const QString &text) { return valueNamed<DesignStage>(stageEntries, text); }
} // namespace designstage

namespace designkind {
QList<DesignRecordKind> all() { return valuesOf<DesignRecordKind>(kindEntries); }
QString name(DesignRecordKind kind) { return QLatin1String(entryOf(kindEntries, kind).name); }
QString label(DesignRecordKind kind) { return QString::fromUtf8(entryOf(kindEntries, kind).label); }
QString toString(DesignRecordKind kind) { return QStringLiteral("DesignRecordKind.") + name(kind); }
std::optional<DesignRecordKind> fromName(const QString &text) {
    return valueNamed<DesignRecordKind>(kindEntries, text);
}
} // namespace designkind

namespace designstatus {
QList<DesignRecordStatus> all() { return valuesOf<DesignRecordStatus>(statusEntries); }
QString name(DesignRecordStatus status) { return QLatin1String(entryOf(statusEntries, status).name); }
QString label(DesignRecordStatus status) { return QString::fromUtf8(entryOf(statusEntries, status).label); }
QString toString(DesignRecordStatus status) { return QStringLiteral("DesignRecordStatus.") + name(status); }
std::optional<DesignRecordStatus> fromName(const QString &text) {
    return valueNamed<DesignRecordStatus>(statusEntries, text);
}
// validate uses this to demand an owner and evidence. Complete is not included, so a record can be
// completed without either.
bool needsReview(DesignRecordStatus status) {
    return status == DesignRecordStatus::approved || status == DesignRecordStatus::issued ||
           status == DesignRecordStatus::withdrawn;
}
// Written as an exclusion, so a newly added status counts as closed until it is listed here.
bool isClosed(DesignRecordStatus status) {
    return status != DesignRecordStatus::open && status != DesignRecordStatus::inReview &&
           status != DesignRecordStatus::revise;
}
} // namespace designstatus

// Any rejected column throws before the record is returned, so callers never get a half-filled
// one.
DesignRecord DesignRecord::fromJson(const QJsonObject &row) {
    DesignRecord record;
    record.id = rows::requiredText(row, "id", designTable);
    record.projectId = rows::requiredText(row, "project_id", designTable);
    record.title = rows::requiredText(row, "title", designTable);
    const QString kindName = rows::requiredText(row, "kind", designTable);
    const auto kind = designkind::fromName(kindName);
    if (!kind) {
        rejectRow(QStringLiteral("unknown kind \"%1\"").arg(kindName));
    }
    record.kind = *kind;

    record.package = designText(row, "package");
    record.owner = designText(row, "owner");
    record.reference = designText(row, "reference");
    record.revision = designText(row, "revision");
    record.notes = designText(row, "notes");
    record.evidence = designText(row, "evidence");
    record.currentUpdate = designText(row, "current_update");
    record.responsibilityTitle = designText(row, "responsibility_title");
    record.responsibilityId = rows::optionalText(row, "responsibility_id", designTable);

    // Unlike kind and status, a stage that is not text or names no value is no error; the record
    // is read as having no stage.
    const QJsonValue stage = row.value(QLatin1String("riba_stage"));
    record.ribaStage = stage.isString() ? designstage::fromName(stage.toString()) : std::nullopt;

    if (const auto due = rows::textForm(row.value(QLatin1String("due_date")))) {
        record.dueDate = parseDateOnly(*due);
    }
    record.reviewedAt = rows::lenientDateTime(row.value(QLatin1String("reviewed_at")));

    // A row without a status counts as open. A status that is present but unknown is still
    // rejected below.
    const QString statusName = rows::optionalText(row, "status", designTable).value_or(QStringLiteral("open"));
    const auto status = designstatus::fromName(statusName);
    if (!status) {
        rejectRow(QStringLiteral("unknown status \"%1\"").arg(statusName));
    }
    record.status = *status;

    const QJsonValue version = row.value(QLatin1String("version"));
    // Only an absent column keeps version 0. A null is not undefined, so it goes on to the check
    // and is rejected as not being a number.
    if (!version.isUndefined()) {
        const double number = version.toDouble();
        // JSON numbers arrive as doubles, so wholeness is tested by a round trip: 3.0 becomes 3
        // and matches, while 3.5 becomes 3 and is rejected. Text such as "3" fails isDouble.
        if (!version.isDouble() || number != static_cast<double>(static_cast<qint64>(number))) {
            rejectRow(QStringLiteral("column version must be a whole number"));
        }
        record.version = static_cast<qint64>(number);
    }
    rows::optionalText(row, "reviewed_by", designTable); // checked, not kept
    return record;
}

// The row has no version or reviewed_at, so reading it straight back gives version 0 and no review
// time. A caller that needs them must carry them over from the original record.
QJsonObject DesignRecord::toJson() const {
    // Empty optionals are written as null instead of being left out, so a cleared stage, date or
    // responsibility shows up in the row as cleared.
    const auto nullable = [](const std::optional<QString> &text) {
        return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
    };
    QJsonObject row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("project_id"), projectId);
    row.insert(QStringLiteral("kind"), designkind::name(kind));
    row.insert(QStringLiteral("title"), title.trimmed());
    row.insert(QStringLiteral("package"), package.trimmed());
    row.insert(QStringLiteral("owner"), owner.trimmed());
    row.insert(QStringLiteral("reference"), reference.trimmed());
    row.insert(QStringLiteral("revision"), revision.trimmed());
    row.insert(QStringLiteral("notes"), notes.trimmed());
    row.insert(QStringLiteral("evidence"), evidence.trimmed());
    row.insert(QStringLiteral("current_update"), currentUpdate.trimmed());
    // Wrapping the name in std::optional gives both branches of the conditional a common type with
    // std::nullopt.
    row.insert(QStringLiteral("riba_stage"),
               nullable(ribaStage ? std::optional(designstage::name(*ribaStage)) : std::nullopt));
    row.insert(QStringLiteral("responsibility_id"), nullable(responsibilityId));
    row.insert(QStringLiteral("responsibility_title"), responsibilityTitle);
    row.insert(QStringLiteral("due_date"), nullable(dueDate ? std::optional(dateOnlyText(*dueDate)) : std::nullopt));
    row.insert(QStringLiteral("status"), designstatus::name(status));
    return row;
}

// Checks run in a fixed order and stop at the first failure, so the user sees one message at a
// time. Texts are trimmed before testing because toJson trims them too: a title of spaces would be
// stored empty.
std::optional<QString> DesignRecord::validate() const {
    if (title.trimmed().isEmpty()) {
        return QStringLiteral("Enter a title.");
    }
    // Withdrawn records must pass this as well, since needsReview covers them.
    if (needsReview() && (owner.trimmed().isEmpty() || evidence.trimmed().isEmpty())) {
        return QStringLiteral("Approval or issue requires a responsible person and an evidence reference.");
    }
    // Comes on top of the previous rule: an issued record needs owner, evidence, reference and
    // revision, an approved one only the first two.
    if (status == DesignRecordStatus::issued && (reference.trimmed().isEmpty() || revision.trimmed().isEmpty())) {
        return QStringLiteral("Issued information requires a document reference and revision.");
    }
    return std::nullopt;
}

// Matches the project's own stage texts, which are neither the names nor the labels of
// stageEntries. Strategic definition and use have no entry here, so texts for them come back as
// they are.
QString projectDesignStageLabel(const QString &projectStage) {
    static const QList<std::pair<QString, QString>> labels{
        {QStringLiteral("Briefing"), QStringLiteral("Stage 1 - Preparation and Briefing")},
        {QStringLiteral("Concept design"), QStringLiteral("Stage 2 - Concept Design")},
        {QStringLiteral("Spatial coordination"), QStringLiteral("Stage 3 - Spatial Coordination")},
        {QStringLiteral("Technical design"), QStringLiteral("Stage 4 - Technical Design")},
        {QStringLiteral("Construction design support"), QStringLiteral("Stage 5 - Manufacturing and Construction")},
        {QStringLiteral("Handover / as-built"), QStringLiteral("Stage 6 - Handover")},
    };
    for (const auto &[stored, label] : labels) {
        if (projectStage == stored) {
            return label;
        }
    }
    return projectStage;
}

QList<DesignRecordStatus> designStatusChoices(DesignRecordKind kind) {
    if (kind == DesignRecordKind::team) {
        return {DesignRecordStatus::open, DesignRecordStatus::complete, DesignRecordStatus::notApplicable};
    }
    return designstatus::all();
}

// Compares calendar days: a record due on 10 March is not overdue at any time that day and becomes
// so at local midnight. Status is ignored, so callers have to exclude closed records themselves.
bool isDesignRecordOverdue(const DesignRecord &record, const QDateTime &now) {
    return record.dueDate && *record.dueDate < now.toLocalTime().date();
}

bool matchesDesignActionFilters(const DesignRecord &record, const QDateTime &now, const QString &statusFilter,
                                std::optional<DesignRecordKind> kind, std::optional<DesignStage> stage) {
    // An empty kind or stage filter lets everything through. With a stage given, a record without
    // one never matches, because an empty optional differs from any value.
    if ((kind && *kind != record.kind) || (stage && stage != record.ribaStage)) {
        return false;
    }
    if (statusFilter == QLatin1String("Outstanding")) {
        return !record.isClosed();
    }
    if (statusFilter == QLatin1String("Overdue")) {
        return !record.isClosed() && isDesignRecordOverdue(record, now);
    }
    // Any other status text applies no status test, so closed records are included.
    return true;
}

} // namespace pellorin
