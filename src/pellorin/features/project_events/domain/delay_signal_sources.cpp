/*
 * Turns a project's records into potential delay signals for review. Six builders read one record
 * set each and describe what they find in the same signal type, filling in reference, parties,
 * dates, cause, evidence and suggested action. Except for programme movements, which are all
 * reported, a row must give at least one reason before it becomes a signal. potentialDelaySignals
 * runs the builders over the rows, joins their lists and hands the result to sortedDelaySignals.
 * Nothing is kept between calls, and the current day is passed in, so the same rows and day give
 * the same signals. References must be formed the same way on each run, because the review queue
 * recognises added signals by them.
 */
#include "features/project_events/domain/delay_signal_sources.h"

#include "core/values/canonical_json.h"
#include "core/values/en_gb_format.h"
#include "features/project_events/domain/early_warning_notices.h"

#include <QTime>

#include <algorithm>
#include <array>

namespace pellorin::project_events {

namespace {

// Compared with text that is already lower-cased, so a word added here must be lower case or it
// can never match. Stems are deliberate matches for several endings: "resequenc" finds both
// "resequence" and "Resequencing", and "await" finds "awaiting". Short entries reach further, as
// "late" is also found in "plate".
const std::array<QLatin1StringView, 17> relevanceWords{
    QLatin1StringView("delay"),         QLatin1StringView("late"),        QLatin1StringView("await"),
    QLatin1StringView("hold"),          QLatin1StringView("blocked"),     QLatin1StringView("risk"),
    QLatin1StringView("issue"),         QLatin1StringView("shortage"),    QLatin1StringView("unavailable"),
    QLatin1StringView("not available"), QLatin1StringView("access"),      QLatin1StringView("weather"),
    QLatin1StringView("approval"),      QLatin1StringView("instruction"), QLatin1StringView("rfi"),
    QLatin1StringView("critical"),      QLatin1StringView("resequenc")};

// Makes a missing text and a blank one the same empty string, so the fallbacks and joins below
// need only one test for both.
QString trimmedText(const std::optional<QString> &value) { return value.value_or(QString()).trimmed(); }

QString slashDate(const QDate &date) { return formatDatePattern(date, u"dd/MM/yyyy"); }

// An invalid time is treated like a missing one, so a signal either has a usable date or none at
// all. This form and the one for instants keep the time of day, while dayOf carries a calendar
// date only.
std::optional<SignalDate> momentOf(const std::optional<QDateTime> &time) {
    if (!time || !time->isValid()) {
        return std::nullopt;
    }
    return SignalDate::moment(*time);
}

std::optional<SignalDate> momentOf(const std::optional<Instant> &time) {
    if (!time || !time->isValid()) {
        return std::nullopt;
    }
    return SignalDate::moment(time->toUtc());
}

// For dates that never had a time of day, such as programme starts and finishes. Using a moment
// here would add a midnight that the record does not state.
std::optional<SignalDate> dayOf(const std::optional<QDate> &date) {
    if (!date || !date->isValid()) {
        return std::nullopt;
    }
    return SignalDate::day(*date);
}

// The number of each row when the rows are counted from the oldest: `when` gives a row's time,
// rows without one count first (a new row always has one), rows of equal time by their place from
// the end (the lists arrive newest first).
template<typename Row, typename When>
QList<qint64> numbersFromOldest(const QList<Row> &rows, When when) {
    // Starts with the row indices reversed. The sort is stable, so rows with equal times keep this
    // reversed order: three rows at places 0, 1 and 2 with the same time are numbered 3, 2 and 1.
    QList<qsizetype> order(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        order[i] = rows.size() - 1 - i;
    }
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const std::optional<QDateTime> ta = when(rows.at(a));
        const std::optional<QDateTime> tb = when(rows.at(b));
        // True only when the first row has no time and the second has one. Two rows without a time
        // must compare as equal, or the comparison would break the strict weak ordering that
        // std::stable_sort requires.
        if (!ta || !tb) {
            return !ta && tb;
        }
        return ta->toMSecsSinceEpoch() < tb->toMSecsSinceEpoch();
    });
    QList<qint64> numbers(rows.size());
    for (qsizetype position = 0; position < order.size(); ++position) {
        // Inverts the sorted order: `order` gives the row at a position, while the result gives
        // the number for a row. If row 2 is the oldest, order[0] is 2 and numbers[2] becomes 1, so
        // callers can look up by their own row index.
        numbers[order.at(position)] = position + 1;
    }
    return numbers;
}

