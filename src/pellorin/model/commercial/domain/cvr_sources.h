#pragma once

#include "model/commercial/domain/procurement_schedule.h"
#include "model/commercial/domain/cvr_record.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {

// A provisional sum of the commercial document offered to a CVR record.
struct CvrProvisionalSource {
    QString sourceKey; // "provisional:" + the row's statement id + ":" + row id
    QString description;
    double value = 0; // pounds, unrounded
};

// An approved variation (or one allocation of it to a CVR line) offered to a record.
struct CvrApprovedVariationSource {
    QString sourceKey;
    QString trade;
    QString description;
    QString bqRef;
    std::optional<QDateTime> date;
    double amount = 0; // pounds, unrounded
    std::optional<QString> cvrLineId;
    bool costed = true;
    bool operator==(const CvrApprovedVariationSource &) const = default;
};

// The readers below are pure: malformed or missing input gives an empty result or 0.
QList<CvrProvisionalSource> provisionalSourcesFromCommercial(const QJsonObject &document, const QString &statementId);
QList<CvrApprovedVariationSource> approvedVariationSourcesFromCommercial(const QJsonObject &document,
                                                                         const QString &statementId);
// The net movement of the statement's variations by their client status (else their own), as the
// line-status parser reads it: pending for every line still awaiting the client's answer, approved for
// the lines that count as approved.
double pendingVariationMovementFromCommercial(const QJsonObject &document, const QString &statementId);
double approvedVariationMovementFromCommercial(const QJsonObject &document, const QString &statementId);
QStringList cvrCostedVariationSourceKeys(const CvrRecord &record);
QList<CvrApprovedVariationSource> uncostedApprovedVariations(const QList<CvrApprovedVariationSource> &sources,
                                                             const QStringList &costedKeys);

// The schedule's own readers (procurement_schedule.h) serve the two below; like them, they throw
// CommercialFormatError for a schedule whose numeric keys hold other kinds.
// Trade keys of the schedule rows not tied to a CVR line and not excluded, in the order first met.
QStringList procurementTradeKeysFromCommercial(const QJsonObject &document);
QMap<QString, double> procurementOrderValuesFromCommercial(const QJsonObject &document);

// The programme's trades (first spelling of each key), sorted by their lower-case text. The text
// forms decode the state document (text that is not a JSON object gives nothing); a caller that
// wants both results decodes once and passes the object.
QStringList programmeTradesFromState(const std::optional<QString> &stateJson);
QStringList programmeTradesFromState(const QJsonObject &state);
// Per trade key, the mean percent complete of its tasks weighted by their calendar days.
QMap<QString, double> programmeTradeProgressFromState(const std::optional<QString> &stateJson);
QMap<QString, double> programmeTradeProgressFromState(const QJsonObject &state);

} // namespace pellorin
