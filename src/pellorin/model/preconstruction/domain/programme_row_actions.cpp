/*
 * Turns what was typed in the programme dialogs into values ready to be written, without storing
 * anything itself. The initial functions fill an entry for a dialog to open with, and the check
 * functions take the edited entry back and return either a refusal text or a write. An edit
 * resolves the chosen estimator once and builds the tender columns, the workflow patch and the
 * event summary from that one result, so the three agree. Pass the same estimator list to opening
 * and checking, or a preselected person may not be found again.
 */
#include "model/preconstruction/domain/programme_row_actions.h"

#include "core/values/date_forms.h"
#include "core/values/calendar.h"
#include "core/values/en_gb_format.h"
#include "core/values/instant.h"

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace {
namespace programmeactions {

// Compares the whole text, ignoring case: "TBC" matches but "TBC by client" does not. The caller
// trims first.
bool isPlaceholderScope(const QString &scope) {
    static const QStringList placeholders{"scope summary to be confirmed", "scope to be confirmed", "tbc",
                                          "to be confirmed"};
    return placeholders.contains(scope.toLower());
}

QString eventDate(const std::optional<QDate> &date) {
    return date ? formatDateMedium(*date) : QStringLiteral("not set");
}

// An explicit null keeps the column in the write, so clearing a date in the dialog is sent as a
// change.
QJsonValue dateColumn(const std::optional<QDate> &date) {
    return date ? QJsonValue(dateOnlyText(*date)) : QJsonValue(QJsonValue::Null);
}

} // namespace programmeactions
} // namespace

using namespace programmeactions;

