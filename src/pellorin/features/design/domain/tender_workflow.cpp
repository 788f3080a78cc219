/*
 * Reads the state of tender workflow steps from a flat JSON map and turns it into what a row
 * shows. A step's status and note sit under keys built from its name, and the bare step name
 * serves as a fallback for both. When the map has no status for a step, the row takes the caller's
 * defaults. Two further checks test the form of row ids and step keys.
 */
#include "features/design/domain/tender_workflow.h"

#include "core/values/json_value_text.h"

#include <QJsonValue>

namespace pellorin {

namespace {

// For the step "survey" this gives "step:survey:status", and the note sits beside it under
// "step:survey:note".
QString statusKey(const QString &step) { return QStringLiteral("step:") + step + QStringLiteral(":status"); }
QString noteKey(const QString &step) { return QStringLiteral("step:") + step + QStringLiteral(":note"); }

} // namespace

bool isPreconstructionRowId(const QString &id) {
    // 36 characters is the length of a UUID written with its hyphens and without braces.
    if (id.size() != 36) {
        return false;
    }
    for (const QChar c : id) {
        if (!(c.isDigit() || c == QLatin1Char('-') || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) {
            return false;
        }
    }
    return true;
}

bool isTenderWorkflowStepKey(const QString &step) {
    if (step.isEmpty()) {
        return false;
    }
    for (const QChar c : step) {
        // isLetterOrNumber also accepts letters of other scripts, such as an accented e, so the
        // ASCII test is what keeps those out.
        const bool ascii = c.unicode() < 128;
        if (!(ascii && (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char(':')))) {
            return false;
        }
    }
    return true;
}

std::optional<QString> workflowStatus(const QJsonObject &map, const QString &step) {
    const auto stored = map.constFind(statusKey(step));
    if (stored != map.constEnd()) {
        return jsonScalarText(*stored);
    }
    // The bare key counts by its presence alone, whatever its value, and only when no explicit
    // status is stored. No value at all tells the caller to use its defaults.
    if (map.contains(step)) {
        return QStringLiteral("na");
    }
    return std::nullopt;
}

QString workflowStatusText(const QString &status) {
    if (status == QLatin1String("completed")) {
        return QStringLiteral("Completed");
    }
    if (status == QLatin1String("na")) {
        return QStringLiteral("N/A");
    }
    // "open" ends here, and so does any status that is not one of the two above.
    return QStringLiteral("To complete");
}

QString workflowStepNote(const QJsonObject &map, const QString &step) {
    return jsonScalarText(map.value(noteKey(step)));
}

QString workflowStartingNote(const QJsonObject &map, const QString &step) {
    // Tests for the key and not for empty text, so a note that was cleared stays empty instead of
    // bringing back the text under the bare step key.
    if (map.contains(noteKey(step))) {
        return workflowStepNote(map, step);
    }
    return jsonScalarText(map.value(step));
}

TenderWorkflowRowState tenderWorkflowRowState(const QJsonObject &map, const QString &step,
                                              const TenderWorkflowRowDefaults &defaults) {
    const std::optional<QString> status = workflowStatus(map, step);
    const QString note = workflowStepNote(map, step);
    TenderWorkflowRowState state;
    // The note is added whether or not a status is stored: "Site survey" with the note "booked"
    // reads "Site survey · booked".
    state.description =
        note.isEmpty() ? defaults.description : defaults.description + QStringLiteral(" \u00B7 ") + note;
    if (!status) {
        state.completed = defaults.completed;
        state.notApplicable = defaults.notApplicable;
        state.statusText = defaults.statusText;
        return state;
    }
    // A step marked "na" is both completed and not applicable, so it does not remain as open work.
    state.completed = *status != QLatin1String("open");
    state.notApplicable = *status == QLatin1String("na");
    state.statusText = workflowStatusText(*status);
    return state;
}

} // namespace pellorin
