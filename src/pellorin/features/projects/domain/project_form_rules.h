#pragma once

#include "model/projects/domain/contract_settings.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/project_status.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <optional>

namespace pellorin::projects {

// The handover day `duration` weeks (or calendar days) after `start`, over month and year ends.
// A duration below 1 throws std::invalid_argument ("duration: Must be positive").
QDate calculateProjectHandover(const QDate &start, int duration, bool inWeeks);

// The rules of the project form that need no screen: reading its number fields, what its controls
// show, the checks before a save, what a save sends and what a failed save tells the user.
namespace form_rules {

// "£ 1,250.50", "GBP 100,000": the amount; none for blank or unreadable text.
std::optional<double> parseMoney(const QString &text);
// "5 %", "2.5": the percentage; none for blank or unreadable text.
std::optional<double> parsePercentage(const QString &text);
// The value dialogs' text ("100,000"); none for blank or unreadable text.
std::optional<double> parseProjectAmountText(const QString &text);
// The weather thresholds: rainfall ("mm") and wind ("mph") count only above 0; a cold-weather
// threshold ("°C") counts at any temperature.
std::optional<double> parseRainfallThreshold(const QString &text);
std::optional<double> parseWindThreshold(const QString &text);
std::optional<double> parseColdThreshold(const QString &text);
// A whole number of a duration field: none unless the trimmed text is digits giving a value above 0.
std::optional<int> parseDuration(const QString &text);

// What the closed dropdowns show.
// The order received status shown: the given text when it is one of the three, else "Awaiting PO".
QString shownOrderReceivedStatus(const QString &status);
// The defects period choice shown: 0 (custom) with the custom flag, 6 or 12 for those months,
// otherwise -1 (no defects period).
int defectsPeriodChoice(const std::optional<int> &months, bool customSelected);
// "No defects period", "Custom period", "6 months", "12 months".
QString defectsPeriodChoiceText(int choice);
// The dropdown's menu, in order: (-1, "No defects period"), (0, "Choose a custom period"), 6, 12.
QList<QPair<int, QString>> defectsPeriodMenu();

// The defects summary: "05/03/2026" or "Not set"; retention "5%", "2.50%" or "Not set".
QString summaryDate(const std::optional<QDate> &date);
QString retentionText(const std::optional<double> &percentage);

// The retention release preview's value and caption lines.
struct RetentionReleaseLines {
    QString value;
    QString caption;
};
RetentionReleaseLines retentionReleaseLines(const std::optional<QDate> &basis, const std::optional<QDate> &release,
                                            bool fromActualHandover, bool hasDefectsPeriod);

// The known clients offered for a typed client name, in their order: every one for an empty name,
// else those whose normalised name contains the typed one or is contained in it.
QList<ProjectClientProfile> clientSuggestions(const QList<ProjectClientProfile> &known, const QString &typed);
// A suggestion's second line: contact, address, e-mail and phone that are present, joined by " · ".
QString clientSuggestionDetails(const ProjectClientProfile &client);

// The date buttons' text of a date ("2026-03-05").
QString dateLabel(const QDate &date);

// The checks before a save, in the order the user meets them; the first refusal's message, none
// when the save may go ahead. The member check concerns the site app only (`memberMayAdd` is then
// whether an active administrator or manager of the form's workspace is signed in).
struct SaveCheck {
    bool mobile = false;
    bool memberMayAdd = true;
    bool procurementDefaultPending = false; // still loading, or failed to load
    QString projectName;
    std::optional<QDate> startDate;
    std::optional<QDate> handoverDate;
    bool pipeline = false;
    ProjectStatus status = ProjectStatus::planned;
    std::optional<int> defectsMonths;
};
std::optional<QString> refusalBeforeSaving(const SaveCheck &check);

// The contract value and original tender sum a delivery project is saved with: the field's amount for
// both while no authorisation is recorded; otherwise the LOI and PO values added up, and the tender
// sum captured before the first authorisation.
struct SavedContractSums {
    std::optional<double> contractValue;
    std::optional<double> originalTenderSum;
};
SavedContractSums savedContractSums(const QString &contractField, const std::optional<double> &letterOfIntent,
                                    const std::optional<double> &purchaseOrder,
                                    const std::optional<double> &originalTenderSum);

// The contract settings saved with the project: the background texts trimmed under their keys, the
// three background dates as local midnights ("2026-03-05T00:00:00.000") or null, and the weather
// thresholds read from their fields.
struct ContractSettingsFields {
    QList<QPair<QString, QString>> setupDetails; // key and field text, in the form's order
    std::optional<QDate> tenderDate;
    std::optional<QDate> followUpDate;
    std::optional<QDate> lastContactDate;
    QString rainfall;
    QString wind;
    QString cold;
};
ProjectContractSettings contractSettingsFor(const ContractSettingsFields &fields);
// Only the background texts and dates, no thresholds (a tender's planning project).
QJsonObject setupDetailsJson(const ContractSettingsFields &fields);

// The notes of a lead made from the form: each line only when it has content.
QString pipelineNotes(const QString &notes, const QString &jobNumber, const QString &clientAddress,
                      const std::optional<QDate> &handover, const QString &retention);

// What the user is told after a failed save of a delivery project, by the failure's kind and code:
// a time-out, a refused access (42501), no workspace to create in, missing commercial columns
// (PGRST204, 42703), a missing projects table (PGRST205, 42P01); anything else keeps its own message.
QString saveErrorMessage(const std::exception &error);
inline constexpr auto memberUnknown =
    "Your company membership could not be confirmed. Check your connection and try again.";

// The message after the site app added a delivery project, by the status as picked.
QString mobileAddedMessage(ProjectStatus status);

} // namespace form_rules

// No workspace could be found to create a new project in.
class NoActiveWorkspaceError : public std::runtime_error {
public:
    NoActiveWorkspaceError() : std::runtime_error("No active workspace found.") { }
};

} // namespace pellorin::projects
