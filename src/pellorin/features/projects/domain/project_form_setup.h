#pragma once

#include "model/projects/domain/company_procurement_mode.h"
#include "model/projects/domain/contract_settings.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin::projects {

// The values the project form opens with and the rules it keeps while open: the company's default
// procurement route for a new project, the known clients offered when a typed name matches one,
// the defects dates that follow the liability period and the stored contract settings of an
// existing project. No widgets: the form copies these values into its fields and reports each
// change back, so that the rules can be checked without a screen.
namespace form_setup {

inline const char *const procurementDefaultFailed = "Could not load company default. Retry before saving.";
inline const char *const noCompanySelected = "No company selected.";

inline const char *const awaitingPo = "Awaiting PO";
inline const char *const loiReceived = "LOI Received";
inline const char *const poReceived = "PO Received";

// The project set-up detail fields, in the order the form shows them.
QList<QString> setupDetailKeys();

// The order-received choice a project opens with: a reference already in one of the three
// written forms, the older misspelt forms, else from the status ("PO Received" only when active).
QString initialOrderReceivedStatus(const std::optional<Project> &project);
// The value authorised so far: the letter of intent and purchase order together when either is
// above 0, else the contract value, else the original tender sum. None when creating.
std::optional<double> currentAuthorisedValue(const std::optional<Project> &project);
// A number field's starting text: empty for none or 0, a whole number without a decimal point,
// anything else in its shortest form ("15000", "12.5").
QString numberText(const std::optional<double> &value);
// The digits of a trimmed text read as one whole number; none when blank or not above 0
// ("18 months" reads 18).
std::optional<int> parsePositiveInt(const QString &text);
// The day with `basis`'s year, its month plus `months` and its day; a day past the month's end
// rolls on into the next month (31 August + 6 months is 3 March, or 2 March in a leap year).
QDate addMonthsRollingOver(const QDate &basis, int months);
// A stored weather threshold as the form shows it: whole values without decimals, others with one.
QString thresholdText(double value);
// The route a new project takes from the company's procurement mode.
ProcurementRoute routeForCompanyMode(CompanyProcurementMode mode);

} // namespace form_setup

// The state of the project form that its set-up prepares. `open` gives the starting state; each
// other member applies one event and answers whether the state changed where the form shows it.
struct ProjectFormSetup {
    std::optional<Project> project;

    ProcurementRoute procurementRoute = ProcurementRoute::unconfirmed;
    bool contractorDesign = false;
    bool routeChosenByUser = false;
    bool procurementDefaultLoading = true;
    std::optional<QString> procurementDefaultError;

    QString name;
    QString jobNumber;
    QString clientName;
    QString clientContactName;
    QString clientPhone;
    QString clientEmail;
    QString clientAddress;
    QString address;
    QString contractValue;
    std::optional<double> originalTenderSum;
    QString retentionPercentage;
    QString defectsLiabilityMonths;
    QString inclementWeatherRainfallThreshold = QStringLiteral("3");
    QString windSafetyReviewThreshold = QStringLiteral("23");
    QString coldWeatherReviewThreshold = QStringLiteral("3");

    std::optional<QDate> startDate;
    std::optional<QDate> proposedHandoverDate;
    std::optional<QDate> defectsStartDate;
    std::optional<QDate> defectsEndDate;
    std::optional<QDate> defectsInspectionDate;
    ProjectStatus status = ProjectStatus::planned;
    QString orderReceivedStatus;
    std::optional<double> letterOfIntentValue;
    std::optional<double> purchaseOrderValue;
    bool customDefectsPeriodSelected = false;

    QList<ProjectClientProfile> knownClients;
    std::optional<QString> lastAppliedClientKey;
    bool applyingClient = false;

    // The set-up detail fields by key ("Sector", "Project Type", ...), all present.
    QMap<QString, QString> setupDetails;
    std::optional<QDate> tenderDate;
    std::optional<QDate> followUpDate;
    std::optional<QDate> lastContactDate;

    // The form for `project` (none: a new project, which takes `initialStatus` or planned).
    static ProjectFormSetup open(const std::optional<Project> &project,
                                 std::optional<ProjectStatus> initialStatus = std::nullopt);

    bool editing() const { return project.has_value(); }

    // The user picked a route: it stands against a company default that arrives later.
    void chooseRoute(ProcurementRoute route);
    // The procurement default is read again (the form's retry).
    void procurementDefaultStarted();
    // The company's mode arrived: a new project takes its route unless the user chose one.
    void procurementDefaultLoaded(CompanyProcurementMode mode);
    // The default could not be read (no workspace, a time-out, a refusal): the route stays.
    void procurementDefaultFailedToLoad();
    // Editing: the project's own route stands and nothing is read.
    void procurementDefaultNotNeeded();

    // The client name field changed: runs the exact-match rule. True when a client was applied.
    bool clientNameChanged(const QString &text);
    // The known clients arrived (the project being edited left out by the caller); runs the
    // exact-match rule once. True when a client was applied.
    bool knownClientsLoaded(const QList<ProjectClientProfile> &clients);
    // Fills the client fields from `client` (the user picked a suggestion, or the rule matched).
    void applyKnownClient(const ProjectClientProfile &client);

    // The base the defects dates are counted from: the defects start, else the project's forecast
    // handover, else the proposed handover.
    std::optional<QDate> defectsReleaseBasisDate() const;
    // The months field changed: sets the defects end and inspection dates from the period when
    // both a basis and a positive number of months are known. True when they changed.
    bool defectsMonthsChanged(const QString &text);

    // The stored contract settings of the project being edited arrived.
    void contractSettingsLoaded(const ProjectContractSettings &settings);

private:
    bool applyExactKnownClientMatch();
};

} // namespace pellorin::projects
