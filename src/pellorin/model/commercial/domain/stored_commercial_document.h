#pragma once

#include "model/commercial/domain/commercial_document.h"
#include "model/commercial/domain/commercial_statement_summary.h"
#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/cvr_sources.h"
#include "model/commercial/domain/financial_statements.h"
#include "model/commercial/domain/procurement_schedule.h"
#include "model/commercial/domain/stored_commercial_line.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/variations.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {

// The document's two lists of statement lines.
enum class CommercialLineList { provisionalSums, variations };

// A project's commercial document as it is stored: the one reader of its stored text and the one
// writer of it. Outside model/commercial nothing parses the text or reads a key of the document:
// a feature reads the document here, takes the typed records it needs from it and, when it
// changes a part, puts the records back here and writes the text here.
//
// The document keeps every key as stored: a writer changes only the part it puts back, so peers
// and older copies read what they wrote. The text is the compact JSON text QJsonDocument writes
// (keys sorted), which is what every writer of the document has always written: a text read and
// written again unchanged is the same text, byte for byte.
//
// Reading is tolerant: a missing, blank or malformed text, or one that holds another kind of JSON
// than a map, is no document; each part reads its own defaults from a document that lacks it (see
// each reader). Where a part's kinds are wrong its reader says what it does.
class StoredCommercialDocument {
public:
    // A document with no keys: what a reader finds in `{}`.
    StoredCommercialDocument() = default;

    // The document a stored text holds; none for no text, blank text, text that is not JSON and
    // JSON other than a map (an empty map is a document). For text that is not JSON, `notJson` (when
    // given) gets the parser's reason, for the readers that report it.
    static std::optional<StoredCommercialDocument> read(const std::optional<QString> &text, QString *notJson = nullptr);
    // The document a backend answer or row carries: a map as it is, a text read as above; anything
    // else (null, a number, a list) is none.
    static std::optional<StoredCommercialDocument> ofValue(const QJsonValue &value);
    // What the site app starts from for a project without a document: VAT at 20 and empty lists of
    // provisional sums, variations and issues.
    static StoredCommercialDocument fresh();
    // A map decoded already.
    static StoredCommercialDocument ofJson(QJsonObject map);
    // The document the statement screen's model writes (CommercialDocument::toJson, which also
    // drops the lines' journal duplicates from the model).
    static StoredCommercialDocument ofStatement(CommercialDocument &statement);

    // The map as decoded, for the model's own readers and for tests; features hand the document
    // on, never read it.
    const QJsonObject &json() const { return m_map; }
    // The same keys with the same values, by the canonical JSON form (an integer and a real
    // differ; see jsonEquals).
    bool operator==(const StoredCommercialDocument &other) const;

    // ---- The parts, read

    // The read marker (`commercialReadMarkerKey`): the row's revision a read stamped into the text,
    // null for a document read where the project had no row. As stored (undefined without one),
    // for the guarded writes that send it back.
    QJsonValue readMarker() const;
    bool hasReadMarker() const;
    // The marker's text; none without a marker or when it holds anything but text.
    std::optional<QString> readRevision() const;

    // The statements every screen uses (projectFinancialStatements): the stored ones with the
    // project's letter of intent and purchase order laid over them, else the project's one.
    QList<ProjectFinancialStatement> financialStatements(const Project &project) const;

    // The CVR periods, in stored order; entries that are not maps are skipped. Throws
    // CvrFormatError when `cvr_records` holds anything but a list or null, and when a period's
    // lists hold other kinds (CvrRecord::fromJson).
    QList<CvrRecord> cvrRecords() const;
    // The periods that describe the cost position now (commercial::selectedAuthoritativeCvrRecords),
    // read as CvrRecord::fromJson reads them.
    QList<CvrRecord> authoritativeCvrRecords() const;

    // The provisional sums and approved variations a CVR period of the statement is offered, and the
    // statement's variation movements (cvr_sources.h).
    QList<CvrProvisionalSource> provisionalSources(const QString &statementId) const;
    QList<CvrApprovedVariationSource> approvedVariationSources(const QString &statementId) const;
    double pendingVariationMovement(const QString &statementId) const;
    double approvedVariationMovement(const QString &statementId) const;

    // The procurement schedule (procurement_schedule.h): rows in stored order, which throws
    // CommercialFormatError for a row whose numeric keys hold other kinds; the excluded trade keys;
    // the trades and placed order values the CVR takes from it (cvr_sources.h).
    QList<ProcurementScheduleRow> procurementSchedule() const;
    QStringList procurementExcludedTrades() const;
    QStringList procurementTradeKeys() const;
    QMap<QString, double> procurementOrderValues() const;

