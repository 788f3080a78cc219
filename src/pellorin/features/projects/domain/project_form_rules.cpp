/*
 * Holds the project form's decisions as functions of their arguments, with no screen, storage or
 * network involved. Field texts go through shared number readers that answer none for what they
 * cannot read, and the functions that build the contract sums and settings rest on those readers.
 * `refusalBeforeSaving` decides whether a save may start, and `saveErrorMessage` words the failure
 * of one that did.
 */
#include "features/projects/domain/project_form_rules.h"

#include "core/values/date_forms.h"
#include "async/timeout.h"
#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "core/values/en_gb_format.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace pellorin::projects {

QDate calculateProjectHandover(const QDate &start, int duration, bool inWeeks) {
    if (duration < 1) {
        throw std::invalid_argument("duration: Must be positive");
    }
    // The widening to `qint64` comes before the multiplication, so a large number of weeks cannot
    // overflow an `int`. Two weeks from 2026-01-30 add 14 days and give 2026-02-13.
    return start.addDays(qint64(duration) * (inWeeks ? 7 : 1));
}

namespace form_rules {

namespace {

// Every character but digits, "." and "-" removed, then read; none when nothing readable is left.
std::optional<double> numberOfDigits(QString text) {
    // Compiled once and shared by later calls. A minus sign is kept wherever it stands, so "5-10"
    // stays as it is, fails to convert and reads as none.
    static const QRegularExpression others(QStringLiteral("[^0-9.\\-]"));
    text.remove(others);
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Takes off the field's own marks, then lets `numberOfDigits` read the rest: "£ 1,250.50" becomes
// "1250.50", and a lone "£" gives none. Marks are matched with their case. Negative numbers pass,
// so a field that needs a positive value adds `aboveZero`.
std::optional<double> withoutMarks(QString text, const QStringList &marks) {
    for (const QString &mark : marks) {
        text.remove(mark);
    }
    text = text.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return numberOfDigits(text);
}

std::optional<double> aboveZero(const std::optional<double> &value) {
    return value && *value > 0 ? value : std::nullopt;
}

// An authorisation of 0 counts as not recorded, just like a missing one.
bool recorded(const std::optional<double> &value) { return value && *value > 0; }

// Gives an explicit null for a missing or invalid date, so the key is still written. The text
// carries no zone.
QJsonValue dateTimeText(const std::optional<QDate> &date) {
    if (!date || !date->isValid()) {
        return QJsonValue(QJsonValue::Null);
    }
    return date->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

} // namespace

std::optional<double> parseMoney(const QString &text) {
    return withoutMarks(text, {QStringLiteral(","), QStringLiteral("GBP"), QStringLiteral("£")});
}

std::optional<double> parsePercentage(const QString &text) { return withoutMarks(text, {QStringLiteral("%")}); }

std::optional<double> parseProjectAmountText(const QString &text) { return withoutMarks(text, {QStringLiteral(",")}); }

std::optional<double> parseRainfallThreshold(const QString &text) {
    // "0 mm" gives none, which leaves the threshold unset instead of one that any weather would
    // reach.
    return aboveZero(withoutMarks(text, {QStringLiteral(","), QStringLiteral("mm")}));
}

std::optional<double> parseWindThreshold(const QString &text) {
    return aboveZero(withoutMarks(text, {QStringLiteral(","), QStringLiteral("mph")}));
}

std::optional<double> parseColdThreshold(const QString &text) {
    // No `aboveZero` here, since frost limits are valid: "-2 °C" gives -2.
    return withoutMarks(text, {QStringLiteral(","), QStringLiteral("°C"), QStringLiteral("C")});
}

std::optional<int> parseDuration(const QString &text) {
    bool ok = false;
    // Stricter than the amount fields: nothing but surrounding spaces is removed, so "6 weeks" and
    // "2.5" both give none.
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? std::optional<int>(value) : std::nullopt;
}

QString shownOrderReceivedStatus(const QString &status) {
    if (status == QLatin1String("Awaiting PO") || status == QLatin1String("LOI Received") ||
        status == QLatin1String("PO Received")) {
        return status;
    }
    return QStringLiteral("Awaiting PO");
}

int defectsPeriodChoice(const std::optional<int> &months, bool customSelected) {
    // The custom flag is looked at first, so a custom period of 6 months still shows as custom.
    // Nine months without the flag shows as no defects period.
    if (customSelected) {
        return 0;
    }
    if (months && (*months == 6 || *months == 12)) {
        return *months;
    }
    return -1;
}

QString defectsPeriodChoiceText(int choice) {
    switch (choice) {
    case 0: return QStringLiteral("Custom period");
    case 6: return QStringLiteral("6 months");
    case 12: return QStringLiteral("12 months");
    default: break;
    }
    return QStringLiteral("No defects period");
}

QList<QPair<int, QString>> defectsPeriodMenu() {
    return {{-1, QStringLiteral("No defects period")},
            {0, QStringLiteral("Choose a custom period")},
            {6, QStringLiteral("6 months")},
            {12, QStringLiteral("12 months")}};
}

QString summaryDate(const std::optional<QDate> &date) {
    return date && date->isValid() ? formatDateNumericFull(*date) : QStringLiteral("Not set");
}

QString retentionText(const std::optional<double> &percentage) {
    if (!percentage) {
        return QStringLiteral("Not set");
    }
    // Whole percentages are shown without decimals and others with two, so 5 becomes "5%" and 2.5
    // becomes "2.50%".
    const bool whole = std::floor(*percentage) == *percentage;
    return formatDecimal(*percentage, whole ? 0 : 2, false) + QLatin1Char('%');
}

RetentionReleaseLines retentionReleaseLines(const std::optional<QDate> &basis, const std::optional<QDate> &release,
                                            bool fromActualHandover, bool hasDefectsPeriod) {
    if (!hasDefectsPeriod) {
        return {QStringLiteral("No defects period"), QStringLiteral("No release date will be scheduled")};
    }
    // The value follows `release` alone and the caption follows `basis`, so the two lines are
    // chosen independently of each other.
    const QString value = release ? formatDateMediumPadded(*release) : QStringLiteral("Awaiting programme handover");
    if (!basis) {
        return {value, QStringLiteral("Set automatically from the programme")};
    }
    return {value, fromActualHandover ? QStringLiteral("Calculated from actual handover")
                                      : QStringLiteral("Forecast from current programme handover")};
}

QList<ProjectClientProfile> clientSuggestions(const QList<ProjectClientProfile> &known, const QString &typed) {
    const QString query = normaliseProjectClientName(typed);
    QList<ProjectClientProfile> offered;
    for (const ProjectClientProfile &client : known) {
        const QString key = client.matchKey();
        // Matching runs both ways, so typing "acme" offers a client keyed "acme ltd", and typing
        // the longer name still offers one keyed "acme". The typed text is normalised first
        // because it is compared with normalised keys.
        if (query.isEmpty() || key.contains(query) || query.contains(key)) {
            offered << client;
        }
    }
    return offered;
}

QString clientSuggestionDetails(const ProjectClientProfile &client) {
    QStringList parts;
    for (const auto &part : {client.contactName, client.address, client.email, client.phone}) {
        if (part && !part->trimmed().isEmpty()) {
            parts << part->trimmed();
        }
    }
    return parts.join(QStringLiteral(" · "));
}

QString dateLabel(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// The first failing check wins, so the order of these blocks decides which message the user sees
// when several things are wrong.
std::optional<QString> refusalBeforeSaving(const SaveCheck &check) {
    if (check.mobile && !check.memberMayAdd) {
        return QStringLiteral("Only Admins and Managers can add projects.");
    }
    if (check.procurementDefaultPending) {
        return QStringLiteral("Wait for the procurement preference to load, or retry.");
    }
    if (check.projectName.trimmed().isEmpty()) {
        return QStringLiteral("Project name is required.");
    }
    // Compared only when both dates are set; a handover on the start day is accepted.
    if (check.startDate && check.handoverDate && *check.handoverDate < *check.startDate) {
        return QStringLiteral("Handover date cannot be before start.");
    }
    // Pipeline entries leave here, after the name and date checks they share with delivery
    // projects, so the defects rule below does not hold them back.
    if (check.pipeline) {
        return std::nullopt;
    }
    if (check.status == ProjectStatus::defectsPeriod && !check.defectsMonths) {
        return QStringLiteral("Choose a defects and retention period before moving the project into defects.");
    }
    return std::nullopt;
}

SavedContractSums savedContractSums(const QString &contractField, const std::optional<double> &letterOfIntent,
                                    const std::optional<double> &purchaseOrder,
                                    const std::optional<double> &originalTenderSum) {
    // With neither value above 0 the typed field supplies both sums, and an unreadable field
    // leaves both empty. Once one is recorded the field is ignored: an LOI of 20,000 and a PO of
    // 80,000 give a contract value of 100,000, with the original tender sum passed through as
    // given.
    if (!recorded(letterOfIntent) && !recorded(purchaseOrder)) {
        const std::optional<double> amount = parseMoney(contractField);
        return {amount, amount};
    }
    const double total =
        (recorded(letterOfIntent) ? *letterOfIntent : 0.0) + (recorded(purchaseOrder) ? *purchaseOrder : 0.0);
    return {total, originalTenderSum};
}

QJsonObject setupDetailsJson(const ContractSettingsFields &fields) {
    QJsonObject details;
    for (const auto &[key, text] : fields.setupDetails) {
        // A blank text is stored as an empty string and its key is kept. The dates are inserted
        // afterwards, so they replace any text held under the same three keys.
        details.insert(key, text.trimmed());
    }
    details.insert(QStringLiteral("tender_date"), dateTimeText(fields.tenderDate));
    details.insert(QStringLiteral("follow_up_date"), dateTimeText(fields.followUpDate));
    details.insert(QStringLiteral("last_contact_date"), dateTimeText(fields.lastContactDate));
    return details;
}

ProjectContractSettings contractSettingsFor(const ContractSettingsFields &fields) {
    ProjectContractSettings settings;
    settings.projectSetupDetails = setupDetailsJson(fields);
    settings.inclementWeatherRainfallThresholdMm = parseRainfallThreshold(fields.rainfall);
    settings.windSafetyReviewThresholdMph = parseWindThreshold(fields.wind);
    settings.coldWeatherReviewThresholdC = parseColdThreshold(fields.cold);
    return settings;
}

QString pipelineNotes(const QString &notes, const QString &jobNumber, const QString &clientAddress,
                      const std::optional<QDate> &handover, const QString &retention) {
    QStringList lines;
    // Skips blank values, prefix included, so no label stands without content. A retention of " 5
    // " becomes "Retention (%): 5".
    const auto add = [&lines](const QString &prefix, const QString &value) {
        if (!value.trimmed().isEmpty()) {
            lines << prefix + value.trimmed();
        }
    };
    add(QString(), notes);
    add(QStringLiteral("Job Number: "), jobNumber);
    add(QStringLiteral("Client Address: "), clientAddress);
    if (handover) {
        lines << QStringLiteral("Proposed Handover: ") + formatDateMedium(*handover);
    }
    add(QStringLiteral("Retention (%): "), retention);
    return lines.join(QLatin1Char('\n'));
}

// Tells failures apart by their dynamic type, so the caller must pass the exception as caught by
// reference; a copy sliced to the base class would fall through to the general message.
QString saveErrorMessage(const std::exception &error) {
    if (dynamic_cast<const async::TimeoutError *>(&error)) {
        return QStringLiteral("Project save took too long. Please check the connection and try again.");
    }
    if (dynamic_cast<const NoActiveWorkspaceError *>(&error)) {
        return QStringLiteral("No active workspace was found for this account.");
    }
    if (const auto *refusal = dynamic_cast<const backend::PostgrestError *>(&error)) {
        // A code not listed below leaves this block without an answer and gets the general message
        // at the end.
        const QString code = refusal->code();
        if (code == QLatin1String("42501")) {
            return QStringLiteral("Your account can view this workspace but cannot create projects yet. Workspace "
                                  "permissions need updating.");
        }
        if (code == QLatin1String("PGRST204") || code == QLatin1String("42703")) {
            return QStringLiteral("Project commercial fields are not ready in Supabase yet. Apply the project details "
                                  "SQL update, then save again.");
        }
        if (code == QLatin1String("PGRST205") || code == QLatin1String("42P01")) {
            return QStringLiteral("The projects table is not ready in Supabase yet.");
        }
    }
    return failureMessage(error);
}

QString mobileAddedMessage(ProjectStatus status) {
    const QString label = projectstatus::label(status);
    // Only these three statuses are announced as available on mobile; for any other the message
    // names the desktop alone.
    if (status == ProjectStatus::planned || status == ProjectStatus::active || status == ProjectStatus::defectsPeriod) {
        return QStringLiteral("Project added as ") + label +
               QStringLiteral(". It is now available on mobile and desktop.");
    }
    return QStringLiteral("Project added to desktop as ") + label + QStringLiteral(".");
}

} // namespace form_rules
} // namespace pellorin::projects
