/*
 * Turns a lead, its journal and its capacity signals into the texts, tones, numbers and search
 * address a dossier shows. Results feed one another: dossierJournal picks the entries that
 * actionPosition words, and peakUtilisation yields the optional that capacityCheck grades. A
 * missing value stays an empty optional until the last step puts a phrase in its place. Nothing is
 * kept between calls except the compiled host pattern.
 */
#include "features/preconstruction/domain/lead_dossier.h"

#include "core/values/en_gb_format.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace pellorin::preconstruction {

namespace {

QString shownDate(const QDateTime &moment) { return formatDateTimePattern(moment.toLocalTime(), u"d MMM yyyy"); }

} // namespace

QString dossierSectionLabel(DossierSection section) {
    switch (section) {
    case DossierSection::overview: return QStringLiteral("Overview");
    case DossierSection::contacts: return QStringLiteral("Who to speak to");
    case DossierSection::timeline: return QStringLiteral("Project intelligence");
    case DossierSection::delivery: return QStringLiteral("Delivery fit");
    case DossierSection::learning: return QStringLiteral("Outcome & learning");
    }
    // Reached only by a value outside the enumerators; with no default label, compilers can warn
    // when a new section has no text.
    return {};
}

// A lead built by manualLeadFrom has the parts 18, 15, 15, 12, 10 and 5, so it shows 75 and its
// ring stays below the success mark.
int leadFitScore(const IntelligenceOpportunity &lead) { return lead.fitBreakdown.total(); }

bool fitRingSucceeds(int score) { return score >= 90; }

// Takes the list by value because it sorts it. The sort is stable: of two entries recorded at the
// same moment, the later one in the given list counts as newer.
DossierJournal dossierJournal(QList<LeadActionJournalEntry> entries, const std::optional<QDateTime> &pageFollowUp) {
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const LeadActionJournalEntry &a, const LeadActionJournalEntry &b) { return a.recordedAt < b.recordedAt; });
    DossierJournal journal;
    if (!entries.isEmpty())
        journal.lastEntry = entries.last();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->contacted) {
            journal.lastContact = *it;
            break;
        }
    }
    // Only the newest entry's follow-up is read. When it has none, older entries are passed over
    // and the page's value is used, which may be empty too.
    journal.nextFollowUpAt = journal.lastEntry ? journal.lastEntry->nextFollowUpAt : std::nullopt;
    if (!journal.nextFollowUpAt)
        journal.nextFollowUpAt = pageFollowUp;
    return journal;
}

ActionPosition actionPosition(const std::optional<QString> &ownerName, const DossierJournal &journal) {
    ActionPosition shown;
    const QString summary = journal.lastEntry ? journal.lastEntry->summary.trimmed() : QString();
    shown.currentPosition = summary.isEmpty() ? QStringLiteral("Qualification required") : summary;
    const QString owner = ownerName.value_or(QString()).trimmed();
    shown.actionOwner = owner.isEmpty() ? QStringLiteral("Unassigned") : owner;
    if (!journal.lastContact) {
        shown.lastContact = QStringLiteral("Not contacted");
    } else {
        const QString name = journal.lastContact->contactName.value_or(QString()).trimmed();
        const QString day = shownDate(journal.lastContact->recordedAt);
        shown.lastContact = name.isEmpty() ? day : name + QStringLiteral(" · ") + day;
    }
    shown.nextFollowUp = journal.nextFollowUpAt ? shownDate(*journal.nextFollowUpAt) : QStringLiteral("Not scheduled");
    shown.ownerButton = ownerName ? QStringLiteral("Change owner") : QStringLiteral("Assign owner");
    return shown;
}

TileRow tileRow(double width, int wideFrom, int perRowWide, int perRowNarrow, double gap) {
    TileRow row;
    row.perRow = width >= wideFrom ? perRowWide : perRowNarrow;
    // Four tiles have three gaps between them: a width of 820 with gaps of 20 gives (820 − 60) / 4
    // = 190. The chosen count must not be zero, as it is the divisor.
    row.tileWidth = (width - gap * (row.perRow - 1)) / row.perRow;
    return row;
}

