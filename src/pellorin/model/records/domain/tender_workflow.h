#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellorin {

// A tender's workflow map (column workflow_exceptions of intelligence_tenders) holds, per step key,
// "step:<key>:status" ("completed", "na" or "open"), "step:<key>:note", and for older rows the bare
// key, whose presence means not applicable. Other writers keep their own entries in the same map.

// A tender's workflow map as read: per step, the stored status and note as text, and the bare
// keys with the text of their values. Values of any JSON type read as their text.
struct TenderWorkflow {
    QHash<QString, QString> statuses;    // by step key
    QHash<QString, QString> notes;       // by step key
    QHash<QString, QString> bareEntries; // every other key of the map

    // A map that is not an object (or a missing column) reads as an empty workflow.
    static TenderWorkflow fromJson(const QJsonValue &map);
    bool operator==(const TenderWorkflow &) const = default;
};

// Whether an id can name a preconstruction row: 36 hex digits and hyphens. Anything else (a preview
// record, say) is read as nothing, without asking the backend.
bool isPreconstructionRowId(const QString &id);

// Whether a step key may be stored: letters, digits, "_" and ":" only.
bool isTenderWorkflowStepKey(const QString &step);

// The stored status of a step: the status entry when there is one, else "na" when the bare key is
// there, else none.
std::optional<QString> workflowStatus(const TenderWorkflow &workflow, const QString &step);

// "Completed", "N/A", or "To complete" for "open" and any other stored status.
QString workflowStatusText(const QString &status);

// The step's note entry as text, or empty.
QString workflowStepNote(const TenderWorkflow &workflow, const QString &step);
// What the edit dialog starts with: the note entry, else the bare key's value, else empty.
QString workflowStartingNote(const TenderWorkflow &workflow, const QString &step);

// What a step row of a tender shows: the step's own defaults while nothing is stored, else the
// stored status (a not-applicable step counts as completed).
struct TenderWorkflowRowDefaults {
    QString description;
    bool completed = false;
    bool notApplicable = false;
    QString statusText;
};
struct TenderWorkflowRowState {
    QString description;
    bool completed = false;
    bool notApplicable = false;
    QString statusText;
};
TenderWorkflowRowState tenderWorkflowRowState(const TenderWorkflow &workflow, const QString &step,
                                              const TenderWorkflowRowDefaults &defaults);

// The longest note the backend keeps with a step.
constexpr int tenderWorkflowNoteLimit = 4000;

} // namespace pellorin
