#pragma once

#include "model/commercial/domain/commercial_document.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::commercial {

// The rules of a line's cost breakdown as the breakdown dialog edits it. Amounts are read by
// `moneyValue`; rows and lines are never changed here.

// The cost types and units a row offers, in their order.
const QStringList &breakdownCategories();
const QStringList &breakdownUnits();
// What a row shows for a stored value outside the lists ("Other", "items"); the stored value stays.
QString shownBreakdownCategory(const QString &category);
QString shownBreakdownUnit(const QString &unit);
inline const QString lumpSumUnit = QStringLiteral("lump sum");

// The value under client review: the size of the addition when it is above 0.0001, else the size of
// the omission (0 when both are 0).
double breakdownTarget(const CommercialLine &line);
double breakdownRowValue(const CommercialBreakdownItem &item);
double breakdownRowsTotal(const QList<CommercialBreakdownItem> &items);
// The difference target - total is worth showing in red above a penny.
bool breakdownDifferenceFlagged(double target, double total);
// The rows worth keeping: described, or with a value above 0.0001 either way, in order.
QList<CommercialBreakdownItem> keptBreakdownRows(const QList<CommercialBreakdownItem> &items);
// Why the rows cannot be resubmitted against `target`, or none when they can. `total` is the total
// of every working row (blank ones add nothing).
std::optional<QString> breakdownResubmitRefusal(const QList<CommercialBreakdownItem> &kept, double total,
                                                double target);
// The journal comment of a resubmission; `total` is the line's breakdown total with the new rows.
QString breakdownResubmittedComment(double total, const QString &explanation);

// The extensions each dialog's picker accepts and the content type a picked file is stored with,
// from the lower-cased text after the name's last ".".
const QStringList &breakdownAttachmentExtensions();
QString breakdownAttachmentContentType(const QString &fileName);
const QStringList &variationEvidenceExtensions();
QString variationEvidenceContentType(const QString &fileName);

} // namespace pellorin::commercial
