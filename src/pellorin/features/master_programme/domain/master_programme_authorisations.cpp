/*
 * Checks what is typed for an LOI or PO and works out the project update that recording or
 * removing one leads to. Typed text passes authorisationFieldErrors for the messages and
 * authorisationAnswer for the parsed result, which purchaseOrderStatusUpdate then takes. Both
 * update functions derive the contract value from the sum of LOI and PO and return a ProjectUpdate
 * without saving anything.
 */
#include "features/master_programme/domain/master_programme_authorisations.h"

#include "features/master_programme/domain/master_programme_links.h"

#include <QLocale>
#include <QRegularExpression>

namespace pellorin::master_programme {

namespace {

// A missing value counts as not above zero.
bool aboveZero(const std::optional<double> &value) { return value && *value > 0; }

} // namespace

QString authorisationShortName(AuthorisationKind kind) {
    return kind == AuthorisationKind::letterOfIntent ? QStringLiteral("LOI") : QStringLiteral("PO");
}

std::optional<double> authorisationValue(const Project &project, AuthorisationKind kind) {
    return kind == AuthorisationKind::letterOfIntent ? project.letterOfIntentValue : project.purchaseOrderValue;
}

// The two tests must match those in authorisationAnswer; otherwise a dialog could refuse to save
// without showing a reason.
AuthorisationFieldErrors authorisationFieldErrors(const QString &jobNumber, const QString &value) {
    AuthorisationFieldErrors errors;
    if (jobNumber.trimmed().isEmpty()) {
        errors.jobNumber = QStringLiteral("Enter the job number or TBC.");
    }
    if (!parseAuthorisedValue(value)) {
        errors.value = QStringLiteral("Enter a valid value above GBP 0.");
    }
    return errors;
}

std::optional<AuthorisationAnswer> authorisationAnswer(const QString &jobNumber, const QString &value) {
    const std::optional<double> parsed = parseAuthorisedValue(value);
    if (!parsed || jobNumber.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return AuthorisationAnswer{jobNumber.trimmed(), *parsed};
}

QString plainAuthorisedValue(const std::optional<double> &value) {
    if (!value) {
        return QString();
    }
    // Exactly two decimals are written first, so the pattern can strip only the fraction: 12500.00
    // becomes 12500 and 12500.50 becomes 12500.5. Without them the zeros of a whole 12500 would go
    // too.
    static const QRegularExpression trailingZeros(QStringLiteral("\\.?0+$"));
    return QLocale::c().toString(*value, 'f', 2).remove(trailingZeros);
}

ProjectUpdate purchaseOrderStatusUpdate(const Project &project, PurchaseOrderStatus status,
                                        const std::optional<AuthorisationAnswer> &answer) {
    std::optional<QString> jobNumber = project.jobNumber;
    std::optional<double> loi = project.letterOfIntentValue;
    std::optional<double> po = project.purchaseOrderValue;
    // An answer replaces the value of its own kind only; the other authorisation keeps the
    // project's value. For any other status the answer is ignored.
    if (answer && status == PurchaseOrderStatus::loiReceived) {
        jobNumber = answer->jobNumber;
        loi = answer->value;
    }
    if (answer && status == PurchaseOrderStatus::poReceived) {
        jobNumber = answer->jobNumber;
        po = answer->value;
    }
    // With a stored LOI of 20000 and a PO answer of 80000 the contract value becomes 100000. The
    // sum is always set, so it is the test for above zero, not for presence, that decides on the
    // fallback.
    std::optional<double> contract = loi.value_or(0) + po.value_or(0);
    if (!aboveZero(contract)) {
        contract = project.contractValue;
    }
    // Read from the project as it was, not from the new contract value, so the sum from before
    // this authorisation is kept as the tender. It stays empty if none of the three is set.
    std::optional<double> tender = project.originalTenderSum;
    if (!tender) {
        tender = project.contractValue;
    }
    if (!tender) {
        tender = project.purchaseOrderValue;
    }
    ProjectUpdate update;
    update.purchaseOrderReference = purchaseOrderStatusLabel(status);
    update.jobNumber = jobNumber;
    update.letterOfIntentValue = loi;
    update.purchaseOrderValue = po;
    update.contractValue = contract;
    update.originalTenderSum = tender;
    return update;
}

ProjectUpdate authorisationRemovalUpdate(const Project &project, AuthorisationKind removed) {
    const std::optional<double> loi =
        removed == AuthorisationKind::letterOfIntent ? std::nullopt : project.letterOfIntentValue;
    const std::optional<double> po =
        removed == AuthorisationKind::purchaseOrder ? std::nullopt : project.purchaseOrderValue;
    ProjectUpdate update;
    // A remaining PO outranks a remaining LOI, and presence alone decides. Taking the PO from a
    // project with both gives the LOI state and a contract value equal to the LOI.
    update.purchaseOrderReference = purchaseOrderStatusLabel(po    ? PurchaseOrderStatus::poReceived
                                                             : loi ? PurchaseOrderStatus::loiReceived
                                                                   : PurchaseOrderStatus::awaitingPo);
    std::optional<double> contract = loi.value_or(0) + po.value_or(0);
    if (!aboveZero(contract)) {
        contract = project.originalTenderSum ? project.originalTenderSum : project.contractValue;
    }
    update.contractValue = contract;
    // The removal is expressed by a flag; the value fields of the update are left unset, also for
    // the authorisation that remains.
    update.clearLetterOfIntentValue = removed == AuthorisationKind::letterOfIntent;
    update.clearPurchaseOrderValue = removed == AuthorisationKind::purchaseOrder;
    return update;
}

} // namespace pellorin::master_programme