// numbersFromOldest tests only whether a time is present, so an invalid one has to be turned into
// a missing one before it gets there.
std::optional<QDateTime> validTime(const std::optional<QDateTime> &time) {
    return time && time->isValid() ? time : std::nullopt;
}

// Takes the stored value itself and not a double, so the commercial note shows the figure as the
// JSON writer puts it, with no currency sign or rounding added here.
QString costText(const QCborValue &cost) { return QString::fromUtf8(kindedJsonText(cost)); }

// The cost field can hold any CBOR type. Null, undefined and text are not numbers and so count as
// no cost.
bool isNumber(const QCborValue &value) { return value.isInteger() || value.isDouble(); }

} // namespace

// Missing or blank text is never relevant. Otherwise one listed word anywhere in the text is
// enough, and the search stops at the first match.
bool looksDelayRelevant(const std::optional<QString> &value) {
    const QString lowered = value.value_or(QString()).trimmed().toLower();
    if (lowered.isEmpty()) {
        return false;
    }
    return std::any_of(relevanceWords.cbegin(), relevanceWords.cend(),
                       [&lowered](QLatin1StringView word) { return lowered.contains(word); });
}

QString paddedSignalNumber(qint64 number) { return QStringLiteral("%1").arg(number, 3, 10, QChar(u'0')); }

// Both pairs of dates are always written, even when only one end moved, so an unchanged start
// appears as the same date twice.
QString programmeMovementImpact(const ProgrammeMovement &movement) {
    return QStringList{movement.movementLabel(),
                       QStringLiteral("Start ") + slashDate(movement.oldStartDate) + QStringLiteral(" to ") +
                           slashDate(movement.newStartDate),
                       QStringLiteral("Finish ") + slashDate(movement.oldEndDate) + QStringLiteral(" to ") +
                           slashDate(movement.newEndDate)}
        .join(QStringLiteral("; "));
}

QString actionOwner(const ProjectActionItem &record) {
    return joinNonEmpty({trimmedText(record.ownerName), trimmedText(record.ownerCompany), record.ownerType});
}

// Matches the whole text exactly, including letter case. A value not listed here passes through
// unchanged, so a new allocation needs an entry only when the register words it differently.
QString normaliseActionRisk(const QString &value) {
    if (value == u"Client risk") {
        return QStringLiteral("Client / employer risk");
    }
    if (value == u"Design team risk") {
        return QStringLiteral("Design team");
    }
    if (value == u"Shared / mitigation required") {
        return QStringLiteral("Shared / apportioned");
    }
    return value;
}

