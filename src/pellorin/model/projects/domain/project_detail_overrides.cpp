/*
 * Lays details entered on this device over a project read from the backend, and builds the
 * documents that hold them. `apply` walks one table of columns, compares each stored value with
 * the record's own, and either writes it into a copy of the project or drops it as spent.
 * `fullSave` and `patched` produce the documents it reads, stamping each key with a save time
 * under `saved_at`. Those times, set against the row's `updatedAt`, decide which side wins, so a
 * value and its time must be written and removed together.
 */
#include "model/projects/domain/project_detail_overrides.h"

#include "core/errors/app_error.h"
#include "core/values/calendar.h"
#include "core/values/json_number.h"
#include "core/values/tolerant_json.h"

#include <QJsonDocument>

#include <variant>

namespace pellorin::detailoverrides {

namespace {

// Sits beside the column names in the document; its value is an object mapping each column name to
// the time text of its last save.
const QString savedAtKey = QStringLiteral("saved_at");

using Value = std::variant<std::monostate, QString, QDate, int, double>;

// Selects the reader for a stored value; `months` ends as an int and `number` as a double,
// matching the fields they override.
enum class Kind { text, date, months, number };

// Ties a column name to one field of the record, so that `apply` can treat text, dates and numbers
// in a single loop.
struct AppliedKey {
    const char *column;
    // Must agree with the field's type. A value read as another alternative would never equal the
    // row's, and `unwrap` would turn it into none.
    Kind kind;
    // Reads and writes the field of the record that the key overrides.
    Value (*get)(const Project &);
    // A `Value` holding nothing clears the field, which is how a detail blanked on this device
    // hides the one in the row.
    void (*set)(Project &, const Value &);
};

// An empty optional becomes `std::monostate`, so two missing values compare equal in `apply`.
template<typename T>
Value wrap(const std::optional<T> &value) {
    return value ? Value(*value) : Value();
}
// Gives none both for an empty `Value` and for one holding a different type; it never converts.
template<typename T>
std::optional<T> unwrap(const Value &value) {
    if (const T *held = std::get_if<T>(&value)) {
        return *held;
    }
    return std::nullopt;
}

// The field name has to be pasted in by a macro: `get` and `set` are plain function pointers, so
// their lambdas cannot capture which field to use.
#define TEXT_KEY(column, field) \
    AppliedKey { \
        column, Kind::text, [](const Project &p) { return wrap(p.field); }, \
            [](Project &p, const Value &v) { p.field = unwrap<QString>(v); } \
    }
#define DATE_KEY(column, field) \
    AppliedKey { \
        column, Kind::date, [](const Project &p) { return wrap(p.field); }, \
            [](Project &p, const Value &v) { p.field = unwrap<QDate>(v); } \
    }
#define NUMBER_KEY(column, field) \
    AppliedKey { \
        column, Kind::number, [](const Project &p) { return wrap(p.field); }, \
            [](Project &p, const Value &v) { p.field = unwrap<double>(v); } \
    }

// Only the columns listed here are laid over a project. Other keys that `fullSave` writes, such as
// `project_name` or `status`, are passed over by `apply` and stay in the document.
const AppliedKey appliedKeys[] = {
    TEXT_KEY("client_name", clientName),
    TEXT_KEY("client_contact_name", clientContactName),
    TEXT_KEY("client_phone", clientPhone),
    TEXT_KEY("client_email", clientEmail),
    TEXT_KEY("client_address", clientAddress),
    TEXT_KEY("site_address", siteAddress),
    DATE_KEY("project_start_date", projectStartDate),
    DATE_KEY("proposed_handover_date", proposedHandoverDate),
    DATE_KEY("defects_start_date", defectsStartDate),
    DATE_KEY("defects_end_date", defectsEndDate),
    DATE_KEY("defects_inspection_date", defectsInspectionDate),
    AppliedKey{"defects_liability_months", Kind::months,
               [](const Project &p) { return wrap(p.defectsLiabilityMonths); },
               [](Project &p, const Value &v) { p.defectsLiabilityMonths = unwrap<int>(v); }},
    NUMBER_KEY("contract_value", contractValue),
    NUMBER_KEY("original_tender_sum", originalTenderSum),
    NUMBER_KEY("purchase_order_value", purchaseOrderValue),
    NUMBER_KEY("letter_of_intent_value", letterOfIntentValue),
    NUMBER_KEY("retention_percentage", retentionPercentage),
    TEXT_KEY("purchase_order_reference", purchaseOrderReference),
};

#undef TEXT_KEY
#undef DATE_KEY
#undef NUMBER_KEY

// The `isString` test is needed because `toString` gives an empty string for a number, which would
// otherwise count as blank.
bool isBlankText(const QJsonValue &value) { return value.isString() && value.toString().trimmed().isEmpty(); }

// The stored value of one key as the record holds it; throws when a text key holds no text.
Value read(const AppliedKey &key, const QJsonValue &value) {
    // Applies to every kind, so "" or "  " under a date or number key also means none instead of
    // reaching that kind's reader.
    if (value.isNull() || isBlankText(value)) {
        return Value();
    }
    switch (key.kind) {
    case Kind::text: return wrap(projectrows::text(value, key.column));
    case Kind::date: return wrap(projectrows::date(value));
    case Kind::months: return wrap(intRange(jsonWhole(value, Fraction::truncated, NumberText::whole)));
    case Kind::number: return wrap(jsonReal(value, NumberText::amount));
    }
    return Value();
}

// Written in UTC with milliseconds, so stamps do not depend on the device's time zone and keep
// enough detail to be ordered against the row's update time.
QString stamp(const QDateTime &savedAt) { return savedAt.toUTC().toString(Qt::ISODateWithMs); }

} // namespace

QString settingKey(const QString &projectId) { return QStringLiteral("pellorin.projectDetails.v1.") + projectId; }

// Until the loop has finished, `result` holds the project as it came in, so each early return
// hands back the unchanged record and no `keptDocument`.
Applied apply(Project project, const QJsonObject &row, const std::optional<QString> &storedText) {
    Applied result{std::move(project), std::nullopt};
    if (!storedText || storedText->trimmed().isEmpty()) {
        return result;
    }
    const std::optional<QJsonObject> decoded = parseJsonObject(*storedText);
    if (!decoded) {
        return result;
    }
    QJsonObject document = *decoded;
    // A missing or malformed `saved_at` gives an empty object. Its keys then have no save time and
    // can apply only where the row lacks the column.
    QJsonObject savedAt = document.value(savedAtKey).toObject();
    const Project &held = result.project;
    const std::optional<QDateTime> rowUpdated = held.updatedAt ? projectrows::dateTime(*held.updatedAt) : std::nullopt;
    // Overrides go into a copy while `held` keeps the row's values for comparison; a throw halfway
    // through therefore leaves no partly overridden project.
    Project overridden = held;
    bool expired = false;
    try {
        for (const AppliedKey &key : appliedKeys) {
            const QString column = QLatin1String(key.column);
            if (!document.contains(column)) {
                continue;
            }
            const Value stored = read(key, document.value(column));
            const Value rowValue = key.get(held);
            const auto keySavedAt = projectrows::dateTime(savedAt.value(column));
            const bool rowLacksColumn = !row.contains(column);
            const bool newerThanRow = keySavedAt && (!rowUpdated || *keySavedAt > *rowUpdated);
            // With a row updated at 10:00, a differing value saved at 10:05 applies; saved at
            // 09:55, or at exactly 10:00, it is dropped. Without a readable update time on the
            // row, any key with a readable save time counts as newer. Equal values are dropped
            // whatever the times.
            if (stored == rowValue || (!rowLacksColumn && !newerThanRow)) {
                // The backend has caught up, or someone changed the row since: the override is spent.
                document.remove(column);
                savedAt.remove(column);
                expired = true;
                continue;
            }
            key.set(overridden, stored);
        }
    } catch (const RowTypeError &) {
        // Keys already found spent are forgotten here too, because `keptDocument` is still unset.
        return result;
    }
    result.project = std::move(overridden);
    if (expired) {
        // Once the last save time has gone, the empty `saved_at` object goes as well, so a
        // document whose keys have all expired becomes {}.
        if (savedAt.isEmpty()) {
            document.remove(savedAtKey);
        } else {
            // `savedAt` is a separate copy, so its removals reach the document only by being
            // inserted again.
            document.insert(savedAtKey, savedAt);
        }
        result.keptDocument = document;
    }
    return result;
}

// Details without a value are stored as null, not left out. The key is then present for `apply`,
// and a newer null can clear what the row still holds.
QJsonObject fullSave(const Project &values, const QDateTime &savedAt) {
    QJsonObject o;
    o.insert(QStringLiteral("project_name"),
             projectrows::trimmedTextColumn(std::optional<QString>(values.projectName)));
    o.insert(QStringLiteral("job_number"), projectrows::trimmedTextColumn(values.jobNumber));
    o.insert(QStringLiteral("client_name"), projectrows::trimmedTextColumn(values.clientName));
    o.insert(QStringLiteral("client_contact_name"), projectrows::trimmedTextColumn(values.clientContactName));
    o.insert(QStringLiteral("client_phone"), projectrows::trimmedTextColumn(values.clientPhone));
    o.insert(QStringLiteral("client_email"), projectrows::trimmedTextColumn(values.clientEmail));
    o.insert(QStringLiteral("client_address"), projectrows::trimmedTextColumn(values.clientAddress));
    o.insert(QStringLiteral("site_address"), projectrows::trimmedTextColumn(values.siteAddress));
    o.insert(QStringLiteral("project_start_date"), projectrows::dateColumn(values.projectStartDate));
    o.insert(QStringLiteral("proposed_handover_date"), projectrows::dateColumn(values.proposedHandoverDate));
    o.insert(QStringLiteral("defects_start_date"), projectrows::dateColumn(values.defectsStartDate));
    o.insert(QStringLiteral("defects_end_date"), projectrows::dateColumn(values.defectsEndDate));
    o.insert(QStringLiteral("defects_inspection_date"), projectrows::dateColumn(values.defectsInspectionDate));
    o.insert(QStringLiteral("defects_liability_months"),
             values.defectsLiabilityMonths ? QJsonValue(*values.defectsLiabilityMonths) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("status"), projectstatus::label(values.status));
    o.insert(QStringLiteral("contract_value"), projectrows::numberColumn(values.contractValue));
    o.insert(QStringLiteral("original_tender_sum"), projectrows::numberColumn(values.originalTenderSum));
    o.insert(QStringLiteral("purchase_order_value"), projectrows::numberColumn(values.purchaseOrderValue));
    o.insert(QStringLiteral("letter_of_intent_value"), projectrows::numberColumn(values.letterOfIntentValue));
    o.insert(QStringLiteral("retention_percentage"), projectrows::numberColumn(values.retentionPercentage));
    o.insert(QStringLiteral("purchase_order_reference"), projectrows::trimmedTextColumn(values.purchaseOrderReference));
    o.insert(QStringLiteral("project_manager_name"), projectrows::trimmedTextColumn(values.projectManagerName));
    o.insert(QStringLiteral("project_manager_phone"), projectrows::trimmedTextColumn(values.projectManagerPhone));
    o.insert(QStringLiteral("project_manager_email"), projectrows::trimmedTextColumn(values.projectManagerEmail));
    o.insert(QStringLiteral("site_manager_name"), projectrows::trimmedTextColumn(values.siteManagerName));
    o.insert(QStringLiteral("site_manager_phone"), projectrows::trimmedTextColumn(values.siteManagerPhone));
    o.insert(QStringLiteral("site_manager_email"), projectrows::trimmedTextColumn(values.siteManagerEmail));
    o.insert(QStringLiteral("quantity_surveyor_name"), projectrows::trimmedTextColumn(values.quantitySurveyorName));
    o.insert(QStringLiteral("quantity_surveyor_phone"), projectrows::trimmedTextColumn(values.quantitySurveyorPhone));
    o.insert(QStringLiteral("quantity_surveyor_email"), projectrows::trimmedTextColumn(values.quantitySurveyorEmail));
    // Collected before `saved_at` is inserted, so that key gets no time of its own, and in a
    // second object, so `o` does not change while it is iterated.
    QJsonObject times;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
        times.insert(it.key(), stamp(savedAt));
    }
    o.insert(savedAtKey, times);
    return o;
}

// Keys outside `patch` keep both value and earlier time, so saving one detail does not make older
// ones look newer than the row. A null in `patch` is stored as null and does not remove the key.
QJsonObject patched(const QJsonObject &document, const QJsonObject &patch, const QDateTime &savedAt) {
    QJsonObject result = document;
    QJsonObject times = document.value(savedAtKey).toObject();
    for (auto it = patch.constBegin(); it != patch.constEnd(); ++it) {
        result.insert(it.key(), it.value());
        times.insert(it.key(), stamp(savedAt));
    }
    result.insert(savedAtKey, times);
    return result;
}

} // namespace pellorin::detailoverrides
