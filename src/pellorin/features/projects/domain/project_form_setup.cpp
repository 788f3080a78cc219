/*
 * Builds the form's starting values from a stored project or from none, then changes them as
 * events arrive. `open` must come first. The company default, the known clients and the contract
 * settings come in later through their own calls and write over what `open` set. Two pieces of
 * state keep late arrivals from undoing the user's work: `routeChosenByUser` holds back the
 * company's route, and `lastAppliedClientKey` holds back a second fill from the same client. The
 * free functions in `form_setup` do the conversions and keep no state.
 */
#include "features/projects/domain/project_form_setup.h"

#include "core/values/json_value_text.h"

#include <QLocale>

#include <cmath>

namespace pellorin::projects {

namespace form_setup {

// Both `open` and `contractSettingsLoaded` walk this list, and the texts double as the keys looked
// up in the stored settings. Rewording one here would stop its stored value from being found.
QList<QString> setupDetailKeys() {
    return {QStringLiteral("Sector"), QStringLiteral("Project Type"), QStringLiteral("Region"),
            QStringLiteral("Current Status / Next Action"), QStringLiteral("Notes")};
}

// An absent project or reference becomes an empty string, matches no form and falls through to the
// status test. A reference such as "1234" takes the same path, so it opens as "PO Received" on an
// active project and "Awaiting PO" on one of any other status.
QString initialOrderReceivedStatus(const std::optional<Project> &project) {
    const QString reference =
        project && project->purchaseOrderReference ? project->purchaseOrderReference->trimmed() : QString();
    // This comparison is case-sensitive, and the reference itself is returned because it already
    // has the spelling the form uses.
    for (const char *written : {awaitingPo, loiReceived, poReceived}) {
        if (reference == QLatin1String(written)) {
            return reference;
        }
    }
    const QString lower = reference.toLower();
    if (lower == QLatin1String("yes") || lower == QLatin1String("po recieved")) {
        return QString::fromUtf8(poReceived);
    }
    if (lower == QLatin1String("loi recieved")) {
        return QString::fromUtf8(loiReceived);
    }
    const bool active = project && project->status == ProjectStatus::active;
    return QString::fromUtf8(active ? poReceived : awaitingPo);
}

// With a letter of 20000 and no order the result is 20000; with an order of 50000 as well it is
// 70000.
std::optional<double> currentAuthorisedValue(const std::optional<Project> &project) {
    if (!project) {
        return std::nullopt;
    }
    const double letter = project->letterOfIntentValue.value_or(0);
    const double order = project->purchaseOrderValue.value_or(0);
    if (letter > 0 || order > 0) {
        return letter + order;
    }
    // The test here is for presence, not size: a stored contract value of 0 is returned as 0 and
    // does not fall through to the tender sum.
    return project->contractValue ? project->contractValue : project->originalTenderSum;
}

// Infinity and NaN also give an empty text, so neither can appear in a field.
QString numberText(const std::optional<double> &value) {
    if (!value || *value == 0 || !std::isfinite(*value)) {
        return {};
    }
    return jsonNumberText(*value);
}

std::optional<int> parsePositiveInt(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    QString digits;
    for (const QChar c : trimmed) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    bool ok = false;
    // `toInt` fails on an empty string and on a number too large for an int, so a text without
    // digits and an overflowing one both end as none.
    const int value = digits.toInt(&ok);
    if (!ok || value <= 0) {
        return std::nullopt;
    }
    return value;
}

// Works on a zero-based month index. For 15 November 2025 plus 3 months the index is 10 + 3 = 13,
// which gives year 2025 + 1 and month 1 + 1, so 15 February 2026.
QDate addMonthsRollingOver(const QDate &basis, int months) {
    const int monthIndex = basis.month() - 1 + months;
    // C++ division truncates towards zero, so a negative index with a remainder needs one more
    // year taken off: index -1 gives 0 - 1, December of the year before.
    const int year = basis.year() + monthIndex / 12 - (monthIndex % 12 < 0 ? 1 : 0);
    const int month = (monthIndex % 12 + 12) % 12 + 1;
    // Day 1 of the target month, then the basis's day counted on from there, so that a day the
    // month lacks rolls into the next month.
    return QDate(year, month, 1).addDays(basis.day() - 1);
}

QString thresholdText(double value) {
    // The size limit keeps the cast within the range of qint64. Infinity fails it, NaN fails the
    // equality, and both go to the general form below. So 3.0 becomes "3" and 12.34 becomes
    // "12.3".
    if (std::trunc(value) == value && std::abs(value) < 1e15) {
        return QString::number(static_cast<qint64>(value));
    }
    return QString::number(value, 'f', 1);
}

ProcurementRoute routeForCompanyMode(CompanyProcurementMode mode) {
    switch (mode) {
    case CompanyProcurementMode::designBuild: return ProcurementRoute::designBuild;
    case CompanyProcurementMode::traditional: return ProcurementRoute::traditional;
    // A company that works both ways points to no single route, so the new project starts
    // unconfirmed.
    case CompanyProcurementMode::both: break;
    }
    return ProcurementRoute::unconfirmed;
}

} // namespace form_setup

namespace {

// None and an empty string look the same after this, so the form's text fields cannot tell them
// apart.
QString formText(const std::optional<QString> &value) { return value.value_or(QString()); }

} // namespace

// `procurementDefaultLoading` keeps its initial true in both branches. The caller has to end it
// with one of the loaded, failed or not-needed calls.
ProjectFormSetup ProjectFormSetup::open(const std::optional<Project> &project,
                                        std::optional<ProjectStatus> initialStatus) {
    ProjectFormSetup form;
    form.project = project;
    // Every key is inserted with an empty text, so the map is complete before any contract
    // settings arrive.
    for (const QString &key : form_setup::setupDetailKeys()) {
        form.setupDetails.insert(key, QString());
    }
    // This and the next value are set before the branch because their helpers accept an absent
    // project.
    form.orderReceivedStatus = form_setup::initialOrderReceivedStatus(project);
    form.contractValue = form_setup::numberText(form_setup::currentAuthorisedValue(project));
    if (!project) {
        form.defectsLiabilityMonths = QStringLiteral("12");
        // `initialStatus` counts only here; an existing project keeps its own status.
        form.status = initialStatus.value_or(ProjectStatus::planned);
        return form;
    }
    const Project &p = *project;
    form.procurementRoute = p.procurementRoute;
    form.contractorDesign = p.contractorDesign;
    form.name = p.projectName;
    form.jobNumber = formText(p.jobNumber);
    form.clientName = formText(p.clientName);
    form.clientContactName = formText(p.clientContactName);
    form.clientPhone = formText(p.clientPhone);
    form.clientEmail = formText(p.clientEmail);
    form.clientAddress = formText(p.clientAddress);
    form.address = formText(p.siteAddress);
    // The first figure present is used, so a project with no tender sum but a contract value of
    // 80000 opens with 80000 here.
    form.originalTenderSum = p.originalTenderSum ? p.originalTenderSum
                             : p.contractValue   ? p.contractValue
                                                 : p.purchaseOrderValue;
    form.retentionPercentage = form_setup::numberText(p.retentionPercentage);
    form.defectsLiabilityMonths = p.defectsLiabilityMonths ? QString::number(*p.defectsLiabilityMonths) : QString();
    form.startDate = p.projectStartDate;
    form.proposedHandoverDate = p.proposedHandoverDate;
    form.defectsStartDate = p.defectsStartDate;
    form.defectsEndDate = p.defectsEndDate;
    form.defectsInspectionDate = p.defectsInspectionDate;
    form.status = p.status;
    form.letterOfIntentValue = p.letterOfIntentValue;
    form.purchaseOrderValue = p.purchaseOrderValue;
    // A stored period of 18 opens as a custom one; 6, 12 or no period does not.
    form.customDefectsPeriodSelected =
        p.defectsLiabilityMonths && *p.defectsLiabilityMonths != 6 && *p.defectsLiabilityMonths != 12;
    return form;
}

void ProjectFormSetup::chooseRoute(ProcurementRoute route) {
    procurementRoute = route;
    routeChosenByUser = true;
}

void ProjectFormSetup::procurementDefaultStarted() { procurementDefaultLoading = true; }

// A success clears an earlier error, while `procurementDefaultStarted` leaves that error in place
// during the retry.
void ProjectFormSetup::procurementDefaultLoaded(CompanyProcurementMode mode) {
    if (!editing() && !routeChosenByUser) {
        procurementRoute = form_setup::routeForCompanyMode(mode);
    }
    procurementDefaultLoading = false;
    procurementDefaultError.reset();
}

void ProjectFormSetup::procurementDefaultFailedToLoad() {
    procurementDefaultLoading = false;
    procurementDefaultError = QString::fromUtf8(form_setup::procurementDefaultFailed);
}

void ProjectFormSetup::procurementDefaultNotNeeded() { procurementDefaultLoading = false; }

bool ProjectFormSetup::clientNameChanged(const QString &text) {
    clientName = text;
    return applyExactKnownClientMatch();
}

bool ProjectFormSetup::knownClientsLoaded(const QList<ProjectClientProfile> &clients) {
    knownClients = clients;
    return applyExactKnownClientMatch();
}

// The key is taken from the profile, not from the typed text, so a client picked by hand is also
// remembered as applied. Contact fields missing from the profile are blanked, so nothing of a
// previous client remains.
void ProjectFormSetup::applyKnownClient(const ProjectClientProfile &client) {
    applyingClient = true;
    lastAppliedClientKey = client.matchKey();
    clientName = client.name;
    clientContactName = formText(client.contactName);
    clientPhone = formText(client.phone);
    clientEmail = formText(client.email);
    clientAddress = formText(client.address);
    applyingClient = false;
}

// Compares normalised names, and the first matching client in list order wins. It does nothing
// while editing, so a stored project's client details are not overwritten.
bool ProjectFormSetup::applyExactKnownClientMatch() {
    if (applyingClient || editing()) {
        return false;
    }
    const QString key = normaliseProjectClientName(clientName);
    if (!key.isEmpty()) {
        for (const ProjectClientProfile &client : knownClients) {
            if (client.matchKey() != key) {
                continue;
            }
            // The same client was already applied. Filling again would discard changes the user
            // has since made to the contact fields.
            if (lastAppliedClientKey == key) {
                return false;
            }
            applyKnownClient(client);
            return true;
        }
    }
    // With the name blank or unmatched the memory is dropped, so typing the earlier client's name
    // again fills the fields once more.
    lastAppliedClientKey.reset();
    return false;
}

// The forecast is read from the project as it was opened, so a new project goes straight from the
// defects start to the proposed handover.
std::optional<QDate> ProjectFormSetup::defectsReleaseBasisDate() const {
    if (defectsStartDate) {
        return defectsStartDate;
    }
    if (project && project->forecastHandoverDate) {
        return project->forecastHandoverDate;
    }
    return proposedHandoverDate;
}

// The text is stored even when no dates follow from it. Clearing the field therefore leaves the
// earlier end and inspection dates as they are.
bool ProjectFormSetup::defectsMonthsChanged(const QString &text) {
    defectsLiabilityMonths = text;
    const std::optional<QDate> basis = defectsReleaseBasisDate();
    const std::optional<int> months = form_setup::parsePositiveInt(text);
    if (!basis || !months) {
        return false;
    }
    const QDate end = form_setup::addMonthsRollingOver(*basis, *months);
    // False is returned only when both dates already match. If the inspection date alone had been
    // moved, it is brought back to the end date and the answer is true.
    if (defectsEndDate == end && defectsInspectionDate == end) {
        return false;
    }
    defectsEndDate = end;
    defectsInspectionDate = end;
    return true;
}

// Replaces the set-up details, the three dates and the thresholds outright, so edits made to them
// before this call are lost.
void ProjectFormSetup::contractSettingsLoaded(const ProjectContractSettings &settings) {
    for (const QString &key : form_setup::setupDetailKeys()) {
        setupDetails.insert(key, jsonScalarText(settings.projectSetupDetails.value(key)));
    }
    tenderDate = projectrows::date(settings.projectSetupDetails.value(QStringLiteral("tender_date")));
    followUpDate = projectrows::date(settings.projectSetupDetails.value(QStringLiteral("follow_up_date")));
    lastContactDate = projectrows::date(settings.projectSetupDetails.value(QStringLiteral("last_contact_date")));
    inclementWeatherRainfallThreshold = form_setup::thresholdText(settings.rainfallThresholdMm());
    windSafetyReviewThreshold = form_setup::thresholdText(settings.windThresholdMph());
    coldWeatherReviewThreshold = form_setup::thresholdText(settings.coldThresholdC());
}

} // namespace pellorin::projects