std::optional<double> readTenderValue(const QString &text) {
    QString cleaned = text;
    cleaned.remove(QLatin1Char(',')).remove(QStringLiteral("£"));
    bool ok = false;
    const double value = cleaned.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

int readDurationWeeks(const QString &text) {
    bool ok = false;
    const int weeks = text.trimmed().toInt(&ok);
    // The fallback is chosen before the clamp: "0" gives 1, "40" gives 26, and "2.5" or a blank
    // gives 4.
    return std::clamp(ok ? weeks : 4, 1, 26);
}

QDateTime withPickedDay(const QDateTime &current, const QDate &day) {
    const QTime at = current.time();
    // Seconds are dropped, so 14:35:20 becomes 14:35:00. The result is in local time and takes the
    // hour as `current` shows it, so `current` must already be local.
    return QDateTime(day, QTime(at.hour(), at.minute()));
}

AddTenderEntry AddTenderEntry::initial(const QDateTime &now) {
    AddTenderEntry entry;
    // Converts to local time before taking the date, because 23:30 UTC is already the next day at
    // UTC+1. Adding days to the date, not hours to the time, keeps the return at noon across a
    // clock change.
    entry.returnAt = QDateTime(now.toLocalTime().date().addDays(28), QTime(12, 0));
    return entry;
}

std::variant<QString, AddTenderWrite> checkAddTender(const AddTenderEntry &entry, const QString &workspaceId) {
    const QString name = entry.name.trimmed();
    const QString client = entry.client.trimmed();
    const std::optional<double> value = readTenderValue(entry.value);
    // readTenderValue lets zero and negative numbers through; they are refused here. The test for
    // a missing value must stay ahead of the dereference.
    if (name.isEmpty() || client.isEmpty() || !value || *value <= 0) {
        return QStringLiteral("Enter a project name, client and valid tender value.");
    }
    // Checked only when both dates are set; the same day for both is allowed.
    if (entry.start && entry.handover && *entry.handover < *entry.start) {
        return QStringLiteral("Anticipated H/O cannot be before anticipated SOS.");
    }
    return AddTenderWrite{workspaceId, name, client, *value, entry.returnAt, entry.start, entry.handover};
}

QList<WorkspaceMember> programmeEstimators(const QList<WorkspaceMember> &members) {
    QList<WorkspaceMember> estimators;
    for (const WorkspaceMember &member : members) {
        if (member.isEstimator()) {
            estimators.append(member);
        }
    }
    return estimators;
}

EditProgrammeEntry EditProgrammeEntry::initial(const PreconstructionProgrammeRow &row,
                                               const QList<WorkspaceMember> &estimators) {
    EditProgrammeEntry entry;
    const QString scope = row.workflow.value(QString::fromLatin1(programmekeys::scope)).trimmed();
    // A placeholder opens as a blank field, and saving it blank makes checkProgrammeEdit remove
    // the stored scope.
    entry.scope = isPlaceholderScope(scope) ? QString() : scope;
    entry.duration = QString::number(row.durationWeeks);
    entry.returnAt = row.returnAt;
    entry.start = row.proposedStartDate;
    entry.handover = row.proposedHandoverDate;
    const QString storedId = row.workflow.value(QString::fromLatin1(programmekeys::leadEstimatorMemberId));
    // The stored id is tried against the whole list before any name. In a single loop, an earlier
    // member with a matching name could win over the member whose id is stored.
    for (const WorkspaceMember &estimator : estimators) {
        if (!storedId.isEmpty() && estimator.id == storedId) {
            entry.estimatorMemberId = estimator.id;
            return entry;
        }
    }
    // Reached when no id is stored or its member is not on offer. The first of several equal
    // display names is taken; with no match the entry stays unallocated.
    for (const WorkspaceMember &estimator : estimators) {
        if (row.estimator && estimator.displayName() == *row.estimator) {
            entry.estimatorMemberId = estimator.id;
            return entry;
        }
    }
    return entry;
}

std::variant<QString, EditProgrammeWrite> checkProgrammeEdit(const PreconstructionProgrammeRow &row,
                                                             const EditProgrammeEntry &entry,
                                                             const QList<WorkspaceMember> &estimators) {
    const int weeks = readDurationWeeks(entry.duration);
    const WorkspaceMember *estimator = nullptr;
    // An id that is not in the list leaves the pointer null, and the edit then clears the
    // estimator instead of being refused. The pointer refers into `estimators`, so that list must
    // not change while it is in use.
    for (const WorkspaceMember &candidate : estimators) {
        if (entry.estimatorMemberId && candidate.id == *entry.estimatorMemberId) {
            estimator = &candidate;
            break;
        }
    }
    if (entry.start && entry.handover && *entry.handover < *entry.start) {
        return QStringLiteral("Proposed handover cannot be before Start on Site.");
    }

    TenderWorkflowPatch patch;
    const auto put = [&](const char *key, const QString &value) { patch.set.insert(QString::fromLatin1(key), value); };
    const auto drop = [&](const char *key) { patch.remove.append(QString::fromLatin1(key)); };
    put(programmekeys::durationWeeks, QString::number(weeks));
    const QString scope = entry.scope.trimmed();
    // A blank scope removes the key, so no empty text is stored.
    if (scope.isEmpty()) {
        drop(programmekeys::scope);
    } else {
        put(programmekeys::scope, scope);
    }
    if (estimator) {
        put(programmekeys::leadEstimatorMemberId, estimator->id);
    } else {
        drop(programmekeys::leadEstimatorMemberId);
    }

    EditProgrammeWrite write;
    write.tenderId = row.id;
    const QString estimatorName = estimator ? estimator->displayName() : QString();
    // The name column and the workflow's member id come from the same pointer and must be set or
    // cleared together, since EditProgrammeEntry::initial falls back to the name when the id finds
    // nobody.
    write.fields =
        QJsonObject{{"tender_return_at", formatUtcIso(entry.returnAt)},
                    {"lead_estimator_name", estimator ? QJsonValue(estimatorName) : QJsonValue(QJsonValue::Null)},
                    {"proposed_start_date", dateColumn(entry.start)},
                    {"proposed_handover_date", dateColumn(entry.handover)}};
    // `put` and `drop` hold a reference to `patch`, so neither may be called after this move.
    write.workflow = std::move(patch);
    write.eventType = QStringLiteral("preconstruction_programme_updated");
    // Records the values being written, not those typed: a duration entered as 40 is reported as
    // 26 weeks, and a missing date as "not set".
    write.summary = QStringLiteral("Pre-construction programme updated. ") +
                    (estimator ? estimatorName : QStringLiteral("Estimator unallocated")) +
                    QStringLiteral("; tender return ") + formatDateMedium(entry.returnAt.date()) +
                    QStringLiteral("; duration ") + QString::number(weeks) + QStringLiteral(" weeks; proposed SOS ") +
                    eventDate(entry.start) + QStringLiteral("; proposed H/O ") + eventDate(entry.handover) +
                    QStringLiteral(".");
    return write;
}

ArchiveTenderWrite archiveTenderWrite(const PreconstructionProgrammeRow &row, const QString &outcome,
                                      const QString &note) {
    QString text = note.trimmed();
    if (text.isEmpty()) {
        // Only the exact text "withdrawn" gets the withdrawn wording. The outcome itself is passed
        // on unchanged.
        text = outcome == QLatin1String("withdrawn") ? QStringLiteral("Tender withdrawn.")
                                                     : QStringLiteral("Tender recorded as lost.");
    }
    return ArchiveTenderWrite{row.id, outcome, text};
}

} // namespace pellorin
