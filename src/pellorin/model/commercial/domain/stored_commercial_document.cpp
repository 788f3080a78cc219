/*
 * Keeps a commercial document as its decoded JSON map and builds typed records from it on demand.
 * Text or a JSON value enters through read or ofValue, the readers hand the map to the parsers of
 * each part, the setters replace single keys in it, and text or textWithCvrRecords writes it out.
 * No typed record is cached, so a reader called after a setter sees the new content, and keys that
 * no reader knows survive to the output. The free functions at the end answer for a project that
 * may have no document.
 */
#include "model/commercial/domain/stored_commercial_document.h"

#include "core/values/canonical_json.h"
#include "core/values/json_text_writer.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "model/commercial/domain/commercial_variation_logs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace pellorin {

namespace {

// The read marker's key (commercialReadMarkerKey of the storage, which this domain does not see).
const QLatin1StringView storedReadMarkerKey("__pellorin_read_revision");
const QLatin1StringView storedCvrRecordsKey("cvr_records");

// Used in two cases: for a period whose margin does not read as a number, and for a missing tender
// margin when no period counts.
constexpr double storedDefaultMargin = 15;

// The readers and the writers of a line list both take their key from here, so what putLine stores
// is what lines finds.
QLatin1StringView lineListKey(CommercialLineList list) {
    return list == CommercialLineList::variations ? QLatin1StringView("variations")
                                                  : QLatin1StringView("provisional_sums");
}

// An entry that is not a map becomes an empty optional instead of being dropped, so index 2 here
// is still stored entry 2. Anything but an array, a missing key included, gives an empty result.
QList<std::optional<CommercialLine>> storedLinesOf(const QJsonValue &list) {
    QList<std::optional<CommercialLine>> lines;
    if (!list.isArray()) {
        return lines;
    }
    const QJsonArray entries = list.toArray();
    lines.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        lines.append(entry.isObject() ? std::optional<CommercialLine>(CommercialLine::fromStoredTexts(entry.toObject()))
                                      : std::nullopt);
    }
    return lines;
}

double storedRecordMargin(const QJsonObject &record) {
    bool ok = false;
    const double margin =
        rows::textForm(record.value(QLatin1String("proposed_margin_percent"))).value_or(QString()).toDouble(&ok);
    return ok ? margin : storedDefaultMargin;
}

} // namespace

// `notJson` is written on a parse error alone. Blank text and valid JSON such as `[]` also return
// none but leave it untouched, so a caller that reports the reason has to pass in an empty string
// to tell these cases apart.
std::optional<StoredCommercialDocument> StoredCommercialDocument::read(const std::optional<QString> &text,
                                                                       QString *notJson) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument decoded = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        if (notJson) {
            *notJson = error.errorString();
        }
        return std::nullopt;
    }
    if (!decoded.isObject()) {
        return std::nullopt;
    }
    return StoredCommercialDocument(decoded.object());
}

std::optional<StoredCommercialDocument> StoredCommercialDocument::ofValue(const QJsonValue &value) {
    if (value.isObject()) {
        return StoredCommercialDocument(value.toObject());
    }
    if (value.isString()) {
        // The parser's reason is not passed on here, so malformed text and a null value look the
        // same to the caller.
        return read(value.toString());
    }
    return std::nullopt;
}

StoredCommercialDocument StoredCommercialDocument::fresh() {
    QJsonObject document;
    // The rate goes in as the text "20", not as a number. No read marker is added, so
    // hasReadMarker is false for a fresh document.
    document.insert(QStringLiteral("vat_rate"), QStringLiteral("20"));
    document.insert(QStringLiteral("provisional_sums"), QJsonArray());
    document.insert(QStringLiteral("variations"), QJsonArray());
    document.insert(QStringLiteral("financial_issue_log"), QJsonArray());
    return StoredCommercialDocument(document);
}

StoredCommercialDocument StoredCommercialDocument::ofJson(QJsonObject map) {
    return StoredCommercialDocument(std::move(map));
}

StoredCommercialDocument StoredCommercialDocument::ofStatement(CommercialDocument &statement) {
    return StoredCommercialDocument(statement.toJson());
}

// The read marker takes part in this comparison, so two copies that differ only in their marker
// are unequal; comparedForm is the one that leaves it out.
bool StoredCommercialDocument::operator==(const StoredCommercialDocument &other) const {
    return jsonEquals(QJsonValue(m_map), QJsonValue(other.m_map));
}

QJsonValue StoredCommercialDocument::readMarker() const { return m_map.value(storedReadMarkerKey); }