// Works in two stages: it first collects reasons and decides whether the record is offered, then
// fills in the signal. An issued early-warning notice takes most of its texts from the
// early-warning helpers, and other records take theirs from their own fields.
QList<PotentialDelaySignal> signalsFromActions(const QList<ProjectActionItem> &records, const QDate &today) {
    QList<PotentialDelaySignal> signals;
    for (const ProjectActionItem &record : records) {
        const QString category = record.category.trimmed();
        const bool earlyWarning = isEarlyWarningItem(record);
        const bool issued = isIssuedEarlyWarningNotice(record);
        // Past this point an early-warning item or "Delay risk" record is known to be issued. The
        // tests further down rely on that, so this check has to stay ahead of them.
        if ((earlyWarning || category == u"Delay risk") && !issued) {
            continue;
        }
        const bool overdue = record.isOverdue(today);
        const bool linkedProgramme = hasText(record.linkedProgrammeActivity);
        const bool linkedCommercial = hasText(record.linkedCommercialReference);
        const bool clientPending =
            record.requiresClientResponse && record.clientStatus.toLower() == QLatin1StringView("pending");

        QStringList reasons;
        if (issued) {
            reasons << QStringLiteral("Early Warning Notice issued to client");
        }
        if (category == u"Delay risk") {
            // At most one category reason is added, because the category is a single value. The
            // reasons that follow are independent and can add up, for example "RFI may affect
            // progress if unanswered; 4d overdue; 2d claimed".
            reasons << QStringLiteral("Raised as early warning risk");
        } else if (category == u"Weather") {
            reasons << QStringLiteral("Weather item may affect progress");
        } else if (category == u"RFI") {
            reasons << QStringLiteral("RFI may affect progress if unanswered");
        } else if (category == u"Client decision") {
            reasons << QStringLiteral("Client decision may affect progress if unanswered");
        } else if (category == u"Variation") {
            reasons << QStringLiteral("Variation may affect time, scope or sequence");
        }
        if (overdue) {
            reasons << QString::number(record.daysOverdue(today)) + QStringLiteral("d overdue");
        }
        if (record.delayDaysClaimed > 0) {
            reasons << QString::number(record.delayDaysClaimed) + QStringLiteral("d claimed");
        }
        if (record.delayDaysAgreed > 0) {
            reasons << QString::number(record.delayDaysAgreed) + QStringLiteral("d agreed");
        }
        if (clientPending) {
            reasons << QStringLiteral("Client response pending");
        }
        if (linkedProgramme) {
            reasons << QStringLiteral("Linked programme activity recorded");
        }
        if (linkedCommercial) {
            reasons << QStringLiteral("Linked commercial reference recorded");
        }
        // A category on its own ("RFI", "Variation") says nothing about time.
        const bool timeBearing = record.delayDaysClaimed >= 1 || record.delayDaysAgreed > 0 || overdue ||
                                 record.requiresClientResponse || linkedProgramme || linkedCommercial || issued ||
                                 category == u"Weather";
        // Both tests are needed. A plain RFI has a category reason but nothing that bears on time,
        // so it is dropped. A record of another category whose client has already answered may
        // count as time-bearing through requiresClientResponse and still have no reason to show,
        // so it is dropped too.
        if (reasons.isEmpty() || !timeBearing) {
            continue;
        }
        const bool noDays = record.delayDaysClaimed <= 0 && record.delayDaysAgreed <= 0;
        // These two filters do not apply to early-warning items, so an issued notice is still
        // offered after it is closed, even with no days on it. For other records, claimed or
        // agreed days outweigh both filters: a closed variation with 3 days claimed stays, while
        // one with none goes.
        if (!earlyWarning) {
            if (record.isClosed() && noDays) {
                continue;
            }
            // Reads the allocation as stored, before normaliseActionRisk rewords it for the
            // signal. Being overdue keeps such a record in the list even though it is marked as
            // carrying no programme risk.
            if (record.riskAllocation == u"No programme risk" && noDays && !overdue) {
                continue;
            }
        }

        PotentialDelaySignal signal;
        // Events made from a signal name its source in their evidence, and the queue compares that
        // name, so the choice of source here also affects whether a signal is seen as already
        // added.
        signal.source = issued ? QString(delaysignalsource::earlyWarning) : QString(delaysignalsource::actions);
        signal.reference = trimmedText(record.reference);
        // Records without a reference all share this placeholder. The queue's matching treats it
        // specially and falls back on the title, so it must stay the shared constant and not
        // become a text of its own.
        if (signal.reference.isEmpty()) {
            signal.reference = QString(unreferencedRecordReference);
        }
        signal.title = record.title;
        if (issued) {
            signal.status = QStringLiteral("Issued");
        } else if (record.requiresClientResponse) {
            signal.status = record.status + QStringLiteral(" / client ") + record.clientStatus;
        } else {
            signal.status = record.status;
        }
        // The first case that fits wins, so agreement outranks a claim: 5 days claimed and 2
        // agreed gives "Agreed", while 5 claimed and none agreed gives "Potential".
        if (issued) {
            signal.eotStatus = QStringLiteral("Notice issued");
        } else if (record.delayDaysAgreed >= 1) {
            signal.eotStatus = QStringLiteral("Agreed");
        } else if (record.delayDaysClaimed >= 1) {
            signal.eotStatus = QStringLiteral("Potential");
        } else {
            signal.eotStatus = QStringLiteral("Review");
        }
        signal.responsibleParty = issued ? earlyWarningRecipient(record) : actionOwner(record);
        signal.riskAllocation = normaliseActionRisk(record.riskAllocation);
        signal.eventDate = momentOf(std::optional<Instant>(record.raisedAt));
        signal.responseDueDate = momentOf(record.dueAt);
        signal.affectedActivity =
            (issued ? earlyWarningAffectedActivity(record) : trimmedText(record.linkedProgrammeActivity)).trimmed();
        // The category stands in when no activity is known, so an RFI without a programme link
        // shows "RFI" here.
        if (signal.affectedActivity.isEmpty()) {
            signal.affectedActivity = category;
        }
        signal.daysClaimed = record.delayDaysClaimed;
        signal.daysAgreed = record.delayDaysAgreed;
        // A zero cost is treated like no cost: the potential cost stays 0 and no cost line is
        // added to the note. A negative figure does count.
        const bool hasCost = isNumber(record.costImpact) && record.costImpact.toDouble() != 0;
        signal.potentialCost = hasCost ? record.costImpact.toDouble() : 0;
        signal.cause = issued ? earlyWarningDelayCause(record) : firstText({trimmedText(record.details), category});
        // For an issued notice the reasons are not shown. They still matter, because its "issued
        // to client" line is what carries it past the empty-reasons check above.
        signal.programmeImpact = issued ? QString() : reasons.join(QStringLiteral("; "));
        signal.evidence = issued ? earlyWarningEvidenceSummary(record)
                                 : joinNonEmpty({trimmedText(record.evidenceNote), trimmedText(record.clientComment),
                                                 trimmedText(record.details)});
        if (issued) {
            // An overdue record asks for close-out even when it also awaits the client, because
            // the overdue case is tested first. An issued notice suggests no action.
            signal.actionRequired = QString();
        } else if (overdue) {
            signal.actionRequired = QStringLiteral("Close out overdue action and review delay entitlement.");
        } else if (record.requiresClientResponse) {
            signal.actionRequired = QStringLiteral("Track client response and effect on programme.");
        } else {
            signal.actionRequired = QStringLiteral("Review and decide whether a formal delay event is needed.");
        }
        QStringList notes;
        if (linkedCommercial) {
            notes << QStringLiteral("Commercial ref: ") + trimmedText(record.linkedCommercialReference);
        }
        if (hasCost) {
            notes << QStringLiteral("Cost impact: ") + costText(record.costImpact);
        }
        if (issued) {
            notes << QStringLiteral("Early Warning Notice preserves position for potential time or cost entitlement "
                                    "if the matter gives rise to a later claim.");
        }
        signal.commercialNote = notes.isEmpty() ? QStringLiteral("-") : notes.join(u'\n');
        signals.append(std::move(signal));
    }
    return signals;
}

