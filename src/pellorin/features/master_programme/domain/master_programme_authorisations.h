#pragma once

#include "model/commercial/domain/authorisation_statements.h"
#include "model/programme/domain/master_programme_people.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/project_update.h"

#include <QString>

#include <optional>

namespace pellorin::master_programme {

// A project's authorisations on the master programme: a letter of intent (LOI) and later a purchase
// order (PO), each a value on the project, a purchase-order state and a financial statement of the
// project's commercial document. Pure rules; money in pounds, net of VAT.

// "LOI" or "PO".
QString authorisationShortName(AuthorisationKind kind);
// The authorisation of a value the project holds, if any: the LOI value or the PO value.
std::optional<double> authorisationValue(const Project &project, AuthorisationKind kind);

// What the status dialog answers: a status, or an authorisation to remove, never both.
struct PurchaseOrderStatusAction {
    std::optional<PurchaseOrderStatus> status;
    std::optional<AuthorisationKind> removal;
};

// What a value dialog answers.
struct AuthorisationAnswer {
    QString jobNumber;
    double value = 0;
};
// The value dialogs' field errors for what is typed; both empty when it may be saved.
struct AuthorisationFieldErrors {
    QString jobNumber;
    QString value;
    bool operator==(const AuthorisationFieldErrors &) const = default;
};
AuthorisationFieldErrors authorisationFieldErrors(const QString &jobNumber, const QString &value);
// The answer for what is typed; none while a field has an error.
std::optional<AuthorisationAnswer> authorisationAnswer(const QString &jobNumber, const QString &value);
// A value as a field starts with it: a plain number ("12500", "12500.5"), empty when none.
QString plainAuthorisedValue(const std::optional<double> &value);

// The project update that records status `status`: the LOI answer for an LOI, the PO answer for a
// PO, the project's own values otherwise; the contract value is LOI + PO (else the project's), the
// original tender sum the project's, else its contract value, else its PO value.
ProjectUpdate purchaseOrderStatusUpdate(const Project &project, PurchaseOrderStatus status,
                                        const std::optional<AuthorisationAnswer> &answer);
// The update that takes one authorisation away: its value cleared, the state of what remains and a
// contract value of what remains (else the original tender sum, else the contract value).
ProjectUpdate authorisationRemovalUpdate(const Project &project, AuthorisationKind removed);

} // namespace pellorin::master_programme