// The type is tested before the value, so a rollout worth 5,000,000 still gets 12 weeks. The value
// limits run from high to low and include their own figure: exactly 2,000,000 gives 24.
int indicativeLeadDurationWeeks(const IntelligenceOpportunity &lead) {
    const QString type = lead.projectType.toLower();
    if (type.contains(QLatin1String("rollout")))
        return 12;
    if (type.contains(QLatin1String("seasonal")))
        return 14;
    if (lead.estimatedValue >= 3'000'000)
        return 32;
    if (lead.estimatedValue >= 2'000'000)
        return 24;
    if (lead.estimatedValue >= 1'000'000)
        return 18;
    return 12;
}

// The start day counts as the first day, so one week from a Monday ends on the Sunday, 6 days
// later.
QDate deliveryCompletion(const QDate &start, int weeks) { return start.addDays(qint64(weeks) * 7 - 1); }

// No signals gives no peak rather than 0, which lets capacityCheck ask for a review instead of
// reporting free capacity.
std::optional<double> peakUtilisation(const QList<CapacitySignal> &signals) {
    std::optional<double> peak;
    for (const CapacitySignal &signal : signals) {
        if (!peak || signal.load > *peak)
            peak = signal.load;
    }
    return peak;
}

CapacityCheck capacityCheck(const std::optional<double> &peak) {
    if (!peak)
        return {QStringLiteral("Programme review required"), QStringLiteral("warning")};
    if (*peak >= 0.85)
        return {QStringLiteral("Capacity pressure identified"), QStringLiteral("danger")};
    if (*peak >= 0.75)
        return {QStringLiteral("Capacity available with coordination"), QStringLiteral("success")};
    return {QStringLiteral("Capacity available"), QStringLiteral("success")};
}

// For display only: 0.848 shows as 85, while capacityCheck compares the unrounded 0.848 and stays
// below its 0.85 limit.
int utilisationPercent(double utilisation) { return int(std::round(utilisation * 100)); }

LearningTexts learningTexts(const std::optional<QString> &outcome, int fitScore, int winProbability) {
    if (!outcome) {
        return {QStringLiteral("No outcome has been recorded yet."),
                QStringLiteral("Record the result, reason, competitor and commercial outcome so future "
                               "recommendations become more accurate."),
                QStringLiteral("Record outcome")};
    }
    return {*outcome,
            QStringLiteral("Pellorin will compare this result with the original ") + QString::number(fitScore) +
                QStringLiteral(" Fit score and ") + QString::number(winProbability) +
                QStringLiteral("% win probability."),
            QStringLiteral("Update outcome")};
}

// The "Not yet confirmed" that leadDossier fills in for the architect and others matches both
// phrases, so it does not count as a name.
bool practiceIsNamed(const QString &organisation) {
    const QString lower = organisation.toLower();
    return !lower.contains(QLatin1String("not yet")) && !lower.contains(QLatin1String("confirm"));
}

QString peopleSearchKeywords(const IntelligenceContact &contact) {
    const QString who =
        contact.name.contains(QLatin1String("not yet verified"), Qt::CaseInsensitive) ? contact.role : contact.name;
    return who + QLatin1Char(' ') + contact.organisation;
}

QString companySearchKeywords(const QString &organisation, const QString &label, const QString &sector,
                              const QString &location) {
    if (!organisation.trimmed().isEmpty())
        return organisation + QLatin1Char(' ') + label;
    return sector + QLatin1Char(' ') + label + QLatin1Char(' ') + location;
}

std::optional<QUrl> professionalNetworkAddress(const QString &host, const QString &path, const QString &keywords) {
    // The first and last characters must be a letter or digit, and a colon, slash or @ fails, so a
    // port, path or user name cannot come in with the host.
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    if (!plainHost.match(host).hasMatch())
        return std::nullopt;
    QUrl address;
    address.setScheme(QStringLiteral("https"));
    address.setHost(host);
    address.setPath(path);
    QUrlQuery query;
    // Encoded before it is added, so a "&" in the keywords becomes %26 and does not start a second
    // query item.
    query.addQueryItem(QStringLiteral("keywords"), QString::fromLatin1(QUrl::toPercentEncoding(keywords)));
    address.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!address.isValid())
        return std::nullopt;
    return address;
}

} // namespace pellorin::preconstruction