    // The provisional sums and the variations as stored: one entry for each entry of the list, each
    // map read by CommercialLine::fromStoredTexts and none for anything else (so an entry's place
    // counts every stored entry); empty when the key holds no list.
    QList<std::optional<CommercialLine>> provisionalSumsAsStored() const;
    QList<std::optional<CommercialLine>> variationsAsStored() const;

    // The variation lines (the maps of `variations`; none when it is not a list) by the id of the
    // site record each names as its source (`source_action_id` holding anything but null, as its
    // JSON text), each as CommercialLine::fromStoredTexts reads it, in stored order.
    QHash<QString, QList<CommercialLine>> variationsBySourceRecord() const;

    // The lines of a list as stored: one entry for each entry of the list, none for an entry that is
    // not a map (so an entry's place counts every stored entry); empty when the key holds no list,
    // which holdsLines tells apart from an empty list.
    QList<std::optional<StoredCommercialLine>> lines(CommercialLineList list) const;
    bool holdsLines(CommercialLineList list) const;

    // The names of the stored statements by id (both read as text, trimmed; a statement lacking
    // either is left out), and the id of the first stored statement as its scalar text when that
    // entry is a map; none for no list, an empty one or a first entry of another kind.
    QHash<QString, QString> storedStatementNames() const;
    std::optional<QString> firstStoredStatementId() const;

    // The document as the statement screen reads it; throws CommercialFormatError where a key holds
    // a kind the format does not allow (CommercialDocument::fromJson).
    CommercialDocument statement() const;

    // The figures dashboards and reports show (CommercialStatementSummary::fromProjectAndJson).
    CommercialStatementSummary summary(const Project &project) const;
    // The variation lines as the variation register's records, and their totals
    // (commercial_variation_logs.h).
    QList<VariationLog> variationLogs(const Project &project) const;
    std::optional<VariationFinancialSummary> variationFinancialSummary(const Project &project) const;

    // ---- The parts, written back; every other key stays as stored.

    void setReadMarker(const QJsonValue &marker);
    void setReadRevision(const QString &revision) { setReadMarker(QJsonValue(revision)); }
    // `cvr_records` as the periods' stored forms.
    void setCvrRecords(const QList<CvrRecord> &records);
    // `procurement_schedule` as the rows' stored forms and `procurement_excluded_trades` as the
    // keys sorted, without repeats.
    void setProcurementSchedule(const QList<ProcurementScheduleRow> &rows, QStringList excludedTradeKeys);
    // The line put at `position` of the list, in place of the entry there; past the end it is added.
    // A key holding no list reads as an empty one. Every other entry stays as stored.
    void putLine(CommercialLineList list, qsizetype position, const StoredCommercialLine &line);
    // The list as `other` stores it (left out when `other` has none).
    void setLinesAsIn(CommercialLineList list, const StoredCommercialDocument &other);

    // ---- The text

    // The compact JSON text of the document as it stands.
    QString text() const;
    // The form copies are compared in: canonical JSON without the read marker
    // (commercial::normalisedStatementJson).
    QByteArray comparedForm() const;
    // The text of the document with `cvr_records` replaced by the periods' stored forms, written
    // straight out without building the periods' maps (they run to hundreds of lines each); the
    // same text as setCvrRecords and text() give.
    QString textWithCvrRecords(const QList<CvrRecord> &records) const;

private:
    explicit StoredCommercialDocument(QJsonObject map) : m_map(std::move(map)) { }

    QJsonObject m_map;
};

// The same three for a project with its document or without one: the project's own figures
// (hasStatement false), no variation lines, no totals.
CommercialStatementSummary commercialSummaryOf(const Project &project,
                                               const std::optional<StoredCommercialDocument> &document);
QList<VariationLog> commercialVariationLogsOf(const Project &project,
                                              const std::optional<StoredCommercialDocument> &document);
std::optional<VariationFinancialSummary>
commercialVariationSummaryOf(const Project &project, const std::optional<StoredCommercialDocument> &document);

// The proposed margin of the project's CVR, percent: that of the one period that counts (see
// commercial::selectedAuthoritativeCvrRecords), else the counting periods' margins weighted by their
// statements' authorised values, else their common margin (none when they differ); the tender margin,
// else 15, when no period counts. A period's margin is its `proposed_margin_percent` text read as a
// plain number, else 15.
std::optional<double> proposedCvrMarginOf(const Project &project,
                                          const std::optional<StoredCommercialDocument> &document,
                                          const std::optional<double> &tenderMargin);

} // namespace pellorin
