/*
 * Checks a delay event before submission and derives the texts and dates shown for it, leaving the
 * event itself untouched. The text functions first collapse white space, then look for stock
 * early-warning phrases; a hit hides the text or, for evidence, rebuilds it from the notice
 * reference and issue details found in it. The shown revised date depends on the shown contract
 * date, which may in turn come from the project.
 */
#include "features/project_events/domain/eot_submission_rules.h"

#include "features/project_events/domain/early_warning_notices.h"

#include <QRegularExpression>

namespace pellorin::project_events {

namespace submission_rules {
namespace {

// Only the text is lower-cased, so each fragment must be written in lower case to be found.
bool containsAny(const QString &text, std::initializer_list<const char *> fragments) {
    const QString lower = text.toLower();
    for (const char *fragment : fragments) {
        if (lower.contains(QLatin1String(fragment))) {
            return true;
        }
    }
    return false;
}

bool blank(const QString &text) { return text.trimmed().isEmpty(); }

const QString backgroundSentence =
    QStringLiteral("It is relied upon as the background notice; current supporting records should be listed here, "
                   "including site records, photos, correspondence, instructions, specialist records, certificates "
                   "and programme records.");

} // namespace
} // namespace submission_rules

QStringList eotContractFrameworks() {
    return {QStringLiteral("Not set"), QStringLiteral("JCT"), QStringLiteral("NEC"), QStringLiteral("Bespoke"),
            QStringLiteral("Other")};
}

QStringList eotSubmissionTypes() {
    return {QStringLiteral("Early warning notification"),
            QStringLiteral("Extension of time application"),
            QStringLiteral("Delay notice"),
            QStringLiteral("NEC compensation-event notification"),
            QStringLiteral("NEC compensation-event quotation"),
            QStringLiteral("Loss and expense claim"),
            QStringLiteral("Prolongation cost claim"),
            QStringLiteral("Disruption claim"),
            QStringLiteral("Variation / change quotation"),
            QStringLiteral("Additional cost claim"),
            QStringLiteral("Reservation of rights"),
            QStringLiteral("Other contractual notice or submission")};
}

QStringList eotTimeUnits() {
    return {QStringLiteral("Working days"), QStringLiteral("Calendar days"), QStringLiteral("Weeks")};
}

QStringList missingSubmissionFields(const DelayEotEvent &event) {
    QStringList missing;
    // "Not set" is the first choice of eotContractFrameworks and stands for no choice. The
    // comparison is exact, so both places must keep the same spelling.
    if (submission_rules::blank(event.contractType) || event.contractType == u"Not set") {
        missing << QStringLiteral("contract framework");
    }
    if (submission_rules::blank(event.submissionType)) {
        missing << QStringLiteral("submission type");
    }
    if (submission_rules::blank(event.reference)) {
        missing << QStringLiteral("reference");
    }
    if (submission_rules::blank(event.title)) {
        missing << QStringLiteral("submission subject");
    }
    if (submission_rules::blank(event.letterRecipient)) {
        missing << QStringLiteral("submitted / sent to");
    }
    // A date that is present but invalid counts as missing too.
    if (!event.noticeDate || !event.noticeDate->isValid()) {
        missing << QStringLiteral("submission date");
    }
    return missing;
}

QString missingSubmissionMessage(const QStringList &missing) {
    if (missing.isEmpty()) {
        return QString();
    }
    return QStringLiteral("Complete the required ") +
           (missing.size() == 1 ? QStringLiteral("field") : QStringLiteral("fields")) + QStringLiteral(": ") +
           missing.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// Zero gives an empty field instead of a "0"; a negative count keeps its sign.
QString eotDayCountText(qint64 days) { return days == 0 ? QString() : QString::number(days); }

// Exactly zero is left empty, while a tiny amount such as 0.004 still shows "0.00". The number has
// a decimal point and no thousands separators whatever the system locale: 1250.5 becomes
// "1250.50".
QString eotAmountText(double amount) { return amount == 0 ? QString() : QString::number(amount, 'f', 2); }

std::optional<QDate> eotRevisedCompletionDateFromBaseline(const std::optional<QDate> &baseline, qint64 days) {
    // Zero days gives no date instead of repeating the baseline. A negative count passes and moves
    // the date back.
    if (days == 0 || !baseline || !baseline->isValid()) {
        return std::nullopt;
    }
    return baseline->addDays(days);
}

EotShownHandoverDates eotShownHandoverDates(const DelayEotEvent &event, const std::optional<QDate> &projectProposed,
                                            const std::optional<QDate> &projectForecast) {
    EotShownHandoverDates shown;
    // Presence decides here, not validity: an invalid date stored in the event still takes
    // precedence over the project's date.
    shown.contract = event.baselineHandoverDate ? event.baselineHandoverDate : projectProposed;
    shown.forecast = event.programmeHandoverDate ? event.programmeHandoverDate : projectForecast;
    // A revised date stored in the event wins over any day count.
    if (event.revisedHandoverDate) {
        shown.revised = event.revisedHandoverDate;
    } else {
        // A claimed count below 1 gives way to the agreed count, and if that is below 1 as well,
        // no revised date results. With 0 claimed, 14 agreed and a contract date of 1 June, the
        // revised date is 15 June. The contract date must be filled in first, since it is the
        // baseline here.
        const qint64 days = event.daysClaimed >= 1 ? event.daysClaimed : (event.daysAgreed >= 1 ? event.daysAgreed : 0);
        shown.revised = eotRevisedCompletionDateFromBaseline(shown.contract, days);
    }
    return shown;
}

bool isLegacyEwnProgrammeImpact(const QString &text) {
    // Cleaning lets a phrase broken over two lines match. Callers may pass text that is already
    // cleaned, because cleaning it again changes nothing.
    return submission_rules::containsAny(
        cleanNoticeParagraph(text), {"matter notified under the ewn", "the ewn identified",
                                     "current position and time effect:", "assessed against the current claim update"});
}

bool isLegacyEwnEvidenceDump(const QString &text) {
    // The text is searched as given, so the caller should clean it first; otherwise a line break
    // inside a phrase prevents the match.
    return submission_rules::containsAny(text, {"source early warning notice", "supporting notice: ewn",
                                                "original matter notified:", "mitigation/action recorded:"});
}

QString eotReferencedEwn(const QString &text) {
    // The word boundaries keep "NEW-7" and "EW-7a" from matching. An "EWN" in front is consumed
    // but not captured, so the result carries that prefix once: both "ew-12" and "EWN EW-12" give
    // "EWN EW-12".
    static const QRegularExpression reference(QStringLiteral("\\b(?:EWN\\s+)?(EW-\\d+)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = reference.match(text);
    return match.hasMatch() ? QStringLiteral("EWN ") + match.captured(1).toUpper() : QString();
}

QString eotReferencedEwnIssuedLine(const QString &text) {
    // The date is checked by its shape, not against the calendar, and "to" must follow it
    // directly. The recipient ends at the first full stop, even one within a name.
    static const QRegularExpression issued(QStringLiteral("issued\\s+([0-9]{2}/[0-9]{2}/[0-9]{4})\\s+to\\s+([^\\.]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = issued.match(text);
    if (!match.hasMatch()) {
        return QString();
    }
    return QStringLiteral("issued ") + match.captured(1) + QStringLiteral(" to ") + match.captured(2).trimmed();
}

QString eotProgrammeImpactText(const DelayEotEvent &event) {
    const QString cleaned = cleanNoticeParagraph(event.programmeImpact);
    return isLegacyEwnProgrammeImpact(cleaned) ? QString() : cleaned;
}

QString eotSupportingEvidenceText(const DelayEotEvent &event) {
    // The legacy test and both notice readers work on this cleaned text, so line breaks in the
    // stored evidence can't hide a phrase.
    const QString cleaned = cleanNoticeParagraph(event.evidenceSummary);
    if (!isLegacyEwnEvidenceDump(cleaned)) {
        return cleaned;
    }
    QStringList lines;
    const QString notice = eotReferencedEwn(cleaned);
    if (!notice.isEmpty()) {
        const QString issuedLine = eotReferencedEwnIssuedLine(cleaned);
        // A legacy text with "EW-7, issued 03/02/2025 to Client." gives "Early warning relied
        // upon: EWN EW-7, issued 03/02/2025 to Client.". Without a readable issue line the
        // sentence ends after the reference, and without a reference there is no such sentence at
        // all.
        lines << (issuedLine.isEmpty() ? QStringLiteral("Early warning relied upon: ") + notice + QLatin1Char('.')
                                       : QStringLiteral("Early warning relied upon: ") + notice + QStringLiteral(", ") +
                                             issuedLine + QLatin1Char('.'));
    }
    // This line is added in every legacy case, so the join below has at least one value and its
    // fallback is not reached.
    lines << submission_rules::backgroundSentence;
    return joinNonEmpty(lines);
}

QString eotMitigationActionText(const DelayEotEvent &event) {
    const QString cleaned = cleanNoticeParagraph(event.actionRequired);
    // One stock phrase hides the whole text, including anything else written beside it. The
    // commercial note below follows the same rule.
    return submission_rules::containsAny(cleaned,
                                         {"identified in the ewn", "confirm the client assessment of the time effect"})
               ? QString()
               : cleaned;
}

QString eotCommercialPositionText(const DelayEotEvent &event) {
    const QString cleaned = cleanNoticeParagraph(event.commercialNote);
    return submission_rules::containsAny(cleaned, {"early warning notice preserves position"}) ? QString() : cleaned;
}

} // namespace pellorin::project_events