bool StoredCommercialDocument::hasReadMarker() const { return m_map.contains(storedReadMarkerKey); }

std::optional<QString> StoredCommercialDocument::readRevision() const {
    const QJsonValue marker = readMarker();
    // A null marker and an absent one both give none here. hasReadMarker tells them apart, because
    // it looks for the key and not at its value.
    return marker.isString() ? std::optional<QString>(marker.toString()) : std::nullopt;
}

QList<ProjectFinancialStatement> StoredCommercialDocument::financialStatements(const Project &project) const {
    return projectFinancialStatements(project, m_map);
}

QList<CvrRecord> StoredCommercialDocument::cvrRecords() const {
    const QJsonValue records = m_map.value(storedCvrRecordsKey);
    // A missing key and null pass and end as an empty list. Without this check toArray would also
    // turn a map or a text into an empty list, and the records would seem to be absent instead of
    // unreadable.
    if (!records.isUndefined() && !records.isNull() && !records.isArray()) {
        throw CvrFormatError(QStringLiteral("The CVR records could not be read: \"cvr_records\" is not a list."));
    }
    QList<CvrRecord> out;
    for (const auto items = records.toArray(); const QJsonValue &item : items) {
        if (item.isObject()) {
            out.append(CvrRecord::fromJson(item.toObject()));
        }
    }
    return out;
}

QList<CvrRecord> StoredCommercialDocument::authoritativeCvrRecords() const {
    QList<CvrRecord> out;
    for (const QJsonObject &map : commercial::selectedAuthoritativeCvrRecords(m_map)) {
        out.append(CvrRecord::fromJson(map));
    }
    return out;
}

QList<CvrProvisionalSource> StoredCommercialDocument::provisionalSources(const QString &statementId) const {
    return provisionalSourcesFromCommercial(m_map, statementId);
}

QList<CvrApprovedVariationSource> StoredCommercialDocument::approvedVariationSources(const QString &statementId) const {
    return approvedVariationSourcesFromCommercial(m_map, statementId);
}

double StoredCommercialDocument::pendingVariationMovement(const QString &statementId) const {
    return pendingVariationMovementFromCommercial(m_map, statementId);
}

double StoredCommercialDocument::approvedVariationMovement(const QString &statementId) const {
    return approvedVariationMovementFromCommercial(m_map, statementId);
}

QList<ProcurementScheduleRow> StoredCommercialDocument::procurementSchedule() const {
    return procurementRowsFromCommercialJson(m_map);
}

QStringList StoredCommercialDocument::procurementExcludedTrades() const {
    return procurementExcludedTradeKeysFromCommercialJson(m_map);
}

QStringList StoredCommercialDocument::procurementTradeKeys() const { return procurementTradeKeysFromCommercial(m_map); }

QMap<QString, double> StoredCommercialDocument::procurementOrderValues() const {
    return procurementOrderValuesFromCommercial(m_map);
}

QList<std::optional<CommercialLine>> StoredCommercialDocument::provisionalSumsAsStored() const {
    return storedLinesOf(m_map.value(QLatin1StringView("provisional_sums")));
}

QList<std::optional<CommercialLine>> StoredCommercialDocument::variationsAsStored() const {
    return storedLinesOf(m_map.value(QLatin1StringView("variations")));
}

QHash<QString, QList<CommercialLine>> StoredCommercialDocument::variationsBySourceRecord() const {
    QHash<QString, QList<CommercialLine>> bySource;
    const QJsonArray variations = m_map.value(QLatin1StringView("variations")).toArray();
    for (const QJsonValue &value : variations) {
        if (!value.isObject()) {
            continue;
        }
        const QJsonObject line = value.toObject();
        const QJsonValue source = line.value(QLatin1StringView("source_action_id"));
        // An empty text is not null, so a line holding one is grouped as well. Lines without a
        // source are left out of the result.
        if (!source.isNull() && !source.isUndefined()) {
            bySource[jsonValueText(source)] << CommercialLine::fromStoredTexts(line);
        }
    }
    return bySource;
}

// The positions in this result are the ones putLine takes: the empty optionals for entries that
// are not maps keep both counting along the same stored array.
QList<std::optional<StoredCommercialLine>> StoredCommercialDocument::lines(CommercialLineList list) const {
    QList<std::optional<StoredCommercialLine>> lines;
    const QJsonArray entries = m_map.value(lineListKey(list)).toArray();
    lines.reserve(entries.size());
    for (const QJsonValue &entry : entries) {
        lines.append(entry.isObject()
                         ? std::optional<StoredCommercialLine>(StoredCommercialLine::ofJson(entry.toObject()))
                         : std::nullopt);
    }
    return lines;
}

