/*
 * Works out the texts, tones and counts of a register row from a tender's dates, flags and
 * workflow statuses. daysToReturn gives the day count that returnCountdown words, and
 * submittedTimingLine builds on submissionVarianceLabel. The functions keep no state, and today is
 * passed in rather than read from the clock.
 */
#include "features/preconstruction/domain/tender_row_text.h"

#include "core/values/en_gb_format.h"
#include "model/records/domain/tender_workflow.h"

#include <QJsonObject>

#include <algorithm>
#include <array>

namespace pellorin::preconstruction {

namespace {

QString dayCount(int days) {
    return QString::number(days) + (days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
}

} // namespace

// The return date is made local before its day is taken. A return at 23:30 UTC on 4 June falls on
// 5 June in a zone one hour ahead, so counted from 4 June it gives 1, not 0.
int daysToReturn(const QDateTime &returnDate, const QDate &today) {
    return static_cast<int>(today.daysTo(returnDate.toLocalTime().date()));
}

Countdown returnCountdown(int days) {
    if (days < 0)
        return {QString::number(-days) + QStringLiteral("d overdue"), RowTone::danger};
    if (days == 0)
        return {QStringLiteral("Due today"), RowTone::warning};
    if (days == 1)
        return {QStringLiteral("Due tomorrow"), RowTone::warning};
    // Only 2 and above get this far, so the plural is right.
    const QString text = QStringLiteral("Due in %1 days").arg(days);
    return {text, days <= 3 ? RowTone::warning : RowTone::accent};
}

int recordsReady(const TenderRecord &tender, const QMap<QString, QString> &workflow) {
    // This overload only converts the map and passes it on, so both count by the same rule.
    QJsonObject map;
    for (auto it = workflow.begin(); it != workflow.end(); ++it)
        map.insert(it.key(), it.value());
    return recordsReady(tender, TenderWorkflow::fromJson(map));
}

int recordsReady(const TenderRecord &tender, const TenderWorkflow &read) {
    // An address made only of spaces counts as none.
    const bool hasAddress = tender.siteAddress && !tender.siteAddress->trimmed().isEmpty();
    const std::array<std::pair<const char *, bool>, 4> records{{
        {"project_information", hasAddress},
        {"programme", tender.programmePrepared},
        {"labour_model", tender.labourModelPrepared},
        {"isv", tender.isvCompleted},
    }};
    return static_cast<int>(std::count_if(records.cbegin(), records.cend(), [&read](const auto &record) {
        const auto status = workflowStatus(read, QString::fromLatin1(record.first));
        // A stored status overrides the flag in both directions: labour_model at "open" is not
        // counted even when labourModelPrepared is true, and any other status counts even when it
        // is false.
        return status ? *status != QLatin1String("open") : record.second;
    }));
}

bool isSubmittedLike(const TenderRecord &tender) {
    return tender.status == TenderWorkStatus::submitted || tender.status == TenderWorkStatus::won;
}

QString followUpText(const TenderRecord &tender) {
    if (tender.followUpStatus)
        return *tender.followUpStatus;
    // Only won is tested; any other status gets the submitted wording.
    if (tender.status == TenderWorkStatus::won)
        return QStringLiteral("Awarded · awaiting Pre-Start");
    return QStringLiteral("Submitted · awaiting client decision");
}

QString proposedMarginText(const TenderRecord &tender) {
    const QString value = tender.tenderMargin ? formatDecimal(*tender.tenderMargin, 1, false) + QLatin1Char('%')
                                              : QStringLiteral("Not set");
    return QStringLiteral("Proposed margin · ") + value;
}

int likelihoodPercent(const TenderRecord &tender) {
    return std::clamp(tender.masterProgrammeProbability.value_or(0), 0, 100);
}

QString submissionVarianceLabel(const QDateTime &deadline, const QDateTime &submittedAt) {
    // Counted from submission to deadline, so a positive number is early: submitted 7 Sep for 10
    // Sep gives 3, and submitted 11 Sep gives -1, shown as "1 day late". Both times are made local
    // first, since near midnight the stored zone could name a neighbouring day.
    const auto days = static_cast<int>(submittedAt.toLocalTime().date().daysTo(deadline.toLocalTime().date()));
    if (days > 0)
        return dayCount(days) + QStringLiteral(" early");
    if (days == 0)
        return QStringLiteral("on time");
    return dayCount(-days) + QStringLiteral(" late");
}

QString submittedTimingLine(const TenderRecord &tender) {
    if (!tender.submittedAt)
        return QStringLiteral("Actual submission date not recorded");
    return QStringLiteral("Submitted ") +
           formatDateTimePattern(tender.submittedAt->toLocalTime(), u"d MMM yyyy · HH:mm") + QStringLiteral(" · ") +
           submissionVarianceLabel(tender.returnDate, *tender.submittedAt);
}

} // namespace pellorin::preconstruction
