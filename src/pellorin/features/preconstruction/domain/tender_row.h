#pragma once

#include "core/values/instant.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin {

// One `intelligence_tenders` row as the register lists it, read once at the repository: texts
// trimmed with blank counting as missing (ids and the status as stored), times as sent, dates as
// calendar days. Screens and the programme read these fields, never the columns.
struct TenderRegisterRow {
    QString id;
    std::optional<QString> status;
    std::optional<QString> name;
    std::optional<QString> clientName;
    double value = 0;
    std::optional<Instant> returnAt;
    std::optional<Instant> receivedAt;
    std::optional<Instant> createdAt;
    std::optional<QString> opportunityId;
    std::optional<QString> planningProjectId;
    std::optional<QString> estimator;
    std::optional<QString> workstream;
    std::optional<QDate> proposedStartDate;
    std::optional<QDate> proposedHandoverDate;
    std::optional<QString> initialSiteVisitStatus;
    std::optional<double> margin;
    // Whether the margin read answered for this tender (withTenderMargins' mark): only then may a
    // screen show the margin or send one back.
    bool marginVisible = false;
    // The workflow entries as texts (an object or array entry as its compact JSON); a stored value
    // that is neither an object nor the JSON text of one reads empty.
    QMap<QString, QString> workflow;

    // Throws AppError when the tender value is neither a number nor absent: a value the register
    // cannot add up is refused rather than read as nothing.
    static TenderRegisterRow fromRow(const QJsonObject &row);
    static QList<TenderRegisterRow> fromRows(const QJsonArray &rows);

    bool operator==(const TenderRegisterRow &) const = default;
};

} // namespace pellorin
