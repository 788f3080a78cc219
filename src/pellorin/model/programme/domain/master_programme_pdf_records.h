#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin {

// The records the master programme PDF is drawn from: the page fills one row per project it shows,
// in the order they are printed.

// One confirmed site-manager cover period; both days are included.
struct MasterProgrammePdfPeriod {
    QString managerName;
    QDate startDate;
    QDate endDate;
    bool operator==(const MasterProgrammePdfPeriod &) const = default;
};

struct MasterProgrammePdfRow {
    QString projectName;
    QString jobNumber; // empty when none
    QString poStatus;  // the purchase-order state's label
    QString accountManager;
    QString projectManager;
    QString quantitySurveyor;
    QList<MasterProgrammePdfPeriod> coverPeriods;
    QDate startDate;
    QDate completionDate;
    std::optional<int> plannedPercent;
    std::optional<int> actualPercent;
    QMap<QString, QString> resourceValues; // custom column name -> value
    bool operator==(const MasterProgrammePdfRow &) const = default;
};

} // namespace pellorin
