#pragma once

#include "features/project_events/domain/delay_eot_state.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin::project_events {

// The rules of the formal submission editor: the choices it offers, the save check, the text first
// shown in its number fields, the hand-over dates it shows, and the four texts it shows cleaned of
// stock early-warning wording. Nothing here changes an event: a shown text or date stays only shown
// until the user types or picks.

QStringList eotContractFrameworks();
QStringList eotSubmissionTypes();
QStringList eotTimeUnits();

// The names of the required fields the event leaves empty, in the order the editor asks for them:
// "contract framework" (also when it is exactly "Not set"), "submission type", "reference",
// "submission subject", "submitted / sent to", "submission date".
QStringList missingSubmissionFields(const DelayEotEvent &event);
// "Complete the required field: reference." / "... fields: reference, submission date."; empty when
// nothing is missing.
QString missingSubmissionMessage(const QStringList &missing);

// A day count as typed text: its whole number, empty for 0.
QString eotDayCountText(qint64 days);
// An amount as typed text: two decimals, empty for 0.
QString eotAmountText(double amount);

// The baseline moved by `days` calendar days whatever the event's time unit; none for 0 days or no
// baseline.
std::optional<QDate> eotRevisedCompletionDateFromBaseline(const std::optional<QDate> &baseline, qint64 days);

// The hand-over dates the editor shows: the event's own, else the project's (contract and forecast)
// or the contract date moved by the claimed days (else the agreed days).
struct EotShownHandoverDates {
    std::optional<QDate> contract;
    std::optional<QDate> forecast;
    std::optional<QDate> revised;
};
EotShownHandoverDates eotShownHandoverDates(const DelayEotEvent &event, const std::optional<QDate> &projectProposed,
                                            const std::optional<QDate> &projectForecast);

bool isLegacyEwnProgrammeImpact(const QString &text);
bool isLegacyEwnEvidenceDump(const QString &text);
// "EWN EW-7" for the first "EW-<digits>" (optionally after "EWN "), any letter case; empty for none.
QString eotReferencedEwn(const QString &text);
// "issued dd/mm/yyyy to <recipient>" up to the next full stop; empty for none.
QString eotReferencedEwnIssuedLine(const QString &text);

// The four texts as the editor shows them: cleaned to one line, empty where the stored text is
// stock early-warning wording; the evidence of a legacy text is a short summary of the notice.
QString eotProgrammeImpactText(const DelayEotEvent &event);
QString eotSupportingEvidenceText(const DelayEotEvent &event);
QString eotMitigationActionText(const DelayEotEvent &event);
QString eotCommercialPositionText(const DelayEotEvent &event);

} // namespace pellorin::project_events