// Uses three independent tests, any one of which is enough: past the finish, behind plan, or
// critical and due. Rows that are complete or are section headings are left out before any of them
// is tried.
QList<PotentialDelaySignal> signalsFromProgramme(const QList<ProgrammeTask> &tasks, const QDate &today) {
    QList<PotentialDelaySignal> signals;
    // Planned progress is taken at the start of today in local time, so the result does not change
    // during the day.
    const QDateTime midnight(today, QTime(0, 0));
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const ProgrammeTask &task = tasks.at(i);
        if (task.taskType.toLower() == u"section" || task.progressPercentage >= 100) {
            continue;
        }
        // The finish day itself is not late: a finish on 10 March gives 0 on 10 March and 2 on 12
        // March. A missing or invalid finish also gives 0, which leaves the other two tests to
        // decide.
        const int planned = task.plannedProgressAsOf(midnight);
        const qint64 daysLate =
            task.endDate && task.endDate->isValid() && *task.endDate < today ? task.endDate->daysTo(today) : 0;
        const bool criticalAndDue = task.isCritical && task.isDueSoon(today);
        // The gap is in percentage points. With 50 planned, an actual of 44 is behind and 45 is
        // not.
        const bool behind = task.progressPercentage - planned <= -6;
        if (daysLate == 0 && !behind && !criticalAndDue) {
            continue;
        }
        QStringList reasons;
        if (daysLate >= 1) {
            reasons << QString::number(daysLate) + QStringLiteral(" days past planned finish");
        }
        if (behind) {
            reasons << QStringLiteral("Actual %1% vs planned %2%").arg(task.progressPercentage).arg(planned);
        }
        if (criticalAndDue) {
            reasons << QStringLiteral("Critical activity due or live");
        }
        PotentialDelaySignal signal;
        signal.source = delaysignalsource::programme;
        // The number is the row's place in the full list, counting skipped rows: if the first two
        // rows are a section and a finished task, the third is still PROG-003. The caller must
        // therefore pass the whole programme in its own order, as a filtered list would change the
        // references.
        signal.reference = QStringLiteral("PROG-") + paddedSignalNumber(i + 1);
        signal.title = task.taskName;
        signal.status = task.status;
        signal.eotStatus = QStringLiteral("Review");
        signal.responsibleParty = firstText({trimmedText(task.trade)}, QStringLiteral("Programme"));
        signal.riskAllocation = task.isCritical ? QStringLiteral("Critical path") : QStringLiteral("Programme risk");
        signal.eventDate = dayOf(task.startDate);
        signal.responseDueDate = dayOf(task.endDate);
        signal.affectedActivity = task.taskName;
        // Calendar lateness is offered as the days claimed. A row listed only for being behind or
        // due carries 0.
        signal.daysClaimed = daysLate;
        signal.cause = firstText({trimmedText(task.notes)}, QStringLiteral("Programme row behind planned position"));
        signal.programmeImpact = reasons.join(QStringLiteral("; "));
        signal.evidence = trimmedText(task.notes);
        signal.actionRequired =
            QStringLiteral("Review programme activity and decide whether a formal delay event is needed.");
        signals.append(std::move(signal));
    }
    return signals;
}

