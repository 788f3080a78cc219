#pragma once

#include "core/values/instant.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// One open lead entered by hand, as the register lists it from `intelligence_opportunities`, read
// once at the repository: texts trimmed with blank counting as missing (ids as stored), the value a
// real, the tender date a time and the expected start a calendar day. `updatedAt` keeps the stamp
// as sent, for a write guarded by it.
struct ManualLeadRow {
    QString id;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> sector;
    std::optional<QString> projectType;
    std::optional<QString> address;
    std::optional<QString> region;
    std::optional<double> estimatedValue;
    std::optional<QDate> expectedStart;
    QString stage;
    QString origin;
    std::optional<QString> clientName;
    std::optional<QString> contactName;
    std::optional<QString> contactPhone;
    std::optional<QString> contactEmail;
    std::optional<QDateTime> expectedTenderAt;
    std::optional<QString> nextAction;
    std::optional<QString> notes;
    std::optional<QString> ownerMemberId;
    bool actionListed = false;
    std::optional<Instant> updatedAt;

    // Throws AppError when the estimated value is present but not a number (nor a text holding one).
    static ManualLeadRow fromRow(const QJsonObject &row);
    static QList<ManualLeadRow> fromRows(const QJsonArray &rows);

    bool operator==(const ManualLeadRow &) const = default;
};

} // namespace pellorin