bool StoredCommercialDocument::holdsLines(CommercialLineList list) const {
    return m_map.value(lineListKey(list)).isArray();
}

QHash<QString, QString> StoredCommercialDocument::storedStatementNames() const {
    QHash<QString, QString> names;
    for (const auto array = m_map.value(QLatin1StringView("financial_statements")).toArray();
         const QJsonValue &entry : array) {
        if (!entry.isObject()) {
            continue;
        }
        const QString id = jsonValueText(entry.toObject().value(QLatin1StringView("id"))).trimmed();
        const QString name = jsonValueText(entry.toObject().value(QLatin1StringView("name"))).trimmed();
        if (!id.isEmpty() && !name.isEmpty()) {
            // If two statements share a trimmed id, the later one in the list gives the name,
            // since insert replaces the earlier value.
            names.insert(id, name);
        }
    }
    return names;
}

std::optional<QString> StoredCommercialDocument::firstStoredStatementId() const {
    const QJsonArray statements = m_map.value(QLatin1StringView("financial_statements")).toArray();
    // Only the first entry is looked at. When it is not a map the answer is none, even if a later
    // entry is a map with an id.
    if (statements.isEmpty() || !statements.first().isObject()) {
        return std::nullopt;
    }
    return jsonScalarText(statements.first().toObject().value(QLatin1StringView("id")));
}

CommercialDocument StoredCommercialDocument::statement() const { return CommercialDocument::fromJson(m_map); }

CommercialStatementSummary StoredCommercialDocument::summary(const Project &project) const {
    return CommercialStatementSummary::fromProjectAndJson(project, m_map);
}

QList<VariationLog> StoredCommercialDocument::variationLogs(const Project &project) const {
    return commercialVariationLogs(project, m_map);
}

std::optional<VariationFinancialSummary>
StoredCommercialDocument::variationFinancialSummary(const Project &project) const {
    return commercialVariationFinancialSummary(project, m_map);
}

// Inserting an undefined value removes the key from a QJsonObject. Passing on the readMarker of a
// document without one therefore leaves this document without one too, while a null marker is
// stored as null.
void StoredCommercialDocument::setReadMarker(const QJsonValue &marker) { m_map.insert(storedReadMarkerKey, marker); }

// An empty `records` stores an empty list and does not remove the key. textWithCvrRecords has to
// give the same text as this followed by text(), so a change to the stored form belongs in both.
void StoredCommercialDocument::setCvrRecords(const QList<CvrRecord> &records) {
    QJsonArray written;
    for (const CvrRecord &record : records) {
        written.append(record.toJson());
    }
    m_map.insert(storedCvrRecordsKey, written);
}

void StoredCommercialDocument::setProcurementSchedule(const QList<ProcurementScheduleRow> &rows,
                                                      QStringList excludedTradeKeys) {
    m_map.insert(QStringLiteral("procurement_schedule"), procurementRowsJson(rows));
    // The keys arrive by value, so sorting leaves the caller's list alone. "roofing",
    // "electrical", "roofing" is stored as "electrical", "roofing", which makes the text
    // independent of the order in which trades were excluded.
    excludedTradeKeys.sort();
    excludedTradeKeys.removeDuplicates();
    m_map.insert(QStringLiteral("procurement_excluded_trades"), QJsonArray::fromStringList(excludedTradeKeys));
}

void StoredCommercialDocument::putLine(CommercialLineList list, qsizetype position, const StoredCommercialLine &line) {
    QJsonArray entries = m_map.value(lineListKey(list)).toArray();
    // In a list of 3 entries, position 2 replaces the last and 3 adds a fourth. A negative
    // position fails the test and is added at the end as well.
    if (position >= 0 && position < entries.size()) {
        entries.replace(position, line.json());
    } else {
        entries.append(line.json());
    }
    // toArray gave a separate array, so the change reaches the document only through this insert.
    m_map.insert(lineListKey(list), entries);
}

void StoredCommercialDocument::setLinesAsIn(CommercialLineList list, const StoredCommercialDocument &other) {
    // When `other` lacks the key, value() gives undefined, and inserting that removes the list
    // here. A value that is not a list is copied as it is.
    m_map.insert(lineListKey(list), other.m_map.value(lineListKey(list)));
}

QString StoredCommercialDocument::text() const { return compactJsonText(m_map); }

