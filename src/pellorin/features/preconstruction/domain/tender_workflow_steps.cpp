/*
 * Turns a tender record and what a user typed into one save: the changed held copy, the JSON
 * columns to store, an event type and a summary. advanceTender picks the next ladder status or
 * names another route, while the update builders check their entry first and return a refusal text
 * in place of the update when it fails. The copy and the columns are filled separately from the
 * same values, so a field added to one must be added to the other. The defaults functions prepare
 * the entries that the builders later read back. The time comes in as a parameter and nothing is
 * stored here, which leaves the saving to the caller.
 */
#include "features/preconstruction/domain/tender_workflow_steps.h"

#include "core/values/en_gb_format.h"
#include "core/values/instant.h"
#include "features/preconstruction/domain/tender_intake.h"

#include <cmath>

namespace pellorin::preconstruction {

namespace tender_workflow_steps {
namespace {

// One rung of the ladder: the status and progress the save writes. Progress is a fraction, with
// 1.0 written on submission.
struct LadderStep {
    TenderWorkStatus status;
    double progress;
    // Asks advanceTender to write received_at with the time it was given; true on the step to
    // received alone.
    bool stampsReceived;
};

// Gives the rung after the status, or none where the ladder ends. Progress rises 0.08, 0.12, 0.25,
// 0.85, and both opening statuses share the first rung. The switch has no default label, so a
// compiler's switch warning can point out a status added without a case.
std::optional<LadderStep> nextOnLadder(TenderWorkStatus status) {
    switch (status) {
    case TenderWorkStatus::decisionRequired:
    case TenderWorkStatus::approvedToContact: return LadderStep{TenderWorkStatus::tenderRequested, 0.08, false};
    case TenderWorkStatus::tenderRequested: return LadderStep{TenderWorkStatus::received, 0.12, true};
    case TenderWorkStatus::received: return LadderStep{TenderWorkStatus::estimating, 0.25, false};
    case TenderWorkStatus::estimating: return LadderStep{TenderWorkStatus::internalReview, 0.85, false};
    // No rung follows internal review: it is left through submission, and advanceTender takes that
    // route before it calls this function.
    case TenderWorkStatus::internalReview:
    case TenderWorkStatus::submitted:
    case TenderWorkStatus::won:
    case TenderWorkStatus::lost: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<double> readDecimal(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace
} // namespace tender_workflow_steps

using namespace tender_workflow_steps;

// The order of the checks decides the route, and the first match wins. The returned update is
// filled on the save route alone.
TenderAdvance advanceTender(const TenderRecord &tender, const QDateTime &now) {
    TenderAdvance advance;
    // The objection is tested before all else, so it also stops a tender in internal review from
    // reaching submission.
    if (tender.bidDecision == BidGateDecision::noBid) {
        advance.route = AdvanceRoute::refused;
        advance.message = QStringLiteral("This pursuit has a director No-bid objection. Resolve or override the "
                                         "dispute before progressing.");
        return advance;
    }
    // Tested ahead of the bid gate: a tender already in internal review goes to submission even
    // when its gate was not requested.
    if (tender.status == TenderWorkStatus::internalReview) {
        advance.route = AdvanceRoute::submit;
        return advance;
    }
    if (tender.bidDecision == BidGateDecision::notRequested) {
        advance.route = AdvanceRoute::requestBidApproval;
        return advance;
    }
    // Where the ladder has no rung, the current status and progress stand in, so the save and its
    // event still go ahead with both values unchanged.
    const LadderStep step = nextOnLadder(tender.status).value_or(LadderStep{tender.status, tender.progress, false});
    TenderChanges changes;
    changes.status = step.status;
    changes.progress = step.progress;
    TenderUpdate update;
    update.tender = copyWith(tender, changes);
    update.columns = QJsonObject{{"status", tenderStatusDatabaseValue(step.status)}, {"progress", step.progress}};
    if (step.stampsReceived)
        update.columns.insert("received_at", formatUtcIso(now.toUTC()));
    update.eventType = QStringLiteral("workflow_stage_changed");
    update.summary = QStringLiteral("Tender moved to ") + tenderStatusLabel(step.status) + QLatin1Char('.');
    // The route needs no assignment here, because a new TenderAdvance already starts as save.
    advance.update = update;
    advance.message = tender.name + QStringLiteral(" moved to ") + tenderStatusLabel(step.status) + QLatin1Char('.');
    return advance;
}

// Looks at the objection alone, not at the status or the rest of the gate, so a decision of
// notRequested passes too.
std::optional<QString> submissionRefusal(const TenderRecord &tender) {
    if (tender.bidDecision != BidGateDecision::noBid)
        return std::nullopt;
    return QStringLiteral(
        "This pursuit has a director No-bid objection. Resolve or override the dispute before submitting.");
}

// "12.5 %" loses its sign to become "12.5 ", and readDecimal trims the blank that is left. One
// sign alone is dropped, so "12%%" reads as none.
std::optional<double> readPercentText(const QString &text) {
    QString trimmed = text.trimmed();
    if (trimmed.endsWith(QLatin1Char('%')))
        trimmed.chop(1);
    return readDecimal(trimmed);
}

SubmissionEntry submissionDefaults(const TenderRecord &tender, const QDateTime &now) {
    SubmissionEntry entry;
    // Rounded to whole units and written without separators: 1249999.6 opens as "1250000".
    entry.value = QString::number(std::llround(tender.tenderValue));
    entry.workstream = tender.workstream.value_or(QString());
    entry.region = tender.region.value_or(QString());
    // One decimal place, so 12.34 opens as "12.3"; a tender without a margin opens with an empty
    // field.
    entry.margin = tender.tenderMargin ? QString::number(*tender.tenderMargin, 'f', 1) : QString();
    entry.note = QStringLiteral("Tender submitted · awaiting client decision");
    // A stored submission time wins over the current one, which matters for a tender submitted
    // again after a revision.
    entry.submittedAt = tender.submittedAt.value_or(now);
    return entry;
}

std::variant<QString, TenderUpdate> submissionUpdate(const TenderRecord &tender, const SubmissionEntry &entry,
                                                     const QDateTime &now) {
    QString valueText = entry.value;
    // Commas and pound signs go wherever they stand, so "£1,250,000" is read as 1250000.
    valueText.remove(QLatin1Char(','));
    valueText.remove(QStringLiteral("£"));
    const std::optional<double> value = readDecimal(valueText);
    const QString note = entry.note.trimmed();
    if (!value || *value <= 0 || note.isEmpty())
        return QStringLiteral("Enter a valid submitted value and current status.");
    // One minute of grace: a time exactly 60 seconds ahead passes, 61 seconds ahead is refused.
    if (entry.submittedAt > now.addSecs(60))
        return QStringLiteral("The actual submission time cannot be in the future.");

    TenderChanges changes;
    changes.tenderValue = *value;
    changes.submittedAt = entry.submittedAt;
    changes.workstream = entry.workstream.trimmed();
    changes.region = entry.region.trimmed();
    changes.status = TenderWorkStatus::submitted;
    changes.progress = 1.0;
    changes.followUpStatus = note;
    changes.lastFollowUpAt = now;
    TenderUpdate update;
    update.tender = copyWith(tender, changes);
    update.columns = QJsonObject{{"tender_value", *value},
                                 {"workstream", entry.workstream.trimmed()},
                                 {"region", entry.region.trimmed()},
                                 {"status", QStringLiteral("submitted")},
                                 {"progress", 1},
                                 {"submitted_at", formatUtcIso(entry.submittedAt.toUTC())},
                                 {"follow_up_status", note},
                                 {"last_follow_up_at", formatUtcIso(now.toUTC())}};
    // A member who may not see the margin is not offered it, and their save leaves it as stored.
    if (tender.marginVisible) {
        // Unreadable text counts as an emptied margin and is stored as null, without a refusal.
        const std::optional<double> margin = readPercentText(entry.margin);
        // Assigned on the copy after copyWith, so that none replaces the margin held before.
        update.tender.tenderMargin = margin;
        update.columns.insert("tender_margin", margin ? QJsonValue(*margin) : QJsonValue());
    }
    update.eventType = QStringLiteral("tender_submitted");
    update.summary = note;
    return update;
}

QString submittedMessage(const TenderRecord &tender) {
    return tender.name + QStringLiteral(" marked as submitted and moved to Tender Submitted.");
}

RevisionEntry revisionDefaults(const TenderRecord &tender, const QDate &today) {
    RevisionEntry entry;
    // The comparison is with midnight, not the current time. With today the 10th, a return at
    // 17:00 on the 9th opens as the 17th at 00:00, while a return at 09:00 on the 10th is kept
    // even in the afternoon.
    entry.resubmission = tender.returnDate < today.startOfDay() ? today.addDays(7).startOfDay() : tender.returnDate;
    return entry;
}

QDate lastResubmissionDay(const QDate &today) { return lastSelectableDay(QDate(2035, 1, 1), today); }

std::variant<QString, TenderUpdate> revisionUpdate(const TenderRecord &tender, const RevisionEntry &entry,
                                                   const QDateTime &now) {
    const QString reason = entry.reason.trimmed();
    if (reason.isEmpty())
        return QStringLiteral("Record why the client requested a revised tender.");
    // The earlier return date is written into this text because the save overwrites
    // tender_return_at; the same text serves as follow-up status and event summary.
    const QString text =
        QStringLiteral("Reopened for revision · ") + reason + QStringLiteral(" · Tender resubmission date ") +
        formatDateTimePattern(entry.resubmission, u"d MMM yyyy") + QStringLiteral(" · Original return ") +
        formatDateTimePattern(tender.returnDate, u"d MMM yyyy");
    TenderChanges changes;
    changes.status = TenderWorkStatus::estimating;
    changes.progress = 0.9;
    changes.returnDate = entry.resubmission;
    changes.followUpStatus = text;
    changes.lastFollowUpAt = now;
    TenderUpdate update;
    update.tender = copyWith(tender, changes);
    // submitted_at is not among the columns, so the earlier submission time stays stored.
    update.columns = QJsonObject{{"status", QStringLiteral("estimating")},
                                 {"progress", 0.9},
                                 {"tender_return_at", formatUtcIso(entry.resubmission.toUTC())},
                                 {"follow_up_status", text},
                                 {"last_follow_up_at", formatUtcIso(now.toUTC())}};
    update.eventType = QStringLiteral("tender_reopened_for_revision");
    update.summary = text;
    return update;
}

QString revisedMessage(const TenderRecord &tender) {
    return tender.name + QStringLiteral(" returned to Tendering for revision. The original submission remains in its "
                                        "history.");
}

// Whole numbers only: "65 %" gives 65, while "65.5" and an empty text give none. The range is left
// to followUpUpdate.
std::optional<int> readLikelihood(const QString &text) {
    QString trimmed = text.trimmed();
    if (trimmed.endsWith(QLatin1Char('%')))
        trimmed.chop(1);
    bool ok = false;
    const int value = trimmed.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

FollowUpEntry followUpDefaults(const TenderRecord &tender, const QDateTime &now) {
    FollowUpEntry entry;
    if (tender.masterProgrammeProbability)
        entry.likelihood = QString::number(*tender.masterProgrammeProbability);
    entry.contactedAt = tender.lastFollowUpAt.value_or(now);
    entry.nextFollowUpAt = tender.nextFollowUpAt;
    return entry;
}

QDate lastFollowUpPickerDay(const QDate &today) { return lastSelectableDay(QDate(2035, 1, 1), today); }

std::variant<NoFollowUp, QString, TenderUpdate> followUpUpdate(const TenderRecord &tender, const FollowUpEntry &entry) {
    const QString text = entry.update.trimmed();
    // Comes before the likelihood check, so an empty update ends quietly even beside a likelihood
    // of 120.
    if (text.isEmpty())
        return NoFollowUp{};
    const std::optional<int> likelihood = readLikelihood(entry.likelihood);
    // 0 and 100 are both allowed. Text that is no whole number has already become none, so it
    // passes here and is stored as null.
    if (likelihood && (*likelihood < 0 || *likelihood > 100))
        return QStringLiteral("Enter a likelihood between 0% and 100%.");
    TenderChanges changes;
    changes.followUpStatus = text;
    changes.lastFollowUpAt = entry.contactedAt;
    changes.nextFollowUpAt = entry.nextFollowUpAt;
    TenderUpdate update;
    update.tender = copyWith(tender, changes);
    // Set after copyWith, as with the margin, so that none clears the held likelihood.
    update.tender.masterProgrammeProbability = likelihood;
    update.columns =
        QJsonObject{{"follow_up_status", text},
                    {"last_follow_up_at", formatUtcIso(entry.contactedAt.toUTC())},
                    {"next_follow_up_at",
                     entry.nextFollowUpAt ? QJsonValue(formatUtcIso(entry.nextFollowUpAt->toUTC())) : QJsonValue()},
                    {"master_programme_probability", likelihood ? QJsonValue(*likelihood) : QJsonValue()}};
    update.eventType = QStringLiteral("submitted_tender_follow_up");
    update.summary = text;
    return update;
}

QString followUpMessage(const TenderRecord &tender) {
    return QStringLiteral("Client follow-up added to ") + tender.name + QLatin1Char('.');
}

QString archiveStatusValue(ArchiveOutcome outcome) {
    return outcome == ArchiveOutcome::lost ? QStringLiteral("lost") : QStringLiteral("withdrawn");
}

QString archiveNote(const QString &note, ArchiveOutcome outcome) {
    const QString trimmed = note.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return outcome == ArchiveOutcome::lost ? QStringLiteral("Tender recorded as lost.")
                                           : QStringLiteral("Tender withdrawn.");
}

QString archivedMessage(const TenderRecord &tender) {
    return tender.name + QStringLiteral(" removed from live tenders and retained in reporting.");
}

} // namespace pellorin::preconstruction
