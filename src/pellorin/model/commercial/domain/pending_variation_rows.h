#pragma once

#include "core/values/instant.h"
#include "model/commercial/domain/stored_commercial_line.h"
#include "model/records/domain/project_action_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellorin::site {

// The money texts of a pending line, each with two decimals after the cost impact is rounded to the
// penny: the rate is the impact's size (empty when it is 0), an omission fills "omit" and an
// addition "add".
struct PendingVariationValues {
    QString rate;
    QString omit;
    QString add;
};
PendingVariationValues pendingVariationValues(const QCborValue &costImpact);

// The note's owner name, company and type, trimmed, blank ones and "none" (any case) dropped, exact
// repeats dropped, joined with " / ".
QString pendingVariationRequester(const ProjectActionItem &note);

// A day count as text when it is 1 or more, else empty text.
QString pendingVariationDays(qint64 days);

// One more than the largest whole item number among the lines of that statement (ids compared as
// text, exactly); 1 when it has none.
int nextVariationItemNumber(const QList<std::optional<StoredCommercialLine>> &lines, const QString &statementId);

// The name of the line already made for that note ("Variation item 4", or "Variation" when its item
// is blank), or none.
std::optional<QString> existingPendingVariationName(const QList<std::optional<StoredCommercialLine>> &lines,
                                                    const QString &noteId);

QString pendingVariationName(int item);

// The pending line of a Variation note, numbered `item` in the statement, with `id` (microseconds)
// and the change time `now`.
StoredCommercialLine pendingVariationRow(const ProjectActionItem &note, const QString &statementId, int item, qint64 id,
                                         const Instant &now);

} // namespace pellorin::site
