#pragma once

#include "core/values/instant.h"
#include "model/commercial/domain/procurement_schedule.h"
#include "model/commercial/domain/stored_commercial_document.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace pellorin {

// Where a placed order's value is recorded: a line of the statement's open CVR period, or a new
// line there when `lineId` is none.
struct ProcurementCvrDestination {
    QString statementId;
    std::optional<QString> lineId;

    bool operator==(const ProcurementCvrDestination &) const = default;
};

// One choice of the destination dialog: an existing line or the tile that creates one.
struct ProcurementCvrChoice {
    QString title;
    QString subtitle;
    ProcurementCvrDestination destination;
    bool selected = false;
    bool create = false;
};

// The choices of one open CVR period under the statement's name.
struct ProcurementCvrChoiceGroup {
    QString heading;
    QList<ProcurementCvrChoice> choices;
};

// The open periods of the document (or a new one for the first statement, else for the project)
// with their active lines and a create tile each. Throws CvrFormatError for a malformed period.
QList<ProcurementCvrChoiceGroup> procurementCvrDestinationChoices(const StoredCommercialDocument &document,
                                                                  const ProcurementScheduleRow &row);

// Links the row to the destination as its order is placed: the period is added when the statement
// has no open one, a new subcontractor line made when no line was chosen. The line's value is
// written by the next save (applyOrderValuesToExistingCvrs).
void linkProcurementRowToCvr(StoredCommercialDocument &document, ProcurementScheduleRow &row,
                             const ProcurementCvrDestination &destination);

// Keeps the procurement-managed subcontractor lines of every open period in step with the saved
// rows: linked lines take the placed order values linked to them, each trade with unlinked rows has
// its line valued at those rows' placed orders, and lines whose rows are gone are removed. Closed
// periods, open periods the step leaves unchanged and other keys stay as stored; a period that
// changed is written anew with `updated_at` = `now`.
void applyOrderValuesToExistingCvrs(StoredCommercialDocument &document, const QList<ProcurementScheduleRow> &rows,
                                    const QSet<QString> &programmeTradeKeys, const Instant &now = Instant::now());

} // namespace pellorin