QList<PotentialDelaySignal> signalsFromProgrammeMovements(const QList<ProgrammeMovement> &movements) {
    // Sorts a copy, so the caller's list keeps its order. Movements with the same change time stay
    // in the order given, and no movement is skipped, so the PM numbers run without gaps.
    QList<ProgrammeMovement> ordered = movements;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ProgrammeMovement &a, const ProgrammeMovement &b) { return a.changedAt < b.changedAt; });
    QList<PotentialDelaySignal> signals;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const ProgrammeMovement &movement = ordered.at(i);
        const QString reason = movement.reason.trimmed();
        // The finish decides the days, and the start is used only when the finish did not move.
        // Start +3 with finish 0 gives 3, and start +3 with finish +5 gives 5. A negative result
        // becomes 0 days claimed below.
        const qint64 shift = movement.finishDeltaDays != 0 ? movement.finishDeltaDays : movement.startDeltaDays;
        PotentialDelaySignal signal;
        signal.source = delaysignalsource::programmeChanges;
        signal.reference = QStringLiteral("PM-") + paddedSignalNumber(i + 1);
        signal.title = movement.taskName + QStringLiteral(" - ") + movement.movementLabel();
        signal.status = movement.movementType();
        signal.eotStatus = QStringLiteral("Review");
        signal.responsibleParty = firstText({movement.trade}, QStringLiteral("Programme"));
        // One end moving later is enough for "later". "Earlier" needs both changes to be zero or
        // negative, for example start -2 and finish 0.
        signal.riskAllocation = movement.startDeltaDays <= 0 && movement.finishDeltaDays <= 0
                                    ? QStringLiteral("Programme moved earlier")
                                    : QStringLiteral("Programme moved later");
        signal.eventDate = momentOf(std::optional<Instant>(movement.changedAt));
        signal.responseDueDate = dayOf(movement.newEndDate);
        signal.affectedActivity = movement.taskName;
        signal.daysClaimed = std::max<qint64>(shift, 0);
        signal.cause = reason.isEmpty() ? QStringLiteral("Programme date movement recorded.") : reason;
        signal.programmeImpact = programmeMovementImpact(movement);
        // The day is taken after conversion to local time, because the UTC day can differ: 23:30
        // UTC is already the next day where clocks are one hour ahead.
        const QDate changedDay =
            movement.changedAt.isValid() ? movement.changedAt.toUtc().toLocalTime().date() : QDate();
        signal.evidence = QStringLiteral("Programme movement recorded ") + slashDate(changedDay) + u'.';
        if (!reason.isEmpty()) {
            signal.evidence += QStringLiteral("\nReason: ") + reason;
        }
        signal.actionRequired = QStringLiteral("Review whether this programme movement requires notice, mitigation, "
                                               "variation or formal delay / EOT action.");
        signals.append(std::move(signal));
    }
    return signals;
}