QByteArray StoredCommercialDocument::comparedForm() const { return commercial::normalisedStatementJson(m_map); }

QString StoredCommercialDocument::textWithCvrRecords(const QList<CvrRecord> &records) const {
    // The text QJsonDocument would write for the document with the records put in, without
    // building the records' maps: they are written straight out, in the key's sorted place.
    JsonTextWriter writer;
    bool recordsWritten = false;
    const auto writeRecords = [&] {
        writer.key(storedCvrRecordsKey);
        writer.beginArray();
        for (const CvrRecord &record : records) {
            writeCvrRecordJson(writer, record);
        }
        writer.endArray();
        recordsWritten = true;
    };
    writer.beginObject();
    // QJsonObject iterates in ascending key order, which lets a single pass find the place for the
    // records.
    for (auto it = m_map.constBegin(); it != m_map.constEnd(); ++it) {
        const QString key = it.key();
        // The first key not below `cvr_records` triggers the records. With
        // `__pellorin_read_revision`, `financial_issue_log` and `vat_rate`, the marker is written
        // first, then the records, then the other two; the flag keeps `vat_rate` from writing the
        // records again.
        if (!recordsWritten && key >= storedCvrRecordsKey) {
            writeRecords();
            // The stored value is passed over because the new records replace it; going on would
            // write the key twice.
            if (key == storedCvrRecordsKey) {
                continue;
            }
        }
        writer.key(key);
        writer.value(it.value());
    }
    // Reached with the flag unset when the map is empty or all its keys sort before `cvr_records`.
    if (!recordsWritten) {
        writeRecords();
    }
    writer.endObject();
    return QString::fromUtf8(writer.text());
}

CommercialStatementSummary commercialSummaryOf(const Project &project,
                                               const std::optional<StoredCommercialDocument> &document) {
    return document ? document->summary(project)
                    : CommercialStatementSummary::fromProjectAndJson(project, std::nullopt);
}

QList<VariationLog> commercialVariationLogsOf(const Project &project,
                                              const std::optional<StoredCommercialDocument> &document) {
    return document ? document->variationLogs(project) : commercialVariationLogs(project, std::nullopt);
}

std::optional<VariationFinancialSummary>
commercialVariationSummaryOf(const Project &project, const std::optional<StoredCommercialDocument> &document) {
    return document ? document->variationFinancialSummary(project) : std::nullopt;
}

// None comes back in one case only: several periods count, none of them has a statement with an
// authorised value above 0, and their margins differ.
std::optional<double> proposedCvrMarginOf(const Project &project,
                                          const std::optional<StoredCommercialDocument> &document,
                                          const std::optional<double> &tenderMargin) {
    // Margins are read from the raw maps, so no CvrRecord is built here.
    const QList<QJsonObject> records =
        document ? commercial::selectedAuthoritativeCvrRecords(document->json()) : QList<QJsonObject>();
    if (records.isEmpty()) {
        return tenderMargin.value_or(storedDefaultMargin);
    }
    if (records.size() == 1) {
        return storedRecordMargin(records.first());
    }
    QHash<QString, double> authorised;
    // `records` is not empty at this point, so `document` holds a value and the empty fallback is
    // not used.
    for (const ProjectFinancialStatement &statement :
         document.value_or(StoredCommercialDocument()).financialStatements(project)) {
        authorised.insert(statement.id, statement.authorisedValue);
    }
    double weightSum = 0;
    double total = 0;
    for (const QJsonObject &record : records) {
        const QString statementId =
            rows::textForm(record.value(QLatin1String("financial_statement_id"))).value_or(QString());
        const double weight = authorised.value(statementId, 0);
        // A period whose statement is not in the list weighs 0 and drops out. The negated test
        // also drops a NaN weight, which would otherwise spoil both sums.
        if (!(weight > 0)) {
            continue;
        }
        weightSum += weight;
        total += weight * storedRecordMargin(record);
    }
    // Margins of 10 on 100000 and 20 on 300000 give 7000000 / 400000 = 17.5. The test also keeps
    // the division away from a zero sum.
    if (weightSum > 0) {
        return total / weightSum;
    }
    // With nothing to weigh by, a margin is given only if the periods agree exactly: 12 and 12
    // give 12, 12 and 14 give none. A period without a readable margin takes part as 15.
    const double first = storedRecordMargin(records.first());
    for (const QJsonObject &record : records) {
        if (storedRecordMargin(record) != first) {
            return std::nullopt;
        }
    }
    return first;
}

} // namespace pellorin
