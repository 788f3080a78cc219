#pragma once

#include "model/commercial/domain/cvr_record.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace pellorin::cvr {

// What the risk and opportunity dialog answers: texts trimmed, the value a magnitude in pounds held
// to whole pence.
struct CvrRiskOpportunityForm {
    CvrRiskOpportunityType type = CvrRiskOpportunityType::risk;
    QString description;
    double value = 0;
    QString notes;
    bool operator==(const CvrRiskOpportunityForm &) const = default;
};

inline const QString cvrRiskOpportunityRefusal = QStringLiteral("Enter a description and an impact value above zero.");

// The form as typed, when it may be saved: a description that is not blank and a value above zero
// (a value typed with a minus sign is refused); none otherwise.
std::optional<CvrRiskOpportunityForm> readCvrRiskOpportunityForm(CvrRiskOpportunityType type,
                                                                 const QString &description, const QString &valueText,
                                                                 const QString &notes);

// "Add risk or opportunity" (no `existing`, starting as `initialType`) or "Edit risk or opportunity"
// seeded from `existing`. The confirm button answers only a form that may be saved, else the
// dialog stays open with the refusal; Cancel, Escape or the parent going answers none.
QCoro::Task<std::optional<CvrRiskOpportunityForm>>
showCvrRiskOpportunityDialog(QWidget *parent, std::optional<CvrRiskOpportunity> existing,
                             CvrRiskOpportunityType initialType);

// The entry the form makes: `existing` rewritten in place (its id kept), or a new entry.
CvrRiskOpportunity cvrRiskOpportunityFrom(const CvrRiskOpportunityForm &form,
                                          std::optional<CvrRiskOpportunity> existing);

} // namespace pellorin::cvr