QList<PotentialDelaySignal> signalsFromProgress(const QList<ProgressUpdate> &updates) {
    // Numbers are given over all updates before those without issues are skipped. Numbering only
    // the reported ones would shift later references whenever an issue text was added or cleared.
    const QList<qint64> numbers =
        numbersFromOldest(updates, [](const ProgressUpdate &update) { return validTime(update.createdAt); });
    QList<PotentialDelaySignal> signals;
    for (qsizetype i = 0; i < updates.size(); ++i) {
        const ProgressUpdate &update = updates.at(i);
        const QString issues = trimmedText(update.issuesRisks);
        if (issues.isEmpty()) {
            continue;
        }
        PotentialDelaySignal signal;
        signal.source = delaysignalsource::progress;
        signal.reference = QStringLiteral("PR-") + paddedSignalNumber(numbers.at(i));
        // A fixed title, which the queue also compares with event titles. Rewording it would stop
        // events already made under the old title from matching this way.
        signal.title = QStringLiteral("Progress issue / risk");
        signal.status = QString::number(update.progressPercentage) + QStringLiteral("% progress");
        signal.eotStatus = QStringLiteral("Review");
        signal.responsibleParty = QStringLiteral("Project team");
        signal.riskAllocation = QStringLiteral("TBC / under review");
        signal.eventDate = momentOf(update.createdAt);
        signal.affectedActivity = firstText({trimmedText(update.workInProgress), trimmedText(update.upcomingWork)},
                                            QStringLiteral("Progress update"));
        signal.cause = issues;
        signal.programmeImpact = QStringLiteral("Progress update includes issues or risks that may affect programme.");
        signal.evidence = joinNonEmpty({trimmedText(update.summary), trimmedText(update.workCompleted),
                                        trimmedText(update.workInProgress), trimmedText(update.upcomingWork)});
        signal.actionRequired =
            QStringLiteral("Review progress risk and decide whether it belongs in the delay register.");
        signals.append(std::move(signal));
    }
    return signals;
}

QList<PotentialDelaySignal> signalsFromSiteVisits(const QList<SiteVisit> &visits) {
    // A visit is placed by its visit date, or by its creation time when that date is missing or
    // invalid. The event date below follows the same rule, so the number and the date shown agree.
    const QList<qint64> numbers = numbersFromOldest(visits, [](const SiteVisit &visit) {
        const std::optional<QDateTime> visited = validTime(visit.visitDate);
        return visited ? visited : validTime(visit.createdAt);
    });
    QList<PotentialDelaySignal> signals;
    for (qsizetype i = 0; i < visits.size(); ++i) {
        const SiteVisit &visit = visits.at(i);
        QStringList reasons;
        // Any text in the risks field counts, because the field exists for problems. The general
        // notes that follow must also contain a relevance word, or routine remarks would fill the
        // queue.
        if (hasText(visit.risksIssues)) {
            reasons << QStringLiteral("Risks/issues: ") + trimmedText(visit.risksIssues);
        }
        const auto relevant = [&reasons](const char *label, const std::optional<QString> &note) {
            if (looksDelayRelevant(note)) {
                reasons << QString::fromLatin1(label) + trimmedText(note);
            }
        };
        relevant("Requirements: ", visit.requirements);
        relevant("Materials: ", visit.materialsNotes);
        relevant("Labour: ", visit.labourNotes);
        relevant("Notes: ", visit.notes);
        if (reasons.isEmpty()) {
            continue;
        }
        PotentialDelaySignal signal;
        signal.source = delaysignalsource::siteVisit;
        signal.reference = QStringLiteral("VIS-") + paddedSignalNumber(numbers.at(i));
        signal.title = QStringLiteral("Site visit issue / risk");
        signal.status = QStringLiteral("Recorded");
        signal.eotStatus = QStringLiteral("Review");
        signal.responsibleParty = QStringLiteral("Site team");
        signal.riskAllocation = QStringLiteral("TBC / under review");
        signal.eventDate = momentOf(validTime(visit.visitDate) ? visit.visitDate : visit.createdAt);
        signal.affectedActivity = QStringLiteral("Site visit");
        signal.cause = reasons.join(u'\n');
        signal.programmeImpact =
            QStringLiteral("Site visit notes include risks, requirements or resource issues that may affect progress.");
        // Starts from the reasons and adds the photo count afterwards, so photos support a signal
        // but can never cause one.
        QStringList evidence = reasons;
        if (!visit.photos.isEmpty()) {
            evidence << QStringLiteral("Photos: ") + QString::number(visit.photos.size());
        }
        signal.evidence = evidence.join(u'\n');
        signal.actionRequired = QStringLiteral("Review site issue and decide whether a formal delay event is needed.");
        signals.append(std::move(signal));
    }
    return signals;
}

