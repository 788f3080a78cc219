#pragma once

#include "model/commercial/domain/cvr_record.h"

#include <QList>
#include <QString>

namespace pellorin::cvr {

// What a removal asks before it goes ahead: the dialog's title, its text and the (red) confirm
// button's label. The refusing button reads "Keep summary" or "Keep row".
struct CvrConfirmPrompt {
    QString title;
    QString text;
    QString confirmLabel;
    bool operator==(const CvrConfirmPrompt &) const = default;
};

// Any client value, income transfer, contra-charge adjustment, revised budget, committed, actual or
// accrued cost or forecast to complete (in whole pence), or any entry in its logs.
bool cvrLineHoldsFinancialInformation(const CvrCostLine &line);
// The lines of the summary, in record order.
QList<const CvrCostLine *> cvrSectionLines(const CvrRecord &record, const QString &sectionId);

CvrConfirmPrompt cvrRemoveSummaryPrompt(const CvrRecord &record, const CvrSectionDefinition &section);
CvrConfirmPrompt cvrRemoveLinePrompt(const CvrCostLine &line);

} // namespace pellorin::cvr