QList<PotentialDelaySignal> signalsFromWeather(const QList<reports::ProjectWeatherDay> &days, double coldThresholdC,
                                               double rainThresholdMm, double windThresholdMph) {
    const auto oneDecimal = [](double value) { return QString::number(value, 'f', 1); };
    QList<PotentialDelaySignal> signals;
    for (const reports::ProjectWeatherDay &day : days) {
        QStringList reasons;
        // A missing rainfall figure is read as 0. The test includes the threshold itself, so the
        // threshold has to be above 0 for dry or unrecorded days to stay out, and the same holds
        // for wind.
        const double rain = day.rainfallMm.value_or(0);
        if (rain >= rainThresholdMm) {
            reasons << oneDecimal(rain) + QStringLiteral(" mm rainfall");
        }
        // The stronger of the two recorded figures; none recorded reads as calm.
        std::optional<double> strongest;
        // Either figure may be missing. A wind speed of 18 with a gust of 32 gives 32, and a speed
        // of 18 with no gust gives 18.
        for (const std::optional<double> &figure : {day.windSpeedMph, day.windGustMph}) {
            if (figure && (!strongest || *figure > *strongest)) {
                strongest = figure;
            }
        }
        const double wind = strongest.value_or(0);
        if (wind >= windThresholdMph) {
            reasons << oneDecimal(wind) + QStringLiteral(" mph wind/gust");
        }
        // The minimum gets no default, unlike rain and wind: reading a missing temperature as 0
        // would make the day look cold under any threshold of 0 or above.
        if (day.temperatureMinC && *day.temperatureMinC <= coldThresholdC) {
            reasons << oneDecimal(*day.temperatureMinC) + QStringLiteral(" C minimum");
        }
        if (reasons.isEmpty()) {
            continue;
        }
        const QDate date = day.day();
        const QString longDate = formatDatePattern(date, u"dd MMM yyyy");
        PotentialDelaySignal signal;
        signal.source = delaysignalsource::weather;
        // Built from the date and not from a position, so adding or removing other days leaves it
        // alone. Two rows for the same date would share one reference.
        signal.reference = QStringLiteral("WTH-") + formatDatePattern(date, u"yyyyMMdd");
        signal.title = QStringLiteral("Weather threshold reached on ") + longDate;
        signal.status = QStringLiteral("Verified source record");
        signal.eotStatus = QStringLiteral("Review");
        signal.responsibleParty = QStringLiteral("Weather / neutral event");
        signal.riskAllocation = QStringLiteral("Review contract entitlement");
        signal.eventDate = SignalDate::day(date);
        signal.responseDueDate = SignalDate::day(date);
        signal.affectedActivity = QStringLiteral("Site operations on ") + longDate;
        signal.cause = reasons.join(QStringLiteral("; "));
        signal.programmeImpact =
            QStringLiteral("Review the Daily Site Diary and programme activities for the same date.");
        QStringList evidence;
        // The source always comes first, with the default name when the row has none. Blank parts
        // are left out so that no empty separators appear.
        evidence << firstText({day.sourceName}, QString::fromLatin1(reports::ProjectWeatherDay::defaultSourceName));
        for (const QString &part :
             {trimmedText(day.stationName), trimmedText(day.conditions), trimmedText(day.notes)}) {
            if (!part.isEmpty()) {
                evidence << part;
            }
        }
        signal.evidence = evidence.join(QStringLiteral(" | "));
        signal.actionRequired =
            QStringLiteral("Confirm whether work was affected, then log or dismiss this potential event.");
        signal.commercialNote = QStringLiteral("No entitlement assumed; QS review required.");
        signals.append(std::move(signal));
    }
    return signals;
}

// Only the action and programme builders depend on the day, and both get the same one, so lateness
// is counted alike in the two sets. An empty record set simply adds no signals.
QList<PotentialDelaySignal> potentialDelaySignals(const DelaySignalRecords &rows, const QDate &today) {
    QList<PotentialDelaySignal> joined = signalsFromActions(rows.records, today);
    joined.append(signalsFromProgramme(rows.tasks, today));
    joined.append(signalsFromProgrammeMovements(rows.movements));
    joined.append(signalsFromProgress(rows.progressUpdates));
    joined.append(signalsFromSiteVisits(rows.siteVisits));
    joined.append(
        signalsFromWeather(rows.weatherDays, rows.coldThresholdC, rows.rainThresholdMm, rows.windThresholdMph));
    return sortedDelaySignals(std::move(joined));
}

} // namespace pellorin::project_events
